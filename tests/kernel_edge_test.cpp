// SPDX-License-Identifier: MIT
// Where the kernels' short paths and blocks begin and end.
//
// First, fixed inputs for faults that the other tests let pass: the
// run-time choice of blocks, the two-way search's shifts, the overlong
// zero in the case-insensitive blocks, the counted ASCII case run's letter
// range, a stray byte after the largest lead of each size, and a counted
// span that must not look at the byte after its count.
//
// Then every family at every length from 0 to 600 bytes (past the short
// paths and into the wide blocks), on heap buffers of exactly the bytes a
// call may read, with texts of one-, two-, three- and four-byte characters
// cut at that length, a bad byte at each of the last places, and a
// difference or match at the last byte; each result against the reference.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "reference/utf8_reference.h"
#include "test_support.h"
#include "utf8.h"

// The processor model that GCC's and Clang's CPU-feature builtins read
// (libgcc and compiler-rt lay it out alike; the feature bits are their
// ABI): bit 15 AVX-512F, bit 21 AVX-512BW.
#if defined(__x86_64__) && defined(__GNUC__)
#define UTF8_TEST_CPU_MODEL 1
extern "C" struct __processor_model {
  unsigned int __cpu_vendor;
  unsigned int __cpu_type;
  unsigned int __cpu_subtype;
  unsigned int __cpu_features[1];
} __cpu_model;
#else
#define UTF8_TEST_CPU_MODEL 0
#endif

namespace {

using namespace std::string_literals;
using test_support::bounded_buffers;
using test_support::Exact_buffer;
using test_support::exact_string;
using test_support::hex;
using test_support::kNone;
using test_support::offset_of;

constexpr auto at = offset_of;

std::string repeat(const std::string &piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; i++) {
    out += piece;
  }
  return out;
}

// The bytes with the case of their ASCII letters swapped.
std::string swap_ascii_case(std::string s) {
  for (char &c : s) {
    if (std::isalpha(static_cast<unsigned char>(c)))
      c = static_cast<char>(c ^ 0x20);
  }
  return s;
}

// ---- the run-time choice of blocks -------------------------------------------
// A choice that asks the processor for less than the blocks it takes ends in
// SIGILL on a processor that lacks them: .ci/portability.sh runs this
// program under emulated processors without AVX2 and without AVX-512.

// 300 bytes (wide blocks) with a two-byte character in them.
std::string wide_input() {
  std::string s(300, 'a');
  s.replace(100, 2, "\xC3\xA9");
  return s;
}

void check_wide_input() {
  const std::string s = wide_input();
  Exact_buffer raw(s);
  EXPECT_EQ(utf8memlen(raw.get(), raw.size()), 299u);
  EXPECT_EQ(utf8memvalid(raw.get(), raw.size()), nullptr);
  Exact_buffer str = exact_string(s);
  EXPECT_EQ(utf8len(str.get()), 299u);
  EXPECT_EQ(utf8valid(str.get()), nullptr);
  EXPECT_EQ(utf8nlen(str.get(), 300), 299u);
}

TEST(RunTimeChoice, WideInputsTakeOnlyTheBlocksTheProcessorHas) {
  check_wide_input();
}

#if UTF8_TEST_CPU_MODEL
// A processor with AVX-512F but not AVX-512BW (Knights Landing and Mill):
// the 64-byte blocks need BW, so such a processor takes the AVX2 blocks
// where it has AVX2, else the 16-byte ones. Emulators do not offer
// AVX-512F, so the test marks it in the model that the builtins read; under
// an emulated processor without AVX-512 a choice that asks for AVX-512F
// alone ends in SIGILL here.
TEST(RunTimeChoice, AProcessorWithAvx512FButNotBwTakesNoAvx512Blocks) {
  if (std::string(UTF8_KERNELS_FORM) != "dispatch") {
    GTEST_SKIP() << "the " << UTF8_KERNELS_FORM
                 << " form asks the processor nothing";
  }
  __builtin_cpu_init();
  struct Restore {
    unsigned int saved = __cpu_model.__cpu_features[0];
    ~Restore() { __cpu_model.__cpu_features[0] = saved; }
  } restore;
  __cpu_model.__cpu_features[0] = (restore.saved | (1u << 15)) & ~(1u << 21);
  ASSERT_TRUE(__builtin_cpu_supports("avx512f"));
  ASSERT_FALSE(__builtin_cpu_supports("avx512bw"));
  check_wide_input();
}
#endif

// ---- the two-way search ------------------------------------------------------
// A search whose attempts compare much of the needle again and again goes on
// by the two-way method. The haystacks below make it do so: near-matches of
// periodic needles (a unit repeated) and of needles of no period, the match
// after a break that a shift off by one symbol jumps over.

struct Search_case {
  std::string hay, needle;
};

std::vector<Search_case> two_way_cases() {
  std::vector<Search_case> cases = {
      // A0 61 62 recurs; F0 takes the A0 after its 61 62 into its
      // character, so the first match that the lead step reaches is at 57.
      {repeat("\xA0"
              "ab",
              17) +
           "\xF0"
           "ab" +
           repeat("\xA0"
                  "ab",
                  19),
       repeat("\xA0"
              "ab",
              18)},
      {std::string(152, 'a') + "baabbaaaaaabaaaabb", "aaaaaabaaaa"},
  };
  // Periodic needles: units of one to five symbols (bytes or characters),
  // repeated; the haystack holds the needle less one unit, a break, and
  // then more units than the needle has.
  for (const std::string &unit : {"a"s, "ab"s, "aab"s, "abcab"s,
                                  "\xA0"
                                  "ab"s,
                                  "\xC3\xA4"
                                  "b"s,
                                  "x\xE2\x82\xAC"s}) {
    for (std::size_t times : {6u, 11u, 18u, 30u}) {
      for (const std::string &brk : {"z"s,
                                     "\xF0"
                                     "ab"s,
                                     "b"s}) {
        std::string hay;
        for (int round = 0; round < 4; round++) {
          hay += repeat(unit, times - 1) + brk;
        }
        cases.push_back({hay + repeat(unit, times + 2), repeat(unit, times)});
      }
    }
  }
  // Needles of no period: a long run with one or two other symbols in it,
  // in haystacks of such runs.
  for (std::size_t left : {1u, 3u, 6u, 9u}) {
    for (std::size_t right : {2u, 4u, 7u}) {
      for (const std::string &other : {"b"s, "\xC3\xB6"s}) {
        const std::string needle =
            std::string(left, 'a') + other + std::string(right, 'a');
        const std::string hay = std::string(150, 'a') + other + "aa" + other +
                                other + std::string(left, 'a') + other +
                                std::string(right, 'a') + other + "a";
        cases.push_back({hay, needle});
        cases.push_back({hay, needle + other + "a"});
        cases.push_back(
            {std::string(200, 'a') + other + std::string(right, 'a'), needle});
      }
    }
  }
  // Runs with a sparse other letter, needles taken from them.
  std::mt19937 rng(32);
  for (int round = 0; round < 60; round++) {
    std::string hay;
    for (std::size_t i = 0; i < 160 + rng() % 300; i++) {
      hay += rng() % 17 == 0 ? 'b' : 'a';
    }
    const std::size_t size = 8 + rng() % 16;
    const std::size_t from = rng() % (hay.size() - size);
    std::string needle = hay.substr(from, size);
    if (round % 2 == 0) {
      needle[rng() % size] ^= 3;  // 'a' <-> 'b'
    }
    cases.push_back({hay, needle});
  }
  return cases;
}

TEST(TwoWaySearch, PeriodicAndNonPeriodicNeedlesAgainstTheReference) {
  for (const Search_case &c : two_way_cases()) {
    SCOPED_TRACE(hex(c.hay) + "| " + hex(c.needle));
    Exact_buffer h = exact_string(c.hay), n = exact_string(c.needle);
    ASSERT_EQ(at(utf8str(h.get(), n.get()), h.get()),
              at(reference::str(h.get(), n.get()), h.get()));
    Exact_buffer hc(c.hay), nc(c.needle);
    ASSERT_EQ(
        at(utf8memstr(hc.get(), hc.size(), nc.get(), nc.size()), hc.get()),
        at(reference::memstr(hc.get(), hc.size(), nc.get(), nc.size()),
           hc.get()));
    // Without regard to case, against the needle and its other case.
    for (const std::string &needle : {c.needle, swap_ascii_case(c.needle)}) {
      Exact_buffer fn = exact_string(needle), fc(needle);
      ASSERT_EQ(at(utf8casestr(h.get(), fn.get()), h.get()),
                at(reference::casestr(h.get(), fn.get()), h.get()))
          << "casestr " << hex(needle);
      ASSERT_EQ(
          at(utf8memcasestr(hc.get(), hc.size(), fc.get(), fc.size()),
             hc.get()),
          at(reference::memcasestr(hc.get(), hc.size(), fc.get(), fc.size()),
             hc.get()))
          << "memcasestr " << hex(needle);
    }
  }
  // The two inputs above, by their known answers.
  const std::vector<Search_case> cases = two_way_cases();
  Exact_buffer h0 = exact_string(cases[0].hay), h1 = exact_string(cases[1].hay);
  EXPECT_EQ(at(utf8str(h0.get(), cases[0].needle.c_str()), h0.get()), 57u);
  EXPECT_EQ(at(utf8casestr(h1.get(), cases[1].needle.c_str()), h1.get()), 157u);
}

// ---- case-insensitive comparison: the overlong zero in the blocks -------------
// An overlong zero (C0 80, E0 80 80, F0 80 80 80) ends a string in the
// comparisons without regard to case, so what differs after it does not
// count; the blocks must see it after any prefix.
TEST(CaseInsensitiveBlocks, AnOverlongZeroEndsBothStringsInsideABlock) {
  for (const std::string &zero :
       {"\xC0\x80"s, "\xE0\x80\x80"s, "\xF0\x80\x80\x80"s}) {
    for (std::size_t prefix = 0; prefix <= 80; prefix++) {
      const std::string a =
          std::string(prefix, 'a') + zero + std::string(20, 'X');
      const std::string b =
          std::string(prefix, 'a') + zero + std::string(20, 'Y');
      const std::string b_upper =
          std::string(prefix, 'A') + zero + std::string(20, 'Y');
      for (const std::string &other : {b, b_upper}) {
        SCOPED_TRACE(hex(a) + "| " + hex(other));
        Exact_buffer ea = exact_string(a), eb = exact_string(other);
        EXPECT_EQ(utf8casecmp(ea.get(), eb.get()), 0);
        EXPECT_EQ(utf8ncasecmp(ea.get(), eb.get(), SIZE_MAX), 0);
        EXPECT_EQ(utf8ncasecmp(ea.get(), eb.get(), a.size()), 0);
        Exact_buffer ca(a), cb(other);
        EXPECT_EQ(utf8memcasecmp(ca.get(), ca.size(), cb.get(), cb.size()), 0);
      }
    }
  }
}

// ---- counted case conversion: the letter range --------------------------------
// Every ASCII byte at every place of 8 and 16 bytes of letters, mapped in both
// directions: the bytes just outside A-Z and a-z ('@', '[', '`', '{') stay.
TEST(CountedCaseConversion, OnlyLettersMapInEveryPlaceOfAWord) {
  {
    char s[8];
    std::memcpy(s, "AB[CDEFG", 8);
    Exact_buffer e(s, 8);
    utf8memlwr(e.get(), 8);
    EXPECT_EQ(e.str(), "ab[cdefg");
  }
  for (std::size_t size : {8u, 16u, 17u}) {
    for (std::size_t place = 0; place < size; place++) {
      for (int c = 0; c < 0x80; c++) {
        for (const char *fill : {"A", "z"}) {
          std::string s(size, fill[0]);
          s[place] = static_cast<char>(c);
          for (bool upper : {false, true}) {
            Exact_buffer got(s), want(s);
            (upper ? utf8memupr : utf8memlwr)(got.get(), size);
            (upper ? reference::memupr : reference::memlwr)(want.get(), size);
            ASSERT_EQ(got.str(), want.str())
                << (upper ? "utf8memupr " : "utf8memlwr ") << hex(s);
          }
        }
      }
    }
  }
}

// ---- validation: a continuation byte after the largest lead of each size ----
// After DF BF, EF BF BF, F4 8F BF BF or F7 BF BF BF a continuation byte
// belongs to no character (the leads announce no more than they took), and
// validation reports the sequence it follows.
TEST(ValidationBlocks, AStrayByteAfterTheLargestLeadOfEachSize) {
  for (const std::string &seq : {"\xDF\xBF"s, "\xEF\xBF\xBF"s,
                                 "\xF4\x8F\xBF\xBF"s, "\xF7\xBF\xBF\xBF"s}) {
    for (std::size_t where :
         {0u, 1u, 13u, 14u, 15u, 29u, 60u, 61u, 62u, 100u, 125u, 126u, 127u,
          250u, 253u, 254u, 255u, 256u, 280u}) {
      std::string s(300, 'a');
      s.replace(where, seq.size() + 1, seq + "\x80");
      SCOPED_TRACE(hex(seq) + "80 at " + std::to_string(where));
      Exact_buffer raw(s);
      ASSERT_EQ(at(reference::memvalid(raw.get(), raw.size()), raw.get()),
                where);
      EXPECT_EQ(at(utf8memvalid(raw.get(), raw.size()), raw.get()), where);
      EXPECT_EQ(utf8memlen(raw.get(), raw.size()),
                reference::memlen(raw.get(), raw.size()));
      Exact_buffer str = exact_string(s);
      EXPECT_EQ(at(utf8valid(str.get()), str.get()), where);
      EXPECT_EQ(at(utf8nvalid(str.get(), s.size()), str.get()), where);
      EXPECT_EQ(utf8len(str.get()), reference::len(str.get()));
    }
  }
}

// ---- counted spans: nothing read past the count --------------------------------
// A character cut by the count, with the bytes that would complete it in the
// set: only the counted bytes are read (the buffers end at the count) and
// the cut sequence is no member.
TEST(CountedSpans, ACharacterCutByTheCountReadsNothingPastIt) {
  for (const std::string &whole :
       {"\xC3\xA4"s, "\xE2\x82\xAC"s, "\xF0\x9F\x98\x80"s}) {
    for (std::size_t cut = 1; cut < whole.size(); cut++) {
      for (const std::string &before :
           {""s, "x"s, "ab"s, "\xE2\x82\xAC"s, std::string(40, 'x')}) {
        const std::string text = before + whole.substr(0, cut);
        for (const std::string &set :
             {whole, whole + "x", "ab" + whole, whole + "\xE2\x82\xAC"}) {
          SCOPED_TRACE(hex(text) + "| " + hex(set));
          Exact_buffer t(text), k(set);
          EXPECT_EQ(utf8memspn(t.get(), t.size(), k.get(), k.size()),
                    reference::memspn(t.get(), t.size(), k.get(), k.size()));
          EXPECT_EQ(utf8memcspn(t.get(), t.size(), k.get(), k.size()),
                    reference::memcspn(t.get(), t.size(), k.get(), k.size()));
          EXPECT_EQ(
              at(utf8mempbrk(t.get(), t.size(), k.get(), k.size()), t.get()),
              at(reference::mempbrk(t.get(), t.size(), k.get(), k.size()),
                 t.get()));
        }
      }
    }
  }
}

// ---- every length from 0 to 600 bytes ------------------------------------------
// The short paths end somewhere between 64 and 256 bytes and the wide blocks
// start at 256; every length up to 600 meets each of those ends with each
// kind of text. Each text is exactly len bytes.

constexpr std::size_t kSweepLengths = 600;

struct Sweep_text {
  std::string label;
  std::string bytes;
  std::string alphabet;  // every character of the text but a bad byte
};

struct Shape {
  const char *name;
  std::string unit;
  bool bad_bytes;  // also with a bad byte at each of the last places
};

const Shape kShapes[] = {
    {"ASCII", "The quick brown Fox jumps over the lazy Dog; ", true},
    {"two-byte", "\xCE\xB1\xCE\xA9\xC3\xA4\xD0\x96", true},
    {"three-byte", "\xE4\xB8\xAD\xE6\x96\x87\xE2\x82\xAC", false},
    {"four-byte", "\xF0\x9F\x98\x80\xF0\x9D\x84\x9E", false},
    {"mixed", "a\xC3\xA4\xE4\xB8\xADZ\xF0\x9F\x98\x80 ", false},
};

// The texts of exactly len bytes: each shape's characters as many as fit
// then 'x' up to len; the same cut at len (a character cut short at the
// end); the first with '~' as its last byte (a match only there); and
// ASCII and two-byte text with a stray continuation byte, a byte of no form
// or a lead byte with nothing after it at each of the last eight places.
std::vector<Sweep_text> sweep_texts(std::size_t len) {
  std::vector<Sweep_text> texts;
  for (const Shape &shape : kShapes) {
    const std::string run = repeat(shape.unit, len / shape.unit.size() + 1);
    std::size_t whole = len;
    while (whole > 0 && whole < run.size() &&
           reference::is_continuation(static_cast<unsigned char>(run[whole]))) {
      whole--;
    }
    const std::string padded =
        run.substr(0, whole) + std::string(len - whole, 'x');
    const std::string alphabet = shape.unit + "x";
    texts.push_back({std::string(shape.name), padded, alphabet});
    if (whole != len) {
      texts.push_back(
          {std::string(shape.name) + " cut", run.substr(0, len), alphabet});
    }
    if (len > 0) {
      std::string marked = padded;
      marked.back() = '~';
      texts.push_back({std::string(shape.name) + " ~ last", marked, alphabet});
    }
    if (shape.bad_bytes) {
      for (const char bad : {'\x80', '\xFF', '\xE2'}) {
        for (std::size_t back = 1; back <= 8 && back <= len; back++) {
          std::string broken = padded;
          broken[len - back] = bad;
          texts.push_back({std::string(shape.name) + " " +
                               hex(std::string(1, bad)) + "at " +
                               std::to_string(len - back),
                           broken, alphabet});
        }
      }
    }
  }
  return texts;
}

// Runs check(text) on every text of every length; check returns false at
// its first failure, which ends the sweep.
template <typename Check>
void sweep(Check check) {
  for (std::size_t len = 0; len <= kSweepLengths; len++) {
    for (const Sweep_text &t : sweep_texts(len)) {
      check(t);
      if (::testing::Test::HasFatalFailure() ||
          ::testing::Test::HasNonfatalFailure()) {
        ADD_FAILURE() << t.label << ", " << len << " bytes: " << hex(t.bytes);
        return;
      }
    }
  }
}

// The limits of a bounded call: the length, one less and one more.
std::vector<std::size_t> limits_of(const std::string &s) {
  std::vector<std::size_t> limits = {s.size(), s.size() + 1};
  if (!s.empty()) {
    limits.push_back(s.size() - 1);
  }
  return limits;
}

TEST(ShortPaths, LengthValidationAndRepairAtEveryLength) {
  sweep([](const Sweep_text &t) {
    const std::string &s = t.bytes;
    Exact_buffer str = exact_string(s), raw(s);
    const char *p = str.get();
    EXPECT_EQ(utf8len(p), reference::len(p)) << "utf8len";
    EXPECT_EQ(at(utf8valid(p), p), at(reference::valid(p), p)) << "utf8valid";
    EXPECT_EQ(utf8memlen(raw.get(), s.size()),
              reference::memlen(raw.get(), s.size()))
        << "utf8memlen";
    EXPECT_EQ(at(utf8memvalid(raw.get(), s.size()), raw.get()),
              at(reference::memvalid(raw.get(), s.size()), raw.get()))
        << "utf8memvalid";
    for (std::size_t n : limits_of(s)) {
      for (Exact_buffer &b : bounded_buffers(s, n)) {
        EXPECT_EQ(utf8nlen(b.get(), n), reference::nlen(b.get(), n))
            << "utf8nlen " << n;
        EXPECT_EQ(at(utf8nvalid(b.get(), n), b.get()),
                  at(reference::nvalid(b.get(), n), b.get()))
            << "utf8nvalid " << n;
      }
    }
    Exact_buffer got = exact_string(s), want = exact_string(s);
    EXPECT_EQ(utf8makevalid(got.get(), '?'),
              reference::makevalid(want.get(), '?'));
    EXPECT_EQ(got.str(), want.str()) << "utf8makevalid";
    Exact_buffer got_raw(s), want_raw(s);
    EXPECT_EQ(at(utf8memmakevalid(got_raw.get(), s.size(), '?'), got_raw.get()),
              at(reference::memmakevalid(want_raw.get(), s.size(), '?'),
                 want_raw.get()));
    EXPECT_EQ(got_raw.str(), want_raw.str()) << "utf8memmakevalid";
  });
}

// a against b, in both orders: terminated, counted and bounded by each
// limit (on buffers of exactly the limit where it cuts them). The texts
// hold no zero byte, so the terminated and the counted form give the
// counted reference's answer, and so does utf8ncmp with a limit past both
// strings (utf8ncasecmp's limit counts a character by its code point's
// size, not its bytes).
void check_order(const std::string &a, const std::string &b, bool fold) {
  for (int swap = 0; swap < 2; swap++) {
    const std::string &x = swap ? b : a, &y = swap ? a : b;
    Exact_buffer ex = exact_string(x), ey = exact_string(y);
    Exact_buffer cx(x), cy(y);
    const char *const what = fold ? "casecmp" : "cmp";
    const int want =
        fold ? reference::memcasecmp(cx.get(), x.size(), cy.get(), y.size())
             : reference::memcmp(cx.get(), x.size(), cy.get(), y.size());
    EXPECT_EQ(
        fold ? utf8casecmp(ex.get(), ey.get()) : utf8cmp(ex.get(), ey.get()),
        want)
        << "utf8" << what;
    EXPECT_EQ(fold ? utf8memcasecmp(cx.get(), x.size(), cy.get(), y.size())
                   : utf8memcmp(cx.get(), x.size(), cy.get(), y.size()),
              want)
        << "utf8mem" << what;
    for (std::size_t n : limits_of(x)) {
      if (fold && (swap || n > x.size())) {
        continue;  // the reference's folding is slow: one order, limits inside
      }
      const bool past = !fold && n >= x.size() && n >= y.size();
      const int want_n = past   ? want
                         : fold ? reference::ncasecmp(ex.get(), ey.get(), n)
                                : reference::ncmp(ex.get(), ey.get(), n);
      test_support::run_bounded(x, y, n, [&](const char *p, const char *q) {
        EXPECT_EQ(fold ? utf8ncasecmp(p, q, n) : utf8ncmp(p, q, n), want_n)
            << "utf8n" << what << " " << n;
      });
    }
  }
}

// The others a text is compared with: itself, with its last byte changed
// (to another of its class and to '~'), and without its last byte.
std::vector<std::string> others_of(const std::string &s) {
  std::vector<std::string> others = {s};
  if (!s.empty()) {
    std::string flipped = s, marked = s;
    flipped.back() = static_cast<char>(s.back() ^ 1);
    marked.back() = s.back() == '~' ? '}' : '~';
    others.push_back(flipped);
    others.push_back(marked);
    others.push_back(s.substr(0, s.size() - 1));
  }
  return others;
}

TEST(ShortPaths, ByteOrderComparisonsAtEveryLength) {
  sweep([](const Sweep_text &t) {
    for (const std::string &other : others_of(t.bytes)) {
      check_order(t.bytes, other, false);
    }
  });
}

// Without regard to case, the others with their ASCII letters' case swapped
// (but for the one whose last byte is 1 apart: '~' there differs alike).
TEST(ShortPaths, CaseInsensitiveComparisonsAtEveryLength) {
  sweep([](const Sweep_text &t) {
    const std::vector<std::string> others = others_of(t.bytes);
    for (std::size_t k = 0; k < others.size(); k++) {
      if (k != 1) {
        check_order(t.bytes, swap_ascii_case(others[k]), true);
      }
    }
  });
}

// The last character of s (its code point), or 0 for no bytes.
std::int32_t last_character(const std::string &s) {
  std::int32_t cp = 0;
  (void)reference::memrcodepoint(s.data(), s.size(), &cp);
  return cp;
}

TEST(ShortPaths, CodePointSearchesAtEveryLength) {
  sweep([](const Sweep_text &t) {
    const std::string &s = t.bytes;
    Exact_buffer str = exact_string(s), raw(s);
    const char *p = str.get(), *r = raw.get();
    std::int32_t first = 0;
    (void)reference::codepoint(p, &first);
    for (std::int32_t c :
         {last_character(s), first, std::int32_t{'~'}, std::int32_t{'x'},
          std::int32_t{0}, std::int32_t{0x20AC}, std::int32_t{0x1F601}}) {
      EXPECT_EQ(at(utf8chr(p, c), p), at(reference::chr(p, c), p))
          << "utf8chr " << c;
      EXPECT_EQ(at(utf8rchr(p, c), p), at(reference::rchr(p, c), p))
          << "utf8rchr " << c;
      EXPECT_EQ(at(utf8memchr(r, s.size(), c), r),
                at(reference::memchr(r, s.size(), c), r))
          << "utf8memchr " << c;
      EXPECT_EQ(at(utf8memrchr(r, s.size(), c), r),
                at(reference::memrchr(r, s.size(), c), r))
          << "utf8memrchr " << c;
    }
  });
}

TEST(ShortPaths, SubstringSearchesAtEveryLength) {
  sweep([](const Sweep_text &t) {
    const std::string &s = t.bytes;
    Exact_buffer str = exact_string(s), raw(s);
    const char *p = str.get(), *r = raw.get();
    // The last one to four bytes (a match at the end, or inside the last
    // character), the first two, and needles found nowhere.
    std::vector<std::string> needles = {"~", "\xE2\x82\xAC~"};
    for (std::size_t k : {1u, 3u}) {
      if (k <= s.size()) {
        needles.push_back(s.substr(s.size() - k));
      }
    }
    needles.push_back(s.substr(0, 2));
    // The texts hold no zero byte: the terminated and the counted form give
    // the counted reference's answer. Without regard to case, the needle's
    // ASCII letters in the other case.
    for (const std::string &needle : needles) {
      Exact_buffer en = exact_string(needle), rn(needle);
      const std::size_t want =
          at(reference::memstr(r, s.size(), rn.get(), needle.size()), r);
      EXPECT_EQ(at(utf8str(p, en.get()), p), want) << "utf8str " << hex(needle);
      EXPECT_EQ(at(utf8memstr(r, s.size(), rn.get(), needle.size()), r), want)
          << "utf8memstr " << hex(needle);
      const std::string other = swap_ascii_case(needle);
      Exact_buffer eo = exact_string(other), ro(other);
      const std::size_t want_case =
          at(reference::memcasestr(r, s.size(), ro.get(), other.size()), r);
      EXPECT_EQ(at(utf8casestr(p, eo.get()), p), want_case)
          << "utf8casestr " << hex(other);
      EXPECT_EQ(at(utf8memcasestr(r, s.size(), ro.get(), other.size()), r),
                want_case)
          << "utf8memcasestr " << hex(other);
    }
  });
}

TEST(ShortPaths, SpansAtEveryLength) {
  sweep([](const Sweep_text &t) {
    const std::string &s = t.bytes;
    Exact_buffer str = exact_string(s), raw(s);
    const char *p = str.get(), *r = raw.get();
    // The text's own characters (a span to the end or to a bad byte), ASCII
    // sets of one and of several bytes, a multi-byte set, and the last
    // character (a stop only at the end, in the marked texts).
    std::string last = "q";
    if (!s.empty()) {
      std::int32_t cp = 0;
      last = s.substr(static_cast<std::size_t>(
          reference::memrcodepoint(s.data(), s.size(), &cp) - s.data()));
    }
    for (const std::string &set : {t.alphabet, "~"s, "~^|{}"s,
                                   "~\xE2\x82\xAC\xC3\xB6"s, "xTe h"s, last}) {
      Exact_buffer es = exact_string(set), rs(set);
      const char *k = es.get();
      EXPECT_EQ(utf8spn(p, k), reference::spn(p, k)) << "utf8spn " << hex(set);
      EXPECT_EQ(utf8cspn(p, k), reference::cspn(p, k))
          << "utf8cspn " << hex(set);
      EXPECT_EQ(at(utf8pbrk(p, k), p), at(reference::pbrk(p, k), p))
          << "utf8pbrk " << hex(set);
      EXPECT_EQ(utf8memspn(r, s.size(), rs.get(), set.size()),
                reference::memspn(r, s.size(), rs.get(), set.size()))
          << "utf8memspn " << hex(set);
      EXPECT_EQ(utf8memcspn(r, s.size(), rs.get(), set.size()),
                reference::memcspn(r, s.size(), rs.get(), set.size()))
          << "utf8memcspn " << hex(set);
      EXPECT_EQ(at(utf8mempbrk(r, s.size(), rs.get(), set.size()), r),
                at(reference::mempbrk(r, s.size(), rs.get(), set.size()), r))
          << "utf8mempbrk " << hex(set);
    }
  });
}

TEST(ShortPaths, CaseConversionAtEveryLength) {
  sweep([](const Sweep_text &t) {
    const std::string &s = t.bytes;
    for (const std::string &text : {s, swap_ascii_case(s)}) {
      for (bool upper : {false, true}) {
        Exact_buffer got = exact_string(text), want = exact_string(text);
        (upper ? utf8upr : utf8lwr)(got.get());
        (upper ? reference::upr : reference::lwr)(want.get());
        EXPECT_EQ(got.str(), want.str()) << (upper ? "utf8upr" : "utf8lwr");
        Exact_buffer got_raw(text), want_raw(text);
        (upper ? utf8memupr : utf8memlwr)(got_raw.get(), text.size());
        (upper ? reference::memupr : reference::memlwr)(want_raw.get(),
                                                        text.size());
        EXPECT_EQ(got_raw.str(), want_raw.str())
            << (upper ? "utf8memupr" : "utf8memlwr");
      }
    }
  });
}

// A destination of exactly size bytes, each kMarker.
Exact_buffer marked(std::size_t size) {
  Exact_buffer b(size == 0 ? 1 : size);
  std::memset(b.get(), test_support::kMarker, b.size());
  return b;
}

TEST(ShortPaths, CopyingAtEveryLength) {
  sweep([](const Sweep_text &t) {
    const std::string &s = t.bytes;
    Exact_buffer src = exact_string(s);
    {
      Exact_buffer got = marked(s.size() + 1), want = marked(s.size() + 1);
      EXPECT_EQ(utf8cpy(got.get(), src.get()), got.get());
      reference::cpy(want.get(), src.get());
      EXPECT_EQ(got.str(), want.str()) << "utf8cpy";
    }
    const std::string prefix = "ab\xC3\xA4";
    {
      Exact_buffer got = marked(prefix.size() + s.size() + 1);
      Exact_buffer want = marked(prefix.size() + s.size() + 1);
      std::memcpy(got.get(), prefix.c_str(), prefix.size() + 1);
      std::memcpy(want.get(), prefix.c_str(), prefix.size() + 1);
      EXPECT_EQ(utf8cat(got.get(), src.get()), got.get());
      reference::cat(want.get(), src.get());
      EXPECT_EQ(got.str(), want.str()) << "utf8cat";
    }
    for (std::size_t n : limits_of(s)) {
      for (Exact_buffer &b : bounded_buffers(s, n)) {
        Exact_buffer got = marked(n), want = marked(n);
        if (n > 0) {
          EXPECT_EQ(utf8ncpy(got.get(), b.get(), n), got.get());
          reference::ncpy(want.get(), b.get(), n);
          EXPECT_EQ(got.str(), want.str()) << "utf8ncpy " << n;
        }
        const std::size_t kept = n < s.size() ? n : s.size();
        Exact_buffer cat_got = marked(prefix.size() + kept + 1);
        Exact_buffer cat_want = marked(prefix.size() + kept + 1);
        std::memcpy(cat_got.get(), prefix.c_str(), prefix.size() + 1);
        std::memcpy(cat_want.get(), prefix.c_str(), prefix.size() + 1);
        EXPECT_EQ(utf8ncat(cat_got.get(), b.get(), n), cat_got.get());
        reference::ncat(cat_want.get(), b.get(), n);
        EXPECT_EQ(cat_got.str(), cat_want.str()) << "utf8ncat " << n;
        char *dup = utf8ndup(b.get(), n);
        char *dup_want = reference::ndup(b.get(), n);
        EXPECT_EQ(std::string(dup), std::string(dup_want)) << "utf8ndup " << n;
        std::free(dup);
        std::free(dup_want);
      }
    }
    char *dup = utf8dup(src.get());
    EXPECT_EQ(std::string(dup), s) << "utf8dup";
    std::free(dup);
    Exact_buffer raw(s);
    dup = utf8memdup(raw.get(), s.size());
    EXPECT_EQ(std::string(dup, s.size() + 1), s + '\0') << "utf8memdup";
    std::free(dup);
  });
}

}  // namespace
