// SPDX-FileCopyrightText: 2026 The gapsearch authors
// SPDX-License-Identifier: MIT
//
// utf8.hpp - the C++17 layer of utf8.h, in namespace utf8.
//
// Every function takes its text as a std::string_view or, where the
// compiler has char8_t, a std::u8string_view (so std::string, string
// literals, u8 literals and views into longer buffers all serve), works on
// its bytes through the counted forms of utf8.h (the utf8mem functions),
// and never needs or reads a terminator. Header-only; throws nothing and
// allocates only where it builds a string; builds with -fno-exceptions
// -fno-rtti. utf8.h itself stays the C interface for C and C++11, with its
// own rules; this layer's rules are the ones below.
//
// Positions are byte offsets, as std::string_view gives them: every find
// returns an offset that substr takes, or utf8::npos for none, and every
// start position is a byte offset. The functions that count characters say
// so in their names: length, span_length, cspan_length.
//
// Valid means well-formed by the Unicode definition: no surrogate (U+D800-
// U+DFFF), nothing above U+10FFFF, no overlong form, no sequence cut short
// and no stray continuation byte or byte C0, C1, F5-FF (utf8memstrictvalid).
// is_valid, first_invalid and make_valid follow it; so does utfcpp's
// utf8::is_valid, but not utf8.h's utf8valid, which lets surrogates and
// values up to 0x1FFFFF pass.
//
// Malformed bytes, in one place. Everything that counts or steps
// characters (length, the code-point view forwards and backwards,
// find_first_not_of, case_compare) uses one walk, the continuation walk: a
// character is one byte and every continuation byte (0x80-0xBF) right after
// it. So utf8::length(t) is the number of elements of utf8::code_points(t)
// on every input. Each character's value is the code point that
// utf8memcodepoint decodes from that character's bytes alone, which on
// valid UTF-8 is the character itself; a stray continuation byte or a byte
// 0xF8-0xFF yields its value as a signed byte (-128 to -1); a lead byte
// without all its continuation bytes yields its bits with zero bits for the
// missing ones; continuation bytes beyond what the lead byte announces
// belong to its character and add nothing. A zero byte is the character
// U+0000.
//
// Include it as <gapsearch/utf8.hpp> (installed, or through the CMake
// target utf8::cpp), or with utf8.h beside it in a project's sources.
#ifndef UTF8_HPP_INCLUDED
#define UTF8_HPP_INCLUDED

#include "utf8.h"

#if !defined(UTF8_H_INCLUDED) || !defined(UTF8_VERSION) ||                     \
    UTF8_VERSION < 10400 || UTF8_VERSION >= 20000
/* clang-format off */
#error "utf8.hpp: the utf8.h found is not this library's 1.x (1.4.0 or later); keep the utf8.h of the same release beside utf8.hpp"
/* clang-format on */
#endif

#if !(__cplusplus >= 201703L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201703L))
#error "utf8.hpp needs C++17; utf8.h serves C99 and C++11"
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

// Marks a parameter whose referent the result keeps, so that the compiler
// warns where it is a temporary.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::lifetimebound)
#define UTF8_PRIV_LIFETIMEBOUND [[clang::lifetimebound]]
#endif
#endif
#if !defined(UTF8_PRIV_LIFETIMEBOUND)
#define UTF8_PRIV_LIFETIMEBOUND
#endif

namespace utf8 {

// A code point as the rule bodies give it: negative for a byte that
// begins nothing.
using code_point = utf8_int32_t;

inline constexpr std::size_t npos = std::string_view::npos;

namespace detail {

// The bytes of a text.
struct bytes {
  const char *data;
  std::size_t size;
};

inline bytes of(std::string_view text) noexcept {
  return {text.data(), text.size()};
}
#if defined(__cpp_char8_t)
inline bytes of(std::u8string_view text) noexcept {
  return {reinterpret_cast<const char *>(text.data()), text.size()};
}
#endif

// Text is a type that one of the views takes.
template <class Text>
using if_text = decltype(of(std::declval<const Text &>()));

// Char is a character type of bytes: char or char8_t, never char16_t,
// char32_t or wchar_t, whose size() counts no bytes.
template <class Char>
struct is_byte_char : std::false_type {};
template <>
struct is_byte_char<char> : std::true_type {};
#if defined(__cpp_char8_t)
template <>
struct is_byte_char<char8_t> : std::true_type {};
#endif
template <class Char>
using if_byte_char = std::enable_if_t<is_byte_char<Char>::value>;

// The offset of p in b, npos for null.
inline std::size_t offset(bytes b, const char *p) noexcept {
  return p == nullptr ? npos : static_cast<std::size_t>(p - b.data);
}

// The bytes of b from pos on; false when pos lies beyond them.
inline bool from(bytes b, std::size_t pos, bytes &rest) noexcept {
  if (pos > b.size) {
    return false;
  }
  rest = {b.data + pos, b.size - pos};
  return true;
}

// A found position in rest as an offset in the whole text that starts pos
// bytes before it.
inline std::size_t shifted(bytes rest, const char *p,
                           std::size_t pos) noexcept {
  return p == nullptr ? npos : pos + static_cast<std::size_t>(p - rest.data);
}

// The offset of the first match of needle at or after pos that search
// (utf8memstr or utf8memcasestr) finds, npos when there is none; pos for
// an empty needle.
template <class Search>
std::size_t find_from(bytes h, bytes n, std::size_t pos,
                      Search search) noexcept {
  bytes rest{};
  if (!from(h, pos, rest)) {
    return npos;
  }
  if (n.size == 0) {
    return pos;
  }
  return shifted(rest, search(rest.data, rest.size, n.data, n.size), pos);
}

// The characters of a mutable string, for the in-place forms.
template <class Char>
char *mutable_bytes(std::basic_string<Char> &text) noexcept {
  return reinterpret_cast<char *>(text.data());
}

inline bool is_continuation(char c) noexcept {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The start of the character after the one at p (the continuation walk,
// bounded by end).
inline const char *step(const char *p, const char *end) noexcept {
  if (p == end) {
    return p;
  }
  ++p;
  while (p != end && is_continuation(*p)) {
    ++p;
  }
  return p;
}

// The number of characters of the continuation walk: the bytes that are no
// continuation bytes, and the first byte whatever it is. A byte loop, which
// the compiler vectorizes (words copied out of the text made gcc 12 warn of
// bounds on short arrays).
inline std::size_t count_characters(bytes b) noexcept {
  if (b.size == 0) {
    return 0;
  }
  std::size_t continuations = 0;
  for (std::size_t i = 0; i < b.size; i++) {
    continuations += is_continuation(b.data[i]) ? std::size_t{1} : 0;
  }
  return b.size - continuations + (is_continuation(b.data[0]) ? 1 : 0);
}

// Byte order, each byte unsigned, a text before every longer text it
// begins: -1, 0 or 1.
inline int byte_order(bytes x, bytes y) noexcept {
  const std::size_t common = x.size < y.size ? x.size : y.size;
  const int c = common == 0 ? 0 : std::memcmp(x.data, y.data, common);
  if (c != 0) {
    return c < 0 ? -1 : 1;
  }
  return x.size < y.size ? -1 : (x.size > y.size ? 1 : 0);
}

// The order of the lower-case mappings as code points (unsigned, so that a
// negative value orders after every code point), by the continuation walk.
inline int case_order(bytes x, bytes y) noexcept {
  const std::size_t common = x.size < y.size ? x.size : y.size;
  std::size_t same = 0;
  while (same < common && x.data[same] == y.data[same]) {
    same++;
  }
  // Back to a character start of both texts before the first difference:
  // equal bytes before it are equal characters.
  std::size_t start = same;
  while (start > 0 && (start == same || is_continuation(x.data[start]))) {
    start--;
  }
  const char *p = x.data + start, *q = y.data + start;
  const char *p_end = x.data + x.size, *q_end = y.data + y.size;
  while (p != p_end && q != q_end) {
    const char *p_next = step(p, p_end), *q_next = step(q, q_end);
    code_point a = 0, b = 0;
    (void)utf8memcodepoint(p, static_cast<std::size_t>(p_next - p), &a);
    (void)utf8memcodepoint(q, static_cast<std::size_t>(q_next - q), &b);
    const auto la = static_cast<std::uint32_t>(utf8lwrcodepoint(a));
    const auto lb = static_cast<std::uint32_t>(utf8lwrcodepoint(b));
    if (la != lb) {
      return la < lb ? -1 : 1;
    }
    p = p_next;
    q = q_next;
  }
  return p != p_end ? 1 : (q != q_end ? -1 : 0);
}

// Whether a member of set stands at p: the members are the characters of
// set by the continuation walk, and one stands where its bytes do.
inline bool member_stands(const char *p, const char *end, bytes set) noexcept {
  const char *set_end = set.data + set.size;
  for (const char *m = set.data; m != set_end;) {
    const char *m_next = step(m, set_end);
    const auto size = static_cast<std::size_t>(m_next - m);
    if (static_cast<std::size_t>(end - p) >= size &&
        std::memcmp(p, m, size) == 0) {
      return true;
    }
    m = m_next;
  }
  return false;
}

}  // namespace detail

// ---- length and validation ----------------------------------------------

// The number of characters, by the continuation walk (see the top of this
// header): the number of elements of code_points(text).
template <class Text, class = detail::if_text<Text>>
std::size_t length(const Text &text) noexcept {
  return detail::count_characters(detail::of(text));
}

// The offset of the first byte of the first ill-formed sequence, npos when
// the text is valid UTF-8 by the Unicode definition (utf8memstrictvalid).
template <class Text, class = detail::if_text<Text>>
std::size_t first_invalid(const Text &text) noexcept {
  const detail::bytes b = detail::of(text);
  return detail::offset(b, utf8memstrictvalid(b.data, b.size));
}

template <class Text, class = detail::if_text<Text>>
bool is_valid(const Text &text) noexcept {
  return first_invalid(text) == npos;
}

// Makes text valid UTF-8: each maximal subpart of an ill-formed sequence
// (utf8memstrictcodepoint: the longest run of bytes that begins some
// well-formed sequence, or else one byte) becomes U+FFFD, as the Unicode
// standard recommends and WHATWG decoders do. An overlong form is never
// decoded: C0 AF gives two U+FFFD, E0 80 AF three. A valid text is left
// alone, without an allocation.
template <class Char, class = detail::if_byte_char<Char>>
void make_valid(std::basic_string<Char> &text) {
  const detail::bytes b{detail::mutable_bytes(text), text.size()};
  const char *bad = utf8memstrictvalid(b.data, b.size);
  if (bad == nullptr) {
    return;
  }
  static const char replacement[] = "\xEF\xBF\xBD";
  const char *p = b.data, *const end = b.data + b.size;
  std::basic_string<Char> out;
  out.reserve(b.size + 8);
  while (bad != nullptr) {
    out.append(reinterpret_cast<const Char *>(p),
               static_cast<std::size_t>(bad - p));
    out.append(reinterpret_cast<const Char *>(replacement), 3);
    code_point ignored = 0;
    p = utf8memstrictcodepoint(bad, static_cast<std::size_t>(end - bad),
                               &ignored);
    bad = utf8memstrictvalid(p, static_cast<std::size_t>(end - p));
  }
  out.append(reinterpret_cast<const Char *>(p),
             static_cast<std::size_t>(end - p));
  text.swap(out);
}

// As make_valid, with the ASCII character replacement (0-127) in place of
// U+FFFD, so that the text never grows; false, with text untouched, for a
// replacement outside 0-127.
template <class Char, class = detail::if_byte_char<Char>>
bool make_valid(std::basic_string<Char> &text,
                code_point replacement) noexcept {
  if (replacement < 0 || replacement > 127) {
    return false;
  }
  char *const start = detail::mutable_bytes(text);
  const char *const end = start + text.size();
  const char *bad = utf8memstrictvalid(start, text.size());
  if (bad == nullptr) {
    return true;
  }
  const char *p = start;
  char *write = start;
  while (bad != nullptr) {
    const auto run = static_cast<std::size_t>(bad - p);
    code_point ignored = 0;
    const char *next = utf8memstrictcodepoint(
        bad, static_cast<std::size_t>(end - bad), &ignored);
    std::memmove(write, p,
                 run);  // the subpart is known before a byte is written
    write += run;
    *write++ = static_cast<char>(replacement);
    p = next;
    bad = utf8memstrictvalid(p, static_cast<std::size_t>(end - p));
  }
  const auto rest = static_cast<std::size_t>(end - p);
  std::memmove(write, p, rest);
  text.resize(static_cast<std::size_t>(write + rest - start));
  return true;
}

// ---- building text ------------------------------------------------------

// Appends the UTF-8 form of cp to text and returns text. A value that is
// no Unicode scalar value (a surrogate U+D800-U+DFFF, a negative value or
// one above U+10FFFF) appends U+FFFD, so that the text stays valid; 0
// appends a zero byte.
template <class Char, class = detail::if_byte_char<Char>>
std::basic_string<Char> &append(std::basic_string<Char> &text, code_point cp) {
  if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = 0xFFFD;
  }
  char encoded[4];
  const char *end = utf8catcodepoint(encoded, cp, sizeof encoded);
  text.append(reinterpret_cast<const Char *>(encoded),
              static_cast<std::size_t>(end - encoded));
  return text;
}

// ---- case conversion ----------------------------------------------------

// In place (utf8memlwr, utf8memupr): the byte length stays the same.
template <class Char, class = detail::if_byte_char<Char>>
void to_lower(std::basic_string<Char> &text) noexcept {
  utf8memlwr(detail::mutable_bytes(text), text.size());
}

template <class Char, class = detail::if_byte_char<Char>>
void to_upper(std::basic_string<Char> &text) noexcept {
  utf8memupr(detail::mutable_bytes(text), text.size());
}

// Into a new string of the text's character type.
template <class Char, class = detail::if_byte_char<Char>>
std::basic_string<Char> to_lower_copy(std::basic_string_view<Char> text) {
  std::basic_string<Char> copy(text);
  to_lower(copy);
  return copy;
}

template <class Char, class = detail::if_byte_char<Char>>
std::basic_string<Char> to_upper_copy(std::basic_string_view<Char> text) {
  std::basic_string<Char> copy(text);
  to_upper(copy);
  return copy;
}

inline std::string to_lower_copy(const char *text) {
  return to_lower_copy(std::string_view(text));
}
inline std::string to_upper_copy(const char *text) {
  return to_upper_copy(std::string_view(text));
}
template <class Char, class = detail::if_byte_char<Char>>
std::basic_string<Char> to_lower_copy(const std::basic_string<Char> &text) {
  return to_lower_copy(std::basic_string_view<Char>(text));
}
template <class Char, class = detail::if_byte_char<Char>>
std::basic_string<Char> to_upper_copy(const std::basic_string<Char> &text) {
  return to_upper_copy(std::basic_string_view<Char>(text));
}
#if defined(__cpp_char8_t)
inline std::u8string to_lower_copy(const char8_t *text) {
  return to_lower_copy(std::u8string_view(text));
}
inline std::u8string to_upper_copy(const char8_t *text) {
  return to_upper_copy(std::u8string_view(text));
}
#endif

// ---- comparison ---------------------------------------------------------

// The order of std::string: by bytes read as unsigned, which on valid
// UTF-8 is the order of the code points; a text orders before every longer
// text it begins. Returns -1, 0 or 1. This differs from utf8.h's
// utf8memcmp, which reads bytes as signed (0x80-0xFF before ASCII).
template <class A, class B, class = detail::if_text<A>,
          class = detail::if_text<B>>
int compare(const A &a, const B &b) noexcept {
  return detail::byte_order(detail::of(a), detail::of(b));
}

// Without regard to case: the order of the lower-case mappings
// (utf8lwrcodepoint) of the characters (the continuation walk), compared
// as code points; a text orders before every longer text it begins, and a
// malformed character's negative value orders after every code point.
// Returns -1, 0 or 1; 0 when the lower-case mappings are equal. This
// differs from utf8.h's utf8memcasecmp, which lets two code points agree
// when their upper-case forms are equal too (U+03D1 and U+03B8).
template <class A, class B, class = detail::if_text<A>,
          class = detail::if_text<B>>
int case_compare(const A &a, const B &b) noexcept {
  return detail::case_order(detail::of(a), detail::of(b));
}

// Comparison objects for std::sort and the ordered containers, in the
// orders of compare and case_compare, both strict weak orders on every
// input; transparent, so that a std::map<std::string, T, utf8::case_less>
// finds by a std::string_view.
struct less {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A &a, const B &b) const noexcept {
    return compare(a, b) < 0;
  }
};

struct case_less {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A &a, const B &b) const noexcept {
    return case_compare(a, b) < 0;
  }
};

// ---- searching ----------------------------------------------------------
// pos is a byte offset at which the search starts, as in std::string_view;
// npos when it lies beyond the text.

// The offset of the first occurrence of needle at or after pos
// (utf8memstr), npos when there is none; pos for an empty needle.
template <class H, class N, class = detail::if_text<H>,
          class = detail::if_text<N>>
std::size_t find(const H &haystack, const N &needle,
                 std::size_t pos = 0) noexcept {
  return detail::find_from(detail::of(haystack), detail::of(needle), pos,
                           utf8memstr);
}

// As find, without regard to case (utf8memcasestr).
template <class H, class N, class = detail::if_text<H>,
          class = detail::if_text<N>>
std::size_t case_find(const H &haystack, const N &needle,
                      std::size_t pos = 0) noexcept {
  return detail::find_from(detail::of(haystack), detail::of(needle), pos,
                           utf8memcasestr);
}

// The offset of the last occurrence of needle's bytes that begins at or
// before pos, as std::string_view::rfind; npos when there is none.
template <class H, class N, class = detail::if_text<H>,
          class = detail::if_text<N>>
std::size_t rfind(const H &haystack, const N &needle,
                  std::size_t pos = npos) noexcept {
  const detail::bytes h = detail::of(haystack), n = detail::of(needle);
  return std::string_view(h.data, h.size)
      .rfind(std::string_view(n.data, n.size), pos);
}

// The offset of the first (last) occurrence of chr (utf8memchr,
// utf8memrchr), npos when there is none: for chr 0 that is a zero byte,
// not the end. find starts at pos.
template <class Text, class = detail::if_text<Text>>
std::size_t find(const Text &text, code_point chr,
                 std::size_t pos = 0) noexcept {
  detail::bytes rest{};
  if (!detail::from(detail::of(text), pos, rest)) {
    return npos;
  }
  const std::size_t at =
      detail::offset(rest, utf8memchr(rest.data, rest.size, chr));
  return at == npos || at == rest.size ? npos : pos + at;
}

template <class Text, class = detail::if_text<Text>>
std::size_t rfind(const Text &text, code_point chr) noexcept {
  const detail::bytes b = detail::of(text);
  const std::size_t at = detail::offset(b, utf8memrchr(b.data, b.size, chr));
  return at == b.size ? npos : at;
}

// The offset of the first character at or after pos at which a member of
// set stands (utf8mempbrk; the members are the characters of set), npos
// when there is none.
template <class Text, class Set, class = detail::if_text<Text>,
          class = detail::if_text<Set>>
std::size_t find_first_of(const Text &text, const Set &set,
                          std::size_t pos = 0) noexcept {
  const detail::bytes s = detail::of(set);
  detail::bytes rest{};
  if (!detail::from(detail::of(text), pos, rest)) {
    return npos;
  }
  return detail::shifted(
      rest, utf8mempbrk(rest.data, rest.size, s.data, s.size), pos);
}

// The offset of the first character (by the continuation walk from pos) at
// which no member of set stands, npos when there is none: what
// find_first_of does not find.
template <class Text, class Set, class = detail::if_text<Text>,
          class = detail::if_text<Set>>
std::size_t find_first_not_of(const Text &text, const Set &set,
                              std::size_t pos = 0) noexcept {
  const detail::bytes b = detail::of(text), s = detail::of(set);
  if (pos >= b.size) {
    return npos;
  }
  const char *const end = b.data + b.size;
  for (const char *p = b.data + pos; p != end; p = detail::step(p, end)) {
    if (!detail::member_stands(p, end, s)) {
      return static_cast<std::size_t>(p - b.data);
    }
  }
  return npos;
}

// The number of characters at the start of text in (not in) set
// (utf8memspn, utf8memcspn): a count of characters, not an offset; for an
// offset, find_first_not_of (find_first_of).
template <class Text, class Set, class = detail::if_text<Text>,
          class = detail::if_text<Set>>
std::size_t span_length(const Text &text, const Set &set) noexcept {
  const detail::bytes b = detail::of(text), s = detail::of(set);
  return utf8memspn(b.data, b.size, s.data, s.size);
}

template <class Text, class Set, class = detail::if_text<Text>,
          class = detail::if_text<Set>>
std::size_t cspan_length(const Text &text, const Set &set) noexcept {
  const detail::bytes b = detail::of(text), s = detail::of(set);
  return utf8memcspn(b.data, b.size, s.data, s.size);
}

template <class Text, class Set, class = detail::if_text<Text>,
          class = detail::if_text<Set>>
[[deprecated(
    "counts characters: span_length, or find_first_not_of for an offset")]] std::
    size_t
    span(const Text &text, const Set &set) noexcept {
  return span_length(text, set);
}

template <class Text, class Set, class = detail::if_text<Text>,
          class = detail::if_text<Set>>
[[deprecated(
    "counts characters: cspan_length, or find_first_of for an offset")]] std::size_t
cspan(const Text &text, const Set &set) noexcept {
  return cspan_length(text, set);
}

// ---- code points --------------------------------------------------------

// A bidirectional iterator over the characters of a text (see the top of
// this header for malformed bytes). offset() is where the character begins.
class code_point_iterator {
 public:
  using iterator_category = std::bidirectional_iterator_tag;
#if defined(__cpp_lib_ranges)
  using iterator_concept = std::bidirectional_iterator_tag;
#endif
  using value_type = code_point;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = code_point;

  code_point_iterator() noexcept = default;

  code_point operator*() const noexcept {
    code_point cp = 0;
    (void)utf8memcodepoint(at_, static_cast<std::size_t>(next_ - at_), &cp);
    return cp;
  }

  code_point_iterator &operator++() noexcept {
    at_ = next_;
    next_ = detail::step(next_, end_);
    return *this;
  }
  code_point_iterator operator++(int) noexcept {
    code_point_iterator before = *this;
    ++*this;
    return before;
  }
  code_point_iterator &operator--() noexcept {
    code_point cp = 0;
    next_ = at_;
    at_ =
        utf8memrcodepoint(start_, static_cast<std::size_t>(at_ - start_), &cp);
    return *this;
  }
  code_point_iterator operator--(int) noexcept {
    code_point_iterator before = *this;
    --*this;
    return before;
  }

  // The character's bytes: where it begins and how many it takes.
  std::size_t offset() const noexcept {
    return static_cast<std::size_t>(at_ - start_);
  }
  std::size_t size() const noexcept {
    return static_cast<std::size_t>(next_ - at_);
  }

  friend bool operator==(const code_point_iterator &a,
                         const code_point_iterator &b) noexcept {
    return a.at_ == b.at_;
  }
  friend bool operator!=(const code_point_iterator &a,
                         const code_point_iterator &b) noexcept {
    return a.at_ != b.at_;
  }

 private:
  friend class code_point_view;
  code_point_iterator(const char *start, const char *at,
                      const char *end) noexcept
      : start_(start), end_(end), at_(at), next_(detail::step(at, end)) {}

  const char *start_ = nullptr;
  const char *end_ = nullptr;
  const char *at_ = nullptr;
  const char *next_ = nullptr;
};

// The characters of a text, for range-for and the standard algorithms;
// rbegin() and rend() walk it backwards. It holds two pointers into the
// text's bytes, which must outlive it, and none of its own: a view, and a
// borrowed range, so that the iterators of a temporary view stay good
// (std::ranges::find(utf8::code_points(s), U'x') is an iterator into s).
// A temporary std::string cannot be taken.
class code_point_view {
 public:
  using iterator = code_point_iterator;
  using reverse_iterator = std::reverse_iterator<iterator>;

  code_point_view() noexcept = default;
  explicit code_point_view(
      std::string_view text UTF8_PRIV_LIFETIMEBOUND) noexcept
      : start_(text.data()), end_(text.data() + text.size()) {}
#if defined(__cpp_char8_t)
  explicit code_point_view(
      std::u8string_view text UTF8_PRIV_LIFETIMEBOUND) noexcept
      : start_(detail::of(text).data),
        end_(detail::of(text).data + text.size()) {}
#endif
  template <class Char>
  explicit code_point_view(std::basic_string<Char> &&) = delete;
  template <class Char>
  explicit code_point_view(const std::basic_string<Char> &&) = delete;

  iterator begin() const noexcept { return {start_, start_, end_}; }
  iterator end() const noexcept { return {start_, end_, end_}; }
  reverse_iterator rbegin() const noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() const noexcept { return reverse_iterator(begin()); }
  bool empty() const noexcept { return start_ == end_; }

 private:
  const char *start_ = nullptr;
  const char *end_ = nullptr;
};

// The view of a text's characters; the text must outlive it.
inline code_point_view
code_points(std::string_view text UTF8_PRIV_LIFETIMEBOUND) noexcept {
  return code_point_view(text);
}
#if defined(__cpp_char8_t)
inline code_point_view
code_points(std::u8string_view text UTF8_PRIV_LIFETIMEBOUND) noexcept {
  return code_point_view(text);
}
#endif
// A temporary std::string would end before the view: refused.
template <class Char>
code_point_view code_points(std::basic_string<Char> &&) = delete;
template <class Char>
code_point_view code_points(const std::basic_string<Char> &&) = delete;

}  // namespace utf8

// A view and a borrowed range for the range library. <string_view>
// specializes both variables for std::basic_string_view, so it declares
// them, and the costly <ranges> need not be included here.
#if defined(__cpp_lib_ranges)
namespace std::ranges {
template <>
inline constexpr bool enable_borrowed_range<utf8::code_point_view> = true;
template <>
inline constexpr bool enable_view<utf8::code_point_view> = true;
}  // namespace std::ranges
#endif

#endif  // UTF8_HPP_INCLUDED
