// SPDX-License-Identifier: MIT
// The block kernel of validation by the Unicode definition,
// utf8_kern_strict_valid_run(p, end), against the reference's table of the
// Unicode rules: the k it returns never takes in an ill-formed or cut
// sequence and always ends where a character begins; in a block form it
// takes a whole well-formed string once the string holds a few blocks.
// Every input lies in a heap buffer of exactly its bytes, so that the
// sanitizer build catches a load outside [p, end).

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "reference/utf8_reference.h"
#include "test_support.h"
#include "utf8.h"

using test_support::hex;

namespace {

// The offset of the first byte of the first ill-formed sequence of text by
// the Unicode definition (a sequence cut by the end is ill-formed), or its
// size when there is none.
std::size_t first_ill_formed(const std::string &text) {
  const char *bad = reference::memstrictvalid(text.data(), text.size());
  return bad == nullptr ? text.size()
                        : static_cast<std::size_t>(bad - text.data());
}

// A form whose kernel checks blocks (the plain form returns 0).
bool has_blocks() {
  return std::strcmp(UTF8_KERNELS_FORM, "plain") != 0 &&
         std::strcmp(UTF8_KERNELS_FORM, "clib") != 0;
}

// Runs the kernel over an exact copy of text and checks what holds for
// every input; returns k.
std::size_t run(const std::string &text) {
  std::vector<char> buffer(text.begin(), text.end());
  const char *p = buffer.empty() ? nullptr : buffer.data();
  const std::size_t n = text.size();
  const std::size_t k = n == 0 ? 0 : utf8_kern_strict_valid_run(p, p + n);
  EXPECT_LE(k, n) << hex(text);
  // The prefix is well-formed and ends where a character begins.
  const std::string prefix = text.substr(0, k);
  EXPECT_EQ(first_ill_formed(prefix), prefix.size()) << hex(text) << " k " << k;
  if (has_blocks() && n >= 32 && first_ill_formed(text) == n) {
    EXPECT_EQ(k, n) << hex(text);
  }
  return k;
}

struct Piece {
  const char *name;
  std::string bytes;
  bool well_formed;
};

// Characters of every size, sequences at the edges of the Unicode
// definition, and those this library's own rules let pass (surrogates,
// values above U+10FFFF).
const std::vector<Piece> &pieces() {
  static const std::vector<Piece> table = {
      {"a", "a", true},
      {"space", " ", true},
      {"U+00E4", "\xC3\xA4", true},
      {"U+03B1", "\xCE\xB1", true},
      {"U+20AC", "\xE2\x82\xAC", true},
      {"U+65E5", "\xE6\x97\xA5", true},
      {"U+1F600", "\xF0\x9F\x98\x80", true},
      {"U+0080", "\xC2\x80", true},
      {"U+07FF", "\xDF\xBF", true},
      {"U+0800", "\xE0\xA0\x80", true},
      {"U+D7FF", "\xED\x9F\xBF", true},
      {"U+E000", "\xEE\x80\x80", true},
      {"U+FFFF", "\xEF\xBF\xBF", true},
      {"U+10000", "\xF0\x90\x80\x80", true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"overlong C0 80", "\xC0\x80", false},
      {"overlong C1 BF", "\xC1\xBF", false},
      {"overlong E0 9F BF", "\xE0\x9F\xBF", false},
      {"overlong F0 8F BF BF", "\xF0\x8F\xBF\xBF", false},
      {"surrogate U+D800", "\xED\xA0\x80", false},
      {"surrogate U+DFFF", "\xED\xBF\xBF", false},
      {"U+110000", "\xF4\x90\x80\x80", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
      {"F7 BF BF BF", "\xF7\xBF\xBF\xBF", false},
      {"F8", "\xF8", false},
      {"FF", "\xFF", false},
      {"stray continuation", "\x80", false},
      {"cut two", "\xC3", false},
      {"cut three", "\xE2\x82", false},
      {"cut four", "\xF0\x9F\x98", false},
      {"lead before lead", "\xC3\xC3\xA4", false},
      {"three continuations", "\xC3\xA4\xA4", false},
  };
  return table;
}

TEST(StrictValidRun, StopsBeforeEachIllFormedSequenceAtEveryOffset) {
  const std::string backgrounds[] = {std::string(100, 'a'), [] {
                                       std::string s;
                                       while (s.size() < 100)
                                         s += "\xCE\xB1\xE2\x82\xAC";
                                       return s;
                                     }()};
  for (const Piece &piece : pieces()) {
    for (const std::string &background : backgrounds) {
      for (std::size_t at = 0; at <= 72; at++) {
        // The background's whole characters before at.
        std::string text = background.substr(0, at);
        while (first_ill_formed(text) != text.size()) {
          text.pop_back();
        }
        const std::size_t where = text.size();
        text += piece.bytes;
        // at the end of the string, then before more text
        for (const std::string &tail : {std::string(), std::string(40, 'b')}) {
          const std::size_t k = run(text + tail);
          if (!piece.well_formed) {
            EXPECT_LE(k, where) << piece.name << " at " << where;
          }
        }
      }
    }
  }
}

TEST(StrictValidRun, AgreesWithTheReferenceOnRandomText) {
  // Random text is made of the well-formed pieces.
  std::vector<std::string> valid;
  for (const Piece &piece : pieces()) {
    if (piece.well_formed) valid.push_back(piece.bytes);
  }
  std::mt19937 rng(20270103);
  for (int round = 0; round < 4000; round++) {
    std::string text;
    const std::size_t length = rng() % 600;
    const bool broken = rng() % 2 == 0;
    while (text.size() < length) {
      text += valid[rng() % valid.size()];
    }
    if (broken) {
      const Piece &piece = pieces()[rng() % pieces().size()];
      std::size_t at = text.empty() ? 0 : rng() % text.size();
      while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        at--;
      text.insert(at, piece.bytes);
    }
    const std::size_t k = run(text);
    EXPECT_LE(k, first_ill_formed(text)) << hex(text);
  }
}

TEST(StrictValidRun, TakesNothingOfAContinuationByteAtTheStart) {
  EXPECT_EQ(run("\x80" + std::string(63, 'a')), 0u);
  EXPECT_EQ(run("\xA4" + std::string(20, 'a')), 0u);
}

}  // namespace
