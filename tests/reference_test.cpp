// SPDX-License-Identifier: MIT
// Every function of the library against the reference (reference/
// utf8_reference.h, the plain loop of each rule). Both run on seeded random
// text, malformed pieces included, and on edge texts in which an ASCII run
// of 7 to 1025 bytes (the lengths at which word steps, blocks and bounded
// scans end) meets a byte that changes the rule, with limits around that
// byte. Every string lies in a heap buffer of exactly its bytes and
// terminator, and a bounded call also gets one of exactly n bytes, so the
// sanitizer build catches any read past the terminator or the limit.
//
// The case mappings are checked against the reference's rule tables for
// every code point in decode_case_test.cpp.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "reference/utf8_reference.h"
#include "test_support.h"
#include "utf8.h"

using namespace std::string_literals;
using test_support::bounded_buffers;
using test_support::Exact_buffer;
using test_support::exact_string;
using test_support::hex;
using test_support::offset_of;

namespace {

// Offset of a returned position, kNone for null.
constexpr auto at = offset_of;

// ---- inputs -------------------------------------------------------------------

// Random strings from pieces: ASCII letters of both cases and punctuation,
// two-, three- and four-byte characters, and broken bytes (stray
// continuation bytes, cut sequences, 0xF8-0xFF, overlong forms, now and then
// an overlong zero).
class Text_maker {
 public:
  explicit Text_maker(std::uint32_t seed) : rng_(seed) {}

  std::string text(std::size_t pieces, bool malformed) {
    static const char *const letters[] = {"a",
                                          "b",
                                          "e",
                                          "n",
                                          "A",
                                          "B",
                                          "E",
                                          "N",
                                          "z",
                                          "Z",
                                          " ",
                                          ".",
                                          "~",
                                          "1",
                                          "\xC3\xA4",
                                          "\xC3\x84",
                                          "\xC3\x9F",
                                          "\xCE\xB1",
                                          "\xCE\x91",
                                          "\xD0\xB6",
                                          "\xD0\x96",
                                          "\xC4\x80",
                                          "\xC4\x81",
                                          "\xE4\xB8\xAD",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80",
                                          "\xCF\x91",
                                          "\xCE\xB8",
                                          "\xC5\xB8",
                                          "\xC3\xBF"};
    static const char *const broken[] = {"\x80",
                                         "\xBF",
                                         "\xC3",
                                         "\xE4\xB8",
                                         "\xF0\x9F",
                                         "\xF8",
                                         "\xFF",
                                         "\xC1\x81",
                                         "\xE0\x81\x81",
                                         "\xED\xA0\x80",
                                         "\xC0\x80",
                                         "\xC3\xA4\xA4",
                                         "\xF7\xBF\xBF\xBF",
                                         "\xF8\x80\x80\x80"};
    std::string out;
    for (std::size_t i = 0; i < pieces; i++) {
      if (malformed && pick(6) == 0) {
        out += broken[pick(sizeof broken / sizeof broken[0])];
      } else {
        out += letters[pick(sizeof letters / sizeof letters[0])];
      }
    }
    return out;
  }

  // Lengths from a few bytes to a few hundred, so that word and block paths
  // and their tails all run; one text in three is long ASCII runs with a few
  // other characters between them.
  std::string any_text(bool malformed) {
    if (pick(3) == 0) {
      std::string out;
      for (std::size_t k = pick(6); k > 0; k--) {
        out += std::string(pick(300), static_cast<char>('a' + pick(26)));
        out += text(1 + pick(3), malformed);
      }
      return out;
    }
    return text(pick(4) == 0 ? pick(200) : pick(24), malformed);
  }

  // A copy of s with some ASCII letters' case swapped and, now and then, one
  // byte changed or the tail cut off.
  std::string variant(const std::string &s) {
    std::string out = s;
    for (char &c : out) {
      if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && pick(3) == 0) {
        c = static_cast<char>(c ^ 0x20);
      }
    }
    if (!out.empty() && pick(3) == 0) {
      out[pick(out.size())] = static_cast<char>(1 + pick(255));
    }
    if (!out.empty() && pick(4) == 0) {
      out.resize(pick(out.size()));
    }
    return out;
  }

  std::size_t pick(std::size_t n) { return rng_() % n; }

 private:
  std::mt19937 rng_;
};

constexpr int kRounds = 3000;

// Calls round(maker, malformed) kRounds times, with one maker seeded with
// seed and malformed true in every other round; stops at a fatal failure.
template <typename Round>
void run_rounds(std::uint32_t seed, Round round) {
  Text_maker maker(seed);
  for (int r = 0; r < kRounds && !::testing::Test::HasFatalFailure(); r++) {
    round(maker, r % 2 == 0);
  }
}

// The ASCII run lengths around the ends of eight-byte words, 16- to
// 512-byte blocks and the 1024-byte reach.
const std::size_t kRunLengths[] = {
    0,  1,   7,   8,   9,   15,  16,  17,  31,  32,   33,   63,  64,
    65, 127, 128, 255, 256, 257, 511, 512, 513, 1023, 1024, 1025};

// The bytes that end or change a fast path: every lead class whole and cut
// short, stray continuation bytes, bytes of no form, overlong forms, an
// overlong zero, a letter whose case changes.
const std::string kEdgePieces[] = {"\xC3\xA4"s,
                                   "\xE2\x82\xAC"s,
                                   "\xF0\x9F\x98\x80"s,
                                   "\xC3"s,
                                   "\xE2\x82"s,
                                   "\xF0\x9F\x98"s,
                                   "\x80"s,
                                   "\xBF\xBF"s,
                                   "\xF8"s,
                                   "\xFF"s,
                                   "\xC1\x81"s,
                                   "\xC0\x80"s,
                                   "\xC3\xA4\xA4"s,
                                   "Z"s,
                                   "\xC3\x84"s};

struct Edge_text {
  std::string text;
  std::size_t piece_at;  // where the piece begins
};

// An ASCII run, one edge piece, then a short ASCII tail (or none).
std::vector<Edge_text> edge_texts() {
  std::vector<Edge_text> texts;
  for (std::size_t run : kRunLengths) {
    for (const std::string &piece : kEdgePieces) {
      for (const char *tail : {"", "xyz"}) {
        texts.push_back({std::string(run, 'q') + piece + tail, run});
      }
    }
  }
  return texts;
}

// Limits up to and past the piece and the terminator.
std::vector<std::size_t> edge_limits(const Edge_text &e) {
  std::vector<std::size_t> limits = {0, e.text.size(), e.text.size() + 1,
                                     SIZE_MAX};
  for (std::size_t d = 0; d <= 5; d++) {
    if (e.piece_at + d >= 1) {
      limits.push_back(e.piece_at + d - 1);
    }
  }
  return limits;
}

// ---- the checks, one per family ----------------------------------------------------

void check_decoding(const std::string &s) {
  Exact_buffer buf = exact_string(s);
  for (std::size_t i = 0; i <= s.size(); i++) {
    ASSERT_EQ(utf8codepointcalcsize(buf.get() + i),
              reference::codepointcalcsize(buf.get() + i))
        << "utf8codepointcalcsize at " << i;
  }
  for (const char *p = buf.get();;) {
    std::int32_t got = 0x5A5A5A, want = 0x5B5B5B;
    const char *next = utf8codepoint(p, &got);
    ASSERT_EQ(at(next, buf.get()), at(reference::codepoint(p, &want), buf.get()))
        << "utf8codepoint at " << (p - buf.get());
    ASSERT_EQ(got, want) << "utf8codepoint at " << (p - buf.get());
    if (*p == 0) {
      break;
    }
    p = next;
  }
  // Backward from every position after the first byte, when that byte is no
  // continuation byte.
  if (!s.empty() &&
      !reference::is_continuation(static_cast<unsigned char>(s[0]))) {
    for (std::size_t i = 1; i <= s.size(); i++) {
      std::int32_t got = 0x5A5A5A, want = 0x5B5B5B;
      const char *back = utf8rcodepoint(buf.get() + i, &got);
      ASSERT_EQ(at(back, buf.get()),
                at(reference::rcodepoint(buf.get() + i, &want), buf.get()))
          << "utf8rcodepoint at " << i;
      ASSERT_EQ(got, want) << "utf8rcodepoint at " << i;
    }
  }
}

void check_comparisons(const std::string &a, const std::string &b,
                       const std::vector<std::size_t> &limits) {
  Exact_buffer ea = exact_string(a), eb = exact_string(b);
  ASSERT_EQ(utf8cmp(ea.get(), eb.get()), reference::cmp(ea.get(), eb.get()))
      << "utf8cmp";
  ASSERT_EQ(utf8casecmp(ea.get(), eb.get()),
            reference::casecmp(ea.get(), eb.get()))
      << "utf8casecmp";
  ASSERT_EQ(utf8casecmp(eb.get(), ea.get()),
            reference::casecmp(eb.get(), ea.get()))
      << "utf8casecmp swapped";
  for (std::size_t n : limits) {
    std::vector<Exact_buffer> ba = bounded_buffers(a, n),
                              bb = bounded_buffers(b, n);
    for (std::size_t k = 0; k < ba.size() || k < bb.size(); k++) {
      const char *x = ba[k < ba.size() ? k : 0].get();
      const char *y = bb[k < bb.size() ? k : 0].get();
      ASSERT_EQ(utf8ncmp(x, y, n), reference::ncmp(x, y, n))
          << "utf8ncmp n=" << n;
      ASSERT_EQ(utf8ncasecmp(x, y, n), reference::ncasecmp(x, y, n))
          << "utf8ncasecmp n=" << n;
      ASSERT_EQ(utf8ncasecmp(y, x, n), reference::ncasecmp(y, x, n))
          << "utf8ncasecmp swapped n=" << n;
    }
  }
}

void check_case_conversion(const std::string &s) {
  for (bool to_upper : {false, true}) {
    Exact_buffer got = exact_string(s), want = exact_string(s);
    if (to_upper) {
      utf8upr(got.get());
      reference::upr(want.get());
    } else {
      utf8lwr(got.get());
      reference::lwr(want.get());
    }
    ASSERT_EQ(got.str(), want.str()) << (to_upper ? "utf8upr" : "utf8lwr");
  }
}

void check_searches(const std::string &hay, const std::string &needle,
                    const std::vector<std::int32_t> &chrs) {
  Exact_buffer eh = exact_string(hay), en = exact_string(needle);
  const char *h = eh.get();
  ASSERT_EQ(at(utf8str(h, en.get()), h), at(reference::str(h, en.get()), h))
      << "utf8str " << hex(needle);
  ASSERT_EQ(at(utf8casestr(h, en.get()), h),
            at(reference::casestr(h, en.get()), h))
      << "utf8casestr " << hex(needle);
  for (std::int32_t chr : chrs) {
    ASSERT_EQ(at(utf8chr(h, chr), h), at(reference::chr(h, chr), h))
        << "utf8chr " << chr;
    ASSERT_EQ(at(utf8rchr(h, chr), h), at(reference::rchr(h, chr), h))
        << "utf8rchr " << chr;
  }
}

// The counted forms on buffers of exactly the bytes (no terminator), by the
// reference's counted rules.
void check_counted_searches(const std::string &hay, const std::string &needle,
                            const std::vector<std::int32_t> &chrs) {
  Exact_buffer eh(hay), en(needle);
  const char *h = eh.get();
  const std::size_t hs = hay.size(), ns = needle.size();
  ASSERT_EQ(at(utf8memstr(h, hs, en.get(), ns), h),
            at(reference::memstr(h, hs, en.get(), ns), h))
      << "utf8memstr " << hex(needle);
  ASSERT_EQ(at(utf8memcasestr(h, hs, en.get(), ns), h),
            at(reference::memcasestr(h, hs, en.get(), ns), h))
      << "utf8memcasestr " << hex(needle);
  for (std::int32_t chr : chrs) {
    ASSERT_EQ(at(utf8memchr(h, hs, chr), h),
              at(reference::memchr(h, hs, chr), h))
        << "utf8memchr " << chr;
    ASSERT_EQ(at(utf8memrchr(h, hs, chr), h),
              at(reference::memrchr(h, hs, chr), h))
        << "utf8memrchr " << chr;
  }
}

void check_counted_sets(const std::string &s, const std::string &set) {
  Exact_buffer es(s), eset(set);
  const char *p = es.get();
  const std::size_t n = s.size(), k = set.size();
  ASSERT_EQ(utf8memspn(p, n, eset.get(), k),
            reference::memspn(p, n, eset.get(), k))
      << "utf8memspn " << hex(set);
  ASSERT_EQ(utf8memcspn(p, n, eset.get(), k),
            reference::memcspn(p, n, eset.get(), k))
      << "utf8memcspn " << hex(set);
  ASSERT_EQ(at(utf8mempbrk(p, n, eset.get(), k), p),
            at(reference::mempbrk(p, n, eset.get(), k), p))
      << "utf8mempbrk " << hex(set);
}

// The bytes with one of them, chosen by where, made a zero byte.
std::string with_zero(std::string s, std::size_t where) {
  if (!s.empty()) s[where % s.size()] = 0;
  return s;
}

void check_sets(const std::string &s, const std::string &set) {
  Exact_buffer es = exact_string(s), eset = exact_string(set);
  const char *p = es.get();
  ASSERT_EQ(utf8spn(p, eset.get()), reference::spn(p, eset.get()))
      << "utf8spn " << hex(set);
  ASSERT_EQ(utf8cspn(p, eset.get()), reference::cspn(p, eset.get()))
      << "utf8cspn " << hex(set);
  ASSERT_EQ(at(utf8pbrk(p, eset.get()), p),
            at(reference::pbrk(p, eset.get()), p))
      << "utf8pbrk " << hex(set);
}

void check_length_and_validation(const std::string &s, std::size_t n) {
  Exact_buffer es = exact_string(s);
  const char *p = es.get();
  ASSERT_EQ(utf8len(p), reference::len(p)) << "utf8len";
  ASSERT_EQ(utf8size(p), reference::size(p)) << "utf8size";
  ASSERT_EQ(utf8size_lazy(p), reference::size_lazy(p)) << "utf8size_lazy";
  ASSERT_EQ(at(utf8valid(p), p), at(reference::valid(p), p)) << "utf8valid";
  for (const Exact_buffer &buffer : bounded_buffers(s, n)) {
    const char *q = buffer.get();
    ASSERT_EQ(utf8nlen(q, n), reference::nlen(q, n)) << "utf8nlen n=" << n;
    ASSERT_EQ(utf8nsize_lazy(q, n), reference::nsize_lazy(q, n))
        << "utf8nsize_lazy n=" << n;
    ASSERT_EQ(at(utf8nvalid(q, n), q), at(reference::nvalid(q, n), q))
        << "utf8nvalid n=" << n;
  }
}

void check_repair(const std::string &s, std::int32_t replacement) {
  Exact_buffer got = exact_string(s), want = exact_string(s);
  ASSERT_EQ(utf8makevalid(got.get(), replacement),
            reference::makevalid(want.get(), replacement))
      << "utf8makevalid " << replacement;
  ASSERT_EQ(got.str(), want.str()) << "utf8makevalid " << replacement;
}

// An allocation hook that hands out exact-size buffers and records the size.
struct Hook {
  std::size_t requested = 0;
};

char *hook(char *user_data, std::size_t size) {
  reinterpret_cast<Hook *>(user_data)->requested = size;
  return static_cast<char *>(std::malloc(size));
}

// A destination of n bytes and eight more, all x at first, after f wrote
// into it: a write past the n bytes shows in the bytes after them.
template <typename F>
std::string filled(std::size_t n, F f) {
  Exact_buffer dst(std::string(n + 8, 'x'));
  f(dst.get());
  return dst.str();
}

void check_copies(const std::string &src, const std::string &prefix,
                  std::size_t n) {
  Exact_buffer es = exact_string(src);
  const std::size_t kept = std::strlen(es.get());
  // Destinations of exactly the room each function needs.
  const std::size_t cat_room = prefix.size() + kept + 1;
  auto with_prefix = [&](auto f) {
    Exact_buffer dst(prefix + '\0' +
                     std::string(cat_room - prefix.size() - 1, 'x'));
    f(dst.get());
    return dst.str();
  };
  ASSERT_EQ(filled(kept + 1, [&](char *d) { utf8cpy(d, es.get()); }),
            filled(kept + 1, [&](char *d) { reference::cpy(d, es.get()); }))
      << "utf8cpy";
  ASSERT_EQ(with_prefix([&](char *d) { utf8cat(d, es.get()); }),
            with_prefix([&](char *d) { reference::cat(d, es.get()); }))
      << "utf8cat";
  for (const Exact_buffer &source : bounded_buffers(src, n)) {
    const char *s = source.get();
    if (n <= src.size() + 8) {
      ASSERT_EQ(filled(n, [&](char *d) { utf8ncpy(d, s, n); }),
                filled(n, [&](char *d) { reference::ncpy(d, s, n); }))
          << "utf8ncpy n=" << n;
    }
    ASSERT_EQ(with_prefix([&](char *d) { utf8ncat(d, s, n); }),
              with_prefix([&](char *d) { reference::ncat(d, s, n); }))
        << "utf8ncat n=" << n;

    const std::size_t bytes = reference::nsize_lazy(s, n);
    Hook got_hook, want_hook;
    char *got = utf8ndup_ex(s, n, hook, reinterpret_cast<char *>(&got_hook));
    char *want =
        reference::ndup_ex(s, n, hook, reinterpret_cast<char *>(&want_hook));
    ASSERT_EQ(got_hook.requested, want_hook.requested) << "utf8ndup_ex n=" << n;
    ASSERT_EQ(std::string(got, bytes + 1), std::string(want, bytes + 1))
        << "utf8ndup_ex n=" << n;
    std::free(got);
    std::free(want);
    got = utf8ndup(s, n);
    ASSERT_EQ(std::string(got, bytes + 1), std::string(s, bytes) + "\x00"s)
        << "utf8ndup n=" << n;
    std::free(got);
  }
  Hook got_hook, want_hook;
  char *got = utf8dup_ex(es.get(), hook, reinterpret_cast<char *>(&got_hook));
  char *want =
      reference::dup_ex(es.get(), hook, reinterpret_cast<char *>(&want_hook));
  ASSERT_EQ(got_hook.requested, want_hook.requested) << "utf8dup_ex";
  ASSERT_EQ(std::string(got, kept + 1), std::string(want, kept + 1))
      << "utf8dup_ex";
  std::free(got);
  std::free(want);
  got = utf8dup(es.get());
  ASSERT_EQ(std::string(got, kept + 1), std::string(es.get(), kept + 1))
      << "utf8dup";
  std::free(got);
}

// ---- the counted forms ----------------------------------------------------------
// Each runs on a heap buffer of exactly its bytes, with no terminator; the
// texts hold zero bytes too. Where a text holds none, each must also give
// what its terminated twin gives on the same bytes and a terminator.

// s with zero bytes put in now and then: alone, after a lead byte, inside a
// run.
std::string with_zero_bytes(Text_maker &maker, std::string s) {
  for (std::size_t k = maker.pick(4); k > 0; k--) {
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(maker.pick(s.size() + 1)),
             '\0');
  }
  return s;
}

bool has_zero_byte(const std::string &s) {
  return s.find('\0') != std::string::npos;
}

void check_counted_decoding(const std::string &s) {
  Exact_buffer buf(s);
  const char *p = buf.get();
  const char *end = buf.end();
  for (const char *q = p; q < end;) {
    std::int32_t got = 0x5A5A5A, want = 0x5B5B5B;
    const std::size_t left = static_cast<std::size_t>(end - q);
    const char *next = utf8memcodepoint(q, left, &got);
    ASSERT_EQ(at(next, p), at(reference::memcodepoint(q, left, &want), p))
        << "utf8memcodepoint at " << (q - p);
    ASSERT_EQ(got, want) << "utf8memcodepoint at " << (q - p);
    q = next;
  }
  for (std::size_t size = s.size() + 1; size-- > 0;) {
    std::int32_t got = 0x5A5A5A, want = 0x5B5B5B;
    ASSERT_EQ(at(utf8memrcodepoint(p, size, &got), p),
              at(reference::memrcodepoint(p, size, &want), p))
        << "utf8memrcodepoint size=" << size;
    ASSERT_EQ(got, want) << "utf8memrcodepoint size=" << size;
  }
}

void check_counted_comparisons(const std::string &a, const std::string &b) {
  Exact_buffer ea(a), eb(b);
  const int got = utf8memcmp(ea.get(), a.size(), eb.get(), b.size());
  ASSERT_EQ(got, reference::memcmp(ea.get(), a.size(), eb.get(), b.size()))
      << "utf8memcmp";
  ASSERT_EQ(utf8memcmp(eb.get(), b.size(), ea.get(), a.size()), -got)
      << "utf8memcmp swapped";
  ASSERT_EQ(utf8memcasecmp(ea.get(), a.size(), eb.get(), b.size()),
            reference::memcasecmp(ea.get(), a.size(), eb.get(), b.size()))
      << "utf8memcasecmp";
  ASSERT_EQ(utf8memcasecmp(eb.get(), b.size(), ea.get(), a.size()),
            reference::memcasecmp(eb.get(), b.size(), ea.get(), a.size()))
      << "utf8memcasecmp swapped";
  if (!has_zero_byte(a) && !has_zero_byte(b)) {
    ASSERT_EQ(got, utf8cmp(a.c_str(), b.c_str()))
        << "utf8memcmp against utf8cmp";
    ASSERT_EQ(utf8memcasecmp(ea.get(), a.size(), eb.get(), b.size()),
              utf8casecmp(a.c_str(), b.c_str()))
        << "utf8memcasecmp against utf8casecmp";
  }
}

// Length, validation, case conversion, repair and duplication of the
// counted bytes s.
void check_counted(const std::string &s) {
  Exact_buffer es(s);
  const char *p = es.get();
  const bool twin = !has_zero_byte(s);
  ASSERT_EQ(utf8memlen(p, s.size()), reference::memlen(p, s.size()))
      << "utf8memlen";
  ASSERT_EQ(at(utf8memvalid(p, s.size()), p),
            at(reference::memvalid(p, s.size()), p))
      << "utf8memvalid";
  if (twin) {
    ASSERT_EQ(utf8memlen(p, s.size()), utf8len(s.c_str()))
        << "utf8memlen against utf8len";
    ASSERT_EQ(at(utf8memvalid(p, s.size()), p),
              at(utf8valid(s.c_str()), s.c_str()))
        << "utf8memvalid against utf8valid";
  }
  for (bool to_upper : {false, true}) {
    Exact_buffer got(s), want(s);
    (to_upper ? utf8memupr : utf8memlwr)(got.get(), s.size());
    (to_upper ? reference::memupr : reference::memlwr)(want.get(), s.size());
    ASSERT_EQ(got.str(), want.str())
        << (to_upper ? "utf8memupr" : "utf8memlwr");
    if (twin) {
      std::string terminated = s;
      (to_upper ? utf8upr : utf8lwr)(&terminated[0]);
      ASSERT_EQ(got.str(), terminated) << "against utf8upr/utf8lwr";
    }
  }
  for (std::int32_t replacement : {std::int32_t{'?'}, -1, 128}) {
    Exact_buffer got(s), want(s);
    char *got_end = utf8memmakevalid(got.get(), s.size(), replacement);
    const char *want_end =
        reference::memmakevalid(want.get(), s.size(), replacement);
    ASSERT_EQ(at(got_end, got.get()), at(want_end, want.get()))
        << "utf8memmakevalid";
    ASSERT_EQ(got.str(), want.str()) << "utf8memmakevalid";
    if (twin && got_end != nullptr) {
      std::string terminated = s;
      ASSERT_EQ(utf8makevalid(&terminated[0], replacement), 0);
      // The same bytes before the twin's terminator (an overlong zero
      // repaired ends the terminated string there, not the counted one).
      const std::size_t kept = static_cast<std::size_t>(got_end - got.get());
      ASSERT_EQ(got.str().substr(0, kept), terminated.substr(0, kept))
          << "utf8memmakevalid against utf8makevalid";
      ASSERT_EQ(terminated.c_str()[kept], '\0')
          << "utf8memmakevalid against utf8makevalid";
    }
  }
  Hook got_hook, want_hook;
  char *got =
      utf8memdup_ex(p, s.size(), hook, reinterpret_cast<char *>(&got_hook));
  char *want = reference::memdup_ex(p, s.size(), hook,
                                    reinterpret_cast<char *>(&want_hook));
  ASSERT_EQ(got_hook.requested, want_hook.requested) << "utf8memdup_ex";
  ASSERT_EQ(std::string(got, s.size() + 1), std::string(want, s.size() + 1))
      << "utf8memdup_ex";
  std::free(got);
  std::free(want);
  got = utf8memdup(p, s.size());
  ASSERT_EQ(std::string(got, s.size() + 1), s + '\0') << "utf8memdup";
  std::free(got);
}

// ---- the tests ------------------------------------------------------------------------

TEST(ReferenceAgreement, CodePointSizesEncodingAndPredicatesForEveryValue) {
  std::vector<std::int32_t> values;
  for (std::int32_t cp = -300; cp <= 0x10FFFF; cp++) {
    values.push_back(cp);
  }
  for (std::int64_t v : {0x110000LL, 0x1FFFFFLL, 0x200000LL, 0x7FFFFFFFLL,
                         0x80000000LL, 0x80000041LL, 0xFFFF0041LL}) {
    values.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
  }
  for (std::int32_t cp : values) {
    ASSERT_EQ(utf8islower(cp), reference::islower(cp)) << "utf8islower " << cp;
    ASSERT_EQ(utf8isupper(cp), reference::isupper(cp)) << "utf8isupper " << cp;
    const std::size_t size = reference::codepointsize(cp);
    ASSERT_EQ(utf8codepointsize(cp), size) << "utf8codepointsize " << cp;
    // Room of exactly the size, and one byte short of it; the marker bytes
    // after the room show any write past it.
    for (std::size_t room : {size, size - 1}) {
      char got[8], want[8];
      std::memset(got, 'x', sizeof got);
      std::memset(want, 'x', sizeof want);
      ASSERT_EQ(at(utf8catcodepoint(got, cp, room), got),
                at(reference::catcodepoint(want, cp, room), want))
          << "utf8catcodepoint " << cp << " room " << room;
      ASSERT_EQ(std::memcmp(got, want, sizeof got), 0)
          << "utf8catcodepoint " << cp << " room " << room;
    }
  }
}

TEST(ReferenceAgreement, DecodingForwardAndBackward) {
  run_rounds(8, [](Text_maker &maker, bool malformed) {
    const std::string s = maker.any_text(malformed);
    ASSERT_NO_FATAL_FAILURE(check_decoding(s)) << hex(s);
  });
  for (const Edge_text &e : edge_texts()) {
    ASSERT_NO_FATAL_FAILURE(check_decoding(e.text)) << hex(e.text);
  }
}

TEST(ReferenceAgreement, OrderingAndCaseInsensitiveComparisons) {
  run_rounds(1, [](Text_maker &maker, bool malformed) {
    const std::string a = maker.any_text(malformed);
    const std::string b = maker.pick(4) == 0 ? a : maker.variant(a);
    const std::vector<std::size_t> limits = {maker.pick(a.size() + 3),
                                             a.size() + 1, SIZE_MAX};
    ASSERT_NO_FATAL_FAILURE(check_comparisons(a, b, limits))
        << hex(a) << "| " << hex(b);
  });
  for (const Edge_text &e : edge_texts()) {
    // Against itself in the other case, and against the run alone.
    std::string other = e.text;
    for (char &c : other) {
      if (c == 'q') c = 'Q';
    }
    const std::string run(e.piece_at, 'q');
    ASSERT_NO_FATAL_FAILURE(check_comparisons(e.text, other, edge_limits(e)))
        << hex(e.text);
    ASSERT_NO_FATAL_FAILURE(check_comparisons(e.text, run, edge_limits(e)))
        << hex(e.text);
  }
}

TEST(ReferenceAgreement, InPlaceCaseConversion) {
  run_rounds(7, [](Text_maker &maker, bool malformed) {
    const std::string s = maker.any_text(malformed);
    ASSERT_NO_FATAL_FAILURE(check_case_conversion(s)) << hex(s);
  });
  for (const Edge_text &e : edge_texts()) {
    std::string upper = e.text;
    for (char &c : upper) {
      if (c == 'q') c = 'Q';
    }
    ASSERT_NO_FATAL_FAILURE(check_case_conversion(e.text)) << hex(e.text);
    ASSERT_NO_FATAL_FAILURE(check_case_conversion(upper)) << hex(upper);
  }
}

TEST(ReferenceAgreement, SubstringAndCodePointSearches) {
  run_rounds(2, [](Text_maker &maker, bool malformed) {
    const std::string hay = maker.any_text(malformed);
    // Needles: a piece of the haystack (often present) or random text, and
    // a variant of it in another case.
    std::string needle;
    if (!hay.empty() && maker.pick(3) != 0) {
      needle = hay.substr(maker.pick(hay.size()), 1 + maker.pick(6));
    } else {
      needle = maker.text(1 + maker.pick(3), malformed);
    }
    for (const std::string &n : {needle, maker.variant(needle)}) {
      std::int32_t first = 0;
      Exact_buffer en = exact_string(n);
      (void)reference::codepoint(en.get(), &first);
      const std::vector<std::int32_t> chrs = {
          0,
          'a',
          'N',
          '~',
          0xE4,
          0x4E2D,
          0x1F600,
          first,
          -1,
          0x200000,
          static_cast<std::int32_t>(1 + maker.pick(0x7F)),
          static_cast<std::int32_t>(maker.pick(0x800))};
      ASSERT_NO_FATAL_FAILURE(check_searches(hay, n, chrs))
          << hex(hay) << "| " << hex(n);
      ASSERT_NO_FATAL_FAILURE(check_counted_searches(hay, n, chrs))
          << hex(hay) << "| " << hex(n);
      const std::size_t where = maker.pick(64);
      ASSERT_NO_FATAL_FAILURE(check_counted_searches(with_zero(hay, where),
                                                     with_zero(n, where), chrs))
          << hex(hay) << "| " << hex(n) << "zero at " << where;
    }
  });
  for (const Edge_text &e : edge_texts()) {
    const std::string piece =
        e.text.substr(e.piece_at, e.text.size() - e.piece_at);
    std::int32_t piece_cp = 0;
    Exact_buffer ep = exact_string(piece);
    (void)reference::codepoint(ep.get(), &piece_cp);
    for (const std::string &needle :
         {piece, "q"s + piece, "Q"s + piece, "qq"s, "xyz"s}) {
      ASSERT_NO_FATAL_FAILURE(
          check_searches(e.text, needle, {piece_cp, 'q', 'x', 0}))
          << hex(e.text) << "| " << hex(needle);
    }
  }
}

TEST(ReferenceAgreement, CharacterSetSearches) {
  run_rounds(3, [](Text_maker &maker, bool malformed) {
    const std::string s = maker.any_text(malformed);
    std::string set;
    switch (maker.pick(4)) {
    case 0:  // ASCII only
      for (std::size_t k = maker.pick(6); k > 0; k--) {
        set += static_cast<char>(1 + maker.pick(0x7F));
      }
      break;
    case 1:  // bytes of s
      if (!s.empty()) {
        set = s.substr(maker.pick(s.size()), maker.pick(12));
      }
      break;
    default:
      set = maker.text(maker.pick(6), malformed);
      break;
    }
    ASSERT_NO_FATAL_FAILURE(check_sets(s, set)) << hex(s) << "| " << hex(set);
    ASSERT_NO_FATAL_FAILURE(check_counted_sets(s, set))
        << hex(s) << "| " << hex(set);
    const std::size_t where = maker.pick(64);
    ASSERT_NO_FATAL_FAILURE(
        check_counted_sets(with_zero(s, where), with_zero(set, where + 1)))
        << hex(s) << "| " << hex(set) << "zero at " << where;
  });
  for (const Edge_text &e : edge_texts()) {
    const std::string piece =
        e.text.substr(e.piece_at, e.text.size() - e.piece_at);
    for (const std::string &set :
         {"q"s, "q"s + piece, piece, piece + "q"s, "x"s, ""s}) {
      ASSERT_NO_FATAL_FAILURE(check_sets(e.text, set))
          << hex(e.text) << "| " << hex(set);
    }
  }
}

TEST(ReferenceAgreement, LengthSizeAndValidation) {
  run_rounds(6, [](Text_maker &maker, bool malformed) {
    const std::string s = maker.any_text(malformed);
    for (std::size_t n :
         {maker.pick(s.size() + 3), s.size(), s.size() + 1, SIZE_MAX - 1}) {
      ASSERT_NO_FATAL_FAILURE(check_length_and_validation(s, n))
          << hex(s) << "n=" << n;
    }
  });
  for (const Edge_text &e : edge_texts()) {
    for (std::size_t n : edge_limits(e)) {
      ASSERT_NO_FATAL_FAILURE(check_length_and_validation(e.text, n))
          << hex(e.text) << "n=" << n;
    }
  }
}

TEST(ReferenceAgreement, Repair) {
  // Malformed text in every round, whatever the round asks.
  run_rounds(9, [](Text_maker &maker, bool) {
    const std::string s = maker.any_text(true);
    const std::int32_t replacement =
        static_cast<std::int32_t>(maker.pick(300)) - 150;
    ASSERT_NO_FATAL_FAILURE(check_repair(s, replacement)) << hex(s);
  });
  for (const Edge_text &e : edge_texts()) {
    ASSERT_NO_FATAL_FAILURE(check_repair(e.text, '?')) << hex(e.text);
  }
}

TEST(ReferenceAgreement, CopyingConcatenationAndDuplication) {
  run_rounds(4, [](Text_maker &maker, bool malformed) {
    const std::string src = maker.any_text(malformed);
    const std::string prefix = maker.text(maker.pick(4), false);
    for (std::size_t n : {maker.pick(src.size() + 4), SIZE_MAX}) {
      ASSERT_NO_FATAL_FAILURE(check_copies(src, prefix, n))
          << hex(src) << "n=" << n;
    }
  });
  for (const Edge_text &e : edge_texts()) {
    for (std::size_t n : edge_limits(e)) {
      ASSERT_NO_FATAL_FAILURE(check_copies(e.text, "ab", n))
          << hex(e.text) << "n=" << n;
    }
  }
}

// Random texts with and without zero bytes, and the edge texts (ASCII runs
// up to 1025 bytes, past the width at which the wide blocks start) cut at
// the sizes around their piece.
TEST(ReferenceAgreement, CountedForms) {
  Text_maker maker(10);
  for (int round = 0; round < kRounds; round++) {
    std::string a = maker.any_text(round % 2 == 0);
    std::string b = maker.pick(4) == 0 ? a : maker.variant(a);
    if (round % 3 != 0) {
      a = with_zero_bytes(maker, a);
      b = maker.pick(2) == 0 ? a : with_zero_bytes(maker, b);
    }
    ASSERT_NO_FATAL_FAILURE(check_counted(a)) << hex(a);
    ASSERT_NO_FATAL_FAILURE(check_counted_decoding(a)) << hex(a);
    ASSERT_NO_FATAL_FAILURE(check_counted_comparisons(a, b))
        << hex(a) << "| " << hex(b);
  }
  for (const Edge_text &e : edge_texts()) {
    for (std::size_t n : edge_limits(e)) {
      if (n > e.text.size()) continue;
      const std::string cut = e.text.substr(0, n);
      std::string zeros = cut;
      for (char &c : zeros) {
        if (c == 'q') c = '\0';
      }
      ASSERT_NO_FATAL_FAILURE(check_counted(cut)) << hex(cut);
      ASSERT_NO_FATAL_FAILURE(check_counted(zeros)) << hex(zeros);
      ASSERT_NO_FATAL_FAILURE(check_counted_comparisons(cut, zeros))
          << hex(cut);
      ASSERT_NO_FATAL_FAILURE(check_counted_comparisons(cut, e.text))
          << hex(cut);
    }
    ASSERT_NO_FATAL_FAILURE(check_counted_decoding(e.text)) << hex(e.text);
  }
}

}  // namespace
