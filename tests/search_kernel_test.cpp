// SPDX-License-Identifier: MIT
// The search kernels' own paths: the back-off from candidates that fail at
// once, candidates that a longer character covers (the walk rejects them),
// the short path's last positions, and the first candidate that bounds a
// terminated haystack. Every search runs from a heap buffer of exactly its
// bytes (and terminator, for the terminated forms) and is held to the
// reference, in whatever form of the kernels the test is built.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reference/utf8_reference.h"
#include "test_support.h"
#include "utf8.h"

using test_support::Exact_buffer;
using test_support::exact_string;
using test_support::hex;
using test_support::offset_of;

namespace {

std::string repeat(const std::string &unit, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; i++) {
    out += unit;
  }
  return out;
}

// utf8str, utf8casestr and their counted forms on haystack with needle,
// against the reference.
void expect_searches(const std::string &haystack, const std::string &needle) {
  SCOPED_TRACE("haystack " + hex(haystack) + " needle " + hex(needle));
  Exact_buffer h = exact_string(haystack), n = exact_string(needle);
  Exact_buffer hm(haystack), nm(needle);
  EXPECT_EQ(offset_of(utf8str(h.get(), n.get()), h.get()),
            offset_of(reference::str(h.get(), n.get()), h.get()));
  EXPECT_EQ(offset_of(utf8casestr(h.get(), n.get()), h.get()),
            offset_of(reference::casestr(h.get(), n.get()), h.get()));
  EXPECT_EQ(
      offset_of(utf8memstr(hm.get(), hm.size(), nm.get(), nm.size()), hm.get()),
      offset_of(reference::memstr(hm.get(), hm.size(), nm.get(), nm.size()),
                hm.get()));
  EXPECT_EQ(
      offset_of(utf8memcasestr(hm.get(), hm.size(), nm.get(), nm.size()),
                hm.get()),
      offset_of(reference::memcasestr(hm.get(), hm.size(), nm.get(), nm.size()),
                hm.get()));
}

// Text in which every position, or every character, is a candidate that
// fails at once, with the needle at each offset from 0 to past the back-off's
// gaps (16, 32, 64, ... bytes) and the short path's 256 positions, and
// without it: the search must back off to the rule and come back without
// passing over the match.
TEST(SearchKernel, BacksOffFromCandidatesThatFailAtOnceAndFindsTheMatch) {
  struct Case {
    const char *unit;    // the text, repeated
    const char *needle;  // fails at each unit, or stands nowhere in it
  };
  const std::vector<Case> cases = {
      {"a", "aab"},               // first and last bytes at every position
      {"ab", "abx"},              // every other position
      {"\xC3\xA4", "\xC3\xA4~"},  // every character, two bytes
      {"\xC3\xA4", "\xC3\x84\xC3\x84x"},  // the upper case, for utf8casestr
      {"\xE0"
       "a",
       "ab"},  // E0 begins an overlong form: a casestr candidate that the walk rejects
      {"\xE2xx", "x~"},  // the needle's byte inside each character
      {"\xF0"
       "ab",
       "ab~"},  // the same behind a four-byte lead byte
  };
  for (const Case &c : cases) {
    const std::string unit = c.unit, needle = c.needle;
    for (std::size_t before : {0u, 1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 33u,
                               63u, 65u, 127u, 129u, 255u, 257u, 700u}) {
      const std::string head = repeat(unit, before / unit.size() + 1);
      expect_searches(head + needle + head, needle);
      expect_searches(head + needle, needle);
      expect_searches(head, needle);
    }
  }
}

// A terminated haystack is bounded a piece at a time: a match across a
// bound, a lead byte at a bound, and an overlong zero (which ends
// utf8casestr's haystack) before a later match, at offsets around the first
// bounds (256 bytes and the needle's length, then four times more).
TEST(SearchKernel, BoundsATerminatedHaystackAPieceAtATime) {
  const std::vector<std::string> needles = {"xyz", "\xC3\xA4\xC3\xB6",
                                            std::string(40, 'q') + "r"};
  const std::vector<std::string> marks = {"", "\xC0\x80", "\xE0\x80\x80",
                                          "\xE2\xC0\x80", "\xE2\x82"};
  for (std::size_t offset :
       {200u, 250u, 252u, 253u, 254u, 255u, 256u, 257u, 258u, 259u, 280u, 300u,
        1000u, 1300u, 1400u, 5000u}) {
    for (const std::string &mark : marks) {
      for (const std::string &needle : needles) {
        const std::string pad(offset, 'a');
        expect_searches(pad + mark + needle, needle);
        expect_searches(mark + pad + needle + pad, needle);
        expect_searches(std::string(offset % 7, 'a') + mark + pad + needle,
                        needle);
      }
    }
  }
  // At every offset across the first two bounds: the needle's bytes first
  // inside a character (the first bound counts from there), a match in
  // overlong forms (three bytes for each of the needle's characters), and a
  // lead byte that a bound would cut short into a false match (C3 cut short
  // is U+00C0, whose lower case is the needle's U+00E0).
  struct Case {
    std::string before, match, needle;
  };
  const std::vector<Case> cases = {
      {"\xF0xyz", "xyz", "xyz"},
      {"",
       "\xE0\x81\xB5\xE0\x81\xB6\xE0\x81\xB7\xE0\x81\xB8\xE0\x81\xB9\xE0\x81\xBA",
       "uvwxyz"},
      {"", "\xC3\xA5\xC3\xA0", "\xC3\xA0"},
  };
  for (const Case &c : cases) {
    for (std::size_t offset = 230; offset < 1400;
         offset += offset < 300 || offset > 1000 ? 1 : 50) {
      expect_searches(c.before + std::string(offset, 'a') + c.match + "aa",
                      c.needle);
    }
  }
}

// The last positions of the short path and of utf8casestr's overlapping last
// block: a match that ends the haystack, and a lead byte that the end cuts
// short, which decodes with zero bits for its missing bytes (C3 at the end
// is U+00C0, whose lower case is U+00E0), at every length around a block.
TEST(SearchKernel, FindsWhatTheLastPositionsHold) {
  const std::vector<std::string> needles = {"x", "xy", "\xC3\xA0", "\xC3\x80",
                                            "\xE2\x82\xAC"};
  const std::vector<std::string> ends = {
      "x", "xy", "\xC3", "\xC3\xA0", "\xE2\x82", "\xE2\x82\xAC"};
  for (std::size_t length = 0; length <= 40; length++) {
    for (const std::string &end : ends) {
      for (const std::string &needle : needles) {
        expect_searches(std::string(length, 'a') + end, needle);
      }
    }
  }
  // The counted forms find the cut-short U+00C0 at the very end.
  const std::string text = "abc\xC3";
  Exact_buffer hm(text);
  const std::string grave = "\xC3\xA0";
  Exact_buffer nm(grave);
  EXPECT_EQ(offset_of(utf8memcasestr(hm.get(), hm.size(), nm.get(), nm.size()),
                      hm.get()),
            3u);
}

// utf8chr, utf8rchr and their counted forms where the key's bytes first
// stand inside a longer character (the bound of a terminated haystack is that
// first candidate, and the search goes on from a position before it), for
// keys of one to four bytes, at lengths across the short path's threshold.
TEST(SearchKernel, ChrStartsFromAPositionReachedBeforeTheFirstCandidate) {
  const std::vector<std::int32_t> keys = {'x', 0x82, 0xAC, 0x20AC, 0x10348, 0};
  const std::vector<std::string> units = {"\xE2\x82\xAC", "\xE2x",
                                          "\xF0\x90\x8D\x88", "a"};
  for (const std::string &unit : units) {
    for (std::size_t count : {0u, 1u, 5u, 6u, 85u, 86u, 100u}) {
      for (const std::string &tail :
           {std::string(), std::string("x"), std::string("\xE2\x82\xAC")}) {
        const std::string text = repeat(unit, count) + tail;
        Exact_buffer s = exact_string(text), m(text);
        for (std::int32_t key : keys) {
          SCOPED_TRACE("text " + hex(text) + " key " + std::to_string(key));
          EXPECT_EQ(offset_of(utf8chr(s.get(), key), s.get()),
                    offset_of(reference::chr(s.get(), key), s.get()));
          EXPECT_EQ(offset_of(utf8rchr(s.get(), key), s.get()),
                    offset_of(reference::rchr(s.get(), key), s.get()));
          EXPECT_EQ(
              offset_of(utf8memchr(m.get(), m.size(), key), m.get()),
              offset_of(reference::memchr(m.get(), m.size(), key), m.get()));
          EXPECT_EQ(
              offset_of(utf8memrchr(m.get(), m.size(), key), m.get()),
              offset_of(reference::memrchr(m.get(), m.size(), key), m.get()));
        }
      }
    }
  }
}

}  // namespace
