// SPDX-License-Identifier: MIT
// Searching: utf8chr, utf8rchr, utf8str, utf8casestr, utf8pbrk, utf8spn,
// utf8cspn, and their counted forms utf8memchr ... utf8memcspn.
//
// Every searched string, needle and set is run from a heap buffer of exactly
// its bytes and terminator, so that the sanitizer build catches a read past
// either terminator, and for the counted forms from a buffer of exactly its
// bytes, with no terminator. Each search is also run on a haystack whose end
// is followed by what is being looked for: a function that read on past the
// end would find it there, which the position check reports.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "reference/utf8_reference.h"
#include "test_support.h"
#include "utf8.h"

using namespace std::string_literals;
using test_support::Exact_buffer;
using test_support::exact_string;
using test_support::hex;
using test_support::kNone;

namespace {

// A searched string: its bytes and terminator (none for a counted string),
// optionally followed by more bytes that lie beyond the string and must
// play no part.
class Haystack {
 public:
  Haystack(const std::string &bytes, const std::string &beyond,
           bool counted = false)
      : size_(bytes.size()),
        buf_(counted          ? Exact_buffer(bytes + beyond)
             : beyond.empty() ? exact_string(bytes)
                              : exact_string(bytes + '\0' + beyond)) {}
  const char *get() const { return buf_.get(); }
  std::size_t size() const { return size_; }

  // Byte index of a returned position, kNone for null. A position outside
  // the string (before it, or beyond its terminator or its end) fails the
  // test.
  std::size_t index_of(const char *found) const {
    if (found == nullptr) {
      return kNone;
    }
    if (found < buf_.get() || found > buf_.get() + size_) {
      ADD_FAILURE() << "position " << (found - buf_.get())
                    << " lies outside the searched string of " << size_
                    << " bytes";
    }
    return static_cast<std::size_t>(found - buf_.get());
  }

 private:
  std::size_t size_;
  Exact_buffer buf_;
};

// A counted string: exactly its bytes, no terminator, then beyond.
struct Counted : Haystack {
  Counted(const std::string &bytes, const std::string &beyond)
      : Haystack(bytes, beyond, true) {}
};

// Runs f(haystack) on the string alone and on the string with `lure` placed
// after its end (its terminator, or the last byte of a counted string).
template <typename F>
void run_searched(const std::string &bytes, const std::string &lure, F f,
                  bool counted = false) {
  {
    SCOPED_TRACE(counted ? "counted, exact bytes" : "exact string");
    f(Haystack(bytes, "", counted));
  }
  if (!lure.empty()) {
    SCOPED_TRACE(counted ? "counted, lure after the count"
                         : "lure after the terminator");
    f(Haystack(bytes, lure, counted));
  }
}

template <typename F>
void run_counted(const std::string &bytes, const std::string &lure, F f) {
  run_searched(bytes, lure, f, true);
}

// The bytes utf8chr and utf8rchr look for, by the reference.
std::string search_key(std::int32_t cp) {
  char key[5];
  return std::string(key, reference::search_key(key, cp));
}

// Splits valid UTF-8 into its characters.
std::vector<std::string> characters_of(const std::string &text) {
  std::vector<std::string> chars;
  for (const char *p = text.c_str(); *p != 0;) {
    const char *next = reference::continuation_step(p);
    chars.emplace_back(p, next);
    p = next;
  }
  return chars;
}

// Valid text with each character replaced by its lower- or upper-case form;
// below U+0500 a case partner has the same encoded length.
std::string mapped(const std::string &text, bool upper) {
  std::string out;
  for (const std::string &ch : characters_of(text)) {
    Exact_buffer buf = exact_string(ch);
    utf8_int32_t cp = 0;
    utf8codepoint(buf.get(), &cp);
    cp = upper ? utf8uprcodepoint(cp) : utf8lwrcodepoint(cp);
    char encoded[4];
    char *end = utf8catcodepoint(encoded, cp, sizeof encoded);
    out.append(encoded, static_cast<std::size_t>(end - encoded));
  }
  return out;
}

std::size_t strstr_index(const std::string &haystack,
                         const std::string &needle) {
  const char *found = std::strstr(haystack.c_str(), needle.c_str());
  return found == nullptr ? kNone
                          : static_cast<std::size_t>(found - haystack.c_str());
}

// Well-formed text of several scripts and encoded lengths.
const std::string kTexts[] = {
    "Gr\xC3\xB6\xC3\x9F\x65 \xC3\x84pfel \xC3\xBC\x62\x65r die Stra\xC3\x9F\x65 "
    "\xC3\xA4\xC3\xA4h"s,
    "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 "
    "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5 \xCF\x91\xCE\xB8\xCE\x98 "
    "\xCE\xA3\xCF\x83\xCF\x82"s,
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE5\xAD\x97"
    "\xE5\x88\x97 \xE6\x97\xA5\xE6\x9C\xAC"s,
    "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2 \xD0\xBC\xD0\xB8\xD1\x80 "
    "\xE2\x82\xAC\xF0\x9F\x98\x80\x61\xF0\x9F\x98\x80\xE2\x82\xAC"s,
};

// Calls check(text, piece) on every run of at most `most` characters of
// each of kTexts, from every character start; stops at a fatal failure.
template <typename Check>
void for_each_piece(std::size_t most, Check check) {
  for (const std::string &text : kTexts) {
    const std::vector<std::string> chars = characters_of(text);
    for (std::size_t i = 0; i < chars.size(); ++i) {
      std::string piece;
      for (std::size_t j = i; j < chars.size() && j - i < most; ++j) {
        piece += chars[j];
        check(text, piece);
        if (::testing::Test::HasFatalFailure()) {
          return;
        }
      }
    }
  }
}

// ---- utf8chr and utf8rchr ----------------------------------------------------

TEST(Utf8ChrRChr, FindFirstAndLastOccurrenceOfACodePoint) {
  struct Case {
    const char *name;
    std::string bytes;
    std::int32_t cp;
    std::size_t first;
    std::size_t last;
  };
  const std::string mixed = "\x61\xC3\xA4\x62\xE2\x82\xAC\x63"s;
  const std::string two_umlauts = "\x61\xC3\xA4\x62\xC3\xA4\x63"s;
  const Case cases[] = {
      {"two-byte character", mixed, 0xE4, 1, 1},
      {"three-byte character", mixed, 0x20AC, 4, 4},
      {"absent character", mixed, 0x78, kNone, kNone},
      {"zero gives the terminator", mixed, 0, 8, 8},
      {"empty string, absent character", ""s, 0x41, kNone, kNone},
      {"empty string, zero", ""s, 0, 0, 0},
      {"four-byte character", "\x61\xF0\x9F\x98\x80\x62\xF0\x9F\x98\x80"s,
       0x1F600, 1, 6},
      {"repeated two-byte character", two_umlauts, 0xE4, 1, 4},
      {"ASCII at the start", two_umlauts, 0x61, 0, 0},
      {"zero on a repeated character", two_umlauts, 0, 7, 7},
      {"occurrence at the very end", "xa"s, 0x61, 1, 1},
      {"two occurrences back to back", "aa"s, 0x61, 0, 1},
      {"three-byte character at both ends", "\xE2\x82\xAC\x78\xE2\x82\xAC"s,
       0x20AC, 0, 4},
      {"key with bit 21 set matches F8", "\x41\xF8\x80\x80\x80\x42"s, 0x200000,
       1, 1},
      {"key with bit 21 set does not match F0", "\x41\xF0\x80\x80\x80"s,
       0x200000, kNone, kNone},
      {"negative value matches FF BF BF BF", "\x41\xFF\xBF\xBF\xBF\x42"s, -1, 1,
       1},
      {"negative value does not match F7 BF BF BF", "\x41\xF7\xBF\xBF\xBF\x42"s,
       -1, kNone, kNone},
      {"character cut short by the terminator", "\x61\xC3"s, 0xE4, kNone,
       kNone},
      {"key is the whole character, not its lead byte", "\xC3\xA4"s, 0xC3,
       kNone, kNone},
      {"stray continuation bytes are one-byte steps", "\x80\x80\x41"s, 0x41, 2,
       2},
      {"failed lead byte and its continuation bytes are passed",
       "\x41\xC3\xC3\xA4"s, 0xE4, kNone, kNone},
      {"failed attempt skips the lead byte it failed on",
       "\xE2\x82\xE2\x82\xAC"s, 0x20AC, kNone, kNone},
      {"three-byte lead cut short: only the backward scan finds A",
       "\xE2\x41\x42"s, 0x41, kNone, 1},
      {"two-byte lead over ASCII: only the backward scan finds A", "\xC3\x41"s,
       0x41, kNone, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string lure = c.cp == 0 ? ""s : search_key(c.cp);
    run_searched(c.bytes, lure, [&](const Haystack &h) {
      EXPECT_EQ(h.index_of(utf8chr(h.get(), c.cp)), c.first)
          << "utf8chr " << hex(c.bytes) << "cp=" << c.cp;
      EXPECT_EQ(h.index_of(utf8rchr(h.get(), c.cp)), c.last)
          << "utf8rchr " << hex(c.bytes) << "cp=" << c.cp;
    });
    run_counted(c.bytes, c.cp == 0 ? "a\0"s : lure, [&](const Haystack &h) {
      EXPECT_EQ(h.index_of(utf8memchr(h.get(), h.size(), c.cp)), c.first)
          << "utf8memchr " << hex(c.bytes) << "cp=" << c.cp;
      EXPECT_EQ(h.index_of(utf8memrchr(h.get(), h.size(), c.cp)), c.last)
          << "utf8memrchr " << hex(c.bytes) << "cp=" << c.cp;
    });
  }
}

// On valid text both find what a byte search for the character's encoding
// finds, from the front and from the back.
TEST(Utf8ChrRChr, AgreeWithByteSearchOnValidText) {
  for (const std::string &text : kTexts) {
    Haystack h(text, "");
    for (const std::string &ch : characters_of(text)) {
      Exact_buffer buf = exact_string(ch);
      utf8_int32_t cp = 0;
      utf8codepoint(buf.get(), &cp);
      EXPECT_EQ(h.index_of(utf8chr(h.get(), cp)), text.find(ch)) << hex(ch);
      EXPECT_EQ(h.index_of(utf8rchr(h.get(), cp)), text.rfind(ch)) << hex(ch);
    }
  }
}

// ---- utf8str -------------------------------------------------------------------

// A search of a key (a needle or a set) in a haystack, and the byte index
// it gives (kNone for none).
struct Search_case {
  const char *name;
  std::string haystack;
  std::string key;
  std::size_t expected;
};
using Substring_case = Search_case;
using Set_case = Search_case;

// Each case runs the terminated form and the counted form, which on bytes
// without a zero byte must give the same. search(h, key) and
// counted(h, key, key_size) return the index in h.
template <typename Search, typename Counted_search>
void check_search(const Search_case *cases, std::size_t count, Search search,
                  Counted_search counted) {
  for (std::size_t i = 0; i < count; ++i) {
    const Search_case &c = cases[i];
    SCOPED_TRACE(c.name);
    Exact_buffer key = exact_string(c.key);
    run_searched(c.haystack, c.key, [&](const Haystack &h) {
      EXPECT_EQ(search(h, key.get()), c.expected)
          << hex(c.haystack) << "key " << hex(c.key);
    });
    Exact_buffer counted_key(c.key);
    run_counted(c.haystack, c.key, [&](const Haystack &h) {
      EXPECT_EQ(counted(h, counted_key.get(), c.key.size()), c.expected)
          << "counted " << hex(c.haystack) << "key " << hex(c.key);
    });
  }
}

// The substring searches and utf8pbrk return a pointer into the haystack.
template <std::size_t N, typename Search, typename Counted_search>
void check_substring_search(const Substring_case (&cases)[N], Search search,
                            Counted_search counted) {
  check_search(
      cases, N,
      [&](const Haystack &h, const char *needle) {
        return h.index_of(search(h.get(), needle));
      },
      [&](const Haystack &h, const char *needle, std::size_t size) {
        return h.index_of(counted(h.get(), h.size(), needle, size));
      });
}

// The spans (utf8spn, utf8cspn) return a count of bytes.
template <std::size_t N, typename Search, typename Counted_search>
void check_span_search(const Set_case (&cases)[N], Search search,
                       Counted_search counted) {
  check_search(
      cases, N,
      [&](const Haystack &h, const char *set) { return search(h.get(), set); },
      [&](const Haystack &h, const char *set, std::size_t size) {
        return counted(h.get(), h.size(), set, size);
      });
}

// Cases on which the search with and without regard to case agree: ends,
// empty strings and a cut sequence. Both tests below run them.
const Substring_case kBothSearches[] = {
    {"needle runs past the haystack's end", "abc"s, "bcd"s, kNone},
    {"empty needle gives the haystack", "abc"s, ""s, 0},
    {"empty needle in an empty haystack", ""s, ""s, 0},
    {"empty haystack", ""s, "a"s, kNone},
    {"lead byte cut short by the terminator", "\x61\xE2"s, "z"s, kNone},
};

TEST(Utf8Str, FindsNeedleBytesAtCharacterStarts) {
  const Substring_case cases[] = {
      {"word in a sentence", "hello world"s, "world"s, 6},
      {"overlapping attempt", "abab"s, "bab"s, 1},
      {"needle longer than haystack", "ab"s, "abc"s, kNone},
      {"partial match, then none", "abcab"s, "abd"s, kNone},
      {"two-byte character", "\x61\xC3\xA4"s, "\xC3\xA4"s, 1},
      {"four-byte character", "\x78\xF0\x9F\x98\x80"s, "\xF0\x9F\x98\x80"s, 1},
      {"first of two occurrences", "\xE2\x82\xAC\x78\xE2\x82\xAC"s,
       "\xE2\x82\xAC"s, 0},
      {"match inside a character is not found", "\x61\xC3\xA4\x62"s,
       "\xA4\x62"s, kNone},
      {"needle matches the lead byte of a character", "\x61\xC3\xA4\x62"s,
       "\xC3"s, 1},
      {"stray continuation bytes are one-byte steps", "\x80\x80\x80\x61"s, "a"s,
       3},
      {"lead step passes the bytes a lead announces", "\xF0\x41\x42\x43\x44"s,
       "D"s, 4},
      {"positions inside an announced sequence are not tried",
       "\xF0\x41\x42\x43\x44"s, "B"s, kNone},
  };
  check_substring_search(cases, utf8str, utf8memstr);
  check_substring_search(kBothSearches, utf8str, utf8memstr);
}

// Every substring of valid text, from one character start to another, is
// found where a plain byte search finds it.
TEST(Utf8Str, AgreesWithByteSearchOnEverySubstringOfValidText) {
  for_each_piece(SIZE_MAX, [](const std::string &text,
                              const std::string &needle) {
    Haystack h(text, "");
    Exact_buffer n = exact_string(needle);
    ASSERT_EQ(h.index_of(utf8str(h.get(), n.get())), strstr_index(text, needle))
        << "needle " << hex(needle);
  });
}

TEST(Utf8Str, FindsTheWordsOfTheBookWhereAByteSearchDoes) {
  REQUIRE_SHARED_DATA(path, "Alice_im_Wunderland.txt");
  const std::string book = test_support::read_file(path);
  Haystack h(book, "");
  std::set<std::string> words;
  std::string word;
  for (char ch : book) {
    if (ch == ' ' || ch == '\n' || ch == '\r') {
      if (!word.empty()) {
        words.insert(word);
      }
      word.clear();
    } else {
      word += ch;
    }
  }
  std::size_t tried = 0;
  std::size_t k = 0;
  for (const std::string &w : words) {
    if (k++ % 40 != 0) {
      continue;
    }
    ++tried;
    Exact_buffer n = exact_string(w);
    EXPECT_EQ(h.index_of(utf8str(h.get(), n.get())), strstr_index(book, w))
        << "word " << w;
  }
  EXPECT_GT(tried, 50u);
}

// ---- utf8casestr -----------------------------------------------------------

TEST(Utf8CaseStr, FindsNeedleByLowerCaseForms) {
  const Substring_case cases[] = {
      {"ASCII in another case", "Hello WORLD"s, "world"s, 6},
      {"German capitals", "\xC3\x84\xC3\x96\xC3\x9C"s, "\xC3\xB6\xC3\xBC"s, 2},
      {"capitals after a lower-case letter", "xAB"s, "ab"s, 1},
      {"failed attempt resumes at the next character", "abcbcd"s, "BCD"s, 3},
      {"attempt fails on its second character", "aab"s, "AB"s, 1},
      {"y diaeresis and its capital of another block", "x\xC3\xBF"s,
       "\xC5\xB8"s, 1},
      {"Cyrillic", "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2"s,
       "\xD0\xB2\xD0\xB5\xD1\x82"s, 6},
      {"capital theta symbol lowers to theta", "\xCF\xB4"s, "\xCE\xB8"s, 0},
      {"theta against theta symbol", "\xCE\xB8"s, "\xCF\x91"s, kNone},
      {"capital theta against theta symbol", "\xCE\x98"s, "\xCF\x91"s, kNone},
      {"theta symbol against capital theta", "\xCF\x91"s, "\xCE\x98"s, kNone},
      {"no expansion of sharp s", "stra\xC3\x9F\x65"s, "SSE"s, kNone},
      {"overlong zero ends the haystack", "\x61\xC0\x80\x62"s, "b"s, kNone},
      {"overlong zero ends the needle at once", "ab"s, "\xC0\x80"s, 0},
  };
  check_substring_search(cases, utf8casestr, utf8memcasestr);
  check_substring_search(kBothSearches, utf8casestr, utf8memcasestr);
}

// On valid text, a match under lower-case mapping is a byte match between
// the lower-cased haystack and the lower-cased needle, at the same index:
// case partners have the same encoded length. Needles are substrings in
// upper case.
TEST(Utf8CaseStr, AgreesWithByteSearchOfLowerCasedText) {
  for_each_piece(6, [](const std::string &text, const std::string &piece) {
    const std::string lowered = mapped(text, false);
    ASSERT_EQ(lowered.size(), text.size());
    Haystack h(text, "");
    const std::string needle = mapped(piece, true);
    Exact_buffer n = exact_string(needle);
    ASSERT_EQ(h.index_of(utf8casestr(h.get(), n.get())),
              strstr_index(lowered, mapped(needle, false)))
        << "needle " << hex(needle);
  });
}

// ---- character sets: utf8pbrk, utf8cspn, utf8spn ------------------------

TEST(Utf8PBrk, FindsTheFirstCharacterInTheSet) {
  const Set_case cases[] = {
      {"first character in the set, whichever member", "abc\xC3\xA4"s,
       "\xC3\xA4\x63"s, 2},
      {"last character", "xyz"s, "z"s, 2},
      {"set order plays no part", "\xC3\xA4\xC3\xB6\xC3\xBC"s,
       "\xC3\xBC\xC3\xB6"s, 2},
      {"four-byte member", "\x61\xF0\x9F\x98\x80"s, "\xF0\x9F\x98\x80\x62"s, 1},
      {"empty set", "abc"s, ""s, kNone},
      {"empty string", ""s, "a"s, kNone},
      {"lone lead byte in the set matches a character", "\x61\xC3\xA4\x62"s,
       "\xC3"s, 1},
      {"character of the same lead byte is no match", "\x61\xC3\xA4\x62"s,
       "\xC3\xB6"s, kNone},
      {"cut member matches a three-byte character", "\x61\xE2\x82\xAC\x62"s,
       "\xE2\x82"s, 1},
      {"stray byte belongs to the character before it", "\x61\xA4\x62"s,
       "\xA4"s, kNone},
      {"stray byte at the start is a character", "\x80\x61"s, "\x80"s, 0},
      {"member longer than the rest of the string", "\x61\xC3"s, "\xC3\xA4"s,
       kNone},
  };
  check_substring_search(cases, utf8pbrk, utf8mempbrk);
}

TEST(Utf8CSpn, CountsCharactersBeforeTheFirstInTheSet) {
  const Set_case cases[] = {
      {"two-byte member", "abc\xC3\xA4"s, "\xC3\xA4"s, 3},
      {"counts characters, not bytes", "\xC3\xA4\xC3\xB6\xC3\xBC"s, "\xC3\xBC"s,
       2},
      {"first character in the set", "abc"s, "a"s, 0},
      {"three-byte character counts one", "a\xE2\x82\xAC\x62"s, "b"s, 2},
      {"empty set counts every character", "abc"s, ""s, 3},
      {"empty string", ""s, "a"s, 0},
      {"lone lead byte in the set", "\x61\xC3\xA4\x62"s, "\xC3"s, 1},
      {"stray bytes at the start count as one character", "\x80\x80\x61\x62"s,
       "b"s, 2},
      {"stray byte after a character is never tested alone", "\x61\xA4\x62"s,
       "\xA4"s, 2},
  };
  check_span_search(cases, utf8cspn, utf8memcspn);
}

TEST(Utf8Spn, CountsLeadingCharactersInTheSet) {
  const Set_case cases[] = {
      {"two-byte members in any order", "\xC3\xA4\xC3\xB6x"s,
       "\xC3\xB6\xC3\xA4"s, 2},
      {"whole string of one member", "aaa"s, "a"s, 3},
      {"whole string, members in reverse", "abc"s, "cba"s, 3},
      {"three-byte member counts one per character",
       "\xE2\x82\xAC\xE2\x82\xAC"s, "\xE2\x82\xAC"s, 2},
      {"empty set", "abc"s, ""s, 0},
      {"empty string", ""s, "a"s, 0},
      {"stray continuation byte ends the span", "\xC3\xA4\xA4"s, "\xC3\xA4"s,
       1},
      {"stray byte as a member", "\x80\x61"s, "\x80\x61"s, 2},
      {"lone lead member moves one byte, onto a continuation byte",
       "\xC3\xA4\xC3\xA4"s, "\xC3"s, 1},
      {"first matching member in set order decides its length",
       "\xC3\xA4\xC3\xA4"s, "\xC3\xC3\xA4"s, 1},
      {"longer member first moves by the whole character", "\xC3\xA4\xC3\xA4"s,
       "\xC3\xA4\xC3"s, 2},
  };
  check_span_search(cases, utf8spn, utf8memspn);
}

// On valid text the three set searches agree with membership of whole
// characters, for sets drawn from the text's own characters.
TEST(Utf8SetSearches, AgreeWithCharacterMembershipOnValidText) {
  std::mt19937 rng(99);
  for (const std::string &text : kTexts) {
    const std::vector<std::string> chars = characters_of(text);
    Haystack h(text, "");
    for (int round = 0; round < 60; ++round) {
      std::set<std::string> members;
      std::string set;
      const int size = 1 + static_cast<int>(rng() % 6);
      for (int k = 0; k < size; ++k) {
        // Mostly characters from the front, so that spans are not all 0.
        const std::size_t at = rng() % 2 ? rng() % 4 : rng() % chars.size();
        members.insert(chars[at]);
        set += chars[at];
      }
      std::size_t span = 0;
      while (span < chars.size() && members.count(chars[span]) != 0) {
        ++span;
      }
      std::size_t before = 0;
      std::size_t offset = 0;
      while (before < chars.size() && members.count(chars[before]) == 0) {
        offset += chars[before].size();
        ++before;
      }
      Exact_buffer s = exact_string(set);
      SCOPED_TRACE("set " + hex(set));
      EXPECT_EQ(utf8spn(h.get(), s.get()), span);
      EXPECT_EQ(utf8cspn(h.get(), s.get()), before);
      EXPECT_EQ(h.index_of(utf8pbrk(h.get(), s.get())),
                before == chars.size() ? kNone : offset);
    }
  }
}

// ---- counted forms: zero bytes and every length ------------------------

// Inside a counted string a zero byte is the character U+0000: it is found,
// matched and counted like any other, and cuts short a sequence whose lead
// byte announces more.
TEST(CountedSearches, ZeroBytesAreCharacters) {
  const std::string z = "a\0b\0c"s;
  struct Code_point_case {
    const char *name;
    std::string bytes;
    std::int32_t cp;
    std::size_t first, last;
  } code_points[] = {
      {"zero bytes are found", z, 0, 1, 3},
      {"no zero byte: the end", "abc"s, 0, 3, 3},
      {"empty string: the end", ""s, 0, 0, 0},
      {"a character after a zero byte", z, 'c', 4, 4},
      {"zero cuts a sequence short, the next is found", "\xE2\x82\0A"s, 'A', 3,
       3},
      {"zero cuts a key short", "\xC3\0\xA4"s, 0xE4, kNone, kNone},
  };
  for (const Code_point_case &c : code_points) {
    SCOPED_TRACE(c.name);
    Counted h(c.bytes, "");
    EXPECT_EQ(h.index_of(utf8memchr(h.get(), h.size(), c.cp)), c.first);
    EXPECT_EQ(h.index_of(utf8memrchr(h.get(), h.size(), c.cp)), c.last);
  }
  const Substring_case exact[] = {
      {"needle with a zero byte", z, "\0c"s, 3},
      {"needle of one zero byte", z, "\0"s, 1},
      {"zero byte cuts a sequence short", "\xC3\0\xA4"s, "\0\xA4"s, 1},
      {"byte after a zero that cuts a sequence", "\xE2\x82\0A"s, "A"s, 3},
      {"no zero byte in the haystack", "abc"s, "b\0"s, kNone},
  };
  const Substring_case folded[] = {
      {"zero bytes match in any case", "A\0B"s, "a\0b"s, 0},
      {"zero byte needle", "ab\0"s, "\0"s, 2},
      {"overlong zero still ends the haystack", "a\xC0\x80\0b"s, "\0b"s, kNone},
      {"overlong zero still ends the needle", "x\0"s, "\0\xC0\x80z"s, 1},
      {"no zero byte in the haystack", "abc"s, "\0"s, kNone},
  };
  for (const Substring_case &c : exact) {
    SCOPED_TRACE(c.name);
    Counted h(c.haystack, ""), n(c.key, "");
    EXPECT_EQ(h.index_of(utf8memstr(h.get(), h.size(), n.get(), n.size())),
              c.expected);
  }
  for (const Substring_case &c : folded) {
    SCOPED_TRACE(c.name);
    Counted h(c.haystack, ""), n(c.key, "");
    EXPECT_EQ(h.index_of(utf8memcasestr(h.get(), h.size(), n.get(), n.size())),
              c.expected);
  }
  struct Set_counts {
    const char *name;
    std::string bytes, set;
    std::size_t pbrk, cspn, spn;
  } sets[] = {
      {"zero byte member", "ab\0c"s, "\0"s, 2, 2, 0},
      {"zero bytes in a span", "\0\0a"s, "\0"s, 0, 0, 2},
      {"zero byte and a letter", "\0a\0b"s, "a\0"s, 0, 0, 3},
      {"zero byte in the set, none in the string", "abc"s, "x\0"s, kNone, 3, 0},
      {"continuation byte after a zero byte belongs to it", "\xC3\0\xA4"s,
       "\xA4"s, kNone, 2, 0},
  };
  for (const Set_counts &c : sets) {
    SCOPED_TRACE(c.name);
    Counted h(c.bytes, ""), set(c.set, "");
    EXPECT_EQ(h.index_of(utf8mempbrk(h.get(), h.size(), set.get(), set.size())),
              c.pbrk);
    EXPECT_EQ(utf8memcspn(h.get(), h.size(), set.get(), set.size()), c.cspn);
    EXPECT_EQ(utf8memspn(h.get(), h.size(), set.get(), set.size()), c.spn);
  }
}

// An empty counted string may come as a null pointer (an empty view): it is
// searched as the empty string it is, and never read.
TEST(CountedSearches, NullPointersOfCountZeroAreEmptyStrings) {
  const char text[] = {'a', 'b'};
  EXPECT_EQ(utf8memchr(nullptr, 0, 'a'), nullptr);
  EXPECT_EQ(utf8memchr(nullptr, 0, 0), nullptr);  // the end of nothing
  EXPECT_EQ(utf8memrchr(nullptr, 0, 0), nullptr);
  EXPECT_EQ(utf8memstr(nullptr, 0, "a", 1), nullptr);
  EXPECT_EQ(utf8memstr(text, 2, nullptr, 0), text);
  EXPECT_EQ(utf8memcasestr(text, 2, nullptr, 0), text);
  EXPECT_EQ(utf8memcasestr(nullptr, 0, "\xC0\x80", 2), nullptr);
  EXPECT_EQ(utf8mempbrk(text, 2, nullptr, 0), nullptr);
  EXPECT_EQ(utf8memspn(text, 2, nullptr, 0), 0u);
  EXPECT_EQ(utf8memcspn(text, 2, nullptr, 0), 2u);
  EXPECT_EQ(utf8memcspn(nullptr, 0, "a", 1), 0u);
}

// Every counted form agrees with the reference on every prefix, 0 to 300
// bytes (past the length from which the kernels take wide blocks), of text
// with zero bytes, cut characters and malformed bytes, each prefix in a
// buffer of exactly its bytes.
TEST(CountedSearches, AgreeWithTheReferenceAtEveryLength) {
  std::string text;
  while (text.size() < 320) {
    text +=
        "Gr\xC3\xB6\xC3\x9F\x65 \0\xE2\x82\xAC\xC3\x84pfel \xF0\x9F\x98\x80"
        "\xD0\x9F\xD0\xBC\x80\xC3\0\xA4 \xC0\x80x\xCE\xB8"s;
  }
  const std::string needles[] = {"\xC3\xA4"s,  "\0\xE2"s,   "\xD0\xBF"s,
                                 "pfel \xF0"s, "\x82\xAC"s, "X\xCE\x98"s};
  const std::string sets[] = {"\xC3\xB6r\0G"s, "\xE2\x82\xAC \xC3"s,
                              "\xA4\x80"s};
  const std::int32_t cps[] = {0, 0xE4, 0x20AC, 0x1F600, 'x', -128};
  for (std::size_t length = 0; length <= 300; ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    const Counted h(text.substr(0, length), "");
    const char *s = h.get();
    const auto at = [&](const char *p) { return h.index_of(p); };
    for (const std::string &needle : needles) {
      const Counted n(needle, "");
      ASSERT_EQ(at(utf8memstr(s, length, n.get(), n.size())),
                at(reference::memstr(s, length, n.get(), n.size())));
      ASSERT_EQ(at(utf8memcasestr(s, length, n.get(), n.size())),
                at(reference::memcasestr(s, length, n.get(), n.size())));
    }
    for (const std::string &members : sets) {
      const Counted set(members, "");
      ASSERT_EQ(at(utf8mempbrk(s, length, set.get(), set.size())),
                at(reference::mempbrk(s, length, set.get(), set.size())));
      ASSERT_EQ(utf8memspn(s, length, set.get(), set.size()),
                reference::memspn(s, length, set.get(), set.size()));
      ASSERT_EQ(utf8memcspn(s, length, set.get(), set.size()),
                reference::memcspn(s, length, set.get(), set.size()));
    }
    for (std::int32_t cp : cps) {
      ASSERT_EQ(at(utf8memchr(s, length, cp)),
                at(reference::memchr(s, length, cp)));
      ASSERT_EQ(at(utf8memrchr(s, length, cp)),
                at(reference::memrchr(s, length, cp)));
    }
  }
}

// ---- long needles: linear searches give the rules' results -----------------

// The inputs that made attempts compare the whole needle again and again,
// at a size where the searches go on by the two-way method.
TEST(LinearSearches, WorstCaseInputsGiveTheRulesResults) {
  std::string euros, euro_needle = "\x82\xAC"s;
  for (int i = 0; i < 3000; ++i) euros += "\xE2\x82\xAC"s;
  for (int i = 0; i < 300; ++i) euro_needle += "\xE2\x82\xAC"s;
  const std::string as(20000, 'a'), needle = std::string(1000, 'a') + "b";
  const std::string upper_needle = std::string(1000, 'A') + "B";
  // A stray continuation byte is a character of its own: there the needle
  // inside the euro signs does stand at a character start.
  const std::string stray = euros + "\x82\xAC"s + euros;
  const Substring_case exact[] = {
      {"needle of a and b in a run of a", as, needle, kNone},
      {"found at the run's end", as + "b", needle, 19000},
      {"needle inside every euro sign", euros, euro_needle, kNone},
      {"needle inside euro signs at a stray byte", stray, euro_needle, 9000},
      {"periodic needle found late", as + needle + "a", needle, 20000},
  };
  const Substring_case folded[] = {
      {"needle of A and B in a run of a", as, upper_needle, kNone},
      {"found at the run's end", as + "b", upper_needle, 19000},
      {"euro signs after capitals", std::string(600, 'A') + euros + "x",
       std::string(600, 'a') + euros.substr(0, 900) + "x", kNone},
  };
  check_substring_search(exact, utf8str, utf8memstr);
  check_substring_search(folded, utf8casestr, utf8memcasestr);
}

// Needles that recur in the haystack nearly whole, drawn from short periods
// of letters of both cases, multi-byte characters and malformed bytes, long
// enough that the searches go on by the two-way method: every result is the
// reference's.
TEST(LinearSearches, PeriodicNeedlesAgreeWithTheReference) {
  const std::string pieces[] = {"a"s,        "b"s,    "A"s,    "\xC3\xA4"s,
                                "\xC3\x84"s, "\xC3"s, "\xA4"s, "\xE2\x82\xAC"s,
                                "\x82"s};
  std::mt19937 rng(26);
  const auto pick = [&](std::size_t n) {
    return static_cast<std::size_t>(rng() % n);
  };
  for (int round = 0; round < 300; ++round) {
    std::string period;
    for (std::size_t k = 0, len = 1 + pick(4); k < len; ++k)
      period += pieces[pick(9)];
    std::string haystack;
    while (haystack.size() < 1500 + pick(1500)) {
      haystack += pick(40) == 0 ? pieces[pick(9)] : period;
    }
    std::size_t from = pick(haystack.size() / 2);
    std::string needle = haystack.substr(from, 300 + pick(500));
    if (pick(2) == 0 && !needle.empty()) {
      needle[pick(needle.size())] = pieces[pick(9)][0];  // often found nowhere
    }
    SCOPED_TRACE("round " + std::to_string(round));
    Exact_buffer h = exact_string(haystack), n = exact_string(needle);
    Counted ch(haystack, ""), cn(needle, "");
    const auto offset = [](const char *p, const char *base) {
      return p == nullptr ? kNone : static_cast<std::size_t>(p - base);
    };
    const std::size_t exact = offset(reference::str(h.get(), n.get()), h.get());
    const std::size_t folded =
        offset(reference::casestr(h.get(), n.get()), h.get());
    ASSERT_EQ(offset(utf8str(h.get(), n.get()), h.get()), exact);
    ASSERT_EQ(offset(utf8casestr(h.get(), n.get()), h.get()), folded);
    ASSERT_EQ(ch.index_of(utf8memstr(ch.get(), ch.size(), cn.get(), cn.size())),
              exact);
    ASSERT_EQ(
        ch.index_of(utf8memcasestr(ch.get(), ch.size(), cn.get(), cn.size())),
        folded);
  }
}

}  // namespace
