// SPDX-License-Identifier: MIT
// In-place case conversion: utf8lwr, utf8upr.
//
// Each conversion runs twice: on a heap buffer of exactly the string and its
// terminator, so that the sanitizer build catches any access past the end,
// and on a buffer that holds further bytes after the terminator, which must
// stay as they are (they hold letters that a conversion would change).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"
#include "utf8.h"

using namespace std::string_literals;
using test_support::Exact_buffer;
using test_support::exact_string;
using test_support::hex;

namespace {

// Bytes left after the terminator: an upper-case and a lower-case letter in
// one and two bytes each.
const std::string kAfterTerminator = "\x41\x61\xC3\x84\xC3\xA4"s;

using Conversion = void (*)(utf8_int8_t *);

// Converts bytes in place in both kinds of buffer and checks that the
// terminator and everything after it stay; returns the string's bytes
// after the conversion (from the exact buffer).
std::string convert(Conversion f, const std::string &bytes) {
  Exact_buffer exact = exact_string(bytes);
  f(exact.get());
  EXPECT_EQ(exact.get()[bytes.size()], '\0') << "terminator overwritten";

  Exact_buffer padded(bytes + "\x00"s + kAfterTerminator);
  f(padded.get());
  EXPECT_EQ(hex(padded.str().substr(bytes.size())),
            hex("\x00"s + kAfterTerminator))
      << "terminator or bytes after it written";
  const std::string result = exact.str().substr(0, bytes.size());
  EXPECT_EQ(hex(padded.str().substr(0, bytes.size())), hex(result));
  return result;
}

std::string encode(utf8_int32_t cp) {
  char piece[4];
  const char *end = utf8catcodepoint(piece, cp, sizeof piece);
  return std::string(piece, static_cast<std::size_t>(end - piece));
}

// ---- conversion cases ------------------------------------------------------------

TEST(Utf8LwrUpr, ConvertEachCharacterInPlace) {
  struct Case {
    const char *name;
    std::string bytes;
    std::string lower;
    std::string upper;
  };
  const Case cases[] = {
      {"empty string", ""s, ""s, ""s},
      {"ASCII word", "\x48\x41\x4C\x4C\x4F"s, "\x68\x61\x6C\x6C\x6F"s,
       "\x48\x41\x4C\x4C\x4F"s},
      {"digits and punctuation stay", "\x61\x31\x2C\x5A\x40\x5B"s,
       "\x61\x31\x2C\x7A\x40\x5B"s, "\x41\x31\x2C\x5A\x40\x5B"s},
      {"umlauts", "\xC3\x84\xC3\x96\xC3\x9C"s, "\xC3\xA4\xC3\xB6\xC3\xBC"s,
       "\xC3\x84\xC3\x96\xC3\x9C"s},
      {"sharp s has no upper-case form", "\xC3\x9F"s, "\xC3\x9F"s, "\xC3\x9F"s},
      {"y-diaeresis maps to a capital outside Latin-1", "\xC3\xBF"s,
       "\xC3\xBF"s, "\xC5\xB8"s},
      {"capital Y-diaeresis maps back into Latin-1", "\xC5\xB8"s, "\xC3\xBF"s,
       "\xC5\xB8"s},
      {"sigma wherever it stands", "\xCE\xA3\xCE\x9F\xCE\xA3"s,
       "\xCF\x83\xCE\xBF\xCF\x83"s, "\xCE\xA3\xCE\x9F\xCE\xA3"s},
      {"final sigma has no upper-case form", "\xCF\x83\xCF\x82"s,
       "\xCF\x83\xCF\x82"s, "\xCE\xA3\xCF\x82"s},
      {"Cyrillic second offset", "\xD0\x80\xD1\x90"s, "\xD1\x90\xD1\x90"s,
       "\xD0\x80\xD0\x80"s},
      {"theta symbols map in one direction", "\xCF\x91\xCF\xB4"s,
       "\xCF\x91\xCE\xB8"s, "\xCE\x98\xCF\xB4"s},
      {"lone continuation byte is skipped", "\x41\x80\x62"s, "\x61\x80\x62"s,
       "\x41\x80\x42"s},
      {"byte from 0xF8 up is skipped", "\xFF\x41\xF8\x62"s, "\xFF\x61\xF8\x62"s,
       "\xFF\x41\xF8\x42"s},
      {"lead byte takes the ASCII letter after it", "\xC3\x41"s, "\xC3\xA1"s,
       "\xC3\x41"s},
      {"overlong A is rewritten over its first byte", "\xC1\x81"s, "\x61\x81"s,
       "\xC1\x81"s},
      {"overlong A-umlaut keeps its last byte", "\xE0\x83\x84\x41"s,
       "\xC3\xA4\x84\x61"s, "\xE0\x83\x84\x41"s},
      {"walk resumes after the whole old sequence", "\xC1\xC3\x84"s,
       "\x63\xC3\x84"s, "\xC1\xC3\x84"s},
      {"overlong zero ends the conversion", "\x61\xC0\x80\x41\x62"s,
       "\x61\xC0\x80\x41\x62"s, "\x41\xC0\x80\x41\x62"s},
      {"code points outside the tables stay",
       "\x61\xE1\xBA\x9E\xEF\xBC\xA1\xF0\x90\x90\x80\x42"s,
       "\x61\xE1\xBA\x9E\xEF\xBC\xA1\xF0\x90\x90\x80\x62"s,
       "\x41\xE1\xBA\x9E\xEF\xBC\xA1\xF0\x90\x90\x80\x42"s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(convert(utf8lwr, c.bytes)), hex(c.lower));
    EXPECT_EQ(hex(convert(utf8upr, c.bytes)), hex(c.upper));
  }
}

TEST(Utf8LwrUpr, LeaveALastCharacterCutShortByTheTerminatorUnchanged) {
  // Every lead byte directly before the terminator, and three- and four-byte
  // leads with some of their continuation bytes; many of them decode to a
  // code point that a mapping changes (0xC3 gives U+00C0, 0xCF gives U+03C0,
  // 0xD0 gives U+0400, 0xE0 0x83 gives U+00C0).
  std::vector<std::string> tails;
  for (unsigned lead = 0xC0; lead <= 0xF7; ++lead) {
    const std::string l(1, static_cast<char>(lead));
    tails.push_back(l);
    if (lead >= 0xE0) {
      for (unsigned cont = 0x80; cont <= 0xBF; ++cont) {
        tails.push_back(l + static_cast<char>(cont));
      }
    }
    if (lead >= 0xF0) {
      tails.push_back(l + "\x80\x83"s);
      tails.push_back(l + "\x80\x9F"s);
      tails.push_back(l + "\x80\x90"s);
    }
  }
  for (const std::string &tail : tails) {
    SCOPED_TRACE(hex(tail));
    EXPECT_EQ(hex(convert(utf8lwr, tail)), hex(tail));
    EXPECT_EQ(hex(convert(utf8upr, tail)), hex(tail));
    EXPECT_EQ(hex(convert(utf8lwr, "\x43\x61\x66"s + tail)),
              hex("\x63\x61\x66"s + tail));
    EXPECT_EQ(hex(convert(utf8upr, "\x43\x61\x66"s + tail)),
              hex("\x43\x41\x46"s + tail));
  }
}

// ---- properties on well-formed text ------------------------------------------------

// Every code point below U+0800 and a spread above, surrogates left out.
std::vector<utf8_int32_t> well_formed_codepoints() {
  std::vector<utf8_int32_t> cps;
  for (utf8_int32_t cp = 1; cp < 0x800; ++cp) {
    cps.push_back(cp);
  }
  for (utf8_int32_t cp = 0x800; cp <= 0x10FFFF; cp += 97) {
    if (cp < 0xD800 || cp > 0xDFFF) {
      cps.push_back(cp);
    }
  }
  const utf8_int32_t edges[] = {0xFFFF, 0x10000, 0x10FFFF,
                                0x1E9E, 0xFF21,  0x10400};
  cps.insert(cps.end(), std::begin(edges), std::end(edges));
  return cps;
}

TEST(Utf8LwrUpr, MapEveryCharacterKeepTheLengthAndAreIdempotent) {
  const std::vector<utf8_int32_t> cps = well_formed_codepoints();
  std::string text, lower, upper;
  for (utf8_int32_t cp : cps) {
    text += encode(cp);
    lower += encode(utf8lwrcodepoint(cp));
    upper += encode(utf8uprcodepoint(cp));
  }
  ASSERT_EQ(lower.size(), text.size());
  ASSERT_EQ(upper.size(), text.size());

  const std::string lowered = convert(utf8lwr, text);
  const std::string uppered = convert(utf8upr, text);
  EXPECT_TRUE(lowered == lower) << "lower-case text differs";
  EXPECT_TRUE(uppered == upper) << "upper-case text differs";
  EXPECT_TRUE(convert(utf8lwr, lowered) == lowered) << "lower not idempotent";
  EXPECT_TRUE(convert(utf8upr, uppered) == uppered) << "upper not idempotent";
}

TEST(Utf8LwrUpr, StayWithinEachLineOfTheDecoderStressTest) {
  REQUIRE_STRESS_TEST_LINES(lines);
  for (const std::string &line : lines) {
    SCOPED_TRACE(hex(line));
    // convert() checks the terminator and the bytes after it; a conversion
    // never writes a zero byte, so the string keeps its length.
    EXPECT_EQ(std::strlen(convert(utf8lwr, line).c_str()),
              std::strlen(line.c_str()));
    EXPECT_EQ(std::strlen(convert(utf8upr, line).c_str()),
              std::strlen(line.c_str()));
  }
}

}  // namespace
