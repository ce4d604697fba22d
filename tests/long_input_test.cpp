// SPDX-License-Identifier: MIT
// Long inputs: the results where the blocks of every width of the kernels
// begin, end and hand over to the byte rules. Each case puts what matters (a broken
// sequence, a limit, a match, a difference) after prefixes of every length
// around the block sizes, so the expected result follows from the prefix
// length; every string lies in an exact-size heap buffer.
//
// Then texts of 64 KiB and more, with the reference's answers: there the
// kernels' counters in byte lanes (which hold at most 127) fill up and are
// added up, and their windows grow, so the thing that matters sits just
// before, at and after multiples of those spans.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reference/utf8_reference.h"
#include "test_support.h"
#include "utf8.h"

namespace {

using test_support::Exact_buffer;
using test_support::exact_string;
using test_support::hex;

// Prefix lengths around 16, 64 and 128 and beyond, so the thing that
// matters falls at every place in and between blocks.
std::vector<std::size_t> lengths() {
  std::vector<std::size_t> out;
  for (std::size_t n = 1; n <= 200; n++) {
    if (n < 24 || (n >= 56 && n <= 72) || (n >= 120 && n <= 136) ||
        n % 13 == 0) {
      out.push_back(n);
    }
  }
  return out;
}

// The piece repeated chars times.
std::string repeat(const std::string &piece, std::size_t chars) {
  std::string out;
  for (std::size_t i = 0; i < chars; i++) {
    out += piece;
  }
  return out;
}

// The form of the kernels that the header compiled is the one the build
// asked for (UTF8_KERNELS); auto becomes one of the forms that name a
// target's best.
TEST(Forms, TheHeaderCompilesTheFormTheBuildAskedFor) {
  const std::string asked = UTF8_TEST_KERNELS;
  const std::string compiled = UTF8_KERNELS_FORM;
  if (asked == "auto") {
    EXPECT_TRUE(compiled == "dispatch" || compiled == "avx512" ||
                compiled == "neon" || compiled == "words" || compiled == "clib")
        << compiled;
  } else {
    EXPECT_EQ(compiled, asked);
  }
}

struct Invalid_case {
  const char *name;
  std::string bytes;  // what follows the valid prefix
  std::size_t at;     // where in bytes the first invalid sequence begins
};

TEST(LongInput, ValidatorFindsTheFirstInvalidSequenceAfterAnyPrefix) {
  const Invalid_case cases[] = {
      {"stray continuation byte after ASCII", "a\x80", 1},
      {"continuation byte after a whole two-byte sequence", "\xC3\xA4\xA4", 0},
      {"continuation byte after a whole three-byte sequence",
       "\xE2\x82\xAC\x80", 0},
      {"overlong two-byte form", "\xC1\x81", 0},
      {"overlong three-byte form", "\xE0\x9F\xBF", 0},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", 0},
      {"byte F8", "a\xF8", 1},
      {"lead byte without its continuation",
       "\xE2\x82"
       "a",
       0},
      {"four-byte lead with two continuation bytes", "\xF0\x9F\x98", 0},
  };
  for (const std::string &piece :
       {std::string("a"), std::string("\xD0\xB6"), std::string("\xE4\xB8\xAD"),
        std::string("\xF0\x9F\x98\x80")}) {
    for (std::size_t chars : lengths()) {
      const std::string prefix = repeat(piece, chars);
      for (const Invalid_case &c : cases) {
        Exact_buffer s = exact_string(prefix + c.bytes + "tail");
        const char *got = utf8valid(s.get());
        ASSERT_NE(got, nullptr)
            << c.name << " after " << hex(piece) << " x" << chars;
        EXPECT_EQ(static_cast<std::size_t>(got - s.get()), prefix.size() + c.at)
            << c.name << " after " << hex(piece) << " x" << chars;
      }
      Exact_buffer valid =
          exact_string(prefix + "\xED\xA0\x80\xF4\x90\x80\x80");
      EXPECT_EQ(utf8valid(valid.get()), nullptr) << hex(piece) << " x" << chars;
    }
  }
}

TEST(LongInput, BoundedValidationAndLengthStopAtTheLimit) {
  // A three-byte character after the prefix: a limit inside it makes it
  // invalid and leaves it uncounted; at its end it is whole.
  for (std::size_t chars : lengths()) {
    const std::string prefix = repeat("\xCE\xB1", chars);
    const std::string text = prefix + "\xE2\x82\xAC" + "xyz";
    for (std::size_t cut = 0; cut <= 3; cut++) {
      const std::size_t n = prefix.size() + cut;
      Exact_buffer raw(text.substr(0, n));  // n bytes, no terminator
      const char *got = utf8nvalid(raw.get(), n);
      if (cut == 0 || cut == 3) {
        EXPECT_EQ(got, nullptr) << chars << " + " << cut;
      } else {
        EXPECT_EQ(got, raw.get() + prefix.size()) << chars << " + " << cut;
      }
      EXPECT_EQ(utf8nlen(raw.get(), n), chars + (cut == 3 ? 1 : 0))
          << chars << " + " << cut;
    }
  }
}

TEST(LongInput, LengthCountsByTheLeadStepAcrossBlocks) {
  // Malformed pieces count by the lead step: E2 41 42 is one character,
  // 80 and FF one each, C3 and its continuation one.
  struct Case {
    std::string bytes;
    std::size_t chars;
  } cases[] = {{"\xE2"
                "AB",
                1},
               {"\x80", 1},
               {"\xFF", 1},
               {"\xC3\xA4", 1},
               {"\xF0\x9F\x98\x80", 1},
               {"\xF0"
                "abc"
                "d",
                2}};
  for (std::size_t chars : lengths()) {
    const std::string prefix = repeat("\xE4\xB8\xAD", chars);
    for (const Case &c : cases) {
      Exact_buffer s = exact_string(prefix + c.bytes + repeat("a", 70));
      EXPECT_EQ(utf8len(s.get()), chars + c.chars + 70)
          << chars << " " << hex(c.bytes);
    }
    // A lead byte cut short by the terminator counts as one character.
    Exact_buffer cut = exact_string(prefix + "\xE4\xB8");
    EXPECT_EQ(utf8len(cut.get()), chars + 1) << chars;
  }
}

TEST(LongInput, SearchConfirmsCandidatesInsideRunsOfLeadBytes) {
  // In a run of E2 (or F0) bytes the lead step passes three (four) at a
  // time, so an x right after the run is reached only when the run's
  // length is a multiple of three (four).
  for (std::size_t run : lengths()) {
    for (const auto &lead :
         {std::make_pair('\xE2', 3u), std::make_pair('\xF0', 4u)}) {
      Exact_buffer s =
          exact_string(std::string(run, lead.first) + "x" + repeat("y", 40));
      const char *got = utf8str(s.get(), "x");
      if (run % lead.second == 0) {
        EXPECT_EQ(got, s.get() + run) << run;
      } else {
        EXPECT_EQ(got, nullptr) << run;
      }
      EXPECT_EQ(utf8chr(s.get(), 'x'), got) << run;
    }
  }
}

TEST(LongInput, SearchFindsTheOnlyMatchAtTheEnd) {
  for (std::size_t chars : lengths()) {
    const std::string prefix = repeat("\xD0\xB6\xD0\x96 ", chars);
    Exact_buffer s = exact_string(prefix +
                                  "\xE2\x82\xAC"
                                  "end");
    EXPECT_EQ(utf8str(s.get(),
                      "\xE2\x82\xAC"
                      "end"),
              s.get() + prefix.size());
    EXPECT_EQ(utf8chr(s.get(), 0x20AC), s.get() + prefix.size());
    EXPECT_EQ(utf8casestr(s.get(),
                          "\xE2\x82\xAC"
                          "END"),
              s.get() + prefix.size());
    // Inside a two-byte character the needle's bytes are no match.
    EXPECT_EQ(utf8str(s.get(), "\xB6\xD0"), nullptr);
  }
}

struct Casestr_case {
  const char *name;
  std::string tail;  // after the prefix
  std::string needle;
  long at;  // index in tail, or -1 for null
};

TEST(LongInput, CaseInsensitiveSearchFindsEveryFormOfTheFirstCodePoint) {
  const Casestr_case cases[] = {
      {"capital theta for small theta",
       "\xCE\x98"
       "x",
       "\xCE\xB8"
       "x",
       0},
      {"theta symbol U+03F4 for small theta",
       "\xCF\xB4"
       "x",
       "\xCE\xB8"
       "x",
       0},
      {"no upper-case match by lower-case forms", "\xCF\x91", "\xCE\x98", -1},
      {"overlong form of A",
       "\xC1\x81"
       "b",
       "ab", 0},
      {"lead byte taking an ASCII letter",
       "\xC3"
       "A",
       "\xC3\xA1", 0},
      {"cut short by the terminator", "\xC3", "\xC3\xA0", 0},
      {"overlong zero ends the haystack",
       "\xC0\x80"
       "b",
       "b", -1},
      {"upper-case ASCII", "xyzABC", "abc", 3},
      {"second letter of the other case", "aXaxay", "aY", 4},
      // '_' has bit 0x20 clear and no other case: the filter on the byte
      // after the first must take it as it is.
      {"second character a non-letter", "load the table my_data from the disk",
       "Y_DATA", 16},
      {"second character a digit", "xA1xa1", "A1", 1},
  };
  for (std::size_t chars : lengths()) {
    const std::string prefix = repeat("q\xC3\xA4", chars);
    for (const Casestr_case &c : cases) {
      Exact_buffer s = exact_string(prefix + c.tail);
      const char *got = utf8casestr(s.get(), c.needle.c_str());
      if (c.at < 0) {
        EXPECT_EQ(got, nullptr) << c.name << " after " << chars;
      } else {
        EXPECT_EQ(got, s.get() + prefix.size() + static_cast<std::size_t>(c.at))
            << c.name << " after " << chars;
      }
    }
  }
}

TEST(LongInput, CaseInsensitiveComparisonAfterLongAgreeingPrefixes) {
  struct Case {
    const char *name;
    std::string tail1, tail2;
    int result;
  } cases[] = {
      {"equal", "", "", 0},
      {"ASCII difference", "a", "c", -2},
      {"one string ends", "", "x", -120},
      {"two-byte letters of the two cases", "\xD0\x96", "\xD0\xB6", 0},
      {"two-byte difference", "\xC3\xA4", "\xC3\xB6", -18},
      {"overlong zero in both ends them",
       "\xC0\x80" + std::string(80, 'a') + "x",
       "\xC0\x80" + std::string(80, 'a') + "y", 0},
      {"stray byte against a letter", "\x80", "a", -225},
      // A lead byte takes the letter after it for its low bits: no case
      // pair there, and the later difference is not the answer.
      {"case pair a lead byte announces",
       "\xE4"
       "Ab" +
           std::string(40, 'y') + "a",
       "\xE4"
       "ab" +
           std::string(40, 'y') + "c",
       -2048},
      // Case pairs among stray bytes and a cut sequence agree all the same.
      {"case pairs among malformed bytes",
       "\x80\xFF"
       "Ab\xC3\xA4"
       "Z\xE4\xB8" +
           std::string(40, 'y') + "a",
       "\x80\xFF"
       "aB\xC3\xA4"
       "z\xE4\xB8" +
           std::string(40, 'y') + "c",
       -2},
  };
  for (std::size_t chars : lengths()) {
    const std::string prefix = repeat("Ab\xD0\x96", chars);
    const std::string flipped = repeat("aB\xD0\xB6", chars);
    for (const Case &c : cases) {
      Exact_buffer a = exact_string(prefix + c.tail1);
      Exact_buffer b = exact_string(flipped + c.tail2);
      EXPECT_EQ(utf8casecmp(a.get(), b.get()), c.result)
          << c.name << " after " << chars;
      EXPECT_EQ(utf8ncasecmp(a.get(), b.get(), SIZE_MAX), c.result)
          << c.name << " after " << chars;
      EXPECT_EQ(utf8ncasecmp(a.get(), b.get(), prefix.size()), 0)
          << c.name << " after " << chars;
    }
    // A letter against the byte 0x60 apart (bit 0x40 and bit 0x20 both
    // differ: no case pair), then a difference of another size, so that a
    // block taking the pair for equal would give the later one.
    for (int letter = 'A'; letter <= 'z'; letter++) {
      if (letter > 'Z' && letter < 'a') {
        continue;
      }
      const std::string other(1, static_cast<char>(letter ^ 0x60));
      const std::string same(40, 'y');
      const int lower = letter | 0x20;
      Exact_buffer a =
          exact_string(prefix + static_cast<char>(letter) + same + "a");
      Exact_buffer b = exact_string(flipped + other + same + "c");
      EXPECT_EQ(utf8casecmp(a.get(), b.get()), lower - (letter ^ 0x60))
          << letter << chars;
      EXPECT_EQ(utf8casecmp(b.get(), a.get()), (letter ^ 0x60) - lower)
          << letter << chars;
    }
    // A lone byte takes the size of its negative value, 4, off the limit:
    // the limit ends before the difference that 60 bytes would reach.
    for (const char *lone : {"\x80", "\xFF"}) {
      Exact_buffer a = exact_string(prefix + lone + std::string(57, 'a') + "x");
      Exact_buffer b =
          exact_string(flipped + lone + std::string(57, 'a') + "y");
      EXPECT_EQ(utf8ncasecmp(a.get(), b.get(), prefix.size() + 60), 0) << chars;
      EXPECT_EQ(utf8ncasecmp(a.get(), b.get(), prefix.size() + 62), -1)
          << chars;
    }
    // A limit that ends inside a two-byte character compares the classes.
    Exact_buffer a = exact_string(prefix + "\xC3\xA4");
    Exact_buffer b = exact_string(flipped + "a");
    EXPECT_EQ(utf8ncasecmp(a.get(), b.get(), prefix.size() + 1), 0xC0 - 0x60)
        << chars;
  }
}

TEST(LongInput, SetsWithMultiByteMembers) {
  const std::string set = "\xD0\xB6\xD0\x96 \xE2\x82\xAC";
  for (std::size_t chars : lengths()) {
    const std::string prefix = repeat("\xD0\xB6 \xD0\x96\xE2\x82\xAC", chars);
    Exact_buffer s = exact_string(prefix + "\xD0\xB7" + "\xD0\xB6");
    EXPECT_EQ(utf8spn(s.get(), set.c_str()), 4 * chars) << chars;
    EXPECT_EQ(utf8cspn(s.get(), "\xD0\xB7\xC2\xA7"), 4 * chars) << chars;
    EXPECT_EQ(utf8pbrk(s.get(), "\xD0\xB7\xC2\xA7"), s.get() + prefix.size())
        << chars;
    // A lone lead byte in the set matches by its own byte alone, so the
    // span moves by one byte and stops at the continuation byte.
    EXPECT_EQ(utf8spn(s.get(), "\xD0"), 1u) << chars;
    EXPECT_EQ(utf8pbrk(s.get(), "\xB6"), nullptr) << chars;
  }
}

TEST(LongInput, AsciiSetsCountCharactersInTheSamePass) {
  for (std::size_t chars : lengths()) {
    const std::string prefix = repeat(
        "\xE4\xB8\xAD"
        "a",
        chars);
    for (const char *reject : {"~", "~^", "~^|", "~^|{", "~^|{}"}) {
      Exact_buffer s = exact_string(prefix + "}~" + "abc");
      const bool brace = std::string(reject).find('}') != std::string::npos;
      const std::size_t want = 2 * chars + (brace ? 0 : 1);
      EXPECT_EQ(utf8cspn(s.get(), reject), want)
          << reject << " after " << chars;
    }
    // A string that begins with a continuation byte: that byte begins the
    // first character.
    Exact_buffer s = exact_string("\x80" + prefix + "~");
    EXPECT_EQ(utf8cspn(s.get(), "~"), 2 * chars + 1) << chars;
  }
}

TEST(LongInput, CopyWithLimitDropsOnlyACutLastCharacter) {
  for (std::size_t chars : lengths()) {
    const std::string text = repeat("\xE2\x82\xAC", chars);
    Exact_buffer src = exact_string(text);
    for (std::size_t extra = 0; extra <= 4; extra++) {
      const std::size_t n = text.size() - 2 + extra;
      std::vector<char> dst(n, 'x');
      utf8ncpy(dst.data(), src.get(), n);
      const std::size_t kept = extra >= 2 ? text.size() : text.size() - 3;
      EXPECT_EQ(std::string(dst.data(), kept), text.substr(0, kept)) << chars;
      EXPECT_EQ(std::string(dst.data() + kept, n - kept),
                std::string(n - kept, '\0'))
          << chars << " + " << extra;
    }
  }
}

// ---- texts of 64 KiB and more --------------------------------------------------

// Offset of a returned position, -1 for null.
std::ptrdiff_t at(const char *p, const char *base) {
  return p == nullptr ? -1 : p - base;
}

// Kinds of text, each one piece repeated: ASCII (every byte begins a
// character), two- and four-byte characters (a vector lane at a fixed
// offset sees continuation bytes only), three-byte characters, a mix, and
// stray continuation bytes alone (every lane sees nothing else).
struct Text_kind {
  const char *name;
  std::string piece;
};

const std::vector<Text_kind> &text_kinds() {
  static const std::vector<Text_kind> kinds = {
      {"ASCII", "eX"},
      {"two-byte", "\xD0\xB6\xD0\x96"},
      {"three-byte", "\xE4\xB8\xAD"},
      {"four-byte", "\xF0\x9F\x98\x80"},
      {"mixed", "a\xD0\xB6\xE4\xB8\xAD\xF0\x9F\x98\x80Z"},
      {"continuation bytes", "\x80"},
  };
  return kinds;
}

// Exactly bytes bytes of the kind: a few ASCII bytes first where the
// pieces do not fill it, then whole pieces, so that the long run of the
// kind ends right at bytes.
std::string text_of(const Text_kind &kind, std::size_t bytes) {
  const std::size_t pieces = bytes / kind.piece.size();
  std::string out(bytes - pieces * kind.piece.size(), 'a');
  out.reserve(bytes);
  for (std::size_t i = 0; i < pieces; i++) {
    out += kind.piece;
  }
  return out;
}

// Byte offsets just before, at and after multiples of the counters' and
// flushes' spans: 255 and 256 bytes, 63 and 64 vectors of 16 and 32 bytes,
// 127 and 255 vectors of 16, 32 and 64 bytes (the lanes are added up after
// 127), and 64 KiB.
const std::vector<std::size_t> &late_offsets() {
  static const std::vector<std::size_t> offsets = [] {
    std::vector<std::size_t> out;
    for (std::size_t span : {255u, 256u, 510u, 1008u, 1024u, 2016u, 2032u,
                             2048u, 4032u, 4064u, 4080u, 4096u, 8160u, 8192u,
                             16320u, 16384u, 32640u, 65536u, 65536u + 4096u}) {
      for (std::size_t at : {span - 1, span, span + 1}) {
        out.push_back(at);
      }
    }
    return out;
  }();
  return offsets;
}

// What follows the byte that matters: more of the kind, so that it lies
// inside a whole block rather than in the tail.
std::string tail_of(const Text_kind &kind) { return text_of(kind, 160); }

TEST(LongText, LengthAtEveryCounterEdge) {
  for (const Text_kind &kind : text_kinds()) {
    const std::string text = text_of(kind, 65536 + 4096 + 160);
    for (std::size_t n : late_offsets()) {
      SCOPED_TRACE(std::string(kind.name) + " text, " + std::to_string(n) +
                   " bytes");
      Exact_buffer whole = exact_string(text.substr(0, n));
      EXPECT_EQ(utf8len(whole.get()), reference::len(whole.get()));
      Exact_buffer raw(text.substr(0, n));  // n bytes, no terminator
      EXPECT_EQ(utf8nlen(raw.get(), n), reference::nlen(raw.get(), n));
      // A malformed piece there counts by its lead step.
      for (const char *bad : {"\xE2"
                              "AB",
                              "\xF0\x9F"}) {
        Exact_buffer s = exact_string(text.substr(0, n) + bad + tail_of(kind));
        EXPECT_EQ(utf8len(s.get()), reference::len(s.get())) << hex(bad);
      }
    }
  }
}

TEST(LongText, ValidationFindsALateFault) {
  // What stands at the offset: nothing, a stray continuation byte, the
  // overlong forms of two, three and four bytes, F8, a four-byte sequence
  // cut short; and what this library accepts where stricter validators do
  // not: a surrogate, values above U+10FFFF up to 0x1FFFFF.
  const std::string faults[] = {"",
                                "\x80",
                                "\xC1\x81",
                                "\xE0\x9F\xBF",
                                "\xF0\x8F\xBF\xBF",
                                "\xF8",
                                "\xF0\x9F\x98"
                                "a",
                                "\xED\xA0\x80",
                                "\xF4\x90\x80\x80",
                                "\xF7\xBF\xBF\xBF"};
  for (const Text_kind &kind : text_kinds()) {
    const std::string tail = tail_of(kind);
    for (std::size_t p : late_offsets()) {
      for (const std::string &fault : faults) {
        SCOPED_TRACE(std::string(kind.name) + " text, " + hex(fault) + "at " +
                     std::to_string(p));
        const std::string text = text_of(kind, p) + fault + tail;
        Exact_buffer s = exact_string(text);
        ASSERT_EQ(at(utf8valid(s.get()), s.get()),
                  at(reference::valid(s.get()), s.get()));
        for (std::size_t n : {p, p + 1, text.size()}) {
          Exact_buffer raw(text.substr(0, n));
          ASSERT_EQ(at(utf8nvalid(raw.get(), n), raw.get()),
                    at(reference::nvalid(raw.get(), n), raw.get()))
              << "n " << n;
        }
      }
    }
  }
}

TEST(LongText, SpansEndAtALateCharacter) {
  // Each kind's own characters as the accepted set, and reject sets of one
  // to five ASCII bytes, of a multi-byte character, and of both.
  const char *const rejects[] = {"~",     "~^",           "~^|{",
                                 "~^|{}", "\xE2\x82\xAC", "\xE2\x82\xAC~"};
  for (const Text_kind &kind : text_kinds()) {
    const std::string accept = kind.piece + "a";
    const std::string tail = tail_of(kind);
    for (std::size_t p : late_offsets()) {
      for (const char *stop : {"~", "\xE2\x82\xAC"}) {
        SCOPED_TRACE(std::string(kind.name) + " text, " + hex(stop) + "at " +
                     std::to_string(p));
        Exact_buffer s = exact_string(text_of(kind, p) + stop + tail);
        ASSERT_EQ(utf8spn(s.get(), accept.c_str()),
                  reference::spn(s.get(), accept.c_str()));
        for (const char *reject : rejects) {
          ASSERT_EQ(utf8cspn(s.get(), reject), reference::cspn(s.get(), reject))
              << "reject " << hex(reject);
          ASSERT_EQ(at(utf8pbrk(s.get(), reject), s.get()),
                    at(reference::pbrk(s.get(), reject), s.get()))
              << "accept " << hex(reject);
        }
      }
    }
  }
}

TEST(LongText, SearchesFindALateMatch) {
  // A euro sign and a Q at the offset; needles that match there, that match
  // only without regard to case, and that match nowhere.
  const char *const needles[] = {
      "\xE2\x82\xAC"
      "Q",
      "\xE2\x82\xAC"
      "q",
      "q", "\xF0\x9F\x98\x81"};
  const std::int32_t chars[] = {0x20AC, 'Q', 'q', 0x1F601};
  for (const Text_kind &kind : text_kinds()) {
    const std::string tail = tail_of(kind);
    for (std::size_t p : late_offsets()) {
      SCOPED_TRACE(std::string(kind.name) + " text, match at " +
                   std::to_string(p));
      Exact_buffer s = exact_string(text_of(kind, p) +
                                    "\xE2\x82\xAC"
                                    "Q" +
                                    tail);
      const char *h = s.get();
      for (const char *needle : needles) {
        ASSERT_EQ(at(utf8str(h, needle), h), at(reference::str(h, needle), h))
            << hex(needle);
        ASSERT_EQ(at(utf8casestr(h, needle), h),
                  at(reference::casestr(h, needle), h))
            << hex(needle);
      }
      for (std::int32_t c : chars) {
        ASSERT_EQ(at(utf8chr(h, c), h), at(reference::chr(h, c), h)) << c;
        ASSERT_EQ(at(utf8rchr(h, c), h), at(reference::rchr(h, c), h)) << c;
      }
    }
  }
}

TEST(LongText, CaseInsensitiveComparisonFindsALateDifference) {
  // The second string is the first with the case of its ASCII letters
  // swapped up to the offset, so that blocks agree by the case rule of
  // ASCII or byte for byte (multi-byte letters of the two cases take the
  // rule body character by character; the short tests above take them);
  // at the offset they differ (or not) by the pair.
  struct Pair {
    std::string a, b;
  } const pairs[] = {{"", ""}, {"[", "{"}, {"\xD0\xB6", "\xD0\xB7"}, {"", "x"}};
  for (const Text_kind &kind : text_kinds()) {
    if (kind.piece == "\x80") {
      continue;  // stray bytes take the rule body one by one
    }
    const std::string tail = tail_of(kind);
    for (std::size_t p : late_offsets()) {
      const std::string prefix = text_of(kind, p);
      std::string flipped = prefix;
      for (char &c : flipped) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
          c = static_cast<char>(c ^ 0x20);
        }
      }
      for (const Pair &pair : pairs) {
        SCOPED_TRACE(std::string(kind.name) + " text, " + hex(pair.a) +
                     "against " + hex(pair.b) + "at " + std::to_string(p));
        // The prefixes agree and end where a character ends, so the
        // answers are the reference's on what follows them.
        Exact_buffer ra = exact_string(pair.a + tail);
        Exact_buffer rb = exact_string(pair.b + tail);
        const int want = reference::casecmp(ra.get(), rb.get());
        const std::string a = prefix + pair.a + tail;
        const std::string b = flipped + pair.b + tail;
        Exact_buffer ea = exact_string(a);
        Exact_buffer eb = exact_string(b);
        ASSERT_EQ(utf8casecmp(ea.get(), eb.get()), want);
        ASSERT_EQ(utf8casecmp(eb.get(), ea.get()), -want);
        ASSERT_EQ(utf8ncasecmp(ea.get(), eb.get(), SIZE_MAX), want);
        // Limits at the offset and just after it, on strings of exactly
        // that many bytes.
        for (std::size_t extra : {0u, 1u}) {
          const std::size_t n = p + extra;
          Exact_buffer xa(a.substr(0, n));
          Exact_buffer xb(b.substr(0, n));
          ASSERT_EQ(utf8ncasecmp(xa.get(), xb.get(), n),
                    reference::ncasecmp(ra.get(), rb.get(), extra))
              << "n " << n;
        }
      }
    }
  }
}

}  // namespace

// The counted forms on the same late places, with no terminator after the
// bytes and a zero byte (U+0000, no end) early in them: every block and
// library scan must run to the count, through the zero byte, and stop there.
TEST(LongText, CountedFormsRunToTheCountThroughZeroBytes) {
  const std::string needles[] = {
      "\xE2\x82\xAC"
      "Q",
      "\xE2\x82\xAC"
      "q",
      "q", "\xF0\x9F\x98\x81", std::string("\0Z", 2)};
  const std::int32_t chars[] = {0x20AC, 'Q', 'q', 0x1F601, 0, 'Z'};
  const std::string sets[] = {"~",
                              "Q",
                              "~^|{",
                              "~^|{}",
                              std::string("\0", 1),
                              std::string("Q\0", 2),
                              "\xE2\x82\xAC",
                              "\xE2\x82\xAC~"};
  for (const Text_kind &kind : text_kinds()) {
    const std::string accept = kind.piece + "a" + std::string("\0", 1);
    for (std::size_t p : late_offsets()) {
      SCOPED_TRACE(std::string(kind.name) + " text, at " + std::to_string(p));
      const std::string text = text_of(kind, p / 2) + std::string("\0", 1) +
                               text_of(kind, p - p / 2 - 1) +
                               "\xE2\x82\xAC"
                               "Q" +
                               tail_of(kind);
      Exact_buffer s(text);
      const char *h = s.get();
      const std::size_t n = s.size();
      ASSERT_EQ(utf8memlen(h, n), reference::memlen(h, n));
      ASSERT_EQ(at(utf8memvalid(h, n), h), at(reference::memvalid(h, n), h));
      for (const std::string &needle : needles) {
        Exact_buffer nb(needle);
        ASSERT_EQ(at(utf8memstr(h, n, nb.get(), nb.size()), h),
                  at(reference::memstr(h, n, nb.get(), nb.size()), h))
            << hex(needle);
        ASSERT_EQ(at(utf8memcasestr(h, n, nb.get(), nb.size()), h),
                  at(reference::memcasestr(h, n, nb.get(), nb.size()), h))
            << hex(needle);
      }
      for (std::int32_t c : chars) {
        ASSERT_EQ(at(utf8memchr(h, n, c), h), at(reference::memchr(h, n, c), h))
            << c;
        ASSERT_EQ(at(utf8memrchr(h, n, c), h),
                  at(reference::memrchr(h, n, c), h))
            << c;
      }
      for (const std::string &set : sets) {
        Exact_buffer sb(set);
        ASSERT_EQ(utf8memcspn(h, n, sb.get(), sb.size()),
                  reference::memcspn(h, n, sb.get(), sb.size()))
            << hex(set);
        ASSERT_EQ(at(utf8mempbrk(h, n, sb.get(), sb.size()), h),
                  at(reference::mempbrk(h, n, sb.get(), sb.size()), h))
            << hex(set);
        ASSERT_EQ(utf8memspn(h, n, sb.get(), sb.size()),
                  reference::memspn(h, n, sb.get(), sb.size()))
            << hex(set);
      }
      Exact_buffer ab(accept);
      ASSERT_EQ(utf8memspn(h, n, ab.get(), ab.size()),
                reference::memspn(h, n, ab.get(), ab.size()));
      // Comparison with a copy whose ASCII case is swapped and whose last
      // byte differs; case conversion in place.
      std::string other = text;
      for (char &b : other) {
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) b ^= 0x20;
      }
      other.back() = '~';
      Exact_buffer ob(other);
      ASSERT_EQ(utf8memcasecmp(h, n, ob.get(), ob.size()) < 0,
                reference::memcasecmp(h, n, ob.get(), ob.size()) < 0);
      ASSERT_EQ(utf8memcasecmp(h, n, ob.get(), ob.size()) == 0,
                reference::memcasecmp(h, n, ob.get(), ob.size()) == 0);
      ASSERT_EQ(utf8memcmp(h, n, ob.get(), ob.size()),
                reference::memcmp(h, n, ob.get(), ob.size()));
      Exact_buffer twin(text);
      twin.get()[n - 1] = '~';
      ASSERT_EQ(utf8memcmp(h, n, twin.get(), n),
                reference::memcmp(h, n, twin.get(), n));
      for (bool upper : {false, true}) {
        Exact_buffer ours(text), want(text);
        (upper ? utf8memupr : utf8memlwr)(ours.get(), n);
        (upper ? reference::memupr : reference::memlwr)(want.get(), n);
        ASSERT_EQ(ours.str(), want.str()) << (upper ? "upper" : "lower");
      }
    }
  }
}
