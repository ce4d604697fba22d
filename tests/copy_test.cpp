// SPDX-License-Identifier: MIT
// Copying, concatenation and duplication: utf8cpy, utf8ncpy, utf8cat,
// utf8ncat, utf8dup, utf8dup_ex, utf8ndup, utf8ndup_ex.
//
// Destinations are heap buffers filled with a marker byte, so that a test
// sees every byte written; sources with a byte limit are also run from
// buffers of exactly n bytes with no terminator, so that the sanitizer build
// catches any read at or beyond the limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reference/utf8_reference.h"
#include "test_support.h"
#include "utf8.h"

using namespace std::string_literals;
using test_support::Exact_buffer;
using test_support::exact_string;
using test_support::hex;
using test_support::kMarker;
using test_support::kSlack;

namespace {

// The source as the bounded functions may see it: the whole string with its
// terminator, and, when n does not reach past its bytes, exactly its first n
// bytes with no terminator.
constexpr auto bounded_sources = test_support::bounded_buffers;

// ---- utf8cpy and utf8cat -------------------------------------------------------

TEST(Utf8Cpy, WritesTheSourceBytesAndOneTerminatorOnly) {
  const std::string sources[] = {
      ""s, "\x61\x62\x63"s, "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"s,
      "\x80\xFF\xC3"s,  // bytes copied as they stand, valid or not
  };
  for (const std::string &src : sources) {
    SCOPED_TRACE(hex(src));
    Exact_buffer source = exact_string(src);
    std::string dst(src.size() + 1 + kSlack, kMarker);
    EXPECT_EQ(utf8cpy(&dst[0], source.get()), &dst[0]);
    EXPECT_EQ(hex(dst), hex(src + "\x00"s + std::string(kSlack, kMarker)));
  }
}

TEST(Utf8Cat, AppendsFromTheTerminatorOfTheStringInDst) {
  struct Case {
    const char *name;
    std::string dst;
    std::string src;
    std::string expected;
  };
  const Case cases[] = {
      {"empty onto empty", ""s, ""s, ""s},
      {"onto an empty string copies", ""s, "\x61\x62"s, "\x61\x62"s},
      {"empty source leaves the string", "\x61\x62"s, ""s, "\x61\x62"s},
      {"multi-byte source", "\x78"s, "\xC3\xA4\xE2\x82\xAC"s,
       "\x78\xC3\xA4\xE2\x82\xAC"s},
      {"bytes join whatever they form", "\xC3"s, "\xA4\x80"s, "\xC3\xA4\x80"s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Exact_buffer source = exact_string(c.src);
    std::string dst =
        c.dst + "\x00"s + std::string(c.src.size() + kSlack, kMarker);
    EXPECT_EQ(utf8cat(&dst[0], source.get()), &dst[0]);
    EXPECT_EQ(hex(dst),
              hex(c.expected + "\x00"s + std::string(kSlack, kMarker)));
  }
}

// ---- utf8ncat ------------------------------------------------------------------------

TEST(Utf8NCat, AppendsAtMostNBytesAndATerminator) {
  struct Case {
    const char *name;
    std::string dst;
    std::string src;
    std::size_t n;
    std::string expected;
  };
  const Case cases[] = {
      {"limit 0 appends nothing", "\x78"s, "\x61\x62"s, 0, "\x78"s},
      {"limit inside the source", "\x78"s, "\x61\x62"s, 1, "\x78\x61"s},
      {"limit at the source's end", "\x78"s, "\x61\x62"s, 2, "\x78\x61\x62"s},
      {"limit past the source's terminator", "\x78"s, "\x61\x62"s, 10,
       "\x78\x61\x62"s},
      {"limit cuts a character, the partial sequence stays", "\x78"s,
       "\xC3\xA4"s, 1, "\x78\xC3"s},
      {"limit cuts a four-byte character", "\x78"s, "\xF0\x9F\x98\x80"s, 3,
       "\x78\xF0\x9F\x98"s},
      {"onto an empty string", ""s, "\x61\x62"s, 1, "\x61"s},
      {"empty source", "\x78"s, ""s, 5, "\x78"s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (Exact_buffer &source : bounded_sources(c.src, c.n)) {
      std::string dst =
          c.dst + "\x00"s + std::string(c.src.size() + kSlack, kMarker);
      EXPECT_EQ(utf8ncat(&dst[0], source.get(), c.n), &dst[0]);
      const std::size_t appended = c.expected.size() - c.dst.size();
      EXPECT_EQ(hex(dst),
                hex(c.expected + "\x00"s +
                    std::string(c.src.size() - appended + kSlack, kMarker)));
    }
  }
}

// ---- utf8ncpy ------------------------------------------------------------------------

// Runs utf8ncpy into a destination of exactly n bytes (so the sanitizer
// catches a write or read beyond them) and into one of n bytes and a run of
// marker bytes (so the test sees that nothing beyond n changes); returns the
// n bytes written.
std::string ncpy_result(const Exact_buffer &src, std::size_t n) {
  Exact_buffer exact(std::string(n, kMarker));
  EXPECT_EQ(utf8ncpy(exact.get(), src.get(), n), exact.get());

  Exact_buffer larger(std::string(n + kSlack, kMarker));
  EXPECT_EQ(utf8ncpy(larger.get(), src.get(), n), larger.get());
  const std::string written = larger.str();
  EXPECT_EQ(hex(written.substr(n)), hex(std::string(kSlack, kMarker)))
      << "bytes beyond n changed, n=" << n;
  EXPECT_EQ(hex(exact.str()), hex(written.substr(0, n)));
  return written.substr(0, n);
}

// A source, a byte limit and the bytes a bounded copy writes for them.
struct Limit_case {
  const char *name;
  std::string src;
  std::size_t n;
  std::string expected;
};

// The expected bytes are exactly n bytes.
TEST(Utf8NCpy, WritesExactlyNBytesAndDropsATrailingPartialCharacter) {
  const Limit_case cases[] = {
      {"n = 1 on ASCII leaves no terminator", "\x61"s, 1, "\x61"s},
      {"n = 1 inside a two-byte character", "\xC3\xA4"s, 1, "\x00"s},
      {"n = 1 on the empty string", ""s, 1, "\x00"s},
      {"empty string fills n zero bytes", ""s, 4, "\x00\x00\x00\x00"s},
      {"short source is padded with zero bytes", "\xC3\xA4"s, 10,
       "\xC3\xA4"s + std::string(8, '\0')},
      {"two-byte character ends at the limit", "\xC3\xA4"s, 2, "\xC3\xA4"s},
      {"limit two bytes into a three-byte character", "\xE2\x82\xAC"s, 2,
       "\x00\x00"s},
      {"three-byte character ends at the limit", "\xE2\x82\xAC"s, 3,
       "\xE2\x82\xAC"s},
      {"terminator at the limit", "\xE2\x82\xAC"s, 4, "\xE2\x82\xAC\x00"s},
      {"whole characters padded", "\x61\xE2\x82\xAC"s, 10,
       "\x61\xE2\x82\xAC"s + std::string(6, '\0')},
      {"limit three bytes into a four-byte character", "\x61\xF0\x9F\x98\x80"s,
       4, "\x61\x00\x00\x00"s},
      {"limit one byte into a two-byte character", "\x61\x62\xC3\xA4"s, 3,
       "\x61\x62\x00"s},
      {"continuation bytes only: the walk stops at position 0", "\xA4\xA4"s, 5,
       "\xA4\xA4\x00\x00\x00"s},
      {"stray continuation after ASCII stays", "\x41\x80"s, 5,
       "\x41\x80\x00\x00\x00"s},
      {"source ending in a cut sequence", "\x61\xC3"s, 10,
       "\x61"s + std::string(9, '\0')},
      {"source ending in a cut four-byte sequence", "\xF0\x9F\x98"s, 5,
       std::string(5, '\0')},
      {"extra continuation counts towards the whole character", "\xC3\xA4\xA4"s,
       5, "\xC3\xA4\xA4\x00\x00"s},
      {"broken sequence before the end is copied as it stands", "\xC3\x41"s, 2,
       "\xC3\x41"s},
      {"cut lead after a stray continuation", "\x61\x80\xC3"s, 3,
       "\x61\x80\x00"s},
      {"bytes of no form announce one byte", "\xF8\xFF"s, 2, "\xF8\xFF"s},
  };
  for (const Limit_case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.expected.size(), c.n);
    for (Exact_buffer &source : bounded_sources(c.src, c.n)) {
      EXPECT_EQ(hex(ncpy_result(source, c.n)), hex(c.expected))
          << "src " << hex(c.src);
    }
  }
}

TEST(Utf8NCpy, LimitZeroWritesNothing) {
  Exact_buffer src = exact_string("\x61\x62"s);
  std::string dst(4, kMarker);
  EXPECT_EQ(utf8ncpy(&dst[0], src.get(), 0), &dst[0]);
  EXPECT_EQ(dst, std::string(4, kMarker));
}

// For every limit, the n bytes written are a prefix of the source followed by
// zero bytes; for a valid source that prefix ends at the last character
// boundary within the limit.
TEST(Utf8NCpy, KeepsTheLongestWholeCharacterPrefixOfValidText) {
  REQUIRE_STRESS_TEST_LINES(strings);
  strings.push_back("\x61\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\x62"s);
  std::size_t valid_checked = 0;
  for (const std::string &line : strings) {
    // The string as C sees it: up to its first zero byte.
    const std::string src = line.substr(0, line.find('\0'));
    SCOPED_TRACE(hex(src));
    Exact_buffer whole = exact_string(src);
    const bool valid = utf8valid(whole.get()) == nullptr;
    valid_checked += valid ? 1 : 0;
    for (std::size_t n = 1; n <= src.size() + 3; ++n) {
      for (Exact_buffer &source : bounded_sources(src, n)) {
        const std::string out = ncpy_result(source, n);
        const std::size_t within = std::min(n, src.size());
        std::size_t kept = out.find('\0');
        if (kept == std::string::npos) {
          kept = n;
        }
        ASSERT_LE(kept, within) << "n=" << n;
        ASSERT_EQ(hex(out.substr(0, kept)), hex(src.substr(0, kept)))
            << "n=" << n;
        ASSERT_EQ(out.substr(kept), std::string(n - kept, '\0')) << "n=" << n;
        if (valid) {
          std::size_t boundary = within;
          while (boundary > 0 && boundary < src.size() &&
                 reference::is_continuation(
                     static_cast<unsigned char>(src[boundary]))) {
            --boundary;
          }
          ASSERT_EQ(kept, boundary) << "n=" << n;
        } else {
          ASSERT_GE(kept + 3, within) << "n=" << n;
        }
      }
    }
  }
  EXPECT_GT(valid_checked, 10u);
}

// ---- duplication ---------------------------------------------------------------------

// An allocation hook that records its calls and hands out malloc'd buffers of
// exactly the size asked for, or null when told to fail.
struct Recorder {
  int calls = 0;
  char *user_data_seen = nullptr;
  std::size_t size_seen = 0;
  char *returned = nullptr;
  bool fail = false;
};

char *recording_alloc(char *user_data, std::size_t size) {
  Recorder *r = reinterpret_cast<Recorder *>(user_data);
  ++r->calls;
  r->user_data_seen = user_data;
  r->size_seen = size;
  r->returned = r->fail ? nullptr : static_cast<char *>(std::malloc(size));
  return r->returned;
}

TEST(Utf8DupEx, CallsTheHookOnceWithUserDataAndTheSize) {
  const std::string sources[] = {
      ""s,
      "\x61\x62\x63"s,
      "\xC3\xA4\x80\xFF"s,
  };
  for (const std::string &src : sources) {
    SCOPED_TRACE(hex(src));
    Exact_buffer source = exact_string(src);
    Recorder r;
    char *user_data = reinterpret_cast<char *>(&r);
    char *copy = utf8dup_ex(source.get(), recording_alloc, user_data);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.user_data_seen, user_data);
    EXPECT_EQ(r.size_seen, src.size() + 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, r.returned);
    EXPECT_EQ(hex(std::string(copy, src.size() + 1)), hex(src + "\x00"s));
    std::free(copy);
  }
}

// The expected bytes are the copy without its terminator.
TEST(Utf8NDupEx, CopiesAtMostNBytesAndAsksForOneMore) {
  const Limit_case cases[] = {
      {"limit cuts a character, the partial sequence stays", "\xC3\xA4"s, 1,
       "\xC3"s},
      {"limit past the terminator", "\xC3\xA4"s, 10, "\xC3\xA4"s},
      {"limit at the terminator", "\x61\x62\x63"s, 3, "\x61\x62\x63"s},
      {"limit 0", "\x61\x62\x63"s, 0, ""s},
      {"empty string", ""s, 5, ""s},
  };
  for (const Limit_case &c : cases) {
    SCOPED_TRACE(c.name);
    for (Exact_buffer &source : bounded_sources(c.src, c.n)) {
      Recorder r;
      char *user_data = reinterpret_cast<char *>(&r);
      char *copy = utf8ndup_ex(source.get(), c.n, recording_alloc, user_data);
      EXPECT_EQ(r.calls, 1);
      EXPECT_EQ(r.user_data_seen, user_data);
      EXPECT_EQ(r.size_seen, c.expected.size() + 1);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy, r.returned);
      EXPECT_EQ(hex(std::string(copy, c.expected.size() + 1)),
                hex(c.expected + "\x00"s));
      std::free(copy);
    }
  }
}

TEST(Utf8Dup, NullFromTheHookGivesNull) {
  Exact_buffer source = exact_string("\x61\xC3\xA4"s);
  Recorder r;
  r.fail = true;
  EXPECT_EQ(
      utf8dup_ex(source.get(), recording_alloc, reinterpret_cast<char *>(&r)),
      nullptr);
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(utf8ndup_ex(source.get(), 2, recording_alloc,
                        reinterpret_cast<char *>(&r)),
            nullptr);
  EXPECT_EQ(r.calls, 2);
}

// Without a hook the duplicate comes from malloc and is released with free();
// the sanitizer build reports a mismatched release or a leak.
TEST(Utf8Dup, AllocatesWithMallocWithoutAHook) {
  const std::string src = "\x61\xC3\xA4\xE2\x82\xAC"s;
  Exact_buffer source = exact_string(src);
  char ignored = 0;

  char *copies[] = {
      utf8dup(source.get()),
      utf8dup_ex(source.get(), nullptr, &ignored),
      utf8ndup(source.get(), SIZE_MAX),
      utf8ndup_ex(source.get(), 100, nullptr, &ignored),
  };
  for (char *copy : copies) {
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source.get());
    EXPECT_EQ(hex(std::string(copy, src.size() + 1)), hex(src + "\x00"s));
    std::free(copy);
  }
  EXPECT_EQ(ignored, 0);

  char *empty = utf8dup(exact_string(""s).get());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  std::free(empty);

  char *cut = utf8ndup(source.get(), 2);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(hex(std::string(cut, 3)), hex("\x61\xC3\x00"s));
  std::free(cut);
}

}  // namespace
