// SPDX-License-Identifier: MIT
// Inputs that defeated the comparison and case conversion kernels while
// they were written: each pair is compared by every function of the family
// from heap buffers of exactly its bytes (and terminator), against the
// reference, so that a wrong result or a read past the bytes (under the
// sanitizer build) fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "reference/utf8_reference.h"
#include "test_support.h"
#include "utf8.h"

using test_support::Exact_buffer;
using test_support::exact_string;

namespace {

// The bytes written as hex pairs separated by spaces.
std::string bytes(const char *hex_pairs) {
  std::string out;
  unsigned value = 0;
  int digits = 0;
  for (const char *p = hex_pairs;; p++) {
    if (*p == ' ' || *p == '\0') {
      if (digits != 0) {
        out.push_back(static_cast<char>(value));
      }
      value = 0;
      digits = 0;
      if (*p == '\0') {
        return out;
      }
      continue;
    }
    value = value * 16 + static_cast<unsigned>(
                             *p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10);
    digits++;
  }
}

// Every comparison of the family on a and b, and every limit of
// utf8ncasecmp up to past the longer string.
void expect_compare_like_reference(const std::string &a, const std::string &b) {
  Exact_buffer ta = exact_string(a), tb = exact_string(b);
  Exact_buffer ma(a), mb(b);
  EXPECT_EQ(utf8casecmp(ta.get(), tb.get()),
            reference::casecmp(ta.get(), tb.get()));
  EXPECT_EQ(utf8memcasecmp(ma.get(), ma.size(), mb.get(), mb.size()),
            reference::memcasecmp(ma.get(), ma.size(), mb.get(), mb.size()));
  EXPECT_EQ(utf8cmp(ta.get(), tb.get()), reference::cmp(ta.get(), tb.get()));
  EXPECT_EQ(utf8memcmp(ma.get(), ma.size(), mb.get(), mb.size()),
            reference::memcmp(ma.get(), ma.size(), mb.get(), mb.size()));
  for (std::size_t n = 0; n <= std::max(a.size(), b.size()) + 1; n++) {
    ASSERT_EQ(utf8ncasecmp(ta.get(), tb.get(), n),
              reference::ncasecmp(ta.get(), tb.get(), n))
        << "n = " << n;
  }
}

TEST(CompareKernels, PairsThatOnceFailed) {
  const std::string as(20, 'a'), bs(40, 'b');
  struct Pair {
    const char *name;
    std::string a, b;
  } pairs[] = {
      // 'X' against E0 41 78 (x): they agree with different lengths, after
      // which the two strings stand at different offsets.
      {"lengths part", as + "X" + bs, as + bytes("E0 41 78") + bs.substr(2)},
      // D0 takes C3, so AC is a stray byte that utf8ncasecmp's limit
      // counts as 4 (n = 21 gives 0).
      {"stray after a taken lead",
       bytes(
           "64 61 65 65 61 59 64 62 61 65 67 D0 C3 AC 5A 59 E0 65 62 62 64 66 67 61"),
       bytes(
           "44 41 45 45 61 79 64 42 41 65 47 D0 C3 AC 5A 79 E0 45 42 62 44 46 47 61")},
      // Bytes 0xF8-0xFF before the end of the shorter string.
      {"high bytes before the end",
       bytes(
           "C4 E2 FF F8 82 BF FF 01 FF 9F 80 E2 80 F0 20 E0 FF 82 5B 71 01 71 AC F0"),
       bytes("C4 E2 FF F8 82 BF FF 01 FF 9F 80 E2 80 F0 20 E0 FF 82 5B")},
      // A case pair after E2 82 E0, which E2 takes whole.
      {"letter after a taken lead",
       bytes(
           "BF 7B C3 61 E2 82 E0 5A 61 C3 7B C4 D0 E0 A4 C0 C4 C3 C3 41 C3 BF FF 61"),
       bytes("BF 7B C3 41 E2 82 E0 7A 61 C3 7B C4 D0 E0")},
  };
  for (const Pair &pair : pairs) {
    SCOPED_TRACE(pair.name);
    expect_compare_like_reference(pair.a, pair.b);
    expect_compare_like_reference(pair.b, pair.a);
  }
  // The lengths part before tails of every length up to past a few blocks.
  for (std::size_t tail = 0; tail <= 100; tail++) {
    std::string b = as + bytes("E0 41 78") + std::string(tail, 'b');
    SCOPED_TRACE("tail " + std::to_string(tail));
    expect_compare_like_reference(as + "X" + std::string(tail + 2, 'b'), b);
    expect_compare_like_reference(b, as + "X" + std::string(tail + 2, 'b'));
  }
}

// A case pair that a lead byte announces (C3 41 against C3 61, which
// decode to the two cases of one letter) every period bytes, around the
// sizes at which the short path and the blocks take over.
TEST(CompareKernels, CasePairsBehindLeads) {
  for (std::size_t period : {3u, 4u, 8u, 15u, 16u, 17u}) {
    for (std::size_t size : {15u, 16u, 31u, 64u, 255u, 256u, 257u, 600u}) {
      std::string a, b;
      while (a.size() < size) {
        for (std::size_t i = 0; i + 2 < period; i++) {
          a.push_back(static_cast<char>('a' + i % 26));
        }
        a += "\xC3"
             "A";
      }
      a.resize(size);
      b = a;
      for (char &c : b) {
        c = (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? static_cast<char>(c ^ 0x20)
                                                   : c;
      }
      SCOPED_TRACE("period " + std::to_string(period) + ", " +
                   std::to_string(size) + " bytes");
      expect_compare_like_reference(a, b);
      b.back() = '~';
      expect_compare_like_reference(a, b);
    }
  }
}

// utf8memcmp with one difference at each offset of the last bytes of
// counts on both sides of 256, where the blocks change.
TEST(CompareKernels, CountedDifferenceNearTheEnd) {
  for (std::size_t size : {15u, 16u, 17u, 33u, 255u, 256u, 257u, 300u, 4200u}) {
    for (std::size_t at = size > 40 ? size - 40 : 0; at < size; at++) {
      std::string a(size, 'a'), b = a;
      b[at] = '\x80';
      Exact_buffer ma(a), mb(b);
      ASSERT_EQ(utf8memcmp(ma.get(), size, mb.get(), size), 1)
          << size << " at " << at;
      ASSERT_EQ(utf8memcmp(mb.get(), size, ma.get(), size), -1)
          << size << " at " << at;
    }
  }
}

// The case conversions on text that ends at the terminator or the count,
// with ASCII runs of every length before a two-byte letter.
TEST(CompareKernels, ConversionRunsBeforeTheEnd) {
  for (std::size_t run = 0; run <= 40; run++) {
    std::string text =
        std::string(run, 'Q') + "\xC3\x84" + std::string(run % 9, 'z') + "\xC3";
    for (int upper = 0; upper < 2; upper++) {
      std::string expected = text;
      upper ? reference::upr(&expected[0]) : reference::lwr(&expected[0]);
      Exact_buffer t = exact_string(text);
      upper ? utf8upr(t.get()) : utf8lwr(t.get());
      EXPECT_EQ(std::string(t.get()), expected) << run;
      Exact_buffer m(text);
      std::string counted = text;
      upper ? reference::memupr(&counted[0], counted.size())
            : reference::memlwr(&counted[0], counted.size());
      upper ? utf8memupr(m.get(), m.size()) : utf8memlwr(m.get(), m.size());
      EXPECT_EQ(m.str(), counted) << run;
    }
  }
}

}  // namespace
