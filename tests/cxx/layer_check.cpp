// SPDX-License-Identifier: MIT
// The C++17 layer (utf8.hpp) checked without a test framework, so that the
// same program builds at C++17 and C++20, with -fno-exceptions -fno-rtti,
// and under the strict warnings of .ci/strict.sh. Every text lies in a heap
// buffer of exactly its bytes (exact_buffer.h), with no terminator after
// it, so that the sanitizer build catches a read past a view. Prints one
// line per failed check; the exit status is 0 only when all passed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "exact_buffer.h"
#include "reference/utf8_reference.h"
#include "utf8.hpp"

#if defined(__cpp_lib_ranges)
#include <ranges>
static_assert(std::bidirectional_iterator<utf8::code_point_iterator>);
static_assert(std::ranges::bidirectional_range<utf8::code_point_view>);
static_assert(std::ranges::view<utf8::code_point_view>);
static_assert(std::ranges::borrowed_range<utf8::code_point_view>);
#endif

namespace {

// Counts failures across all the check functions; main turns it into the exit status.
int failed = 0;

// A failure is only recorded, so the remaining checks still run and one run reports them all.
void check(bool ok, const char *what, int line) {
  if (!ok) {
    failed++;
    std::printf("line %d: %s\n", line, what);
  }
}
// Commas inside braces split macro arguments, so a condition with a braced list needs its own pair
// of parentheses.
#define CHECK(condition) check(condition, #condition, __LINE__)

using test_support::Exact_buffer;

// A view of exactly the bytes of a buffer.
std::string_view view(const Exact_buffer &b) { return {b.get(), b.size()}; }

void views_into_longer_buffers() {
  Exact_buffer line(std::string("\xC3\xA4pfel und Birnen"));
  const std::string_view word = view(line).substr(0, 6);  // "äpfel"
  CHECK(utf8::length(word) == 5);
  CHECK(utf8::is_valid(word) &&
        utf8::first_invalid(view(line).substr(0, 1)) == 0);
  CHECK(utf8::first_invalid(std::string_view("ab\xC3", 3)) == 2);
  CHECK(utf8::find(view(line), "und") == 7 &&
        utf8::find(word, "und") == utf8::npos);
  CHECK(utf8::case_find(view(line), "BIRNEN") == 11 &&
        utf8::find(view(line), "") == 0);
  CHECK(utf8::find(view(line), utf8::code_point{0xE4}) == 0 &&
        utf8::rfind(view(line), 'n') == 16);
  CHECK(utf8::find(word, 'u') == utf8::npos &&
        utf8::find(view(line), '\0') == utf8::npos);
  CHECK(utf8::find_first_of(view(line), "xyz ") == 6 &&
        utf8::find_first_of(word, " ") == utf8::npos);
  CHECK(utf8::span_length(view(line), "\xC3\xA4pf") == 3 &&
        utf8::cspan_length(view(line), " ") == 5);
  // Zero bytes are characters.
  const std::string zeros("a\0b\0", 4);
  Exact_buffer z(zeros);
  CHECK(utf8::length(view(z)) == 4 && utf8::find(view(z), '\0') == 1 &&
        utf8::rfind(view(z), '\0') == 3);
  CHECK(utf8::find(view(z), std::string_view("\0b", 2)) == 1);
#if defined(__cpp_char8_t)
  CHECK(utf8::length(u8"\u00e4pfel") == 5 &&
        utf8::find(u8"gr\u00fcn", u8"\u00fc") == 2);
  CHECK(utf8::case_compare(std::u8string_view(u8"\u00c4RGER"),
                           "\xC3\xA4rger") == 0);
#endif
}

void comparisons_and_orders() {
  CHECK(utf8::compare("abc", "abd") < 0 && utf8::compare("ab", "ab") == 0);
  CHECK(utf8::compare("ab", std::string_view("ab\0", 3)) < 0);
  CHECK(utf8::compare("a\xC3\xA4", "ab") >
        0);  // code point order: U+00E4 after b
  CHECK(utf8::case_compare("\xC3\x84PFEL", "\xC3\xA4pfel") == 0 &&
        utf8::case_compare("a", "B") < 0);
  std::vector<std::string> words = {"birne", "\xC3\x84pfel", "apfel",
                                    "Zwetschge", "Birne"};
  std::stable_sort(words.begin(), words.end(), utf8::case_less());
  CHECK((words == std::vector<std::string>{"apfel", "birne", "Birne",
                                           "Zwetschge", "\xC3\x84pfel"}));
  std::sort(words.begin(), words.end(), utf8::less());
  CHECK(words.front() == "Birne" &&
        words.back() == "\xC3\x84pfel");  // unsigned bytes
  std::map<std::string, int, utf8::case_less> counts;
  counts["Hecke"] = 1;
  counts["HECKE"] += 1;
  CHECK(counts.size() == 1 &&
        counts.find(std::string_view("hecke")) != counts.end());
}

void case_conversion_and_repair() {
  std::string s = "gr\xC3\xBCne \xC3\xA4pfel";
  utf8::to_upper(s);
  CHECK(s == "GR\xC3\x9CNE \xC3\x84PFEL");
  CHECK(utf8::to_lower_copy(s) == "gr\xC3\xBCne \xC3\xA4pfel" &&
        s == "GR\xC3\x9CNE \xC3\x84PFEL");
  CHECK(utf8::to_upper_copy(std::string_view(s).substr(0, 2)) == "GR");
  std::string with_zero("a\0b", 3);
  utf8::to_upper(with_zero);
  CHECK(with_zero == std::string("A\0B", 3));
  std::string broken = "a\xFF\xC0\x80z";
  CHECK(!utf8::make_valid(broken, 200) && broken == "a\xFF\xC0\x80z");
  CHECK(utf8::make_valid(broken, '?') && broken == "a???z");
#if defined(__cpp_char8_t)
  std::u8string u = u8"\u00fcber";
  utf8::to_upper(u);
  CHECK(u == u8"\u00dcBER" &&
        utf8::to_lower_copy(u8"\u00dcBER") == u8"\u00fcber");
#endif
}

// The characters of the continuation walk, from the reference's rules.
struct Character {
  std::size_t offset, size;
  std::int32_t value;
  bool operator==(const Character &o) const {
    return offset == o.offset && size == o.size && value == o.value;
  }
};

std::vector<Character> expected_characters(const std::string &s) {
  std::vector<Character> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t next = i + 1;
    while (next < s.size() &&
           reference::is_continuation(static_cast<unsigned char>(s[next])))
      next++;
    std::int32_t cp = 0;
    (void)reference::decode_at(s.data() + i, next - i, 0, &cp);
    out.push_back({i, next - i, cp});
    i = next;
  }
  return out;
}

void code_point_views() {
  Exact_buffer text(std::string("K\xC3\xB6nig \xF0\x9F\x98\x80"));
  std::vector<utf8::code_point> seen;
  for (utf8::code_point cp : utf8::code_points(view(text))) seen.push_back(cp);
  CHECK((seen == std::vector<utf8::code_point>{'K', 0xF6, 'n', 'i', 'g', ' ',
                                               0x1F600}));
  const utf8::code_point_view cps = utf8::code_points(view(text));
  CHECK(std::distance(cps.begin(), cps.end()) == 7 &&
        *std::prev(cps.end()) == 0x1F600);
  CHECK(std::find(cps.begin(), cps.end(), 0xF6).offset() == 1);
  CHECK(std::count_if(cps.begin(), cps.end(),
                      [](utf8::code_point c) { return c > 0x7F; }) == 2);
  CHECK((std::vector<utf8::code_point>(cps.rbegin(), cps.rend()) ==
         std::vector<utf8::code_point>(seen.rbegin(), seen.rend())));
  CHECK(utf8::code_points("").empty() &&
        utf8::code_points("").begin() == utf8::code_points("").end());
  // A default view has a null pointer: every function takes it as empty.
  const std::string_view none;
  CHECK(utf8::length(none) == 0 && utf8::is_valid(none) &&
        utf8::compare(none, "a") < 0);
  CHECK(utf8::case_compare("a", none) > 0 && utf8::compare(none, none) == 0);
  CHECK(utf8::find(none, "a") == utf8::npos &&
        utf8::find(none, 'a') == utf8::npos);
  CHECK(utf8::code_points(none).begin() == utf8::code_points(none).end());

  // Random texts with malformed pieces and zero bytes: forward and backward
  // visit the same characters, which the rules give.
  static const char *const pieces[] = {"a",
                                       "\xC3\xA4",
                                       "\xE2\x82\xAC",
                                       "\xF0\x9F\x98\x80",
                                       "\x80",
                                       "\xBF\xBF",
                                       "\xC3",
                                       "\xE2\x82",
                                       "\xF8",
                                       "\xFF",
                                       "\xC0\x80",
                                       "\xC3\xA4\xA4",
                                       std::string_view("\0", 1).data(),
                                       "Z"};
  std::mt19937 rng(27);
  for (int round = 0; round < 2000; round++) {
    std::string s;
    for (std::size_t k = rng() % 40; k > 0; k--) {
      const char *piece = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
      s += *piece == 0 ? std::string(1, '\0') : std::string(piece);
    }
    Exact_buffer b(s);
    const utf8::code_point_view v = utf8::code_points(view(b));
    std::vector<Character> forward, backward;
    for (auto it = v.begin(); it != v.end(); ++it)
      forward.push_back({it.offset(), it.size(), *it});
    for (auto it = v.end(); it != v.begin();) {
      --it;
      backward.push_back({it.offset(), it.size(), *it});
    }
    std::reverse(backward.begin(), backward.end());
    const std::vector<Character> want = expected_characters(s);
    // length counts by the same walk (the two once disagreed on C3 20).
    if (!(forward == want) || !(backward == want) ||
        utf8::length(view(b)) != want.size()) {
      CHECK(forward == want && backward == want &&
            utf8::length(view(b)) == want.size());
      break;
    }
  }
}

// Every position is a byte offset that substr takes, npos for none, and
// pos starts the search, as in std::string_view.
void byte_offsets() {
  Exact_buffer line(std::string("\xC2\xBB Wort \xC2\xAB und Wort"));  // »
  const std::string_view t = view(line);
  const std::string_view marks = "\xC2\xBB\xC2\xAB ";
  CHECK(utf8::find_first_not_of(t, marks) == 3 &&
        t.substr(utf8::find_first_not_of(t, marks)) ==
            "Wort \xC2\xAB und Wort");
  struct Case {
    std::size_t got, want;
    int line;
  };
  const Case cases[] = {
      {utf8::find(t, "Wort"), 3, __LINE__},
      {utf8::find(t, "Wort", 4), 15, __LINE__},
      {utf8::find(t, "Wort", 16), utf8::npos, __LINE__},
      {utf8::find(t, "", t.size()), t.size(), __LINE__},
      {utf8::find(t, "", t.size() + 1), utf8::npos, __LINE__},
      {utf8::find(std::string_view{}, ""), 0,
       __LINE__},  // as std::string_view{}.find("")
      {utf8::find(std::string_view{}, "", 1), utf8::npos, __LINE__},
      {utf8::case_find(t, "WORT", 4), 15, __LINE__},
      {utf8::case_find(t, "", 5), 5, __LINE__},
      {utf8::find(t, utf8::code_point{0xAB}, 2), 8, __LINE__},
      {utf8::find(t, utf8::code_point{0xBB}, 1), utf8::npos, __LINE__},
      {utf8::rfind(t, "Wort"), 15, __LINE__},
      {utf8::rfind(t, "Wort", 14), 3, __LINE__},
      {utf8::rfind(t, "Wort", 2), utf8::npos, __LINE__},
      {utf8::rfind(t, ""), t.size(), __LINE__},
      {utf8::find_first_of(t, "\xC2\xAB"), 8, __LINE__},
      {utf8::find_first_of(t, "W", 4), 15, __LINE__},
      {utf8::find_first_of(t, "W", t.size() + 1), utf8::npos, __LINE__},
      {utf8::find_first_not_of(t, "Wort ", 3), 8, __LINE__},
      {utf8::find_first_not_of(t, "\xC2\xAB", 8), 10, __LINE__},
      {utf8::find_first_not_of(t, "Wordt u\xC2\xAB\xC2\xBBn"), utf8::npos,
       __LINE__},
      {utf8::find_first_not_of(t, "", 1), 1,
       __LINE__},  // mid-character: from there
      {utf8::find_first_not_of(t, "x", t.size()), utf8::npos, __LINE__},
      // The complement of find_first_of on malformed bytes: C3 stands at C3 A4.
      {utf8::find_first_not_of("\xC3\xA4z\x80", "\xC3"), 2, __LINE__},
      {utf8::find_first_not_of("a\x80\x80"
                               "b",
                               "a"),
       3, __LINE__},
  };
  for (const Case &c : cases) {
    if (c.got != c.want) {
      failed++;
      std::printf("line %d: got %zu, want %zu\n", c.line, c.got, c.want);
    }
  }
}

// The order of std::string for compare and less; for case_compare the
// order of the lower-case mappings as code points, a text before every
// longer text it begins; both against plain models on random texts.
int sign(int v) { return (v > 0) - (v < 0); }

int model_case_order(const std::string &a, const std::string &b) {
  std::vector<std::uint32_t> x, y;
  for (const Character &c : expected_characters(a))
    x.push_back(static_cast<std::uint32_t>(reference::lwrcodepoint(c.value)));
  for (const Character &c : expected_characters(b))
    y.push_back(static_cast<std::uint32_t>(reference::lwrcodepoint(c.value)));
  // Element by element: libstdc++ 12 on big-endian targets compares vectors
  // of 32-bit values with memcmp over too few bytes (s390x under qemu).
  for (std::size_t i = 0; i < x.size() && i < y.size(); i++) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return x.size() < y.size() ? -1 : (y.size() < x.size() ? 1 : 0);
}

void orders_of_std_string() {
  std::vector<std::string> words = {"\xC3\xA4", "\xC3\xA4pfel", "a\xC3\xA4",
                                    "a", "ab"};
  std::sort(words.begin(), words.end(), utf8::less());
  CHECK((words == std::vector<std::string>{"a", "ab", "a\xC3\xA4", "\xC3\xA4",
                                           "\xC3\xA4pfel"}));
  CHECK(utf8::compare("a", "a\xC3\xA4") < 0 && utf8::compare("A", "A\x80") < 0);
  CHECK(utf8::case_compare("\xC3\x84", "\xC3\xA4pfel") < 0 &&
        utf8::case_compare("A", "ab") < 0);
  CHECK(utf8::case_compare("A", "a\x80") ==
        0);  // one character: 80 adds nothing to a
  CHECK(utf8::case_compare("ABC", "abc") == 0 &&
        utf8::case_compare(std::string_view("a\0", 2), "A") > 0);
  std::map<std::string, int, utf8::case_less> keys;
  for (const char *k : {"\xCE\xB8", "\xCF\xB4", "\xCF\x91", "\xCE\x98"})
    keys[k]++;              // θ ϴ ϑ Θ
  CHECK(keys.size() == 2);  // θ, ϴ and Θ map to θ; ϑ maps to itself

  static const char *const pieces[] = {
      "a",    "A",    "b",    "\xC3\xA4",         "\xC3\x84", "\xE2\x82\xAC",
      "\x80", "\xC3", "\xFF", "\xF0\x9F\x98\x80", "\xCE\x98", "\xCF\x91"};
  std::mt19937 rng(3);
  for (int round = 0; round < 3000; round++) {
    std::string s[2];
    for (std::string &t : s) {
      for (std::size_t k = rng() % 6; k > 0; k--) t += pieces[rng() % 12];
    }
    if (rng() % 3 == 0)
      s[1] = s[0] + pieces[rng() % 12];  // one begins the other
    const Exact_buffer a(s[0]), b(s[1]);
    const int bytes = sign(s[0].compare(s[1]));
    const int got = utf8::compare(view(a), view(b)),
              got_case = utf8::case_compare(view(a), view(b));
    if (got != bytes || got_case != model_case_order(s[0], s[1])) {
      CHECK(got == bytes && got_case == model_case_order(s[0], s[1]));
      std::printf("  on %zu and %zu bytes\n", s[0].size(), s[1].size());
      break;
    }
  }
}

// Valid is Unicode's well-formed UTF-8; make_valid replaces maximal
// subparts, never decoding an overlong form.
void unicode_validity() {
  struct Case {
    std::string bytes;
    std::size_t invalid_at;
    std::string repaired;  // with U+FFFD, written here as "~"
  };
  const Case cases[] = {
      {"gr\xC3\xBCn", utf8::npos, "gr\xC3\xBCn"},
      {std::string("a\0b", 3), utf8::npos, std::string("a\0b", 3)},
      {"\xED\xA0\x80", 0, "~~~"},       // a surrogate
      {"\xF4\x90\x80\x80", 0, "~~~~"},  // above U+10FFFF
      {"\xF4\x8F\xBF\xBF", utf8::npos, "\xF4\x8F\xBF\xBF"},
      {"..\xE0\x80\xAF..", 2, "..~~~.."},  // no "../.."
      {"ab\xC0\x80"
       "cd",
       2, "ab~~cd"},           // no zero byte
      {"a\xE2\x82", 1, "a~"},  // cut by the end: one subpart
      {"\xF0\x9F\x98"
       "A\x80",
       0, "~A~"},
      {"\xE0\xA0\xC3\xA4", 0, "~\xC3\xA4"},
  };
  for (const Case &c : cases) {
    const Exact_buffer b(c.bytes);
    std::string want;
    for (char ch : c.repaired)
      want += ch == '~' ? std::string("\xEF\xBF\xBD") : std::string(1, ch);
    std::string repaired = c.bytes, ascii = c.bytes;
    utf8::make_valid(repaired);
    std::string want_ascii = c.repaired;
    std::replace(want_ascii.begin(), want_ascii.end(), '~', '?');
    const bool ok = utf8::first_invalid(view(b)) == c.invalid_at &&
                    utf8::is_valid(view(b)) == (c.invalid_at == utf8::npos) &&
                    repaired == want && utf8::make_valid(ascii, '?') &&
                    ascii == want_ascii && utf8::is_valid(repaired);
    if (!ok) {
      failed++;
      std::printf(
          "validity of %zu bytes: first_invalid %zu, repaired to %zu bytes\n",
          c.bytes.size(), utf8::first_invalid(view(b)), repaired.size());
    }
  }
#if defined(__cpp_char8_t)
  std::u8string u = u8"a";
  u += static_cast<char8_t>(0xC0);
  utf8::make_valid(u);
  CHECK(u == u8"a\uFFFD" && utf8::is_valid(u));
#endif
}

// append encodes one code point; what no scalar value is becomes U+FFFD.
void building_text() {
  const struct {
    utf8::code_point cp;
    std::string bytes;
  } cases[] = {
      {'A', "A"},
      {0, std::string(1, '\0')},
      {0xE4, "\xC3\xA4"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0xE000, "\xEE\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},
      {-1, "\xEF\xBF\xBD"},
  };
  for (const auto &c : cases) {
    std::string s = "x";
    if (utf8::append(s, c.cp) != "x" + c.bytes) {
      failed++;
      std::printf("append of %ld gave %zu bytes\n", static_cast<long>(c.cp),
                  s.size() - 1);
    }
  }
  std::string word;
  for (utf8::code_point cp : {0x4B, 0xF6, 0x6E, 0x1F600})
    utf8::append(word, cp);
  CHECK(word == "K\xC3\xB6n\xF0\x9F\x98\x80");
#if defined(__cpp_char8_t)
  std::u8string u;
  CHECK(utf8::append(u, 0xFC) == u8"\u00fc");
#endif
}

// The view of a temporary view or of an lvalue string works with the
// range algorithms on the temporary (a borrowed range: no dangling).
void borrowed_views() {
#if defined(__cpp_lib_ranges)
  const std::string s = "K\xC3\xB6nig";
  auto it = std::ranges::find(utf8::code_points(s), 0xF6);
  static_assert(!std::is_same_v<decltype(it), std::ranges::dangling>);
  CHECK(it.offset() == 1 && *it == 0xF6);
  CHECK(std::ranges::distance(utf8::code_points(std::string_view(s))) == 5);
  // Clang before 16 cannot compile the reverse view of libstdc++.
#if !defined(__clang__) || __clang_major__ >= 16 || defined(_LIBCPP_VERSION)
  std::vector<utf8::code_point> back;
  for (utf8::code_point cp : utf8::code_points(s) | std::views::reverse)
    back.push_back(cp);
  CHECK((back == std::vector<utf8::code_point>{'g', 'i', 'n', 0xF6, 'K'}));
#endif
#endif
}

}  // namespace

int main() {
  views_into_longer_buffers();
  comparisons_and_orders();
  case_conversion_and_repair();
  code_point_views();
  byte_offsets();
  orders_of_std_string();
  unicode_validity();
  building_text();
  borrowed_views();
  std::printf("C++%ld layer: %d failed\n", __cplusplus / 100 % 100, failed);
  return failed == 0 ? 0 : 1;
}
