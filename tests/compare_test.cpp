// SPDX-License-Identifier: MIT
// Ordering comparisons: utf8cmp, utf8ncmp, utf8casecmp, utf8ncasecmp.
//
// Strings are run from heap buffers of exactly their bytes and terminator;
// the bounded comparisons also from buffers of exactly n bytes with no
// terminator, so that the sanitizer build catches a read at or beyond the
// limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "reference/utf8_reference.h"
#include "test_support.h"
#include "utf8.h"

using namespace std::string_literals;
using test_support::bounded_buffer;
using test_support::Exact_buffer;
using test_support::exact_string;
using test_support::hex;
using test_support::run_bounded;

namespace {

// ---- byte-wise comparison ---------------------------------------------------

struct Byte_case {
  // Passed to SCOPED_TRACE by check_pairs, so a failing expectation inside the check reports which
  // row it came from.
  const char *name;
  // Held as std::string, built from ""s literals, so a row can carry bytes after a zero byte. The
  // row "\x61\x00\x62" keeps all three bytes, where a plain C string literal would be cut at the
  // first zero.
  std::string a;
  std::string b;
  // The result for a against b. The table decides its scale: kWholeCases holds only -1, 0 and 1,
  // while the utf8casecmp table holds the full difference, such as -97 for an empty string against
  // "a".
  int expected;
};

// Runs check(c, a, b) on exact copies a and b of each case's strings.
template <std::size_t N, typename Check>
void check_pairs(const Byte_case (&cases)[N], Check check) {
  for (const Byte_case &c : cases) {
    SCOPED_TRACE(c.name);
    // The copies live until the end of this iteration, so the pointers handed to check are valid
    // only during the call.
    Exact_buffer a = exact_string(c.a);
    Exact_buffer b = exact_string(c.b);
    check(c, a.get(), b.get());
  }
}

// Whole-string orderings. Bytes 0x80-0xFF are signed: they order below ASCII
// and below the terminator, and among themselves keep their unsigned order.
const Byte_case kWholeCases[] = {
    {"two empty strings are equal", ""s, ""s, 0},
    {"empty orders before ASCII", ""s, "\x61"s, -1},
    {"empty orders after a non-ASCII character", ""s, "\xC3\xA4"s, 1},
    {"a before b", "\x61"s, "\x62"s, -1},
    {"last byte decides", "\x61\x62\x63"s, "\x61\x62\x64"s, -1},
    {"prefix orders before a longer ASCII string", "\x61"s, "\x61\x62"s, -1},
    {"prefix orders after a string going on with non-ASCII", "\x61"s,
     "\x61\xC3\xA4"s, 1},
    {"non-ASCII orders before ASCII", "\xC3\xA4"s, "\x61"s, -1},
    {"same-length characters in code point order", "\xC3\xA4"s, "\xC3\xB6"s,
     -1},
    {"0xFF orders below 0x01", "\xFF"s, "\x01"s, -1},
    {"0x80 orders below 0xFF", "\x80"s, "\xFF"s, -1},
    {"bytes far apart still give -1, not a difference", "\x01"s, "\x7F"s, -1},
    {"equal non-ASCII strings", "\xE2\x82\xAC\xF0\x9F\x98\x80"s,
     "\xE2\x82\xAC\xF0\x9F\x98\x80"s, 0},
    {"bytes after a common terminator play no part", "\x61\x00\x62"s,
     "\x61\x00\x63"s, 0},
};

TEST(Utf8Cmp, OrdersBytesAsSignedNumbersWithResultsMinusOneZeroOne) {
  // Each row is used three ways, so a new row needs only one direction. Its expected value must be
  // exactly -1, 0 or 1, since the swapped call is held to its negation.
  check_pairs(
      kWholeCases, [](const Byte_case &c, const char *a, const char *b) {
        EXPECT_EQ(utf8cmp(a, b), c.expected) << hex(c.a) << "vs " << hex(c.b);
        EXPECT_EQ(utf8cmp(b, a), -c.expected) << "swapped";
        // With SIZE_MAX as the limit only the terminators can end the comparison, so utf8ncmp has
        // to give the same result as utf8cmp. A limit added to a pointer or rounded up without
        // care would overflow here.
        EXPECT_EQ(utf8ncmp(a, b, SIZE_MAX), c.expected) << "unbounded utf8ncmp";
      });
}

TEST(Utf8NCmp, ComparesAtMostNBytes) {
  struct Case {
    const char *name;
    std::string a;
    std::string b;
    // Limit in bytes, which may fall inside a character or lie far past both terminators.
    std::size_t n;
    int expected;
  };
  // Several rows come in pairs that differ only in the limit, to pin the exact byte at which a
  // difference starts to count. For E2 82 AC 61 against E2 82 AC 62, limit 3 ends after the common
  // character and gives 0, while limit 4 takes in 61 against 62 and gives -1. A limit counted in
  // characters would already reach the last letter at 3.
  const Case cases[] = {
      {"difference beyond the limit", "\x61\x62\x63"s, "\x61\x62\x64"s, 2, 0},
      {"difference at the last byte of the limit", "\x61\x62\x63"s,
       "\x61\x62\x64"s, 3, -1},
      {"limit 0 reads nothing", "\x61"s, "\x62"s, 0, 0},
      {"limit 0 on empty against non-ASCII", ""s, "\xC3\xA4"s, 0, 0},
      {"limit ends inside a character after the common lead byte", "\xC3\xA4"s,
       "\xC3\xB6"s, 1, 0},
      {"limit takes in the differing continuation byte", "\xC3\xA4"s,
       "\xC3\xB6"s, 2, -1},
      {"terminator meets non-ASCII within a large limit", "\x61"s,
       "\x61\xC3\xA4"s, 5, 1},
      {"empty against non-ASCII at limit 1", ""s, "\xC3\xA4"s, 1, 1},
      {"equal strings shorter than the limit", "\x61\x62"s, "\x61\x62"s, 100,
       0},
      {"limit counts bytes, not characters", "\xE2\x82\xAC\x61"s,
       "\xE2\x82\xAC\x62"s, 3, 0},
      {"limit counts bytes, one more takes the difference", "\xE2\x82\xAC\x61"s,
       "\xE2\x82\xAC\x62"s, 4, -1},
      {"stray bytes compared signed", "\x61\x80"s, "\x61\x7F"s, 2, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The comparison is passed as a callback because it has to run on the buffers that run_bounded
    // makes for this limit, not on the strings of the row.
    run_bounded(c.a, c.b, c.n, [&](const char *a, const char *b) {
      EXPECT_EQ(utf8ncmp(a, b, c.n), c.expected)
          << hex(c.a) << "vs " << hex(c.b) << "n=" << c.n;
      // Negating the expected value works for each row because the results are -1, 0 or 1 and
      // swapping the arguments must only turn the sign.
      EXPECT_EQ(utf8ncmp(b, a, c.n), -c.expected) << "swapped";
    });
  }
}

// Every limit over strings sharing prefixes, against the reference's ordering
// of signed bytes, each string cut to exactly n bytes.
TEST(Utf8NCmp, AgreesWithSignedByteOrderAtEveryLimit) {
  // The seed is fixed, and the numbers are reduced with % instead of a library distribution, so
  // the same strings come up on each run and a failure can be repeated.
  std::mt19937 rng(20240611);
  // The pieces mix whole characters with the stray bytes 80 and FF, and put 7F next to 80, where
  // signed and unsigned order disagree: as signed bytes 7F is 127 and 80 is -128. The two-byte
  // pieces share the lead C3, so some differences show only in the second byte.
  const std::string pieces[] = {"\x61"s,     "\x62"s,         "\xC3\xA4"s,
                                "\xC3\xB6"s, "\xE2\x82\xAC"s, "\x80"s,
                                "\xFF"s,     "\x7F"s};
  // Appends zero to three random pieces to the given prefix. The result may equal the prefix,
  // which yields equal strings and strings that are a prefix of one another.
  auto random_string = [&](const std::string &prefix) {
    std::string s = prefix;
    const int pieces_count = static_cast<int>(rng() % 4);
    for (int i = 0; i < pieces_count; ++i) {
      s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    }
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    // The common start moves the first difference away from offset 0. Without it most pairs would
    // be decided by their first byte, and larger limits would test nothing more.
    const std::string prefix = random_string("");
    const std::string a = random_string(prefix);
    const std::string b = random_string(prefix);
    // Starts at 0, where nothing may be read, and goes one past the longer string, so that the
    // terminators are also met inside the limit.
    for (std::size_t n = 0; n <= std::max(a.size(), b.size()) + 1; ++n) {
      // Rebuilt for each n, because the size of the buffer is what exposes a read past this
      // particular limit.
      Exact_buffer ba = bounded_buffer(a, n);
      Exact_buffer bb = bounded_buffer(b, n);
      ASSERT_EQ(utf8ncmp(ba.get(), bb.get(), n),
                reference::ncmp(ba.get(), bb.get(), n))
          << hex(a) << "vs " << hex(b) << "n=" << n;
    }
  }
}

// ---- case-insensitive comparison within a byte limit ------------------------

struct Case_case {
  const char *name;
  std::string a;
  std::string b;
  std::size_t n;
  // The exact difference of the two deciding characters, not just its sign: "HALLO" against
  // "hallx" at limit 5 gives 'o' - 'x' = 111 - 120 = -9.
  int expected;
};

// Takes a pointer and a count, and compares in the given order only. A rule that has to hold both
// ways needs a second row with the strings exchanged, as the tables do for lead bytes against
// ASCII.
void check_ncasecmp(const Case_case *cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const Case_case &c = cases[i];
    SCOPED_TRACE(c.name);
    run_bounded(c.a, c.b, c.n, [&](const char *a, const char *b) {
      EXPECT_EQ(utf8ncasecmp(a, b, c.n), c.expected)
          << hex(c.a) << "vs " << hex(c.b) << "n=" << c.n;
    });
  }
}

TEST(Utf8NCaseCmp, ComparesLowerCaseFormsWithinTheLimit) {
  // Nonzero results are differences of whole code points after lower-casing. "a" against C3 A4
  // (U+00E4) gives 97 - 228 = -131, and sharp s against the first S of "SS" gives 223 - 115 = 108.
  // Final sigma, U+03C2, against capital sigma, whose lower-case form is U+03C3, gives -1. The
  // theta rows give 0 because it is enough that either the lower-case or the upper-case forms
  // agree.
  const Case_case cases[] = {
      {"limit 0 gives 0", "\x61"s, "\x62"s, 0, 0},
      {"limit 0 on a lead byte gives 0", "\xC3\xA4"s, ""s, 0, 0},
      {"ASCII case ignored", "HALLO"s, "hallo"s, 5, 0},
      {"difference beyond the limit", "HALLO"s, "hallx"s, 4, 0},
      {"difference of the lower-case forms", "HALLO"s, "hallx"s, 5, -9},
      {"stops at both terminators", "ab"s, "ab"s, 100, 0},
      {"one string ended", "\x61"s, ""s, 1, 97},
      {"a before b", "\x61"s, "\x62"s, 1, -1},
      {"two-byte case partners", "\xC3\xA4"s, "\xC3\x84"s, 2, 0},
      {"e acute against E acute", "\xC3\xA9"s, "\xC3\x89"s, 2, 0},
      {"partners, then a difference beyond the limit", "\xC3\xA4\x78"s,
       "\xC3\x84\x79"s, 2, 0},
      {"partners, then a difference within the limit", "\xC3\xA4\x78"s,
       "\xC3\x84\x79"s, 3, -1},
      {"two-byte difference beyond the limit", "\x78\xC3\xA4"s, "\x78\xC3\xB6"s,
       2, 0},
      {"two-byte difference is of code points", "\x78\xC3\xA4"s,
       "\x78\xC3\xB6"s, 3, -18},
      {"three-byte characters count three", "\xE2\x82\xAC\x78"s,
       "\xE2\x82\xAC\x79"s, 3, 0},
      {"three-byte characters, then the difference", "\xE2\x82\xAC\x78"s,
       "\xE2\x82\xAC\x79"s, 4, -1},
      {"four-byte characters count four", "\xF0\x9F\x98\x80\x61"s,
       "\xF0\x9F\x98\x80\x62"s, 4, 0},
      {"four-byte characters, then the difference", "\xF0\x9F\x98\x80\x61"s,
       "\xF0\x9F\x98\x80\x62"s, 5, -1},
      {"ASCII against a two-byte character", "\x61"s, "\xC3\xA4"s, 2, -131},
      {"sharp s has no expansion", "Stra\xC3\x9F\x65"s, "STRASSE"s, 10, 108},
      {"upper-case forms equal suffice (theta symbol, theta)", "\xCF\x91"s,
       "\xCE\xB8"s, 2, 0},
      {"lower-case forms equal suffice (capital theta symbol, theta)",
       "\xCF\xB4"s, "\xCE\xB8"s, 2, 0},
      {"final sigma has no mapping", "\xCF\x82"s, "\xCE\xA3"s, 2, -1},
      {"mixed scripts within the limit", "\xC3\x9C\x62\xC3\xA9r"s,
       "\xC3\xBC\x42\xC3\x89R"s, 6, 0},
  };
  check_ncasecmp(cases, sizeof cases / sizeof cases[0]);
}

// When the next character of either string is longer than the limit left,
// the two lead bytes are compared by their class bits: 0xE0, then 0xF0, then
// 0xF8 masks, the first that applies deciding.
TEST(Utf8NCaseCmp, LimitInsideACharacterComparesMaskedLeadBytes) {
  // Worked through: 61 & E0 = 60 and C3 & E0 = C0, so "a" against a two-byte lead gives 96 - 192 =
  // -96. With the F0 mask for a three-byte lead it is 96 - 224 = -128, and with F8 for a four-byte
  // lead 96 - 240 = -144. Case is not folded before masking: "A" against C1 gives 64 - 192 = -128,
  // where a folded "a" would give -96.
  const Case_case cases[] = {
      {"ASCII against a two-byte lead", "\x61"s, "\xC3\xA4"s, 1, -96},
      {"two-byte lead against ASCII", "\xC3\xA4"s, "\x61"s, 1, 96},
      {"two two-byte leads with the same first byte", "\xC3\xA4"s, "\xC3\xB6"s,
       1, 0},
      {"two two-byte leads of the same class", "\xC3\xA4"s, "\xC4\x80"s, 1, 0},
      {"terminator against a two-byte lead", ""s, "\xC3\xA4"s, 1, -192},
      {"ASCII against an overlong lead", "A"s, "\xC1\x81"s, 1, -128},
      {"ASCII against a three-byte lead", "\x61"s, "\xE2\x82\xAC"s, 2, -128},
      {"three-byte lead against ASCII", "\xE2\x82\xAC"s, "\x61"s, 2, 128},
      {"two-byte rule applies before the three-byte rule", "\xC3\xA4"s,
       "\xE2\x82\xAC"s, 1, -32},
      {"three-byte lead against a two-byte lead", "\xE2\x82\xAC"s, "\xC3\xA4"s,
       2, 32},
      {"two three-byte leads", "\xE2\x82\xAC"s, "\xE2\x82\xAC"s, 2, 0},
      {"ASCII against a four-byte lead", "\x61\x62"s, "\xF0\x9F\x98\x80"s, 3,
       -144},
      {"four-byte lead against ASCII", "\xF0\x9F\x98\x80"s, "\x61\x62"s, 3,
       144},
      {"three-byte rule applies before the four-byte rule", "\xE2\x82\xAC"s,
       "\xF0\x9F\x98\x80"s, 3, -16},
      {"four-byte lead against a three-byte lead", "\xF0\x9F\x98\x80"s,
       "\xE2\x82\xAC"s, 3, 16},
      {"three-byte lead at limit 1", "\xE2\x82\xAC"s, "\xE2\x82\xAC"s, 1, 0},
      {"four-byte lead against terminator at limit 1", "\xF0\x9F\x98\x80"s, ""s,
       1, 0xF0},
      {"limit ends inside a later character", "\x61\xE2\x82\xAC"s,
       "\x41\xC3\xA4"s, 3, 32},
  };
  check_ncasecmp(cases, sizeof cases / sizeof cases[0]);
}

// Malformed input: the limit is counted by at least the bytes each string
// advanced, it never wraps around, and once it is used up the strings are
// equal so far. Run from buffers of exactly n bytes, nothing at or beyond
// the limit may be read.
TEST(Utf8NCaseCmp, MalformedInputReadsNothingAtOrBeyondTheLimit) {
  // Rows with the same bytes and different limits show how much is counted. A stray 80 counts as
  // four, so limit 2 is used up after it and gives 0, while limit 5 leaves one byte and gives 'x'
  // - 'y' = -1. The overlong C1 81 decodes to "A" and takes two bytes: at limit 3 one byte is
  // left, B meets b, and the result is 0. Counting only one byte there would lead to a read past
  // the three bytes of the buffer.
  const Case_case cases[] = {
      {"stray byte uses up a limit of 1", "\x80\x78"s, "\x80\x79"s, 1, 0},
      {"stray byte counts as four", "\x80\x78"s, "\x80\x79"s, 2, 0},
      {"stray byte counts as four, then the difference", "\x80\x78"s,
       "\x80\x79"s, 5, -1},
      {"byte of no form uses up the limit", "\xFF\x61"s, "\xFF\x62"s, 1, 0},
      {"stray byte after a character", "\x61\x80\x62"s, "\x41\x80\x42"s, 3, 0},
      {"stray bytes differ", "\x80"s, "\x81"s, 1, -1},
      {"overlong A counts its two bytes", "\xC1\x81\x42"s, "\x61\x62\x63"s, 3,
       0},
      {"overlong A in the second string", "\x61\x62\x63"s, "\xC1\x81\x42"s, 3,
       0},
      {"overlong A against a shorter string", "\xC1\x81"s, "\x61"s, 2, 0},
      {"three-byte overlong A counts its three bytes", "\xE0\x81\x81\x78"s,
       "\x61\x78"s, 4, 0},
      {"overlong zero ends both", "\xC0\x80\x61"s, ""s, 3, 0},
      {"lone two-byte lead at limit 1", "\xC3"s, "\xC3"s, 1, 0},
      {"three-byte sequence cut by the limit", "\xE2\x82"s, "\xE2\x82"s, 2, 0},
      {"four-byte sequence cut by the limit", "\xF0\x9F\x98"s, "\xF0\x9F\x98"s,
       3, 0},
      {"sequence cut short by the terminator", "\x61\xE2"s, "\x41\xE2"s, 10, 0},
      {"sequence cut short by the terminator, limit at its lead", "\x61\xE2"s,
       "\x61\xE2"s, 3, 0},
  };
  check_ncasecmp(cases, sizeof cases / sizeof cases[0]);
}

// On valid text and a limit covering both strings, the bounded comparison
// gives what the unbounded one gives, zero exactly when it is zero.
TEST(Utf8NCaseCmp, AgreesWithUtf8CaseCmpWhenTheLimitCoversBothStrings) {
  // Two spellings that utf8casecmp must treat as equal. Characters without a case partner hold the
  // same bytes twice.
  struct Letter {
    std::string lower;
    std::string upper;
  };
  // Both spellings in a row have the same number of bytes, so swapping case does not shift the
  // offsets of what follows. U+00FF and U+0178 are in the table because their lead bytes differ
  // (C3 and C5), and theta appears twice because its two partners match through different case
  // mappings.
  const Letter letters[] = {
      {"a", "A"},
      {"z", "Z"},
      {"1", "1"},
      {"\xC3\xA4", "\xC3\x84"},                  // ä Ä
      {"\xC3\xBF", "\xC5\xB8"},                  // ÿ Ÿ
      {"\xC3\x9F", "\xC3\x9F"},                  // ß
      {"\xCF\x83", "\xCE\xA3"},                  // σ Σ
      {"\xCF\x82", "\xCF\x82"},                  // ς
      {"\xCE\xB8", "\xCF\x91"},                  // θ ϑ
      {"\xCE\xB8", "\xCF\xB4"},                  // θ ϴ
      {"\xD0\xB6", "\xD0\x96"},                  // ж Ж
      {"\xC4\x81", "\xC4\x80"},                  // ā Ā
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},          // €
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // U+1F600
  };
  const std::size_t letter_count = sizeof letters / sizeof letters[0];
  // Fixed seed, so the mix of equal and unequal pairs, and with it the count checked after the
  // loop, does not change between runs.
  std::mt19937 rng(7);
  // Counts the rounds in which the strings compared equal. Without this check the test could pass
  // on unequal pairs alone and say little about the zero result.
  int zero_results = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string a;
    std::string b;
    // Zero to four letters; length 0 leaves both strings empty, which is one of the equal cases.
    const int length = static_cast<int>(rng() % 5);
    for (int i = 0; i < length; ++i) {
      const Letter &l = letters[rng() % letter_count];
      a += rng() % 2 ? l.lower : l.upper;
      // Mostly the same letter in either case, sometimes another one, and
      // now and then none, so that one string ends first.
      if (i == length - 1 && rng() % 6 == 0) {
        // The letter has already been added to a, so b is the string that ends first. This is
        // limited to the last position to keep the earlier letters of both strings aligned.
        continue;
      }
      // Seven times in eight the same letter is used again. The eighth draw is from the full table
      // and may hit the same letter by chance.
      const Letter &m = rng() % 8 ? l : letters[rng() % letter_count];
      b += rng() % 2 ? m.lower : m.upper;
    }
    Exact_buffer ba = exact_string(a);
    Exact_buffer bb = exact_string(b);
    // The unbounded result is the yardstick here, so this test checks that the two functions agree
    // with each other, not that either value is right; the tables with fixed results do that.
    const int whole = utf8casecmp(ba.get(), bb.get());
    zero_results += whole == 0;
    // The longer byte length is the smallest limit that surely cuts no character of either string.
    // A smaller one could end inside a character and bring in the masked lead byte rule, whose
    // values differ from those of utf8casecmp.
    const std::size_t cover = std::max(a.size(), b.size());
    for (std::size_t n : {cover, cover + 1, cover + 7}) {
      // Compares the full value, so a result with the right sign but another magnitude fails too.
      ASSERT_EQ(utf8ncasecmp(ba.get(), bb.get(), n), whole)
          << hex(a) << "vs " << hex(b) << "n=" << n;
    }
  }
  EXPECT_GT(zero_results, 100) << "too few equal pairs to test the rule";
}

// ---- case thresholds in blocks ------------------------------------------------

// Bytes 0x20 apart on both sides of each edge of the ASCII letters, and
// around 0x80, after prefixes that fill no block, part of one, or one to
// several blocks of 16, 32 and 64 bytes and their tails. The prefixes agree
// only without regard to case (letters of the two cases, other bytes
// equal), so a block must take each byte by its class, and what follows
// the pair keeps it inside a whole block.
TEST(Utf8CaseCmp, ByteEdgesOfTheCaseRuleAfterPrefixesOfEveryBlockWidth) {
  // Two strings that are put at the same offset behind the prefixes. Whether they are equal is not
  // noted here, since the reference supplies the expected result.
  struct Pair {
    const char *name;
    std::string a, b;
  } const pairs[] = {
      {"@ and `, below the letters", "@", "`"},
      {"A and a, the first letter", "A", "a"},
      {"Z and z, the last letter", "Z", "z"},
      {"[ and {, above the letters", "[", "{"},
      {"^ and ~", "^", "~"},
      {"? and _", "?", "_"},
      {"DEL and _", "\x7F", "_"},
      {"stray bytes 80 and A0", "\x80", "\xA0"},
      {"stray bytes 9A and BA", "\x9A", "\xBA"},
      {"lead bytes C3 and E3", "\xC3\xA4", "\xE3\xA4"},
      {"U+00C0 and U+00E0, one letter", "\xC3\x80", "\xC3\xA0"},
      {"U+00DE and U+00FE, one letter", "\xC3\x9E", "\xC3\xBE"},
      {"U+00D7 and U+00F7, no letters", "\xC3\x97", "\xC3\xB7"},
      {"U+00DF and U+00FF, no pair", "\xC3\x9F", "\xC3\xBF"},
      {"U+0416 and U+0436, one letter", "\xD0\x96", "\xD0\xB6"},
  };
  // Sizes just below, at and just above the multiples of 16, 32 and 64, so that the pair lands on
  // the last byte of a block, on the first byte of the next one, or in the remainder after it.
  const std::size_t prefix_sizes[] = {
      0,  1,  2,  7,  8,   9,   15,  16,  17,  31,  32,  33,  47,  48,  63,
      64, 65, 95, 96, 127, 128, 129, 191, 192, 255, 256, 257, 511, 512, 513};
  // Eleven characters, a length that shares no factor with 16, 32 or 64, so the letters and the
  // other bytes fall on different positions from one block to the next.
  const std::string cycle = "aB1[@zZ`{~ ";
  // The empty tail puts the terminator right behind the pair. The other is 71 bytes long, enough
  // to fill a 64-byte block after the pair, and it is the same in both strings, so it cannot
  // decide the result.
  const std::string tails[] = {"", std::string(70, 'q') + "!"};
  for (std::size_t size : prefix_sizes) {
    std::string pa, pb;
    for (std::size_t i = 0; i < size; i++) {
      const char c = cycle[i % cycle.size()];
      pa += c;
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      // Flips the case of letters at indexes that are not multiples of 3, so equal and
      // case-swapped letters are mixed within a block. Index 0 keeps 'a', index 1 turns 'B' into
      // 'b', index 5 turns 'z' into 'Z' and index 6 keeps 'Z'. Only letters may be flipped:
      // turning '[' into '{' would make the prefixes differ and hide the pair.
      pb += letter && i % 3 != 0 ? static_cast<char>(c ^ 0x20) : c;
    }
    for (const Pair &pair : pairs) {
      for (const std::string &tail : tails) {
        // Only the pair changes sides; the prefixes stay where they are. This catches a kernel
        // that folds or classifies the bytes of just one of its arguments.
        for (bool swap : {false, true}) {
          SCOPED_TRACE(std::string(pair.name) + (swap ? " swapped" : "") +
                       " after " + std::to_string(size) + " bytes, tail of " +
                       std::to_string(tail.size()));
          const std::string a = pa + (swap ? pair.b : pair.a) + tail;
          const std::string b = pb + (swap ? pair.a : pair.b) + tail;
          Exact_buffer ea = exact_string(a);
          Exact_buffer eb = exact_string(b);
          const int want = reference::casecmp(ea.get(), eb.get());
          ASSERT_EQ(utf8casecmp(ea.get(), eb.get()), want);
          // The largest limit must act as no limit at all, so the result has to match the
          // unbounded one even when the kernel computes with n.
          ASSERT_EQ(utf8ncasecmp(ea.get(), eb.get(), SIZE_MAX), want);
          // Limits that end at the pair and right after it.
          for (std::size_t n : {size, size + 1, size + 2}) {
            run_bounded(a, b, n, [&](const char *x, const char *y) {
              // The reference reads the complete terminated copies while the tested function gets
              // the buffers made for this limit, so the bytes past n must not influence the
              // result. A failed ASSERT in a lambda leaves only the lambda, and the loops around
              // it go on.
              ASSERT_EQ(utf8ncasecmp(x, y, n),
                        reference::ncasecmp(ea.get(), eb.get(), n))
                  << "n " << n;
            });
          }
        }
      }
    }
  }
}

// ---- case-insensitive comparison -------------------------------------------------

TEST(Utf8CaseCmp, ReturnsTheDifferenceOfTheLowerCaseForms) {
  // Bytes that start no character enter the difference as negative numbers: 80 against "a" gives
  // -128 - 97 = -225, and FF against FE gives -1 - (-2) = 1. Theta symbol U+03D1 against capital
  // theta symbol U+03F4 gives 977 - 952 = 25, since the latter lower-cases to U+03B8, although
  // each of the two equals theta; equality is therefore not transitive. A C3 cut off by the
  // terminator decodes as U+00C0, hence 0 against a-grave and 224 - 233 = -9 against e-acute.
  const Byte_case cases[] = {
      {"two empty strings", ""s, ""s, 0},
      {"empty against a", ""s, "\x61"s, -97},
      {"a against empty", "\x61"s, ""s, 97},
      {"ASCII letters of either case", "\x48\x61\x6C\x6C\x6F"s,
       "\x68\x41\x4C\x4C\x4F"s, 0},
      {"umlauts of either case", "\xC3\x84\xC3\x96\xC3\x9C"s,
       "\xC3\xA4\xC3\xB6\xC3\xBC"s, 0},
      {"shorter string first", "\x61"s, "\x61\x62"s, -98},
      {"longer string first", "\x61\x62"s, "\x61"s, 98},
      {"sign follows the lower-case forms", "\x5A"s, "\x61"s, 25},
      {"bracket sorts below a", "\x5B"s, "\x61"s, -6},
      {"sharp s is not folded into ss", "\x53\x74\x72\x61\xC3\x9F\x65"s,
       "\x53\x54\x52\x41\x53\x53\x45"s, 108},
      {"lone continuation byte is negative", "\x80"s, "\x61"s, -225},
      {"bytes from 0xF8 up are negative", "\xFF"s, "\xFE"s, 1},
      {"theta symbol and theta agree in upper case", "\xCF\x91"s, "\xCE\xB8"s,
       0},
      {"theta and capital theta symbol agree in lower case", "\xCE\xB8"s,
       "\xCF\xB4"s, 0},
      {"theta symbol against capital theta symbol", "\xCF\x91"s, "\xCF\xB4"s,
       25},
      {"capital theta symbol against theta symbol", "\xCF\xB4"s, "\xCF\x91"s,
       -25},
      {"final sigma is not sigma", "\xCF\x82"s, "\xCE\xA3"s, -1},
      {"sigma against capital sigma", "\xCF\x83"s, "\xCE\xA3"s, 0},
      {"cut short lead byte equals a-grave", "\x43\x61\x66\xC3"s,
       "\x43\x61\x66\xC3\xA0"s, 0},
      {"cut short lead byte equals A-grave", "\x43\x61\x66\xC3"s,
       "\x43\x61\x66\xC3\x80"s, 0},
      {"cut short lead byte against e-acute", "\x43\x61\x66\xC3"s,
       "\x43\x61\x66\xC3\xA9"s, -9},
      {"overlong zero ends a string early", "\x61\xC0\x80\x62"s, "\x61"s, 0},
      {"overlong zero in the second string", "\x61"s, "\x61\xC0\x80\x62"s, 0},
  };
  // Only the given order is checked, so both directions stand as separate rows where they matter,
  // as for the two theta symbols.
  check_pairs(cases, [](const Byte_case &c, const char *a, const char *b) {
    EXPECT_EQ(utf8casecmp(a, b), c.expected)
        << hex(c.a) << "against " << hex(c.b);
  });
}

TEST(Utf8CaseCmp, EveryCodePointEqualsItsLowerAndUpperCaseForms) {
  // One-character strings built with the encoder; the decoder stress test
  // covers malformed input.
  for (utf8_int32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    // Four bytes for the longest encoding and one for the terminator. The arrays are declared
    // inside the loop and zeroed for each code point, so a shorter character is followed by zeros
    // and not by bytes left from the previous one.
    char s[5] = {}, lower[5] = {}, upper[5] = {};
    // Offers the encoder four bytes and so keeps it off the fifth, which stays zero and ends the
    // string. The loop starts at 1 because code point 0 would give an empty string.
    utf8catcodepoint(s, cp, 4);
    utf8catcodepoint(lower, utf8lwrcodepoint(cp), 4);
    utf8catcodepoint(upper, utf8uprcodepoint(cp), 4);
    // Fails if the comparison and utf8lwrcodepoint disagree about a mapping. The next check does
    // the same for utf8uprcodepoint, with the converted character as the first argument, so both
    // argument positions see converted text.
    ASSERT_EQ(utf8casecmp(s, lower), 0) << cp;
    ASSERT_EQ(utf8casecmp(upper, s), 0) << cp;
  }
}

TEST(Utf8CaseCmp, StaysWithinEachLineOfTheDecoderStressTest) {
  REQUIRE_STRESS_TEST_LINES(lines);
  // Written as i + 1 < size and not i < size - 1, because the size is unsigned and subtracting
  // from 0 would wrap round to a huge count if there were no lines.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    SCOPED_TRACE(hex(lines[i]));
    Exact_buffer a = exact_string(lines[i]);
    // A second buffer with the same bytes, so that the 0 expected below must come from comparing
    // the contents and not from two equal pointers.
    Exact_buffer a_again = exact_string(lines[i]);
    // Neighbouring lines supply pairs of unequal malformed strings. No value is fixed for them;
    // only the relation between the two directions is checked, while the exact buffers expose a
    // read past either terminator.
    Exact_buffer b = exact_string(lines[i + 1]);
    EXPECT_EQ(utf8casecmp(a.get(), a_again.get()), 0);
    // Antisymmetric: swapping the strings negates the difference.
    EXPECT_EQ(utf8casecmp(a.get(), b.get()), -utf8casecmp(b.get(), a.get()));
  }
}

}  // namespace
