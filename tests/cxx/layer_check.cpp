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
// Dereferencing gives a code point by value, which the C++20 concept accepts, while the C++17
// forward category asks for a real reference.
static_assert(std::bidirectional_iterator<utf8::code_point_iterator>);
static_assert(std::ranges::bidirectional_range<utf8::code_point_view>);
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

// The views end inside a larger buffer, so a search that ran past the view's length would find
// text it must not see.
void views_into_longer_buffers() {
  Exact_buffer line(std::string("\xC3\xA4pfel und Birnen"));
  const std::string_view word = view(line).substr(0, 6);  // "äpfel"
  CHECK(utf8::length(word) == 5);
  CHECK(utf8::is_valid(word) && utf8::first_invalid(view(line).substr(0, 1)) == 0);
  CHECK(utf8::first_invalid(std::string_view("ab\xC3", 3)) == 2);
  // The first word takes bytes 0 to 5 and the space byte 6, so "und" starts at 7, outside the
  // six-byte word.
  CHECK(utf8::find(view(line), "und") == 7 && utf8::find(word, "und") == utf8::npos);
  CHECK(utf8::case_find(view(line), "BIRNEN") == 11 && utf8::find(view(line), "") == 0);
  CHECK(utf8::find(view(line), utf8::code_point{0xE4}) == 0 && utf8::rfind(view(line), 'n') == 16);
  CHECK(utf8::find(word, 'u') == utf8::npos && utf8::find(view(line), '\0') == utf8::npos);
  CHECK(utf8::find_first_of(view(line), "xyz ") == 6 && utf8::find_first_of(word, " ") == utf8::npos);
  // Both results count characters, not bytes as find does: the matched prefix has 3 characters in
  // 4 bytes, the word 5 in 6.
  CHECK(utf8::span(view(line), "\xC3\xA4pf") == 3 && utf8::cspan(view(line), " ") == 5);
  // Zero bytes are characters.
  const std::string zeros("a\0b\0", 4);
  Exact_buffer z(zeros);
  CHECK(utf8::length(view(z)) == 4 && utf8::find(view(z), '\0') == 1 && utf8::rfind(view(z), '\0') == 3);
  CHECK(utf8::find(view(z), std::string_view("\0b", 2)) == 1);
#if defined(__cpp_char8_t)
  CHECK(utf8::length(u8"\u00e4pfel") == 5 && utf8::find(u8"gr\u00fcn", u8"\u00fc") == 2);
  CHECK(utf8::case_compare(std::u8string_view(u8"\u00c4RGER"), "\xC3\xA4rger") == 0);
#endif
}

void comparisons_and_orders() {
  CHECK(utf8::compare("abc", "abd") < 0 && utf8::compare("ab", "ab") == 0);
  // The zero byte counts as content, so the shorter string is a proper prefix and sorts first.
  CHECK(utf8::compare("ab", std::string_view("ab\0", 3)) < 0);
  CHECK(utf8::compare("a\xC3\xA4", "ab") < 0);  // 0x80-0xFF below ASCII
  CHECK(utf8::case_compare("\xC3\x84PFEL", "\xC3\xA4pfel") == 0 && utf8::case_compare("a", "B") < 0);
  std::vector<std::string> words = {"birne", "\xC3\x84pfel", "apfel", "Zwetschge", "Birne"};
  // The two spellings of "birne" compare equal, so only a stable sort keeps their input order.
  // A-umlaut lands last because its code point lies above 'z'.
  std::stable_sort(words.begin(), words.end(), utf8::case_less());
  CHECK((words == std::vector<std::string>{"apfel", "birne", "Birne", "Zwetschge", "\xC3\x84pfel"}));
  // As a signed byte 0xC3 is -61, so the umlaut now comes first, and capitals precede small
  // letters.
  std::sort(words.begin(), words.end(), utf8::less());
  CHECK(words.front() == "\xC3\x84pfel" && words.back() == "birne");  // signed bytes
  std::map<std::string, int, utf8::case_less> counts;
  counts["Hecke"] = 1;
  counts["HECKE"] += 1;
  // Looking up a string_view without building a std::string works only because the comparator is
  // transparent.
  CHECK(counts.size() == 1 && counts.find(std::string_view("hecke")) != counts.end());
}

void case_conversion_and_repair() {
  std::string s = "gr\xC3\xBCne \xC3\xA4pfel";
  utf8::to_upper(s);
  CHECK(s == "GR\xC3\x9CNE \xC3\x84PFEL");
  CHECK(utf8::to_lower_copy(s) == "gr\xC3\xBCne \xC3\xA4pfel" && s == "GR\xC3\x9CNE \xC3\x84PFEL");
  CHECK(utf8::to_upper_copy(std::string_view(s).substr(0, 2)) == "GR");
  std::string with_zero("a\0b", 3);
  utf8::to_upper(with_zero);
  // The letter after the zero byte is converted too: the string's size ends the walk, not a
  // terminator.
  CHECK(with_zero == std::string("A\0B", 3));
  std::string broken = "a\xFF\xC0\x80z";
  // 0xFF becomes '?', and the overlong pair 0xC0 0x80 shrinks to one zero byte, so five bytes
  // become four.
  CHECK(utf8::make_valid(broken) && broken == std::string("a?\0z", 4));
  // The text is already repaired here, so the false result comes from the replacement 200, which
  // lies outside ASCII.
  CHECK(!utf8::make_valid(broken, 200) && broken.size() == 4);
#if defined(__cpp_char8_t)
  std::u8string u = u8"\u00fcber";
  utf8::to_upper(u);
  CHECK(u == u8"\u00dcBER" && utf8::to_lower_copy(u8"\u00dcBER") == u8"\u00fcber");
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

// A character is one byte of any kind plus all continuation bytes after it, whatever length its
// lead announces: 0xC3 0xA4 0xA4 is one character of size 3, and a stray 0x80 after 'a' belongs to
// the 'a'.
std::vector<Character> expected_characters(const std::string &s) {
  std::vector<Character> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t next = i + 1;
    while (next < s.size() && reference::is_continuation(static_cast<unsigned char>(s[next]))) next++;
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
  CHECK((seen == std::vector<utf8::code_point>{'K', 0xF6, 'n', 'i', 'g', ' ', 0x1F600}));
  const utf8::code_point_view cps = utf8::code_points(view(text));
  CHECK(std::distance(cps.begin(), cps.end()) == 7 && *std::prev(cps.end()) == 0x1F600);
  // The offset is in bytes: 'K' takes byte 0, so the o-umlaut starts at 1.
  CHECK(std::find(cps.begin(), cps.end(), 0xF6).offset() == 1);
  CHECK(std::count_if(cps.begin(), cps.end(), [](utf8::code_point c) { return c > 0x7F; }) == 2);
  CHECK((std::vector<utf8::code_point>(cps.rbegin(), cps.rend()) ==
         std::vector<utf8::code_point>(seen.rbegin(), seen.rend())));
  CHECK(utf8::code_points("").empty() && utf8::code_points("").begin() == utf8::code_points("").end());
  // A default view has a null pointer: every function takes it as empty.
  const std::string_view none;
  CHECK(utf8::length(none) == 0 && utf8::is_valid(none) && utf8::compare(none, "a") < 0);
  CHECK(utf8::case_compare("a", none) > 0 && utf8::compare(none, none) == 0);
  CHECK(utf8::find(none, "a") == utf8::npos && utf8::find(none, 'a') == utf8::npos);
  CHECK(utf8::code_points(none).begin() == utf8::code_points(none).end());

  // Random texts with malformed pieces and zero bytes: forward and backward
  // visit the same characters, which the rules give.
  static const char *const pieces[] = {"a", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80",
                                       "\xBF\xBF", "\xC3", "\xE2\x82", "\xF8", "\xFF", "\xC0\x80",
                                       "\xC3\xA4\xA4", std::string_view("\0", 1).data(), "Z"};
  // The fixed seed and the standard's exact definition of mt19937 give the same texts on every
  // run, so a failure can be repeated.
  std::mt19937 rng(27);
  for (int round = 0; round < 2000; round++) {
    std::string s;
    // Draws 0 to 39 pieces, so empty texts occur as well.
    for (std::size_t k = rng() % 40; k > 0; k--) {
      const char *piece = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
      // Read as a C string the zero piece is empty and would add nothing, so its one byte is
      // appended explicitly.
      s += *piece == 0 ? std::string(1, '\0') : std::string(piece);
    }
    Exact_buffer b(s);
    const utf8::code_point_view v = utf8::code_points(view(b));
    std::vector<Character> forward, backward;
    for (auto it = v.begin(); it != v.end(); ++it) forward.push_back({it.offset(), it.size(), *it});
    // The end position holds no character, so the iterator steps back before it is read.
    for (auto it = v.end(); it != v.begin();) {
      --it;
      backward.push_back({it.offset(), it.size(), *it});
    }
    std::reverse(backward.begin(), backward.end());
    const std::vector<Character> want = expected_characters(s);
    // Testing before CHECK lets the loop stop at the first bad text instead of printing a line for
    // each round.
    if (!(forward == want) || !(backward == want)) {
      CHECK(forward == want && backward == want);
      break;
    }
  }
}

}  // namespace

int main() {
  views_into_longer_buffers();
  comparisons_and_orders();
  case_conversion_and_repair();
  code_point_views();
  // Turns 201703 into 17 and 202002 into 20.
  std::printf("C++%ld layer: %d failed\n", __cplusplus / 100 % 100, failed);
  return failed == 0 ? 0 : 1;
}
