// SPDX-License-Identifier: MIT
// The set searches (utf8pbrk, utf8spn, utf8cspn and their counted forms)
// on sets of every size and shape that the set's index tells apart: empty,
// one member, ASCII only, mixed, malformed members, members that share
// first bytes, members that are prefixes of one another in either order,
// and sets at and one past each of the index's limits (rows of three- and
// four-byte members, sorted keys, the longest member), where the search
// falls back to walking the set. Each result is checked against the rules
// in reference/utf8_reference.h, on texts made of the set's members, of
// near misses and of stray bytes, every string in a heap buffer of exactly
// its bytes (and terminator, for the terminated forms), so that the
// sanitizer build catches a read past an end.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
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

// The offset of a found position from base, or -1 for null.
constexpr auto &offset = test_support::offset_of;

// Runs the six searches on text and set and compares each with the rules:
// the terminated forms when neither holds a zero byte, the counted forms on
// the whole text and, for a short text, on every shorter count too (a
// member cut by the end must not match).
void check(const std::string &set, const std::string &text,
           const std::string &what) {
  SCOPED_TRACE(what + ": set " + hex(set.substr(0, 48)) + " text " +
               hex(text.substr(0, 48)));
  if (set.find('\0') == std::string::npos &&
      text.find('\0') == std::string::npos) {
    Exact_buffer s = exact_string(set);
    Exact_buffer t = exact_string(text);
    EXPECT_EQ(offset(utf8pbrk(t.get(), s.get()), t.get()),
              offset(reference::pbrk(t.get(), s.get()), t.get()));
    EXPECT_EQ(utf8cspn(t.get(), s.get()), reference::cspn(t.get(), s.get()));
    EXPECT_EQ(utf8spn(t.get(), s.get()), reference::spn(t.get(), s.get()));
  }
  Exact_buffer s(set);
  const std::size_t longest = text.size();
  const std::size_t shortest = text.size() <= 48 ? 0 : text.size();
  for (std::size_t n = shortest; n <= longest; n++) {
    SCOPED_TRACE("counted " + std::to_string(n));
    Exact_buffer t(text.substr(0, n));
    EXPECT_EQ(
        offset(utf8mempbrk(t.get(), n, s.get(), s.size()), t.get()),
        offset(reference::mempbrk(t.get(), n, s.get(), s.size()), t.get()));
    EXPECT_EQ(utf8memcspn(t.get(), n, s.get(), s.size()),
              reference::memcspn(t.get(), n, s.get(), s.size()));
    EXPECT_EQ(utf8memspn(t.get(), n, s.get(), s.size()),
              reference::memspn(t.get(), n, s.get(), s.size()));
  }
}

// The members of a set by the continuation walk.
std::vector<std::string> members_of(const std::string &set) {
  std::vector<std::string> members;
  for (std::size_t i = 0; i < set.size();) {
    std::size_t j = i + 1;
    while (j < set.size() &&
           (static_cast<unsigned char>(set[j]) & 0xC0) == 0x80)
      j++;
    members.push_back(set.substr(i, j - i));
    i = j;
  }
  return members;
}

// Texts that try a set: its members in a shuffled order (a long span that
// utf8spn must follow to the end), the same with a near miss at a random
// place (a member with its last byte changed, one cut short, one with a
// continuation byte more, or an ASCII byte), and random bytes drawn from
// the set's own bytes and a few strays.
std::vector<std::string> texts_for(const std::string &set, std::mt19937 &rng) {
  std::vector<std::string> members = members_of(set);
  std::vector<std::string> texts;
  std::string all;
  std::vector<std::string> shuffled = members;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  for (const std::string &m : shuffled) all += m;
  texts.push_back(all);
  for (int round = 0; round < 6 && !members.empty(); round++) {
    std::string miss = members[rng() % members.size()];
    switch (round % 4) {
    case 0:
      miss.back() =
          static_cast<char>((miss.back() & 0xC0) | ((miss.back() + 1) & 0x3F));
      break;
    case 1:
      if (miss.size() > 1) miss.pop_back();
      break;
    case 2:
      miss += '\xBF';
      break;
    default:
      miss = "~";
      break;
    }
    std::string text;
    const std::size_t at = rng() % (shuffled.size() + 1);
    for (std::size_t i = 0; i < shuffled.size(); i++) {
      if (i == at) text += miss;
      text += shuffled[i];
    }
    if (at == shuffled.size()) text += miss;
    texts.push_back(text);
  }
  const std::string strays = "a~\x80\xBF\xC3\xA4\xE2\x82\xAC\xF0\x9F\xF8\xFF"s;
  std::string pool = set + strays;
  for (int round = 0; round < 3; round++) {
    std::string text;
    for (int i = 0; i < 40; i++) text += pool[rng() % pool.size()];
    texts.push_back(text);
  }
  texts.push_back("");
  return texts;
}

void check_set(const std::string &set, const std::string &what,
               std::uint32_t seed = 1) {
  std::mt19937 rng(seed);
  for (const std::string &text : texts_for(set, rng)) {
    check(set, text, what);
  }
}

// k members of three bytes with the first byte lead (distinct while k is
// at most 4096).
std::string three_byte(std::size_t k, unsigned lead = 0xE4) {
  std::string set;
  for (std::size_t i = 0; i < k; i++) {
    set += static_cast<char>(lead);
    set += static_cast<char>(0x80 | ((i >> 6) & 0x3F));
    set += static_cast<char>(0x80 | (i & 0x3F));
  }
  return set;
}

// per members of four bytes under each of pairs first-byte pairs F0 90..
std::string four_byte(std::size_t pairs, std::size_t per) {
  std::string set;
  for (std::size_t p = 0; p < pairs; p++) {
    for (std::size_t i = 0; i < per; i++) {
      set += "\xF0"s + static_cast<char>(0x90 + p) +
             static_cast<char>(0x80 | ((i >> 6) & 0x3F)) +
             static_cast<char>(0x80 | (i & 0x3F));
    }
  }
  return set;
}

// k malformed members of five bytes: an ASCII letter and four continuation
// bytes, none of them in a row of the index.
std::string five_byte(std::size_t k) {
  std::string set;
  for (std::size_t i = 0; i < k; i++) {
    set += "q\x80\x80"s + static_cast<char>(0x80 | ((i >> 6) & 0x3F)) +
           static_cast<char>(0x80 | (i & 0x3F));
  }
  return set;
}

TEST(SetIndex, SmallSetsOfEveryShape) {
  struct Case {
    const char *what;
    std::string set;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"one ASCII byte", "a"},
      {"one character of two bytes", "\xC3\xA4"},
      {"one character of three bytes", "\xE2\x82\xAC"},
      {"one character of four bytes", "\xF0\x9F\x98\x80"},
      {"ASCII only", "abc ~"},
      {"mixed", "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80z"},
      {"lone lead byte", "\xC3"},
      {"lone continuation bytes", "\x80\xBF"},
      {"bytes F8-FF", "\xF8\xFF\xFE"},
      {"lead without its last byte", "\xE2\x82"},
      {"a character and a continuation byte more", "\xC3\xA4\xA4"},
      {"ASCII with continuation bytes", "a\x80\x80\x80"},
      {"a byte after a longer member it begins",
       "a\x80"
       "a"
       "b"},
      {"a byte before a longer member it begins",
       "a"
       "a\x80"
       "b"},
      {"shared lead bytes", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
      {"prefix first", "\xC3\xC3\xA4"},
      {"prefix last", "\xC3\xA4\xC3"},
      {"a chain of prefixes, shortest first", "\xE2\xE2\x82\xE2\x82\xAC"},
      {"a chain of prefixes, longest first", "\xE2\x82\xAC\xE2\x82\xE2"},
      {"a chain in mixed order", "\xE2\x82\xE2\x82\xAC\xE2"},
      {"duplicates",
       "\xC3\xA4\xC3\xA4"
       "a"
       "a"},
      {"four-byte prefixes", "\xF0\x9F\xF0\x9F\x98\xF0\x9F\x98\x80\xF0"},
      {"a member of 16 bytes", "x" + std::string(15, '\x81')},
      {"a member of 17 bytes", "x" + std::string(16, '\x81')},
      {"a member of 17 bytes and its prefix",
       "x" + std::string(16, '\x81') + "x\x81"},
  };
  for (const Case &c : cases) {
    check_set(c.set, c.what);
  }
}

// Counted sets and texts may hold zero bytes: U+0000 is a member like any.
TEST(SetIndex, CountedZeroBytes) {
  check_set("\0"s, "zero alone");
  check_set("\0\x80"s, "zero and a continuation byte");
  check_set("a\0\xC3\xA4"s, "zero among others");
  check_set("\xC3\0"s, "a lone lead before zero");
  check("\0\x80"s, "\0\x80\x80\0\x80"s, "zero member on zero runs");
}

// The index's limits: sixteen rows of three- or four-byte members (the
// next first byte or pair goes to the sorted keys), 2048 keys (one more and
// the set is walked member by member), each exactly and one past.
TEST(SetIndex, AtTheLimits) {
  std::string rows16;
  for (unsigned lead = 0xE0; lead < 0xF0; lead++)
    rows16 += three_byte(20, lead);
  check_set(rows16, "sixteen rows, every first byte of three");
  check_set(rows16 + three_byte(20, 0xF0), "seventeen rows");
  check_set(four_byte(16, 30), "sixteen pairs of four bytes");
  check_set(four_byte(17, 30), "seventeen pairs of four bytes");
  check_set(five_byte(2048), "2048 keys");
  check_set(five_byte(2049), "2049 keys");
  check_set(rows16 + four_byte(16, 128), "rows full, 2048 keys of four bytes");
  check_set(
      rows16 + four_byte(16, 128) + four_byte(17, 128).substr(16 * 128 * 4, 4),
      "rows full, 2049 keys of four bytes");
  check_set(five_byte(2100) + "q\x80"s, "past the keys, with a prefix last");
  check_set("q\x80"s + five_byte(2100), "past the keys, with a prefix first");
}

TEST(SetIndex, LargeSets) {
  for (std::size_t k : {20u, 200u, 2000u}) {
    SCOPED_TRACE(k);
    check_set(three_byte(k), "three-byte members sharing a lead byte",
              static_cast<std::uint32_t>(k));
    // Every member also after its lone lead: only the lead matches.
    check_set("\xE4"s + three_byte(k), "the lead first",
              static_cast<std::uint32_t>(k));
    check_set(three_byte(k) + "\xE4"s, "the lead last",
              static_cast<std::uint32_t>(k));
  }
  check_set(four_byte(3, 200) +
                "\xC3\xA4"
                "a",
            "four bytes in three rows, mixed");
  check_set(five_byte(100) + three_byte(100) + "\xC3\xA4\x80",
            "keys, rows and bits");
}

// Random sets of random members of every shape, against random texts made
// of the same bytes.
TEST(SetIndex, RandomSets) {
  std::mt19937 rng(32);
  const std::string firsts = "a~\x80\xBF\xC3\xDF\xE2\xE4\xEF\xF0\xF4\xF8\xFF"s;
  for (int round = 0; round < 200; round++) {
    std::string set;
    const std::size_t k = rng() % 40;
    for (std::size_t i = 0; i < k; i++) {
      set += firsts[rng() % firsts.size()];
      const std::size_t conts = rng() % 5;
      for (std::size_t c = 0; c < conts; c++)
        set += static_cast<char>(0x80 | (rng() % 4));
    }
    check_set(set, "random set " + std::to_string(round),
              static_cast<std::uint32_t>(round));
  }
}

}  // namespace
