// SPDX-FileCopyrightText: 2026 The gapsearch authors
// SPDX-License-Identifier: MIT
//
// utf8.hpp - the C++17 layer of utf8.h, in namespace utf8.
//
// Every function takes its text as a std::string_view or, where the
// compiler has char8_t, a std::u8string_view (so std::string, string
// literals, u8 literals and views into longer buffers all serve), calls the
// counted form of utf8.h (the utf8mem functions) on its bytes, and never
// needs or reads a terminator. Results are offsets into the text, with
// utf8::npos for none, as std::string_view::find gives them; no function
// hands out a pointer into the text. Header-only; throws nothing and
// allocates only where it returns a std::string; builds with -fno-exceptions
// -fno-rtti. utf8.h itself stays the C interface for C and C++11.
//
// Malformed bytes, in one place. The functions follow the rules of utf8.h
// as its comments give them. The code-point view walks by the continuation
// walk: a character is one byte and every continuation byte (0x80-0xBF)
// right after it; forward and backward visit the same characters. Each
// yields the code point that utf8memcodepoint decodes from that
// character's bytes alone, which on valid UTF-8 is the character itself; a
// stray continuation byte or a byte 0xF8-0xFF yields its value as a signed
// byte (-128 to -1); a lead byte without all its continuation bytes yields
// its bits with zero bits for the missing ones; continuation bytes beyond
// what the lead byte announces belong to its character and add nothing. A
// zero byte is the character U+0000.
#ifndef UTF8_HPP_INCLUDED
#define UTF8_HPP_INCLUDED

#include "utf8.h"

#if !(__cplusplus >= 201703L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201703L))
#error "utf8.hpp needs C++17; utf8.h serves C99 and C++11"
#endif

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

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

inline bytes of(std::string_view text) noexcept { return {text.data(), text.size()}; }
#if defined(__cpp_char8_t)
inline bytes of(std::u8string_view text) noexcept {
  return {reinterpret_cast<const char *>(text.data()), text.size()};
}
#endif

// Text is a type that one of the views takes.
template <class Text>
using if_text = decltype(of(std::declval<const Text &>()));

// The offset of p in b, npos for null.
inline std::size_t offset(bytes b, const char *p) noexcept {
  return p == nullptr ? npos : static_cast<std::size_t>(p - b.data);
}

// The characters of a mutable string, for the in-place forms.
template <class Char>
char *mutable_bytes(std::basic_string<Char> &text) noexcept {
  return reinterpret_cast<char *>(text.data());
}

}  // namespace detail

// ---- length and validation ----------------------------------------------

// The number of characters (utf8memlen).
template <class Text, class = detail::if_text<Text>>
std::size_t length(const Text &text) noexcept {
  const detail::bytes b = detail::of(text);
  return utf8memlen(b.data, b.size);
}

// The offset of the first byte of the first invalid sequence, npos when the
// text is valid UTF-8 (utf8memvalid).
template <class Text, class = detail::if_text<Text>>
std::size_t first_invalid(const Text &text) noexcept {
  const detail::bytes b = detail::of(text);
  return detail::offset(b, utf8memvalid(b.data, b.size));
}

template <class Text, class = detail::if_text<Text>>
bool is_valid(const Text &text) noexcept {
  return first_invalid(text) == npos;
}

// Repairs text in place by the rules of utf8makevalid (utf8memmakevalid)
// and shortens it to the repaired bytes; false, with text untouched, for a
// replacement outside 0-127.
template <class Char>
bool make_valid(std::basic_string<Char> &text, code_point replacement = '?') noexcept {
  char *start = detail::mutable_bytes(text);
  const char *end = utf8memmakevalid(start, text.size(), replacement);
  if (end == nullptr) {
    return false;
  }
  text.resize(static_cast<std::size_t>(end - start));
  return true;
}

// ---- case conversion ----------------------------------------------------

// In place (utf8memlwr, utf8memupr): the byte length stays the same.
template <class Char>
void to_lower(std::basic_string<Char> &text) noexcept {
  utf8memlwr(detail::mutable_bytes(text), text.size());
}

template <class Char>
void to_upper(std::basic_string<Char> &text) noexcept {
  utf8memupr(detail::mutable_bytes(text), text.size());
}

// Into a new string of the text's character type.
template <class Char>
std::basic_string<Char> to_lower_copy(std::basic_string_view<Char> text) {
  std::basic_string<Char> copy(text);
  to_lower(copy);
  return copy;
}

template <class Char>
std::basic_string<Char> to_upper_copy(std::basic_string_view<Char> text) {
  std::basic_string<Char> copy(text);
  to_upper(copy);
  return copy;
}

inline std::string to_lower_copy(const char *text) { return to_lower_copy(std::string_view(text)); }
inline std::string to_upper_copy(const char *text) { return to_upper_copy(std::string_view(text)); }
template <class Char>
std::basic_string<Char> to_lower_copy(const std::basic_string<Char> &text) {
  return to_lower_copy(std::basic_string_view<Char>(text));
}
template <class Char>
std::basic_string<Char> to_upper_copy(const std::basic_string<Char> &text) {
  return to_upper_copy(std::basic_string_view<Char>(text));
}
#if defined(__cpp_char8_t)
inline std::u8string to_lower_copy(const char8_t *text) { return to_lower_copy(std::u8string_view(text)); }
inline std::u8string to_upper_copy(const char8_t *text) { return to_upper_copy(std::u8string_view(text)); }
#endif

// ---- comparison ---------------------------------------------------------

// Byte order (utf8memcmp): -1, 0 or 1; bytes 0x80-0xFF order below ASCII,
// and a text before every longer text it begins.
template <class A, class B, class = detail::if_text<A>, class = detail::if_text<B>>
int compare(const A &a, const B &b) noexcept {
  const detail::bytes x = detail::of(a), y = detail::of(b);
  return utf8memcmp(x.data, x.size, y.data, y.size);
}

// Without regard to case (utf8memcasecmp): 0 when the two agree, else the
// sign of the order.
template <class A, class B, class = detail::if_text<A>, class = detail::if_text<B>>
int case_compare(const A &a, const B &b) noexcept {
  const detail::bytes x = detail::of(a), y = detail::of(b);
  return utf8memcasecmp(x.data, x.size, y.data, y.size);
}

// Comparison objects for std::sort and the ordered containers, in the
// orders of compare and case_compare; transparent, so that a
// std::map<std::string, T, utf8::case_less> finds by a std::string_view.
// case_less is a strict weak order on text where the case mapping's
// agreement is transitive; three code points break that (U+03F4 agrees with
// U+03B8, U+03B8 with U+03D1, but U+03F4 not with U+03D1), so keys that hold
// both ends of such a triple may sort in an order that depends on the input.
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

// The offset of the first occurrence of needle (utf8memstr), npos when
// there is none; 0 for an empty needle.
template <class H, class N, class = detail::if_text<H>, class = detail::if_text<N>>
std::size_t find(const H &haystack, const N &needle) noexcept {
  const detail::bytes h = detail::of(haystack), n = detail::of(needle);
  return detail::offset(h, utf8memstr(h.data, h.size, n.data, n.size));
}

// As find, without regard to case (utf8memcasestr).
template <class H, class N, class = detail::if_text<H>, class = detail::if_text<N>>
std::size_t case_find(const H &haystack, const N &needle) noexcept {
  const detail::bytes h = detail::of(haystack), n = detail::of(needle);
  return detail::offset(h, utf8memcasestr(h.data, h.size, n.data, n.size));
}

// The offset of the first (last) occurrence of chr (utf8memchr,
// utf8memrchr), npos when there is none: for chr 0 that is a zero byte,
// not the end.
template <class Text, class = detail::if_text<Text>>
std::size_t find(const Text &text, code_point chr) noexcept {
  const detail::bytes b = detail::of(text);
  const std::size_t at = detail::offset(b, utf8memchr(b.data, b.size, chr));
  return at == b.size ? npos : at;
}

template <class Text, class = detail::if_text<Text>>
std::size_t rfind(const Text &text, code_point chr) noexcept {
  const detail::bytes b = detail::of(text);
  const std::size_t at = detail::offset(b, utf8memrchr(b.data, b.size, chr));
  return at == b.size ? npos : at;
}

// The offset of the first character at which a member of set stands
// (utf8mempbrk), npos when there is none.
template <class Text, class Set, class = detail::if_text<Text>, class = detail::if_text<Set>>
std::size_t find_first_of(const Text &text, const Set &set) noexcept {
  const detail::bytes b = detail::of(text), s = detail::of(set);
  return detail::offset(b, utf8mempbrk(b.data, b.size, s.data, s.size));
}

// The number of characters at the start of text in (not in) set
// (utf8memspn, utf8memcspn); characters, not bytes.
template <class Text, class Set, class = detail::if_text<Text>, class = detail::if_text<Set>>
std::size_t span(const Text &text, const Set &set) noexcept {
  const detail::bytes b = detail::of(text), s = detail::of(set);
  return utf8memspn(b.data, b.size, s.data, s.size);
}

template <class Text, class Set, class = detail::if_text<Text>, class = detail::if_text<Set>>
std::size_t cspan(const Text &text, const Set &set) noexcept {
  const detail::bytes b = detail::of(text), s = detail::of(set);
  return utf8memcspn(b.data, b.size, s.data, s.size);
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
    next_ = step(next_, end_);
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
    at_ = utf8memrcodepoint(start_, static_cast<std::size_t>(at_ - start_), &cp);
    return *this;
  }
  code_point_iterator operator--(int) noexcept {
    code_point_iterator before = *this;
    --*this;
    return before;
  }

  // The character's bytes: where it begins and how many it takes.
  std::size_t offset() const noexcept { return static_cast<std::size_t>(at_ - start_); }
  std::size_t size() const noexcept { return static_cast<std::size_t>(next_ - at_); }

  friend bool operator==(const code_point_iterator &a, const code_point_iterator &b) noexcept {
    return a.at_ == b.at_;
  }
  friend bool operator!=(const code_point_iterator &a, const code_point_iterator &b) noexcept {
    return a.at_ != b.at_;
  }

 private:
  friend class code_point_view;
  code_point_iterator(const char *start, const char *at, const char *end) noexcept
      : start_(start), end_(end), at_(at), next_(step(at, end)) {}

  // The start of the character after the one at p (the continuation walk,
  // bounded by end).
  static const char *step(const char *p, const char *end) noexcept {
    if (p == end) {
      return p;
    }
    ++p;
    while (p != end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) {
      ++p;
    }
    return p;
  }

  const char *start_ = nullptr;
  const char *end_ = nullptr;
  const char *at_ = nullptr;
  const char *next_ = nullptr;
};

// The characters of a text, for range-for and the standard algorithms;
// rbegin() and rend() walk it backwards. It refers to the text's bytes,
// which must outlive it.
class code_point_view {
 public:
  using iterator = code_point_iterator;
  using reverse_iterator = std::reverse_iterator<iterator>;

  template <class Text, class = detail::if_text<Text>>
  explicit code_point_view(const Text &text) noexcept : bytes_(detail::of(text)) {}

  iterator begin() const noexcept { return {bytes_.data, bytes_.data, end_of()}; }
  iterator end() const noexcept { return {bytes_.data, end_of(), end_of()}; }
  reverse_iterator rbegin() const noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() const noexcept { return reverse_iterator(begin()); }
  bool empty() const noexcept { return bytes_.size == 0; }

 private:
  const char *end_of() const noexcept { return bytes_.data + bytes_.size; }
  detail::bytes bytes_;
};

// The view of a text's characters; the text must outlive it.
template <class Text, class = detail::if_text<Text>>
code_point_view code_points(const Text &text) noexcept {
  return code_point_view(text);
}
// A temporary std::string would end before the view: refused.
template <class Char>
code_point_view code_points(const std::basic_string<Char> &&) = delete;

}  // namespace utf8

#endif  // UTF8_HPP_INCLUDED
