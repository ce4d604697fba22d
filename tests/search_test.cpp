// SPDX-License-Identifier: MIT
// Searching: utf8chr, utf8rchr, utf8str, utf8casestr, utf8pbrk, utf8spn,
// utf8cspn.
//
// Every searched string, needle and set is run from a heap buffer of exactly
// its bytes and terminator, so that the sanitizer build catches a read past
// either terminator. Each search is also run on a haystack whose terminator
// is followed by what is being looked for: a function that read on past the
// terminator would find it there, which the position check reports.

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

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A searched string: its bytes and terminator, optionally followed by more
// bytes that lie beyond the string and must play no part.
class Haystack {
 public:
  Haystack(const std::string &bytes, const std::string &beyond)
      : size_(bytes.size()),
        buf_(beyond.empty() ? exact_string(bytes)
                            : exact_string(bytes + '\0' + beyond)) {}
  const char *get() const { return buf_.get(); }

  // Byte index of a returned position, kNone for null. A position outside
  // the string (before it, or beyond its terminator) fails the test.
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

// Runs f(haystack) on the string alone and on the string with `lure` placed
// after its terminator.
template <typename F>
void run_searched(const std::string &bytes, const std::string &lure, F f) {
  {
    SCOPED_TRACE("exact string");
    f(Haystack(bytes, ""));
  }
  if (!lure.empty()) {
    SCOPED_TRACE("lure after the terminator");
    f(Haystack(bytes, lure));
  }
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
      {"key with bit 21 set matches F8", "\x41\xF8\x80\x80\x80\x42"s,
       0x200000, 1, 1},
      {"key with bit 21 set does not match F0",
       "\x41\xF0\x80\x80\x80"s, 0x200000, kNone, kNone},
      {"negative value matches FF BF BF BF", "\x41\xFF\xBF\xBF\xBF\x42"s, -1,
       1, 1},
      {"negative value does not match F7 BF BF BF",
       "\x41\xF7\xBF\xBF\xBF\x42"s, -1, kNone, kNone},
      {"character cut short by the terminator", "\x61\xC3"s, 0xE4, kNone,
       kNone},
      {"key is the whole character, not its lead byte", "\xC3\xA4"s, 0xC3,
       kNone, kNone},
      {"stray continuation bytes are one-byte steps", "\x80\x80\x41"s, 0x41,
       2, 2},
      {"failed lead byte and its continuation bytes are passed",
       "\x41\xC3\xC3\xA4"s, 0xE4, kNone, kNone},
      {"failed attempt skips the lead byte it failed on",
       "\xE2\x82\xE2\x82\xAC"s, 0x20AC, kNone, kNone},
      {"three-byte lead cut short: only the backward scan finds A",
       "\xE2\x41\x42"s, 0x41, kNone, 1},
      {"two-byte lead over ASCII: only the backward scan finds A",
       "\xC3\x41"s, 0x41, kNone, 1},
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

struct Substring_case {
  const char *name;
  std::string haystack;
  std::string needle;
  std::size_t expected;
};

template <typename Search>
void check_substring_search(const Substring_case *cases, std::size_t count,
                            Search search) {
  for (std::size_t i = 0; i < count; ++i) {
    const Substring_case &c = cases[i];
    SCOPED_TRACE(c.name);
    Exact_buffer needle = exact_string(c.needle);
    run_searched(c.haystack, c.needle, [&](const Haystack &h) {
      EXPECT_EQ(h.index_of(search(h.get(), needle.get())), c.expected)
          << hex(c.haystack) << "needle " << hex(c.needle);
    });
  }
}

TEST(Utf8Str, FindsNeedleBytesAtCharacterStarts) {
  const Substring_case cases[] = {
      {"word in a sentence", "hello world"s, "world"s, 6},
      {"overlapping attempt", "abab"s, "bab"s, 1},
      {"needle longer than haystack", "ab"s, "abc"s, kNone},
      {"needle runs past the haystack's end", "abc"s, "bcd"s, kNone},
      {"partial match, then none", "abcab"s, "abd"s, kNone},
      {"empty needle gives the haystack", "abc"s, ""s, 0},
      {"empty needle in an empty haystack", ""s, ""s, 0},
      {"empty haystack", ""s, "a"s, kNone},
      {"two-byte character", "\x61\xC3\xA4"s, "\xC3\xA4"s, 1},
      {"four-byte character", "\x78\xF0\x9F\x98\x80"s, "\xF0\x9F\x98\x80"s,
       1},
      {"first of two occurrences", "\xE2\x82\xAC\x78\xE2\x82\xAC"s,
       "\xE2\x82\xAC"s, 0},
      {"match inside a character is not found", "\x61\xC3\xA4\x62"s,
       "\xA4\x62"s, kNone},
      {"needle matches the lead byte of a character", "\x61\xC3\xA4\x62"s,
       "\xC3"s, 1},
      {"stray continuation bytes are one-byte steps", "\x80\x80\x80\x61"s,
       "a"s, 3},
      {"lead step passes the bytes a lead announces",
       "\xF0\x41\x42\x43\x44"s, "D"s, 4},
      {"positions inside an announced sequence are not tried",
       "\xF0\x41\x42\x43\x44"s, "B"s, kNone},
      {"lead byte cut short by the terminator", "\x61\xE2"s, "z"s, kNone},
  };
  check_substring_search(cases, sizeof cases / sizeof cases[0],
                         [](const char *h, const char *n) {
                           return utf8str(h, n);
                         });
}

// Every substring of valid text, from one character start to another, is
// found where a plain byte search finds it.
TEST(Utf8Str, AgreesWithByteSearchOnEverySubstringOfValidText) {
  for (const std::string &text : kTexts) {
    const std::vector<std::string> chars = characters_of(text);
    Haystack h(text, "");
    for (std::size_t i = 0; i < chars.size(); ++i) {
      std::string needle;
      for (std::size_t j = i; j < chars.size(); ++j) {
        needle += chars[j];
        Exact_buffer n = exact_string(needle);
        ASSERT_EQ(h.index_of(utf8str(h.get(), n.get())),
                  strstr_index(text, needle))
            << "needle " << hex(needle);
      }
    }
  }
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
      {"needle runs past the haystack's end", "abc"s, "bcd"s, kNone},
      {"empty needle gives the haystack", "abc"s, ""s, 0},
      {"empty needle in an empty haystack", ""s, ""s, 0},
      {"empty haystack", ""s, "a"s, kNone},
      {"overlong zero ends the haystack", "\x61\xC0\x80\x62"s, "b"s, kNone},
      {"overlong zero ends the needle at once", "ab"s, "\xC0\x80"s, 0},
      {"lead byte cut short by the terminator", "\x61\xE2"s, "z"s, kNone},
  };
  check_substring_search(cases, sizeof cases / sizeof cases[0],
                         [](const char *h, const char *n) {
                           return utf8casestr(h, n);
                         });
}

// On valid text, a match under lower-case mapping is a byte match between
// the lower-cased haystack and the lower-cased needle, at the same index:
// case partners have the same encoded length. Needles are substrings in
// upper case.
TEST(Utf8CaseStr, AgreesWithByteSearchOfLowerCasedText) {
  for (const std::string &text : kTexts) {
    const std::vector<std::string> chars = characters_of(text);
    const std::string lowered = mapped(text, false);
    ASSERT_EQ(lowered.size(), text.size());
    Haystack h(text, "");
    for (std::size_t i = 0; i < chars.size(); ++i) {
      std::string piece;
      for (std::size_t j = i; j < chars.size() && j < i + 6; ++j) {
        piece += chars[j];
        const std::string needle = mapped(piece, true);
        Exact_buffer n = exact_string(needle);
        ASSERT_EQ(h.index_of(utf8casestr(h.get(), n.get())),
                  strstr_index(lowered, mapped(needle, false)))
            << "needle " << hex(needle);
      }
    }
  }
}

// ---- character sets: utf8pbrk, utf8cspn, utf8spn ------------------------

struct Set_case {
  const char *name;
  std::string bytes;
  std::string set;
  std::size_t expected;
};

template <typename Search>
void check_set_search(const Set_case *cases, std::size_t count,
                      Search search) {
  for (std::size_t i = 0; i < count; ++i) {
    const Set_case &c = cases[i];
    SCOPED_TRACE(c.name);
    Exact_buffer set = exact_string(c.set);
    run_searched(c.bytes, c.set, [&](const Haystack &h) {
      EXPECT_EQ(search(h, set.get()), c.expected)
          << hex(c.bytes) << "set " << hex(c.set);
    });
  }
}

TEST(Utf8PBrk, FindsTheFirstCharacterInTheSet) {
  const Set_case cases[] = {
      {"first character in the set, whichever member", "abc\xC3\xA4"s,
       "\xC3\xA4\x63"s, 2},
      {"last character", "xyz"s, "z"s, 2},
      {"set order plays no part", "\xC3\xA4\xC3\xB6\xC3\xBC"s,
       "\xC3\xBC\xC3\xB6"s, 2},
      {"four-byte member", "\x61\xF0\x9F\x98\x80"s, "\xF0\x9F\x98\x80\x62"s,
       1},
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
      {"member longer than the rest of the string", "\x61\xC3"s,
       "\xC3\xA4"s, kNone},
  };
  check_set_search(cases, sizeof cases / sizeof cases[0],
                   [](const Haystack &h, const char *set) {
                     return h.index_of(utf8pbrk(h.get(), set));
                   });
}

TEST(Utf8CSpn, CountsCharactersBeforeTheFirstInTheSet) {
  const Set_case cases[] = {
      {"two-byte member", "abc\xC3\xA4"s, "\xC3\xA4"s, 3},
      {"counts characters, not bytes", "\xC3\xA4\xC3\xB6\xC3\xBC"s,
       "\xC3\xBC"s, 2},
      {"first character in the set", "abc"s, "a"s, 0},
      {"three-byte character counts one", "a\xE2\x82\xAC\x62"s, "b"s, 2},
      {"empty set counts every character", "abc"s, ""s, 3},
      {"empty string", ""s, "a"s, 0},
      {"lone lead byte in the set", "\x61\xC3\xA4\x62"s, "\xC3"s, 1},
      {"stray bytes at the start count as one character",
       "\x80\x80\x61\x62"s, "b"s, 2},
      {"stray byte after a character is never tested alone", "\x61\xA4\x62"s,
       "\xA4"s, 2},
  };
  check_set_search(cases, sizeof cases / sizeof cases[0],
                   [](const Haystack &h, const char *set) {
                     return utf8cspn(h.get(), set);
                   });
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
      {"longer member first moves by the whole character",
       "\xC3\xA4\xC3\xA4"s, "\xC3\xA4\xC3"s, 2},
  };
  check_set_search(cases, sizeof cases / sizeof cases[0],
                   [](const Haystack &h, const char *set) {
                     return utf8spn(h.get(), set);
                   });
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

}  // namespace
