// SPDX-License-Identifier: MIT
// Decoding and the case of code points: utf8codepoint, utf8lwrcodepoint,
// utf8uprcodepoint, utf8islower, utf8isupper.
//
// Every string a function walks is a heap buffer of exactly its bytes and
// terminator, so that the sanitizer build catches any read past the end. The
// case mappings are checked over every code point against the rule tables
// of the reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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

// ---- decoding one character ---------------------------------------------------

TEST(Utf8Codepoint, DecodesByLeadByteClassWithoutValidating) {
  // Rows pair a byte string with what a decoder that trusts the lead byte makes of it. A byte from
  // 0x80 to 0xBF, or from 0xF8 up, comes back as its signed char value: 0xF8 is 248 - 256 = -8.
  struct Case {
    const char *name;
    std::string bytes;  // followed by the terminator
    utf8_int32_t codepoint;
    // Bytes consumed. For a sequence cut short this counts the lead and the continuation bytes
    // present but not the terminator, so that a caller can still find the end of the string.
    std::size_t advance;
  };
  // Payload bits are shifted to the place the full form gives them, even when bytes are missing.
  // "\xE2\x82" gives (2 << 12) + (2 << 6) = 8320. "\xC3\x61" gives (3 << 6) + (0x61 & 0x3F) = 192
  // + 33 = 225. The emoji and its three-byte stump both give 128512, because the missing byte 0x80
  // has no payload, so only the advance tells them apart.
  const Case cases[] = {
      {"ASCII letter", "\x41"s, 65, 1},
      {"the terminator is a one-byte character", ""s, 0, 1},
      {"two bytes", "\xC3\xA4"s, 228, 2},
      {"three bytes", "\xE2\x82\xAC"s, 8364, 3},
      {"four bytes", "\xF0\x9F\x98\x80"s, 128512, 4},
      {"lowest continuation byte is a negative one-byte value", "\x80"s, -128,
       1},
      {"highest continuation byte", "\xBF"s, -65, 1},
      {"0xF8 is no lead byte", "\xF8"s, -8, 1},
      {"0xFF is no lead byte", "\xFF"s, -1, 1},
      {"lead byte swallows the ASCII letter after it", "\xC3\x61"s, 225, 2},
      {"overlong zero decodes to zero", "\xC0\x80"s, 0, 2},
      {"three-byte overlong zero decodes to zero", "\xE0\x80\x80"s, 0, 3},
      {"overlong DEL is decoded", "\xC1\xBF"s, 127, 2},
      {"surrogate is decoded", "\xED\xA0\x80"s, 0xD800, 3},
      {"just above the Unicode range", "\xF4\x90\x80\x80"s, 0x110000, 4},
      {"largest four-byte value", "\xF7\xBF\xBF\xBF"s, 2097151, 4},
      {"cut short two-byte lead stops at the terminator", "\xC3"s, 192, 1},
      {"cut short three-byte lead, no continuation", "\xE2"s, 8192, 1},
      {"cut short three-byte lead, one continuation", "\xE2\x82"s, 8320, 2},
      {"cut short four-byte lead, two continuations", "\xF0\x9F\x98"s, 128512,
       3},
      {"cut short four-byte lead with no payload", "\xF0"s, 0, 1},
      {"cut short three-byte lead with no payload", "\xE0"s, 0, 1},
      {"cut short two-byte lead with no payload", "\xC0"s, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Exact_buffer buf = exact_string(c.bytes);
    // The start value lies above 0x1FFFFF, the most that four bytes can hold, so it equals no
    // expected result and a call that stores nothing fails.
    utf8_int32_t cp = 0x5A5A5A;
    const char *next = utf8codepoint(buf.get(), &cp);
    EXPECT_EQ(cp, c.codepoint) << hex(c.bytes);
    EXPECT_EQ(static_cast<std::size_t>(next - buf.get()), c.advance)
        << hex(c.bytes);
  }
}

// Walks each string as a caller would, until zero is decoded. "\xE2\x82" takes two calls: 8320
// with an advance of 2, then zero with an advance of 1, which leaves the pointer at size + 1. The
// leads here all carry payload bits; a bare 0xF0 would itself decode to zero and end the loop one
// byte early.
TEST(Utf8Codepoint, AfterACutShortSequenceTheNextCallYieldsTheTerminator) {
  const std::string cut_short[] = {"\xC3"s, "\xE2\x82"s, "\xF0\x9F\x98"s,
                                   "\x61\xF7"s};
  for (const std::string &bytes : cut_short) {
    SCOPED_TRACE(hex(bytes));
    Exact_buffer buf = exact_string(bytes);
    utf8_int32_t cp = -1;
    const char *pos = buf.get();
    std::size_t steps = 0;
    do {
      pos = utf8codepoint(pos, &cp);
      ++steps;
      // With each call consuming at least one byte, the terminator is reached within size + 1
      // calls. The limit ends the loop if the decoder stands still or steps over the terminator.
      ASSERT_LE(steps, bytes.size() + 1);
    } while (cp != 0);
    EXPECT_EQ(pos, buf.get() + bytes.size() + 1);
  }
}

TEST(Utf8Codepoint, AgreesWithTheReferenceOnTheDecoderStressTest) {
  // The macro brings the vector lines into scope, and the loop below appends to it.
  REQUIRE_STRESS_TEST_LINES(lines);
  // A nearly empty set of lines would let the comparison pass without having tested much.
  ASSERT_GT(lines.size(), 100u);
  // Every lead byte cut short after each possible number of bytes.
  for (unsigned lead = 0xC0; lead <= 0xF7; ++lead) {
    // Here the lead sits directly before the terminator; the next two lines give it one and two
    // continuation bytes. For shorter forms these are already complete: 0xC3 takes 0x9F, and the
    // 0x98 left over is read as a character of its own.
    lines.push_back("\x41"s + static_cast<char>(lead));
    lines.push_back(std::string(1, static_cast<char>(lead)) + "\x9F"s);
    lines.push_back(std::string(1, static_cast<char>(lead)) + "\x9F\x98"s);
  }
  for (const std::string &line : lines) {
    SCOPED_TRACE(hex(line));
    Exact_buffer buf = exact_string(line);
    std::size_t i = 0;
    // Both decoders start from the same offset in each round. The offset advances only after value
    // and end pointer have been found equal, so a mismatch is reported at the character where it
    // arises.
    for (;;) {
      utf8_int32_t cp = 0x5A5A5A;
      // The two start values differ, so the comparison also fails if neither decoder stores
      // anything.
      utf8_int32_t expected = 0x5B5B5B;
      const char *next = utf8codepoint(buf.get() + i, &cp);
      const char *expected_next =
          reference::codepoint(buf.get() + i, &expected);
      ASSERT_EQ(cp, expected) << "at offset " << i;
      ASSERT_EQ(next - buf.get(), expected_next - buf.get())
          << "at offset " << i;
      // Any decoded zero ends the walk, be it the terminator, an overlong zero such as "\xC0\x80"
      // or a lead without payload such as a bare 0xE0.
      if (cp == 0) {
        break;
      }
      i = static_cast<std::size_t>(next - buf.get());
      // After a nonzero character the offset may reach the terminator but not pass it, which keeps
      // the next read inside the buffer.
      ASSERT_LE(i, line.size());
    }
  }
}

// ---- case mapping -----------------------------------------------------------------

// Every code point up to U+10FFFF, then negative and larger values, among
// them ones whose low bits repeat a mapped code point.
std::vector<utf8_int32_t> all_codepoints() {
  std::vector<utf8_int32_t> cps;
  // The extra room covers the 300 small negative values and the spread list, so the vector is
  // allocated once.
  cps.reserve(0x110000 + 600);
  for (utf8_int32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    cps.push_back(cp);
  }
  for (utf8_int32_t cp = -300; cp < 0; ++cp) {
    cps.push_back(cp);
  }
  // The 64-bit element type lets negative numbers and bit patterns from 0x80000000 up stand in one
  // list. Some values occur twice, which does not disturb the totals, since the tests count only
  // code points that a mapping changes.
  const int64_t spread[] = {
      INT32_MIN,  INT32_MIN + 0x41, -0x10FFFF,  -0x10000,   -0x4FF,
      -0x41,      0x110000,         0x110041,   0x1100C4,   0x1FFFFF,
      0x200000,   0x200041,         0x200100,   0x10000041, 0x7FFFFF41,
      0x7FFFFFFE, 0x7FFFFFFF,       0x80000041, 0xFFFF0041, 0xFFFFFF41,
      0x80000400};
  for (int64_t v : spread) {
    // Going through uint32_t keeps the low 32 bits. 0xFFFF0041 becomes -65471, whose low 16 bits
    // are those of "A"; a mapping that looked at 16 bits alone would change it.
    cps.push_back(static_cast<utf8_int32_t>(static_cast<uint32_t>(v)));
  }
  return cps;
}

TEST(Utf8CaseMapping, AgreesWithTheRangeRulesForEveryCodePoint) {
  // Relies on the rules being numbered from zero with single_pair last. A rule added behind it
  // would index past the count arrays.
  constexpr int kRuleCount =
      static_cast<int>(reference::Case_rule::single_pair) + 1;
  std::size_t lower_counts[kRuleCount] = {};
  std::size_t upper_counts[kRuleCount] = {};
  for (utf8_int32_t cp : all_codepoints()) {
    const reference::Mapped lower = reference::lower_case_rule(cp);
    const reference::Mapped upper = reference::upper_case_rule(cp);
    ASSERT_EQ(utf8lwrcodepoint(cp), lower.image) << "lower-case of " << cp;
    ASSERT_EQ(utf8uprcodepoint(cp), upper.image) << "upper-case of " << cp;
    // Counts only code points that really change, so the slot of the rule "none" has to stay at
    // zero.
    if (lower.image != cp) {
      ++lower_counts[static_cast<int>(lower.rule)];
    }
    if (upper.image != cp) {
      ++upper_counts[static_cast<int>(upper.rule)];
    }
  }
  // By rule: none, offset, second offset, first parity, second parity,
  // single pairs.
  const std::size_t expected_counts[kRuleCount] = {0, 114, 16, 186, 22, 41};
  // The totals catch what the comparison above cannot: function and reference agreeing on too few
  // or too many mappings. They add up to 379, the figure the later tests expect.
  for (int rule = 0; rule < kRuleCount; ++rule) {
    EXPECT_EQ(lower_counts[rule], expected_counts[rule]) << "rule " << rule;
    EXPECT_EQ(upper_counts[rule], expected_counts[rule]) << "rule " << rule;
  }
}

TEST(Utf8CaseMapping, MappingsAreDisjointIdempotentAndMapBack) {
  std::size_t lower_changed = 0;
  std::size_t upper_changed = 0;
  // Both directions share this list. It fills in the order of all_codepoints(), ascending through
  // the Unicode range, which is why 0x03D1 is expected before 0x03F4.
  std::vector<utf8_int32_t> not_returning;
  for (utf8_int32_t cp : all_codepoints()) {
    const utf8_int32_t lower = utf8lwrcodepoint(cp);
    const utf8_int32_t upper = utf8uprcodepoint(cp);
    ASSERT_FALSE(lower != cp && upper != cp) << "changed by both: " << cp;
    ASSERT_EQ(utf8lwrcodepoint(lower), lower) << cp;
    ASSERT_EQ(utf8uprcodepoint(upper), upper) << cp;
    if (lower != cp) {
      ++lower_changed;
      // Asks only that the image has a counterpart, not that it is cp. U+03F4 goes down to U+03B8,
      // whose upper-case form is U+0398; that passes here and is recorded below.
      ASSERT_NE(utf8uprcodepoint(lower), lower) << "not mapped back: " << cp;
      if (utf8uprcodepoint(lower) != cp) {
        not_returning.push_back(cp);
      }
    }
    if (upper != cp) {
      ++upper_changed;
      ASSERT_NE(utf8lwrcodepoint(upper), upper) << "not mapped back: " << cp;
      if (utf8lwrcodepoint(upper) != cp) {
        not_returning.push_back(cp);
      }
    }
  }
  // The totals match although two code points do not return: 378 pairs map both ways, and each
  // direction has one theta symbol of its own on top.
  EXPECT_EQ(lower_changed, 379u);
  EXPECT_EQ(upper_changed, 379u);
  // Only the theta rows: U+03F4 -> U+03B8 -> U+0398, U+03D1 -> U+0398 ->
  // U+03B8.
  EXPECT_EQ(not_returning, (std::vector<utf8_int32_t>{0x03D1, 0x03F4}));
}

// Examples of each rule of the case mapping of code points: a code point
// and its lower- and upper-case forms.
struct Code_point_case {
  const char *name;
  utf8_int32_t cp;
  // Equal to cp when the mapping leaves the code point alone; the same holds for upper. The
  // predicate test derives its expected answers from this.
  utf8_int32_t lower;
  utf8_int32_t upper;
};
// Offset rows add a constant: 0x0410 + 0x20 = 0x0430, but 0x0400 + 0x50 = 0x0450. In the first
// parity ranges the even value is the capital, in the second the odd one. The rows that map to
// themselves mark gaps inside the ranges and values outside them.
const Code_point_case kCaseExamples[] = {
    {"A", 0x0041, 0x0061, 0x0041},
    {"a", 0x0061, 0x0061, 0x0041},
    {"A-umlaut", 0x00C4, 0x00E4, 0x00C4},
    {"O-umlaut", 0x00D6, 0x00F6, 0x00D6},
    {"U-umlaut", 0x00DC, 0x00FC, 0x00DC},
    {"Cyrillic A", 0x0410, 0x0430, 0x0410},
    {"Cyrillic IE with grave, second offset", 0x0400, 0x0450, 0x0400},
    {"Cyrillic small ie with grave", 0x0450, 0x0450, 0x0400},
    {"first parity, even", 0x0100, 0x0101, 0x0100},
    {"first parity, odd", 0x0101, 0x0101, 0x0100},
    {"second parity, odd", 0x0139, 0x013A, 0x0139},
    {"second parity, even", 0x013A, 0x013A, 0x0139},
    {"Y-diaeresis pair", 0x0178, 0x00FF, 0x0178},
    {"y-diaeresis pair", 0x00FF, 0x00FF, 0x0178},
    {"parity rule applies to U+04C0", 0x04C0, 0x04C1, 0x04C0},
    {"parity rule applies to U+04C1", 0x04C1, 0x04C1, 0x04C0},
    {"parity rule applies to U+04C2", 0x04C2, 0x04C3, 0x04C2},
    {"parity rule applies to U+04CF", 0x04CF, 0x04CF, 0x04CE},
    {"theta symbol maps up only", 0x03D1, 0x03D1, 0x0398},
    {"capital theta symbol maps down only", 0x03F4, 0x03B8, 0x03F4},
    {"capital theta", 0x0398, 0x03B8, 0x0398},
    {"small theta", 0x03B8, 0x03B8, 0x0398},
    {"multiplication sign", 0x00D7, 0x00D7, 0x00D7},
    {"division sign", 0x00F7, 0x00F7, 0x00F7},
    {"sharp s", 0x00DF, 0x00DF, 0x00DF},
    {"unassigned U+03A2 between the Greek ranges", 0x03A2, 0x03A2, 0x03A2},
    {"final sigma", 0x03C2, 0x03C2, 0x03C2},
    {"micro sign", 0x00B5, 0x00B5, 0x00B5},
    {"dotted capital I", 0x0130, 0x0130, 0x0130},
    {"dotless i", 0x0131, 0x0131, 0x0131},
    {"kra", 0x0138, 0x0138, 0x0138},
    {"n preceded by apostrophe", 0x0149, 0x0149, 0x0149},
    {"long s", 0x017F, 0x017F, 0x017F},
    {"title-case digraph U+01C5", 0x01C5, 0x01C5, 0x01C5},
    {"title-case digraph U+01C8", 0x01C8, 0x01C8, 0x01C8},
    {"title-case digraph U+01CB", 0x01CB, 0x01CB, 0x01CB},
    {"title-case digraph U+01F2", 0x01F2, 0x01F2, 0x01F2},
    {"first code point past the tables", 0x0500, 0x0500, 0x0500},
    {"negative value", -1, -1, -1},
    {"largest value", 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
    {"digit zero", 0x0030, 0x0030, 0x0030},
    {"zero", 0, 0, 0},
    {"negative value near zero", -100, -100, -100},
    {"capital sharp s outside the tables", 0x1E9E, 0x1E9E, 0x1E9E},
    {"fullwidth A outside the tables", 0xFF21, 0xFF21, 0xFF21},
    {"Deseret capital outside the tables", 0x10400, 0x10400, 0x10400},
};

// The expected forms are written out in the table, so this check does not depend on the reference
// rules.
TEST(Utf8CaseMapping, MapsTheExamplesOfEachRule) {
  for (const Code_point_case &c : kCaseExamples) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8lwrcodepoint(c.cp), c.lower);
    EXPECT_EQ(utf8uprcodepoint(c.cp), c.upper);
  }
}

// ---- predicates --------------------------------------------------------------------

// A code point is lower case when it has an upper-case form other than
// itself, and upper case when it has such a lower-case form; the predicates
// return 1 or 0.
TEST(Utf8IsLowerIsUpper, ClassifyTheExamples) {
  for (const Code_point_case &c : kCaseExamples) {
    SCOPED_TRACE(c.name);
    // Sharp s and kra are small letters, yet both predicates give 0 for them, as neither mapping
    // changes them.
    EXPECT_EQ(utf8islower(c.cp), c.upper != c.cp ? 1 : 0);
    EXPECT_EQ(utf8isupper(c.cp), c.lower != c.cp ? 1 : 0);
  }
}

TEST(Utf8IsLowerIsUpper, FollowTheMappingsForEveryCodePoint) {
  std::vector<utf8_int32_t> cps;
  for (utf8_int32_t cp = -300; cp <= 0x10FFFF; ++cp) {
    cps.push_back(cp);
  }
  cps.push_back(INT32_MIN);
  cps.push_back(0x7FFFFFFF);
  cps.push_back(0x200041);
  std::size_t lower = 0;
  std::size_t upper = 0;
  for (utf8_int32_t cp : cps) {
    const int is_lower = utf8islower(cp);
    const int is_upper = utf8isupper(cp);
    // Compares with exactly 1 or 0, not just with true or false. The sums below add the return
    // values directly and need this.
    ASSERT_EQ(is_lower, utf8uprcodepoint(cp) != cp ? 1 : 0) << cp;
    ASSERT_EQ(is_upper, utf8lwrcodepoint(cp) != cp ? 1 : 0) << cp;
    ASSERT_FALSE(is_lower && is_upper) << cp;
    // The image of a capital has to count as lower case, and the other way round below. This holds
    // for the theta symbols too, since it does not ask for the way back to cp.
    if (is_upper) {
      ASSERT_EQ(utf8islower(utf8lwrcodepoint(cp)), 1) << cp;
    }
    if (is_lower) {
      ASSERT_EQ(utf8isupper(utf8uprcodepoint(cp)), 1) << cp;
    }
    lower += static_cast<std::size_t>(is_lower);
    upper += static_cast<std::size_t>(is_upper);
  }
  EXPECT_EQ(lower, 379u);
  EXPECT_EQ(upper, 379u);
}

}  // namespace
