// SPDX-License-Identifier: MIT
// Encoding, sizes and backward decoding: utf8codepointsize,
// utf8codepointcalcsize, utf8catcodepoint, utf8rcodepoint.
//
// The encoder writes into buffers filled with a marker byte, so that a test
// sees every byte written, and strings that a function reads are heap
// buffers of exactly their bytes and terminator, so that the sanitizer build
// catches any read past the end.

#include <gtest/gtest.h>

#include <algorithm>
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

using test_support::kMarker;
using test_support::kSlack;

// Keeps the bit pattern and changes only its reading: 0x80000000 becomes INT32_MIN, 0xFFFFFF7F
// becomes -129.
utf8_int32_t from_bits(uint32_t bits) {
  return static_cast<utf8_int32_t>(bits);
}

// Negative values and values above the Unicode range.
std::vector<utf8_int32_t> out_of_range_values() {
  // Every value added here has to take the four-byte form, because the test of values beyond 21
  // bits asserts that length for the whole list. Negative values qualify, as do those from 0x10000
  // up.
  std::vector<utf8_int32_t> values;
  for (utf8_int32_t v = -300; v < 0; ++v) {
    values.push_back(v);
  }
  // Several patterns differ only above bit 20 from a small number. 0xFFE00000 has 21 zero bits at
  // the end and 0x200041 ends in 0x41, yet both still need four bytes.
  const uint32_t spread[] = {0x80000000, 0x80000001, 0xFFE00000, 0xFFEFFFFF,
                             0xFFFF0000, 0xFFFFFF7F, 0x110000,   0x1FFFFF,
                             0x200000,   0x200041,   0x20FFFF,   0x210000,
                             0x3FFFFF,   0x12345678, 0x7FFFFFFE, 0x7FFFFFFF};
  for (uint32_t v : spread) {
    values.push_back(from_bits(v));
  }
  return values;
}

// ---- sizes ---------------------------------------------------------------------

TEST(Utf8CodepointSize, ChangesAtTheThresholdsOfEachForm) {
  struct Case {
    utf8_int32_t cp;
    std::size_t size;
  };
  // Rows sit on both sides of each limit, where 7, 11 and 16 payload bits run out. A plain signed
  // comparison with 0x80 would give negative values one byte instead of four. The value -61 is the
  // byte 0xC3 read as a signed char; here it is a code point, not a lead byte, so its size is 4
  // and not 2.
  const Case cases[] = {
      {0, 1},          {0x7F, 1},   {0x80, 2},    {0x7FF, 2},
      {0x800, 3},      {0xFFFF, 3}, {0x10000, 4}, {0x10FFFF, 4},
      {0x7FFFFFFF, 4}, {-1, 4},     {-61, 4},     {INT32_MIN, 4},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(utf8codepointsize(c.cp), c.size) << "code point " << c.cp;
  }
}

TEST(Utf8CodepointCalcSize, ReadsTheSizeThatALeadByteAnnounces) {
  struct Case {
    const char *name;
    unsigned first;
    unsigned last;
    std::size_t size;
  };
  // The ranges include both ends and together cover all 256 byte values. Bytes that cannot start a
  // sequence count as one, the same step that utf8codepoint takes over them.
  const Case classes[] = {
      {"ASCII and the zero byte", 0x00, 0x7F, 1},
      {"continuation bytes", 0x80, 0xBF, 1},
      {"two-byte leads", 0xC0, 0xDF, 2},
      {"three-byte leads", 0xE0, 0xEF, 3},
      {"four-byte leads", 0xF0, 0xF7, 4},
      {"bytes from 0xF8 up", 0xF8, 0xFF, 1},
  };
  for (const Case &c : classes) {
    SCOPED_TRACE(c.name);
    // The counter is wider than a byte; an unsigned char would wrap from 0xFF to zero and the last
    // range would not end.
    for (unsigned b = c.first; b <= c.last; ++b) {
      // A buffer of the one byte: nothing after it may be read.
      Exact_buffer one(std::string(1, static_cast<char>(b)));
      EXPECT_EQ(utf8codepointcalcsize(one.get()), c.size) << "byte " << b;
    }
  }
}

// ---- encoding ------------------------------------------------------------------

// Runs utf8catcodepoint on a marker-filled buffer of n bytes plus slack and
// returns the whole buffer; *written receives the returned offset, or -1 for
// a null pointer.
std::string encode_into_marker_buffer(utf8_int32_t cp, std::size_t n,
                                      long *written) {
  std::string buf(n + kSlack, kMarker);
  // The result is passed on as an offset, because a pointer into buf need not be valid once the
  // string has been returned. The slack behind the n bytes shows a write beyond the stated room.
  const char *end = utf8catcodepoint(&buf[0], cp, n);
  *written = end == nullptr ? -1 : static_cast<long>(end - buf.data());
  return buf;
}

TEST(Utf8CatCodepoint, WritesTheFormOrNothingWhenTheRoomIsTooSmall) {
  struct Case {
    const char *name;
    utf8_int32_t cp;
    std::size_t n;
    std::string bytes;  // empty: a null pointer and nothing written
  };
  // Values above 21 bits lose their high bits: 0x200000 leaves nothing and gives F0 80 80 80,
  // while -1 leaves 21 ones and gives the same bytes as 0x1FFFFF. The row for code point zero
  // needs the s suffix, which makes "\x00" a string of length one; an empty string would stand for
  // a refused write.
  const Case cases[] = {
      {"ASCII in exactly one byte", 0x41, 1, "\x41"s},
      {"ASCII with no room", 0x41, 0, ""s},
      {"two bytes", 0xE4, 2, "\xC3\xA4"s},
      {"two bytes with room for one", 0xE4, 1, ""s},
      {"three bytes", 0x20AC, 3, "\xE2\x82\xAC"s},
      {"three bytes with room for two", 0x20AC, 2, ""s},
      {"four bytes in exactly four", 0x1F600, 4, "\xF0\x9F\x98\x80"s},
      {"four bytes with room for three", 0x1F600, 3, ""s},
      {"highest two-byte value", 0x7FF, 2, "\xDF\xBF"s},
      {"lowest three-byte value", 0x800, 3, "\xE0\xA0\x80"s},
      {"highest three-byte value", 0xFFFF, 3, "\xEF\xBF\xBF"s},
      {"lowest four-byte value", 0x10000, 4, "\xF0\x90\x80\x80"s},
      {"last Unicode code point", 0x10FFFF, 4, "\xF4\x8F\xBF\xBF"s},
      {"just above the Unicode range", 0x110000, 4, "\xF4\x90\x80\x80"s},
      {"largest 21-bit value", 0x1FFFFF, 4, "\xF7\xBF\xBF\xBF"s},
      {"bit 21 is dropped", 0x200000, 4, "\xF0\x80\x80\x80"s},
      {"negative value keeps three lead bits", -1, 4, "\xF7\xBF\xBF\xBF"s},
      {"negative value with room for three", -1, 3, ""s},
      {"surrogates are encoded", 0xD800, 3, "\xED\xA0\x80"s},
      {"code point zero is one zero byte", 0, 1, "\x00"s},
      {"large room writes only the form", 0x20AC, 100, "\xE2\x82\xAC"s},
      {"largest room", 0x41, SIZE_MAX - kSlack, "\x41"s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    long written = 0;
    // The helper would allocate n + kSlack bytes, which for the last row is SIZE_MAX and more than
    // a string can hold. Rows that come this way must succeed, as the null pointer case is not
    // handled here.
    if (c.n > 64) {
      // Only the room count is large; the buffer holds the form and slack.
      std::string buf(4 + kSlack, kMarker);
      const char *end = utf8catcodepoint(&buf[0], c.cp, c.n);
      ASSERT_NE(end, nullptr);
      EXPECT_EQ(end, buf.data() + c.bytes.size());
      EXPECT_EQ(hex(buf), hex(c.bytes + std::string(buf.size() - c.bytes.size(),
                                                    kMarker)));
      continue;
    }
    const std::string buf = encode_into_marker_buffer(c.cp, c.n, &written);
    if (c.bytes.empty()) {
      EXPECT_EQ(written, -1);
    } else {
      EXPECT_EQ(written, static_cast<long>(c.bytes.size()));
    }
    // Compares the whole buffer. For a refused write the expected text is all markers, so a partly
    // written form fails as well.
    EXPECT_EQ(hex(buf),
              hex(c.bytes + std::string(buf.size() - c.bytes.size(), kMarker)));
  }
}

TEST(Utf8CatCodepoint, WritesExactlyTheSizeItReportsAndNeedsThatMuchRoom) {
  std::vector<utf8_int32_t> cps = out_of_range_values();
  for (utf8_int32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    cps.push_back(cp);
  }
  for (utf8_int32_t cp : cps) {
    const std::size_t size = utf8codepointsize(cp);
    // Has to come before the calls below: with a size of zero, size - 1 would wrap to the largest
    // count and the encoder would be told it has unlimited room.
    ASSERT_TRUE(size >= 1 && size <= 4) << cp;
    char buf[4 + kSlack];
    std::fill(buf, buf + sizeof buf, kMarker);
    // One byte too few, which for an ASCII character means no room at all. The second call reuses
    // the buffer and relies on this one having left it untouched.
    ASSERT_EQ(utf8catcodepoint(buf, cp, size - 1), nullptr) << cp;
    for (char b : buf) {
      ASSERT_EQ(b, kMarker) << "written with too little room: " << cp;
    }
    ASSERT_EQ(utf8catcodepoint(buf, cp, sizeof buf), buf + size) << cp;
    // The byte right after the form must still be a marker, so the encoder adds no terminator of
    // its own.
    for (std::size_t i = size; i < sizeof buf; ++i) {
      ASSERT_EQ(buf[i], kMarker) << "byte " << i << " written for " << cp;
    }
  }
}

TEST(Utf8CatCodepoint, DecodesBackToTheSameCodePointUpTo0x1FFFFF) {
  for (utf8_int32_t cp = 0; cp <= 0x1FFFFF; ++cp) {
    // The fifth byte stays zero, since the encoder is given room for four. It is the terminator
    // for the decoder that reads the buffer next.
    char buf[5] = {};
    const char *end = utf8catcodepoint(buf, cp, 4);
    ASSERT_NE(end, nullptr) << cp;
    utf8_int32_t decoded = -1;
    const char *next = utf8codepoint(buf, &decoded);
    ASSERT_EQ(decoded, cp);
    ASSERT_EQ(next, cp == 0 ? buf + 1 : end) << cp;
    // A lead byte and continuation bytes only.
    for (const char *p = buf + 1; p < end; ++p) {
      ASSERT_TRUE(reference::is_continuation(static_cast<unsigned char>(*p)))
          << cp;
    }
  }
}

TEST(Utf8CatCodepoint, EncodesValuesBeyond21BitsAsTheirLowBitsInFourBytes) {
  for (utf8_int32_t cp : out_of_range_values()) {
    char buf[5] = {};
    ASSERT_EQ(utf8catcodepoint(buf, cp, 4), buf + 4) << cp;
    const unsigned lead = static_cast<unsigned char>(buf[0]);
    // The lead holds bits 18 to 20, so it stays within 0xF0 to 0xF7 whatever the higher bits are.
    EXPECT_TRUE(lead >= 0xF0 && lead <= 0xF7) << cp;
    utf8_int32_t decoded = -1;
    utf8codepoint(buf, &decoded);
    // 0x200041 is written as F0 80 81 81 and decodes to 0x41, because the decoder accepts overlong
    // forms. For -300 the low 21 bits are 0x1FFED4.
    EXPECT_EQ(decoded, from_bits(static_cast<uint32_t>(cp) & 0x1FFFFFu)) << cp;
  }
}

// ---- backward decoding -----------------------------------------------------------

TEST(Utf8RCodepoint, DecodesAtStrAndReturnsTheCharacterBefore) {
  struct Case {
    const char *name;
    std::string bytes;  // followed by the terminator
    // Offset of the pointer passed in. It is above zero in each row, so that there is a character
    // before it to return.
    std::size_t at;
    // The value decoded at the given position, not that of the character whose start is returned.
    utf8_int32_t stored;
    std::size_t returned;
  };
  // The characters start at offsets 0, 1 and 3, and the terminator is at 6.
  const std::string mixed = "\x61\xC3\xA4\xE2\x82\xAC"s;
  // From offset 2 of the mixed string the byte 0xA4 is decoded alone, 164 - 256 = -92, and the
  // step back lands on its lead at 1. In "\x41\xFF\x80\x42" the step back from 3 passes 0x80 and
  // stops at 0xFF, which is not a continuation byte.
  const Case cases[] = {
      {"at the terminator", mixed, 6, 0, 3},
      {"at the three-byte character", mixed, 3, 0x20AC, 1},
      {"at the two-byte character", mixed, 1, 0xE4, 0},
      {"at a continuation byte", mixed, 2, -92, 1},
      {"skips any number of continuation bytes", "\x41\x80\x80\x80\x80\x42"s, 5,
       0x42, 0},
      {"before a four-byte character", "\xF0\x9F\x98\x80\x41"s, 4, 0x41, 0},
      {"a lone byte from 0xF8 up is a character of its own",
       "\x41\xFF\x80\x42"s, 3, 0x42, 1},
      {"decodes a sequence cut short by the terminator", "\x61\xC3"s, 1, 0xC0,
       0},
      {"decodes a three-byte sequence cut short", "\x61\xE2\x82"s, 1, 0x2080,
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Exact_buffer buf = exact_string(c.bytes);
    utf8_int32_t cp = 0x5A5A5A;
    const char *prev = utf8rcodepoint(buf.get() + c.at, &cp);
    EXPECT_EQ(cp, c.stored) << hex(c.bytes);
    EXPECT_EQ(static_cast<std::size_t>(prev - buf.get()), c.returned)
        << hex(c.bytes);
  }
}

TEST(Utf8RCodepoint, WalksAWellFormedStringBackToItsStart) {
  // Every size of character, with the starts recorded while encoding.
  const utf8_int32_t cps[] = {0x41,   0xE4,    0x7FF,   0x800,    0x20AC,
                              0xFFFF, 0x10000, 0x1F600, 0x10FFFF, 0x7F};
  std::string bytes;
  std::vector<std::size_t> starts;
  for (utf8_int32_t cp : cps) {
    // Room for the longest form without a terminator, hence the append with an explicit length.
    // Four bytes suffice for any code point, so end is not null.
    char piece[4];
    const char *end = utf8catcodepoint(piece, cp, sizeof piece);
    starts.push_back(bytes.size());
    bytes.append(piece, static_cast<std::size_t>(end - piece));
  }
  Exact_buffer buf = exact_string(bytes);
  const char *pos = buf.get() + bytes.size();
  utf8_int32_t expected_stored = 0;  // the terminator
  // What is stored lags one step behind what is returned: the first call stores the terminator's
  // zero and returns the start of 0x7F, and the second stores 0x7F. Testing k before decrementing
  // it lets the unsigned index reach zero without wrapping. The walk ends at the start of the
  // buffer, as a further call would have no character before it.
  for (std::size_t k = starts.size(); k-- > 0;) {
    utf8_int32_t cp = -1;
    pos = utf8rcodepoint(pos, &cp);
    ASSERT_EQ(cp, expected_stored);
    ASSERT_EQ(static_cast<std::size_t>(pos - buf.get()), starts[k]);
    expected_stored = cps[k];
  }
}

}  // namespace
