// SPDX-License-Identifier: MIT
// Length, size, validation and repair: utf8len, utf8nlen, utf8size,
// utf8size_lazy, utf8nsize_lazy, utf8valid, utf8nvalid, utf8makevalid.
//
// Every string is run from a heap buffer of exactly its bytes and terminator,
// and the bounded functions also from a buffer of exactly n bytes with no
// terminator, so that the sanitizer build catches any read past the end.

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
using test_support::kNone;
using test_support::lines_of;
using test_support::offset_of;
using test_support::run_bounded;

namespace {

// The reference validator's answer for the first n bytes of s: the offset
// of the first invalid sequence, or kNone.
std::size_t reference_invalid_at(const std::string &s, std::size_t n) {
  // The returned offset stays meaningful after buf is gone, and it can be compared with an offset
  // taken in another buffer holding the same bytes. A pointer could do neither.
  Exact_buffer buf = exact_string(s);
  return offset_of(reference::nvalid(buf.get(), n), buf.get());
}

// A string, a byte limit and what a bounded function gives for them.
struct Bounded_case {
  const char *name;
  // May hold zero bytes: the cases use the s literal suffix, which keeps the full length, so bytes
  // after an embedded terminator are stored too.
  std::string bytes;
  // Counted in bytes, not characters. It may lie far past the end of bytes; some cases go up to
  // SIZE_MAX - 1.
  std::size_t n;
  std::size_t expected;
};

// A string and what a function of the whole string gives for it.
struct Whole_case {
  const char *name;
  std::string bytes;
  // A character count, a byte count or an offset, depending on the test; kNone where the test
  // looks for an invalid sequence and there is none.
  std::size_t expected;
};

// Runs check(s, expected) on every case, s an exact copy of its bytes.
template <std::size_t N, typename Check>
void check_whole(const Whole_case (&cases)[N], Check check) {
  for (const Whole_case &c : cases) {
    // The name and the bytes are attached here because check receives only the pointer and the
    // expected value, so its own failure messages cannot say which case ran.
    SCOPED_TRACE(std::string(c.name) + ": " + hex(c.bytes));
    Exact_buffer buf = exact_string(c.bytes);
    check(buf.get(), c.expected);
  }
}

// Checks result(s, n) on every case, in each of run_bounded's buffers.
template <std::size_t N, typename Result>
void check_bounded(const Bounded_case (&cases)[N], Result result) {
  for (const Bounded_case &c : cases) {
    SCOPED_TRACE(c.name);
    // The lambda's s and n are the ones run_bounded passes for the buffer in use. A result that is
    // a pointer has to be turned into an offset against this s, since the buffers differ in
    // address.
    run_bounded(c.bytes, c.n, [&](const char *s, std::size_t n) {
      EXPECT_EQ(result(s, n), c.expected) << hex(c.bytes) << " n=" << n;
    });
  }
}

// ---- counting code points ---------------------------------------------------

TEST(Utf8Len, CountsOneCharacterPerAnnouncedSequence) {
  // The lead byte alone decides how many bytes a character takes. In E2 41 42 43 the lead
  // announces three bytes and swallows 41 and 42, leaving 43 as the second character. The
  // terminator is the exception: in 41 E2 82 the second character ends early at it and still
  // counts, which gives 2.
  const Whole_case cases[] = {
      {"empty string", ""s, 0},
      {"ASCII", "\x61\x62\x63"s, 3},
      {"two-byte character among ASCII", "\x61\xC3\xA4\x62"s, 3},
      {"three- and four-byte characters", "\xE2\x82\xAC\xF0\x9F\x98\x80"s, 2},
      {"stray continuation bytes count one each", "\x80\x80"s, 2},
      {"bytes of no form count one each", "\xF8\xFF"s, 2},
      {"lead byte takes its bytes whatever they hold", "\xC3\x41"s, 1},
      {"three-byte lead over ASCII", "\xE2\x41\x42\x43"s, 2},
      {"sequence cut short by the terminator", "\x41\xE2\x82"s, 2},
      {"lone four-byte lead", "\xF0"s, 1},
      {"terminator ends the count", "\x41\x00\x42\x43"s, 1},
  };
  check_whole(cases, [](const char *s, std::size_t expected) {
    EXPECT_EQ(utf8len(s), expected);
    // With the largest limit the terminator alone ends the count, so the bounded function has to
    // agree with the unbounded one on each case.
    EXPECT_EQ(utf8nlen(s, SIZE_MAX), expected);
  });
}

// A character counts only if the length its lead announces fits in the limit, even where the
// terminator cuts it short. In 41 E2 82 the lead at offset 1 announces bytes up to offset 4: a
// limit of 3 gives 1, a limit of 4 gives 2.
TEST(Utf8NLen, DoesNotCountACharacterThatRunsPastTheLimit) {
  const Bounded_case cases[] = {
      {"limit 0 on ASCII", "\x61\x62"s, 0, 0},
      {"limit 0 on a stray byte", "\x80"s, 0, 0},
      {"limit inside a two-byte character", "\xC3\xA4"s, 1, 0},
      {"two-byte character ends at the limit", "\xC3\xA4"s, 2, 1},
      {"limit past the terminator", "\xC3\xA4"s, 3, 1},
      {"limit after ASCII, before a three-byte one", "\x61\xE2\x82\xAC"s, 1, 1},
      {"limit one byte into a three-byte character", "\x61\xE2\x82\xAC"s, 2, 1},
      {"limit two bytes into a three-byte character", "\x61\xE2\x82\xAC"s, 3,
       1},
      {"three-byte character ends at the limit", "\x61\xE2\x82\xAC"s, 4, 2},
      {"cut-short character whose lead announces past the limit",
       "\x41\xE2\x82"s, 3, 1},
      {"cut-short character whose lead announces up to the limit",
       "\x41\xE2\x82"s, 4, 2},
      {"lone lead of two at a limit of 1", "\xC3"s, 1, 0},
      {"lone lead of two at a limit of 2", "\xC3"s, 2, 1},
      {"four-byte character cut by the limit", "\xF0\x9F\x98\x80"s, 3, 0},
      {"stray bytes inside the limit", "\x80\xFF\x41"s, 2, 2},
      {"terminator before the limit", "\x41\x00\x42"s, 3, 1},
      {"limit just below the largest size_t", "\x41\xC3\xA4"s, SIZE_MAX - 1, 2},
  };
  check_bounded(cases,
                [](const char *s, std::size_t n) { return utf8nlen(s, n); });
}

// ---- counting bytes ------------------------------------------------------------

// The cases give the size without the terminator.
TEST(Utf8Size, CountsBytesBeforeAndWithTheTerminator) {
  const Whole_case cases[] = {
      {"empty string", ""s, 0},
      {"ASCII", "\x61\x62\x63"s, 3},
      {"multi-byte characters", "\xC3\xA4\xE2\x82\xAC"s, 5},
      {"bytes 0x80-0xFF, negative as signed char", "\x80\xFF\xF8"s, 3},
      {"terminator in the middle", "\x41\x00\x42"s, 1},
  };
  // One expected value serves three functions. For 41 00 42 both lazy functions give 1, and
  // utf8size gives 2 because it includes the terminator.
  check_whole(cases, [](const char *s, std::size_t lazy) {
    EXPECT_EQ(utf8size_lazy(s), lazy);
    EXPECT_EQ(utf8size(s), lazy + 1);
    EXPECT_EQ(utf8nsize_lazy(s, SIZE_MAX), lazy);
  });
}

// The result is the smaller of the limit and the bytes before the terminator, with no regard to
// character boundaries: C3 A4 with a limit of 1 gives 1, where utf8nlen gives 0. The limit of
// SIZE_MAX / 2 + 1 would turn negative if it were handled as a signed number of the same width.
TEST(Utf8NSizeLazy, StopsAtTheTerminatorOrTheLimit) {
  const Bounded_case cases[] = {
      {"limit 0", "\x61\x62\x63"s, 0, 0},
      {"limit inside the string", "\x61\x62\x63"s, 2, 2},
      {"limit at the terminator", "\x61\x62\x63"s, 3, 3},
      {"limit past the terminator", "\x61\x62\x63"s, 10, 3},
      {"limit inside a character counts bytes", "\xC3\xA4"s, 1, 1},
      {"empty string", ""s, 5, 0},
      {"high bytes", "\xFF\x80\xFF"s, 3, 3},
      {"limit just below the largest size_t", "\x61\x62\x63"s, SIZE_MAX - 1, 3},
      {"limit above half the largest size_t", "\x61\x62\x63"s, SIZE_MAX / 2 + 1,
       3},
  };
  check_bounded(
      cases, [](const char *s, std::size_t n) { return utf8nsize_lazy(s, n); });
}

// ---- finding the first invalid sequence ----------------------------------------

// The cases give the offset of the first invalid sequence, kNone when valid.
TEST(Utf8Valid, PointsAtTheFirstByteOfTheFirstInvalidSequence) {
  // The overlong cases sit just below the smallest value of their length: E0 9F BF holds 0x7FF,
  // which fits in two bytes, and F0 8F BF BF holds 0xFFFF, which fits in three. A stray
  // continuation byte is charged to the multi-byte sequence before it, so C3 A4 A4 gives 0, the
  // offset of the lead. After ASCII it is reported at its own place, so 41 80 gives 1. Surrogates
  // and values up to U+1FFFFF count as valid here.
  const Whole_case cases[] = {
      {"empty string", ""s, kNone},
      {"ASCII up to 0x7F", "\x01\x41\x7F"s, kNone},
      {"smallest two-byte", "\xC2\x80"s, kNone},
      {"largest two-byte", "\xDF\xBF"s, kNone},
      {"smallest three-byte", "\xE0\xA0\x80"s, kNone},
      {"three-byte with lead above 0xE0", "\xE1\x80\x80"s, kNone},
      {"largest three-byte", "\xEF\xBF\xBF"s, kNone},
      {"smallest four-byte", "\xF0\x90\x80\x80"s, kNone},
      {"four-byte with lead above 0xF0", "\xF1\x80\x80\x80"s, kNone},
      {"surrogate passes", "\xED\xA0\x80"s, kNone},
      {"last surrogate passes", "\xED\xBF\xBF"s, kNone},
      {"above U+10FFFF passes", "\xF4\x90\x80\x80"s, kNone},
      {"U+1FFFFF passes", "\xF7\xBF\xBF\xBF"s, kNone},
      {"mixed text", "\x61\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\x62"s, kNone},
      {"overlong two-byte zero", "\xC0\x80"s, 0},
      {"overlong two-byte with lead 0xC1", "\xC1\x80"s, 0},
      {"overlong three-byte", "\xE0\x9F\xBF"s, 0},
      {"overlong three-byte zero", "\xE0\x80\x80"s, 0},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF"s, 0},
      {"overlong four-byte zero", "\xF0\x80\x80\x80"s, 0},
      {"lone 0xF8", "\xF8"s, 0},
      {"lone 0xFF", "\xFF"s, 0},
      {"lone continuation byte", "\x80"s, 0},
      {"lone lead of two", "\xC3"s, 0},
      {"lead of four cut by the terminator", "\xF0\x9F\x98"s, 0},
      {"three-byte sequence broken by ASCII", "\xE2\x82\x41"s, 0},
      {"lead followed by a lead", "\xC3\xC3\xA4"s, 0},
      {"two-byte sequence followed by a stray continuation", "\xC3\xA4\xA4"s,
       0},
      {"three-byte sequence followed by a stray continuation",
       "\xE2\x82\xAC\x80"s, 0},
      {"stray continuation after ASCII", "\x41\x80"s, 1},
      {"invalid after valid characters", "\x61\xC3\xA4\xC0\x80"s, 3},
      {"nothing after the terminator is examined", "\x41\x00\x80"s, kNone},
  };
  check_whole(cases, [](const char *s, std::size_t invalid_at) {
    EXPECT_EQ(offset_of(utf8valid(s), s), invalid_at);
    EXPECT_EQ(offset_of(utf8nvalid(s, SIZE_MAX), s), invalid_at);
  });
}

// The offset of the first invalid sequence, kNone when the bytes up to the
// limit are valid.
TEST(Utf8NValid, ExaminesOnlyTheFirstNBytes) {
  // The limit acts in two ways. A sequence that it cuts is invalid: 61 C3 A4 with a limit of 2
  // gives 1. A byte at or past it is not looked at: C3 A4 A4 is valid with a limit of 2, and
  // invalid at 0 with a limit of 3, when the stray third byte comes into view.
  const Bounded_case cases[] = {
      {"limit 0 on a stray byte", "\x80"s, 0, kNone},
      {"limit 0 on an overlong", "\xC0\x80"s, 0, kNone},
      {"byte after the sequence lies at the limit", "\xC3\xA4\xA4"s, 2, kNone},
      {"byte after the sequence lies inside the limit", "\xC3\xA4\xA4"s, 3, 0},
      {"three-byte sequence ends at the limit", "\xE2\x82\xAC\x80"s, 3, kNone},
      {"two-byte sequence does not fit", "\x61\xC3\xA4"s, 2, 1},
      {"limit inside the first sequence", "\xC3\xA4"s, 1, 0},
      {"four-byte sequence does not fit", "\xF0\x9F\x98\x80"s, 3, 0},
      {"four-byte sequence fits exactly", "\xF0\x9F\x98\x80"s, 4, kNone},
      {"stray continuation beyond the limit", "\x41\x80"s, 1, kNone},
      {"stray continuation inside the limit", "\x41\x80"s, 2, 1},
      {"invalid bytes beyond the limit", "\x61\x62\xFF\xFF"s, 2, kNone},
      {"overlong that fits", "\xC1\x81"s, 2, 0},
      {"terminator before the limit", "\x41\x00\x80"s, 3, kNone},
      {"limit past the terminator", "\xC3\xA4"s, 10, kNone},
      {"limit just below the largest size_t", "\x41\xC3\xA4\x80"s, SIZE_MAX - 1,
       1},
  };
  check_bounded(cases, [](const char *s, std::size_t n) {
    // Taken against the lambda's own s, because each run may use a different buffer.
    return offset_of(utf8nvalid(s, n), s);
  });
}

// Compares utf8valid and utf8nvalid with the reference validator, first on the whole text, then on
// each line, and there at each limit from 0 to one past the line's size.
TEST(Utf8NValid, AgreesWithTheReferenceOnTheDecoderStressTest) {
  REQUIRE_SHARED_DATA(path, "UTF-8-test.txt");
  const std::string text = test_support::read_file(path);
  ASSERT_FALSE(text.empty());
  {
    SCOPED_TRACE("whole file");
    Exact_buffer buf = exact_string(text);
    EXPECT_EQ(offset_of(utf8valid(buf.get()), buf.get()),
              reference_invalid_at(text, SIZE_MAX));
  }
  std::size_t valid_lines = 0;
  std::size_t invalid_lines = 0;
  for (const std::string &line : lines_of(text)) {
    SCOPED_TRACE(hex(line));
    // Lines are sorted by the reference's answer, not by the function under test, so a fault in
    // utf8valid cannot distort the two counts.
    if (reference_invalid_at(line, SIZE_MAX) == kNone) {
      ++valid_lines;
    } else {
      ++invalid_lines;
    }
    Exact_buffer whole = exact_string(line);
    EXPECT_EQ(offset_of(utf8valid(whole.get()), whole.get()),
              reference_invalid_at(line, SIZE_MAX));
    // Covers each cut inside the line, the limit just before the terminator (line.size()) and the
    // one that takes in the terminator (line.size() + 1).
    for (std::size_t n = 0; n <= line.size() + 1; ++n) {
      run_bounded(line, n, [&](const char *s, std::size_t limit) {
        // The reference builds its own buffer for the same bytes, which is why both sides are
        // compared as offsets.
        EXPECT_EQ(offset_of(utf8nvalid(s, limit), s),
                  reference_invalid_at(line, limit))
            << "n=" << limit;
      });
    }
  }
  // The file must hold both kinds, or the comparison proves little.
  EXPECT_GT(valid_lines, 10u);
  EXPECT_GT(invalid_lines, 10u);
}

TEST(Utf8NLen, NeverCountsMoreThanUtf8Len) {
  REQUIRE_STRESS_TEST_LINES(strings);
  // Both added strings end in a character cut short by the terminator, the case where a bounded
  // count could most easily differ from the unbounded one.
  strings.push_back("\x41\xE2\x82"s);
  strings.push_back("\x61\xF0\x9F\x98\x80\xC3"s);
  for (const std::string &s : strings) {
    SCOPED_TRACE(hex(s));
    Exact_buffer whole = exact_string(s);
    const std::size_t len = utf8len(whole.get());
    // A lead in the last byte can announce at most three bytes past the end, so its character fits
    // from s.size() + 3 on. Going to s.size() + 4 covers that limit and one beyond it.
    for (std::size_t n = 0; n <= s.size() + 4; ++n) {
      run_bounded(s, n, [&](const char *str, std::size_t limit) {
        EXPECT_LE(utf8nlen(str, limit), len) << "n=" << limit;
      });
    }
  }
}

// ---- repairing in place ----------------------------------------------------------

// Runs utf8makevalid on an exact heap copy of bytes and its terminator and
// returns the whole buffer afterwards, old terminator included.
std::string repaired_buffer(const std::string &bytes, utf8_int32_t replacement,
                            int *result) {
  Exact_buffer buf = exact_string(bytes);
  *result = utf8makevalid(buf.get(), replacement);
  // Returns a copy of the whole buffer rather than the string up to its first zero byte, so the
  // callers also see what lies behind a terminator that the repair has moved forward.
  return buf.str();
}

// Invalid bytes are replaced one for one, while an overlong shrinks to its shortest form and pulls
// the rest of the text forward. E0 81 81 holds 0x41: 41 goes to offset 0 and the new terminator to
// offset 1, while the old 81 and the old terminator stay behind, giving 41 00 81 00.
TEST(Utf8MakeValid, ReplacesEachInvalidByteAndRewritesOverlongs) {
  struct Case {
    const char *name;
    std::string bytes;
    std::string buffer_after;  // the whole buffer, old terminator included
  };
  const Case cases[] = {
      {"empty string stays empty", ""s, "\x00"s},
      {"valid text is written back unchanged",
       "\x61\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"s,
       "\x61\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\x00"s},
      {"each byte of a broken sequence on its own", "\xE4\xB8\x41"s,
       "\x3F\x3F\x41\x00"s},
      {"sequence cut short by the terminator", "\xF0\x9F"s, "\x3F\x3F\x00"s},
      {"three-byte lead cut short after ASCII", "\x41\xE2\x82"s,
       "\x41\x3F\x3F\x00"s},
      {"lead of two before ASCII", "\xC3\x41"s, "\x3F\x41\x00"s},
      {"broken sequence before a whole one", "\xE4\xB8\xE4\xB8\xAD"s,
       "\x3F\x3F\xE4\xB8\xAD\x00"s},
      {"bytes of no form", "\xF8\xFF\x41"s, "\x3F\x3F\x41\x00"s},
      {"lone continuation byte", "\x80"s, "\x3F\x00"s},
      {"stray continuation after a whole sequence", "\xC3\xA4\xA4"s,
       "\xC3\xA4\x3F\x00"s},
      {"overlong two-byte in shortest form", "\xC1\x81"s, "\x41\x00\x00"s},
      {"overlong three-byte in shortest form", "\xE0\x81\x81"s,
       "\x41\x00\x81\x00"s},
      {"overlong four-byte in shortest form", "\xF0\x8F\xBF\xBF"s,
       "\xEF\xBF\xBF\x00\x00"s},
      {"overlong zero ends the string, the rest is still repaired",
       "\x41\xC0\x80\x42"s, "\x41\x00\x42\x00\x00"s},
      {"three-byte overlong zero", "\xE0\x80\x80"s, "\x00\x00\x80\x00"s},
      {"surrogate stays", "\xED\xA0\x80"s, "\xED\xA0\x80\x00"s},
      {"above U+10FFFF stays", "\xF4\x90\x80\x80"s, "\xF4\x90\x80\x80\x00"s},
      {"U+1FFFFF stays", "\xF7\xBF\xBF\xBF"s, "\xF7\xBF\xBF\xBF\x00"s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at a value that the check below rejects.
    int result = 1;
    const std::string after = repaired_buffer(c.bytes, 0x3F, &result);
    EXPECT_EQ(result, 0);
    // Compared as hex so that a failure prints zero bytes and bytes above 0x7F readably.
    EXPECT_EQ(hex(after), hex(c.buffer_after)) << "input " << hex(c.bytes);
  }
}

// The input 41 80 42 C3 has invalid bytes at offsets 1 and 3. With a replacement of 0 the string
// ends after 41, yet the buffer becomes 41 00 42 00 00: the repair goes on past the zero it wrote.
TEST(Utf8MakeValid, WritesTheReplacementFrom0To127) {
  struct Case {
    const char *name;
    utf8_int32_t replacement;
    char byte;
  };
  const Case cases[] = {
      {"1", 1, '\x01'},
      {"'?'", 0x3F, '\x3F'},
      {"127", 127, '\x7F'},
      {"0 cuts the string at the first invalid byte", 0, '\x00'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int result = 1;
    const std::string after =
        repaired_buffer("\x41\x80\x42\xC3"s, c.replacement, &result);
    EXPECT_EQ(result, 0);
    // The s suffix on the last literal matters: without it the zero byte would end the literal at
    // once and nothing would be appended.
    EXPECT_EQ(hex(after), hex("\x41"s + c.byte + "\x42"s + c.byte + "\x00"s));
  }
}

// A replacement outside ASCII would leave the text invalid after a reported
// success: one that is negative (-1 would write 0xFF) or above 127.
TEST(Utf8MakeValid, RefusesAReplacementOutsideAsciiAndLeavesTheString) {
  // Several values look harmless once narrowed to a byte: -129 becomes 0x7F, and 0x10000 and
  // INT32_MIN become 0. The range therefore has to be checked on the full 32-bit value.
  const utf8_int32_t replacements[] = {128, 255,  0x10000, INT32_MAX,
                                       -1,  -128, -129,    INT32_MIN};
  // Holds a stray continuation, an overlong, a byte of no form and a cut-short lead, so a repair
  // that began before the refusal would show in the buffer.
  const std::string input = "\x41\x80\xC0\x80\xFF\xC3"s;
  for (utf8_int32_t replacement : replacements) {
    SCOPED_TRACE(replacement);
    int result = 0;
    const std::string after = repaired_buffer(input, replacement, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(hex(after), hex(input + "\x00"s));
  }
}

TEST(Utf8MakeValid, RepairedStressTestIsValidAndNeverLonger) {
  REQUIRE_SHARED_DATA(path, "UTF-8-test.txt");
  const std::string text = test_support::read_file(path);
  std::vector<std::string> strings = lines_of(text);
  strings.push_back(text);
  // Starts at 1 because 0 would end the string at the first invalid byte, and utf8valid below
  // would then examine only the part before it.
  for (utf8_int32_t replacement = 1; replacement <= 127; ++replacement) {
    for (const std::string &s : strings) {
      Exact_buffer buf = exact_string(s);
      // The assertions in this loop end the test at the first failure, since one fault could
      // otherwise be reported for up to 127 replacements on each string.
      ASSERT_EQ(utf8makevalid(buf.get(), replacement), 0);
      ASSERT_EQ(utf8valid(buf.get()), nullptr)
          << "replacement " << replacement << " input " << hex(s) << " after "
          << hex(buf.str());
      // The repair works in place in a buffer of exactly the input's size, so a longer result
      // would not fit. The size may drop, as overlongs shrink and an overlong zero ends the string
      // early.
      ASSERT_LE(utf8size_lazy(buf.get()), s.size());
    }
  }
}

TEST(Utf8MakeValid, LeavesValidStringsUnchanged) {
  REQUIRE_STRESS_TEST_LINES(strings);
  // Adds edges of what utf8valid accepts: a surrogate, U+1FFFFF, the smallest two-byte character
  // and the largest ASCII one.
  strings.push_back("\xED\xA0\x80\xF7\xBF\xBF\xBF\xC2\x80\x7F"s);
  std::size_t checked = 0;
  for (const std::string &s : strings) {
    Exact_buffer buf = exact_string(s);
    // utf8valid itself picks the strings to check, so this test relies on the tests of that
    // function above.
    if (utf8valid(buf.get()) != nullptr) {
      continue;
    }
    ++checked;
    ASSERT_EQ(utf8makevalid(buf.get(), 0x3F), 0);
    EXPECT_EQ(hex(buf.str()), hex(s + "\x00"s));
  }
  // If utf8valid rejected nearly everything, the loop would skip the strings and pass without
  // having compared much.
  EXPECT_GT(checked, 10u);
}

}  // namespace
