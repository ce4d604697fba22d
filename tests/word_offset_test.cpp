// SPDX-License-Identifier: MIT
// The functions with block kernels, with one character that is not ASCII
// (or one stray byte) at every offset of a 48-byte string, three blocks of
// 16 bytes: each result follows from where that character stands, in
// whichever form of the kernels the build runs. A kernel that takes its
// bytes in the wrong order (a byte-order assumption, caught on a big-endian
// target) or mishandles one position within a block gives a wrong count or
// position for some offset.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "test_support.h"
#include "utf8.h"

namespace {

using test_support::exact_string;

constexpr std::size_t total_bytes = 48;

struct Character {
  const char *name;
  std::string bytes;
  bool valid;  // a whole, valid sequence
  utf8_int32_t codepoint;
};

const Character characters[] = {
    {"two_byte", "\xC3\xA4", true, 0xE4},
    {"three_byte", "\xE2\x82\xAC", true, 0x20AC},
    {"four_byte", "\xF0\x9F\x98\x80", true, 0x1F600},
    {"stray_continuation", "\x80", false, 0},
    {"stray_FF", "\xFF", false, 0},
};

TEST(WordOffsets, LengthValidationAndSearchesFindTheCharacterAtEveryOffset) {
  for (const Character &c : characters) {
    const std::size_t size = c.bytes.size();
    for (std::size_t p = 0; p + size <= total_bytes; p++) {
      SCOPED_TRACE(std::string(c.name) + " at offset " + std::to_string(p));
      const std::string text = std::string(p, 'x') + c.bytes +
                               std::string(total_bytes - size - p, 'y');
      test_support::Exact_buffer buffer = exact_string(text);
      const char *s = buffer.get();

      EXPECT_EQ(utf8len(s), total_bytes - size + 1);
      EXPECT_EQ(utf8nlen(s, p + size), p + 1);
      if (size > 1) {
        EXPECT_EQ(utf8nlen(s, p + size - 1), p);  // cut by the limit
      }
      EXPECT_EQ(utf8valid(s), c.valid ? nullptr : s + p);
      EXPECT_EQ(utf8nvalid(s, p), nullptr);
      EXPECT_EQ(utf8str(s, c.bytes.c_str()), s + p);
      EXPECT_EQ(utf8str(s, "y"),
                p + size < total_bytes ? s + p + size : nullptr);
      EXPECT_EQ(utf8spn(s, "x"), p);
      EXPECT_EQ(utf8casestr(s, ("X" + c.bytes).c_str()),
                p > 0 ? s + p - 1 : nullptr);
      if (c.valid) {
        // (A stray byte as a code point or a set member follows rules of
        // its own, tested with the searches.)
        EXPECT_EQ(utf8chr(s, c.codepoint), s + p);
        EXPECT_EQ(utf8cspn(s, c.bytes.c_str()), p);
        EXPECT_EQ(utf8pbrk(s, ("y" + c.bytes).c_str()), s + p);
        // A continuation byte of the character is passed over: no
        // character starts there.
        EXPECT_EQ(utf8str(s, c.bytes.substr(size - 1).c_str()), nullptr);
      }
    }
  }
}

}  // namespace
