// SPDX-License-Identifier: MIT
// utf8memstrictvalid and utf8memstrictcodepoint: well-formed UTF-8 by the
// Unicode definition and the maximal subparts of what is not, against a
// table of cases, the plain reference (tests/reference) over every short
// sequence and long mixed texts, always on buffers of exactly the counted
// bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "reference/utf8_reference.h"
#include "test_support.h"
#include "utf8.h"

using namespace std::string_literals;
using test_support::Exact_buffer;
using test_support::hex;
using test_support::kNone;
using test_support::offset_of;

namespace {

// The steps of utf8memstrictcodepoint over s: each code point (-1 for a
// maximal subpart) and its size.
struct Step {
  std::int32_t value;
  std::size_t size;
  bool operator==(const Step &o) const {
    return value == o.value && size == o.size;
  }
};

std::vector<Step> library_steps(const Exact_buffer &b) {
  std::vector<Step> steps;
  const char *p = b.get(), *end = b.get() + b.size();
  while (p != end) {
    std::int32_t cp = 0;
    const char *next =
        utf8memstrictcodepoint(p, static_cast<std::size_t>(end - p), &cp);
    steps.push_back({cp, static_cast<std::size_t>(next - p)});
    if (next <= p || next > end) break;  // shown by the comparison
    p = next;
  }
  return steps;
}

std::vector<Step> reference_steps(const std::string &s) {
  std::vector<Step> steps;
  for (std::size_t at = 0; at < s.size();) {
    std::int32_t cp = 0;
    const char *next =
        reference::memstrictcodepoint(s.data() + at, s.size() - at, &cp);
    const auto size = static_cast<std::size_t>(next - (s.data() + at));
    steps.push_back({cp, size});
    at += size;
  }
  return steps;
}

// Both functions on exactly the bytes of s agree with the reference.
void expect_as_reference(const std::string &s) {
  const Exact_buffer b(s);
  EXPECT_EQ(offset_of(utf8memstrictvalid(b.get(), b.size()), b.get()),
            offset_of(reference::memstrictvalid(s.data(), s.size()), s.data()))
      << hex(s);
  EXPECT_TRUE(library_steps(b) == reference_steps(s)) << hex(s);
}

TEST(Utf8MemStrictValid, FindsTheFirstIllFormedSequence) {
  struct Case {
    const char *name;
    std::string bytes;
    std::size_t invalid_at;          // kNone when well-formed
    std::vector<std::size_t> parts;  // the sizes of the steps
  };
  const Case cases[] = {
      {"empty", ""s, kNone, {}},
      {"ASCII and a zero byte", "a\0b"s, kNone, {1, 1, 1}},
      {"every size, at the ends of its range",
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"s,
       kNone,
       {2, 2, 3, 3, 4, 4}},
      {"last code point before the surrogates, first after",
       "\xED\x9F\xBF\xEE\x80\x80"s,
       kNone,
       {3, 3}},
      {"surrogate: three subparts", "a\xED\xA0\x80"s, 1, {1, 1, 1, 1}},
      {"above U+10FFFF: four subparts", "\xF4\x90\x80\x80"s, 0, {1, 1, 1, 1}},
      {"F5 and above begin nothing", "\xF5\x80\x80\x80"s, 0, {1, 1, 1, 1}},
      {"overlong slash, two bytes", "..\xC0\xAF"s, 2, {1, 1, 1, 1}},
      {"overlong slash, three bytes", "\xE0\x80\xAF"s, 0, {1, 1, 1}},
      {"overlong zero",
       "ab\xC0\x80"
       "cd"s,
       2,
       {1, 1, 1, 1, 1, 1}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF"s, 0, {1, 1, 1, 1}},
      {"C1 begins nothing", "\xC1\xBF"s, 0, {1, 1}},
      {"stray continuation byte", "a\x80z"s, 1, {1, 1, 1}},
      {"three-byte start cut by the end", "a\xE2\x82"s, 1, {1, 2}},
      {"four-byte start cut by ASCII",
       "\xF0\x9F\x98"
       "A"s,
       0,
       {3, 1}},
      {"four-byte start cut by a zero byte", "\xF1\x80\0"s, 0, {2, 1}},
      {"two-byte lead before a lead", "\xC3\xC3\xA4"s, 0, {1, 2}},
      {"continuation after a whole character", "\xC3\xA4\xA4"s, 2, {2, 1}},
      {"E0 with a low second byte: one subpart", "\xE0\x9F\x80"s, 0, {1, 1, 1}},
      {"ED with a high second byte", "\xED\xBF\xBF"s, 0, {1, 1, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Exact_buffer b(c.bytes);
    EXPECT_EQ(offset_of(utf8memstrictvalid(b.get(), b.size()), b.get()),
              c.invalid_at)
        << hex(c.bytes);
    std::vector<std::size_t> parts;
    for (const Step &s : library_steps(b)) parts.push_back(s.size);
    EXPECT_EQ(parts, c.parts) << hex(c.bytes);
    expect_as_reference(c.bytes);
  }
}

TEST(Utf8MemStrictValid, EmptyViewsAndTheDecodedValues) {
  EXPECT_EQ(utf8memstrictvalid(nullptr, 0), nullptr);
  std::int32_t cp = 7;
  EXPECT_EQ(utf8memstrictcodepoint(nullptr, 0, &cp), nullptr);
  EXPECT_EQ(cp, 0);
  const struct {
    std::string bytes;
    std::int32_t value;
  } values[] = {{"\0"s, 0},
                {"\x7F"s, 0x7F},
                {"\xC3\xA4"s, 0xE4},
                {"\xE2\x82\xAC"s, 0x20AC},
                {"\xF4\x8F\xBF\xBF"s, 0x10FFFF},
                {"\xED\xA0\x80"s, -1}};
  for (const auto &v : values) {
    const Exact_buffer b(v.bytes);
    (void)utf8memstrictcodepoint(b.get(), b.size(), &cp);
    EXPECT_EQ(cp, v.value) << hex(v.bytes);
  }
}

// The rule against the reference on every sequence of one and two bytes,
// on every lead byte and second byte before the edges of the byte ranges,
// and on every four-byte lead and second byte before two such edges.
TEST(Utf8MemStrictValid, AgreesWithTheReferenceOnEveryShortSequence) {
  const unsigned edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90,
                            0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF,
                            0xE0, 0xED, 0xF0, 0xF4, 0xFF};
  for (unsigned a = 0; a < 256; a++) {
    expect_as_reference(std::string(1, static_cast<char>(a)));
    for (unsigned b = 0; b < 256; b++) {
      const std::string two{static_cast<char>(a), static_cast<char>(b)};
      expect_as_reference(two);
      if (a >= 0xC0 && a <= 0xF7) {
        for (unsigned c : edges)
          expect_as_reference(two + static_cast<char>(c));
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
  for (unsigned a = 0xF0; a <= 0xF5; a++) {
    for (unsigned b = 0x7F; b <= 0xC0; b++) {
      for (unsigned c : edges) {
        for (unsigned d : edges) {
          expect_as_reference(
              std::string{static_cast<char>(a), static_cast<char>(b),
                          static_cast<char>(c), static_cast<char>(d)});
        }
      }
    }
  }
}

// Long texts, where the block kernels take over: valid text with one fault
// planted at every offset near the block edges, and random mixtures.
TEST(Utf8MemStrictValid, AgreesWithTheReferenceOnLongTexts) {
  const std::string unit =
      "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC\xF0\x9F\x98\x80 ";  // 16 bytes
  std::string valid;
  while (valid.size() < 600) valid += unit;
  expect_as_reference(valid);
  const std::string faults[] = {"\xED\xA0\x80"s, "\xF4\x90\x80\x80"s,
                                "\xC0\xAF"s,     "\x80"s,
                                "\xE2\x82"s,     "\xFF"s};
  for (const std::string &fault : faults) {
    for (std::size_t at = 0; at < 300; at += 1) {
      std::string s = valid.substr(0, at) + fault + valid.substr(at);
      expect_as_reference(s);
      expect_as_reference(valid.substr(0, at) + fault);
    }
  }
  static const char *const pieces[] = {"a",
                                       "\xC3\xA4",
                                       "\xE2\x82\xAC",
                                       "\xF0\x9F\x98\x80",
                                       "\x80",
                                       "\xED\xA0\x80",
                                       "\xF4\x90\x80\x80",
                                       "\xC0\x80",
                                       "\xE0\x80\xAF",
                                       "\xF0\x9F\x98",
                                       "\xFF",
                                       "xyzxyzxyzxyz"};
  std::mt19937 rng(33);
  for (int round = 0; round < 500; round++) {
    std::string s;
    for (std::size_t k = rng() % 200; k > 0; k--) {
      s += pieces[rng() % 12 == 0 ? rng() % 12 : rng() % 4];
    }
    expect_as_reference(s);
    if (::testing::Test::HasFailure()) break;
  }
}

// The decoder stress test of the shared data, line by line and whole.
TEST(Utf8MemStrictValid, AgreesWithTheReferenceOnTheDecoderStressTest) {
  REQUIRE_SHARED_DATA(path, "UTF-8-test.txt");
  const std::string text = test_support::read_file(path);
  expect_as_reference(text);
  for (const std::string &line : test_support::lines_of(text))
    expect_as_reference(line);
}

}  // namespace
