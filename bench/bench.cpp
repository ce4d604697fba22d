// SPDX-License-Identifier: MIT
// Throughput of every library function beside the C library, ICU, utf8proc
// and utfcpp doing the same job on the same bytes. Each benchmark is named
// <function>/<implementation>/<input class>/<size>; the implementation "utf8"
// is this library. Throughput is counted in bytes of input per second.
#include <benchmark/benchmark.h>

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <utf8cpp/utf8.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "inputs.h"
#include "utf8.h"
#include "utf8.hpp"

#ifdef UTF8_BENCH_SIMDUTF
#include "simdutf.h"
#endif

#ifndef UTF8_BENCH_BOOK
// Without a path from the build the macro is an empty literal, so make_cases can always pass it to
// read_book and the code below needs no second conditional.
#define UTF8_BENCH_BOOK ""
#endif

namespace {

using bench_inputs::Input;

// One input with everything the benchmarks derive from it.
struct Case {
  // This copy of the input owns the text. s points into in.text, so a Case must not be copied,
  // moved or have its text changed once s is set; make_cases sets s only after the Case is in its
  // final place.
  Input in;
  const char *s = nullptr;            // the text, zero-terminated
  std::size_t len = 0;                // its bytes, terminator excluded
  // The comparison rows need a second buffer with equal bytes: with the same pointer on both
  // sides, a comparison could answer without reading the text.
  std::string twin;                   // an equal copy in its own buffer
  std::string flipped;                // ASCII letters with their case swapped
  std::string needle;                 // four characters of the text and '~'
  std::string accept;                 // its characters, longer ones first
  std::string accept_bytes;           // its distinct bytes
  std::vector<std::int32_t> cps;      // code points as utf8codepoint decodes
  // The encoding and case mapping rows loop over these values and not over cps, because the peers'
  // encoders expect real scalar values. Decoding malformed text can give surrogates or values
  // above 0x10FFFF, and those are replaced here before any timing.
  std::vector<std::int32_t> scalars;  // cps, with values that are no scalar
                                      // value replaced by U+FFFD
  std::u16string u16, u16_flipped, u16_needle;
  // The factor covers the worst growth of a single byte: a malformed byte that becomes U+FFFD
  // takes three bytes when it is encoded again, and no scalar value takes more than four. The
  // extra 64 bytes leave room for a terminator and the eight-byte prefix of the append rows, even
  // for a tiny text.
  std::vector<char> work;  // output room: 4 * len + 64 bytes
  std::vector<char> work2;
  // A match near the end: late is the text and '~', late_needle the last 23
  // or more bytes of the text from a position the lead step reaches, and
  // '~'; it stands only at the end of late. late_flipped is that needle
  // with the ASCII case of its letters swapped.
  std::string late, late_needle, late_flipped;
  // The UTF-16 copies are made once with the Case, so the ICU rows that search or compare UTF-16
  // do not pay for the conversion.
  std::u16string u16_late, u16_late_needle;
  std::string absent;  // "~^" and characters the text lacks
  // ICU's frozen sets: every character of the text (and U+FFFD, which
  // stands for malformed sequences there), "~^", and absent.
  USet *icu_accept = nullptr, *icu_reject = nullptr, *icu_absent = nullptr;
  // Bytes up to where the answer of a validation or a case-insensitive
  // comparison is decided (the whole text unless it is malformed).
  std::size_t valid_prefix = 0, strict_prefix = 0, casecmp_prefix = 0;
};

// Converts for ICU's UTF-16 functions and puts U+FFFD in place of malformed sequences, so the
// malformed mix gets through as well. ICU reports the length in code units, and that length is
// then used to trim the buffer.
std::u16string to_utf16(const std::string &s) {
  // One code unit per byte is always enough: sequences of one to three bytes give one unit and
  // four bytes give two. The added unit leaves room for the terminator ICU writes when there is
  // space.
  std::u16string out(s.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode err = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar *>(&out[0]),
                       static_cast<int32_t>(out.size()), &length, s.data(),
                       static_cast<int32_t>(s.size()), 0xFFFD, nullptr, &err);
  // Cuts the string to the units written. Without this, size() would still be the byte count plus
  // one, and ICU calls that take a length would read the zero filling as text.
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// The characters of s by the continuation walk (as the set functions divide
// a set), each once, longer ones first so that no shorter prefix matches
// before the whole character.
std::string distinct_characters(const std::string &s) {
  // The set removes duplicates. It orders its members by byte value, so the order by length has to
  // be made in a second pass.
  std::set<std::string> seen;
  std::size_t i = 0;
  while (i < s.size()) {
    // A character is one byte of any kind and the continuation bytes (10xxxxxx) after it. A stray
    // continuation byte at the start of the text therefore begins a piece of its own, while strays
    // after a letter join that letter: 61 80 80 is one piece of three bytes.
    std::size_t j = i + 1;
    while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) {
      j++;
    }
    seen.insert(s.substr(i, j - i));
    i = j;
  }
  std::string out;
  for (std::size_t size = 8; size > 0; size--) {
    for (const std::string &c : seen) {
      if (c.size() == size || (size == 8 && c.size() > 8)) {
        out += c;
      }
    }
  }
  return out;
}

// Takes its argument by value, so the caller's string stays as it was and the copy is edited and
// returned. Only ASCII letters change, so the length and the multi-byte characters are the same in
// both strings.
std::string flip_ascii_case(std::string s) {
  for (char &ch : s) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
      // The two cases of an ASCII letter differ in the single bit 0x20: 'A' is 0x41 and 'a' is
      // 0x61. The range check above must come first, since the same flip would turn '@' into a
      // backquote. Bytes from 0x80 up lie outside both ranges whether char is signed or not.
      ch = static_cast<char>(ch ^ 0x20);
    }
  }
  return s;
}

// A frozen ICU set of the code points of s as utf8codepoint decodes them,
// with U+FFFD for values that are no scalar value.
USet *icu_set(const std::string &s) {
  // The caller gets the set and keeps it; make_cases stores the sets in the Case, where the span
  // rows use them through the whole run.
  USet *set = uset_openEmpty();
  for (const char *p = s.c_str(); *p != 0;) {
    std::int32_t cp = 0;
    p = utf8codepoint(p, &cp);
    // A scalar value is any code point from 0 to 0x10FFFF outside the surrogates D800 to DFFF.
    // ICU's UTF-8 spans treat malformed bytes as U+FFFD, so that value has to be a member for a
    // span over malformed text to go on.
    const bool scalar =
        cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    uset_add(set, scalar ? cp : 0xFFFD);
  }
  // Freezing makes the set read-only and lets ICU prepare its faster span and lookup structures.
  // It has to come after the last uset_add, because a frozen set takes no more members.
  uset_freeze(set);
  return set;
}

// Where the lead step first reaches a position at least tail bytes before
// the end of s (the last such position).
std::size_t late_start(const std::string &s, std::size_t tail) {
  // For 64 ASCII bytes and a tail of 23 the walk goes on while 64 - p is at least 23, so it
  // returns 41 and leaves exactly 23 bytes. With 66 bytes of three-byte characters it returns 42
  // and leaves 24. A text shorter than the tail gives 0, the whole text.
  std::size_t p = 0, best = 0;
  while (p < s.size() && s.size() - p >= tail) {
    best = p;
    // The step is the length the lead byte announces, so in well-formed text p is at a character
    // start each time. A step may pass the end of a truncated text; the loop condition tests p
    // against the size before it subtracts, so the unsigned difference cannot wrap.
    p += utf8codepointcalcsize(s.c_str() + p);
  }
  return best;
}

// The bytes of src1 up to and including the character at which utf8casecmp's
// rule (decode both, agree when the lower- or upper-case forms are equal)
// decides; the whole string when both end together.
std::size_t casecmp_decided(const char *src1, const char *src2) {
  const char *p = src1, *q = src2;
  for (;;) {
    // Both sides are decoded in step, one character a round. p stays at the start of the current
    // character of src1 until the end of the round, and next marks its end, because the two return
    // values need different positions.
    std::int32_t a = 0, b = 0;
    const char *next = utf8codepoint(p, &a);
    q = utf8codepoint(q, &b);
    // Zero on both sides is the common terminator, which is not counted. If only one side is zero,
    // the test below sees two different characters and decides there.
    if (a == 0 && b == 0) {
      return static_cast<std::size_t>(p - src1);
    }
    // Only when both the lower-case and the upper-case forms differ are the characters unequal.
    // Comparing "ab" with "aC" gives 2: 'a' agrees, then 'b' and 'c' differ in both forms, and the
    // deciding character is counted.
    if (utf8lwrcodepoint(a) != utf8lwrcodepoint(b) &&
        utf8uprcodepoint(a) != utf8uprcodepoint(b)) {
      return static_cast<std::size_t>(next - src1);
    }
    p = next;
  }
}

std::deque<Case> make_cases() {
  // The work is done in two passes. The first puts every Case in the deque, and the second derives
  // what depends on its final address or on other cases. A deque keeps its elements in place when
  // it grows and when it is returned, so the pointers taken in the second pass stay valid.
  std::deque<Case> cases;
  const std::string book = bench_inputs::read_book(UTF8_BENCH_BOOK);
  for (Input &in : bench_inputs::make_inputs(book)) {
    Case c;
    c.in = in;
    c.twin = in.text;
    c.flipped = flip_ascii_case(in.text);
    // The std::set leaves each byte value once. The strspn row uses this string as its set,
    // because strspn works on bytes and has no notion of a multi-byte character.
    std::set<char> bytes(in.text.begin(), in.text.end());
    c.accept_bytes.assign(bytes.begin(), bytes.end());
    c.accept = distinct_characters(in.text);
    cases.push_back(std::move(c));
  }
  for (Case &c : cases) {
    // Taken only now that the Case no longer moves. A pointer taken before the push_back above
    // could dangle, since moving a short string copies its characters into a new object.
    c.s = c.in.text.c_str();
    c.len = c.in.text.size();
    const char *p = c.s;
    while (*p != 0) {
      std::int32_t cp = 0;
      // The values go into cps exactly as utf8codepoint gives them, and scalars gets the cleaned
      // value at the same index, so both vectors have the same length.
      p = utf8codepoint(p, &cp);
      c.cps.push_back(cp);
      const bool scalar =
          cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
      c.scalars.push_back(scalar ? cp : 0xFFFD);
    }
    // The needle: the first four characters of the 64-byte text of the
    // class, then '~', which no input holds.
    const Case *first = &c;
    // The search stops at the first case of the same class in the order of make_inputs, so every
    // size of a class is searched for the same needle. The loop always finds something, because c
    // itself is in the deque.
    for (const Case &o : cases) {
      if (o.in.text_class == c.in.text_class) {
        first = &o;
        break;
      }
    }
    std::size_t end = 0;
    // Each round takes one byte and the continuation bytes after it, so the cut never falls inside
    // a character. If the text has fewer than four characters, the second condition ends the loop
    // and the needle is the whole text and '~'.
    for (int k = 0; k < 4 && end < first->in.text.size(); k++) {
      end++;
      while (end < first->in.text.size() &&
             (static_cast<unsigned char>(first->in.text[end]) & 0xC0) == 0x80) {
        end++;
      }
    }
    c.needle = first->in.text.substr(0, end) + "~";
    // The derived UTF-16 strings must come after the byte strings they are made from: flipped was
    // filled in the first pass, and the needle just above.
    c.u16 = to_utf16(c.in.text);
    c.u16_flipped = to_utf16(c.flipped);
    c.u16_needle = to_utf16(c.needle);
    // Filling the buffer writes every byte of it, so its memory has been touched before a timed
    // loop uses it.
    c.work.assign(4 * c.len + 64, 'x');
    c.work2.assign(4 * c.len + 64, 'x');
    c.late = c.in.text + "~";
    // For a text of 64 ASCII bytes the needle is the last 23 bytes and '~', 24 bytes in all. The
    // '~' is what ties the match to the end of late: the same words may occur earlier in the text,
    // but never followed by '~'.
    c.late_needle = c.in.text.substr(late_start(c.in.text, 23)) + "~";
    // Flipped from late_needle and not cut from flipped, so it has the same length and its '~' is
    // unchanged. It is found in late only by a search that disregards ASCII case.
    c.late_flipped = flip_ascii_case(c.late_needle);
    c.u16_late = to_utf16(c.late);
    c.u16_late_needle = to_utf16(c.late_needle);
    c.absent = "~^";
    // The candidates take two, three and four bytes in UTF-8, so the set has members of each
    // multi-byte length as long as the text holds none of them. A candidate found in the text is
    // left out, since it would end the scan early; if all three occur, the set is just "~^".
    for (const char *candidate : {"\u00A7", "\u2603", "\U0001D11E"}) {
      if (c.in.text.find(candidate) == std::string::npos) {
        c.absent += candidate;
      }
    }
    c.icu_accept = icu_set(c.in.text);
    c.icu_reject = icu_set("~^");
    c.icu_absent = icu_set(c.absent);
    const char *invalid = utf8valid(c.s);
    // The byte at which validation fails must itself be looked at, hence the added one: a fault at
    // offset 10 means 11 bytes examined. The minimum keeps the figure within the text when the
    // fault is reported at its very end.
    c.valid_prefix =
        invalid == nullptr
            ? c.len
            : std::min(c.len, static_cast<std::size_t>(invalid - c.s) + 1);
    // Computed apart from valid_prefix because the two functions apply different rules and may
    // stop at different bytes of the same malformed text.
    const char *ill_formed = utf8memstrictvalid(c.s, c.len);
    c.strict_prefix =
        ill_formed == nullptr
            ? c.len
            : std::min(c.len, static_cast<std::size_t>(ill_formed - c.s) + 1);
    // The flipped text is equal when case is disregarded, so for well-formed input this comes out
    // as the whole length. It is decided by the library's own rule, and every row of the job then
    // uses the same number.
    c.casecmp_prefix = casecmp_decided(c.s, c.flipped.c_str());
  }
  return cases;
}

std::deque<Case> &cases() {
  // Built on the first call, which comes from the first add during registration, and kept to the
  // end of the program. The registered rows hold pointers to these elements, so nothing may be
  // removed or replaced afterwards. The reference is not const because rows write into the work
  // buffers.
  static std::deque<Case> all = make_cases();
  return all;
}

using Body = void (*)(benchmark::State &, Case &);
// The bytes of the input that the job needs to look at.
using Examined = std::size_t (*)(const Case &);

// These four small functions let add choose the byte count of a row through a plain function
// pointer. whole is the default; the others return numbers that make_cases worked out beforehand,
// so they cost nothing at registration.
std::size_t whole(const Case &c) { return c.len; }
std::size_t valid_prefix(const Case &c) { return c.valid_prefix; }
std::size_t strict_prefix(const Case &c) { return c.strict_prefix; }
std::size_t casecmp_prefix(const Case &c) { return c.casecmp_prefix; }

// Registers body for every input; valid_only leaves out the malformed mix
// (for peers that throw or are undefined on it). Throughput counts the
// bytes that examined gives, the same for every implementation of a job:
// a validation that meets a broken sequence a few bytes in is measured on
// those bytes, not on the whole input. Such rows carry the counter
// "examined", the share of the input that the job looks at.
void add(const char *function, const char *impl, Body body,
         bool valid_only = false, Examined examined = whole) {
  // The body is a plain function pointer, so the lambdas given to add cannot capture anything. All
  // they need has to come through the Case, a static object or a function such as simdutf_avx2.
  for (Case &c : cases()) {
    if (valid_only && !c.in.valid) {
      continue;
    }
    // A row is named, for instance, utf8len/strlen/<class>/<size>. Every implementation of one job
    // must be added under the same function name, or its rows do not stand beside each other in
    // the results.
    const std::string name = std::string(function) + "/" + impl + "/" +
                             c.in.text_class + "/" +
                             bench_inputs::size_label(c.in.nominal);
    Case *cp = &c;
    // At least one byte is counted, so a row whose job looks at nothing, such as a text without
    // words, still has a throughput. The value is taken once here, at registration, and stored in
    // the row; the timed code does not compute it.
    const std::size_t bytes = std::max<std::size_t>(1, examined(c));
    benchmark::RegisterBenchmark(
        name.c_str(), [body, cp, bytes](benchmark::State &st) {
          // The body runs the timing loop itself, so st.iterations() is final only when it
          // returns. That is why the bytes are set after the call and not before.
          body(st, *cp);
          st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) *
                               static_cast<int64_t>(bytes));
          // A counter of 0.25 means that the job is decided within the first quarter of the input.
          // Rows that look at the whole text do not get the counter. A "@words" row does as soon
          // as its text has a separator, since separators are not counted.
          if (bytes < cp->len) {
            st.counters["examined"] =
                static_cast<double>(bytes) / static_cast<double>(cp->len);
          }
        });
  }
}

// ICU takes lengths as 32-bit signed integers. The cast does not check, so inputs and buffers
// passed through here must stay below 2 GiB.
int32_t i32(std::size_t n) { return static_cast<int32_t>(n); }

#ifdef UTF8_BENCH_SIMDUTF
// simdutf's kernel of that name, null where the processor lacks it.
const simdutf::implementation *simdutf_named(const std::string &name) {
  // The list holds the kernels built into simdutf, including ones this processor cannot run, so
  // the name alone is not enough. Calling an unsupported kernel would stop the program on an
  // illegal instruction.
  for (const simdutf::implementation *i :
       simdutf::get_available_implementations()) {
    if (i->name() == name && i->supported_by_runtime_system()) return i;
  }
  return nullptr;
}
// simdutf's AVX2 kernel ("haswell"), so that the ratio is like for like on
// a machine that also has AVX-512, and its AVX-512 kernel ("icelake").
const simdutf::implementation *simdutf_avx2() {
  // The static keeps the result of the lookup, null included, so the calls inside the timed loops
  // do not search the list again. Rows that use the pointer are registered only after a test for
  // null, so their lambdas do not test it.
  static const simdutf::implementation *impl = simdutf_named("haswell");
  return impl;
}
const simdutf::implementation *simdutf_avx512() {
  static const simdutf::implementation *impl = simdutf_named("icelake");
  return impl;
}
#endif

// The words of an input (split at ASCII spaces and line ends), each in a
// buffer of its own, with its ASCII case flipped, and where each begins in
// the text: the rows "@words" call a function once per word.
struct Words {
  // The three vectors run in parallel: flipped[k] is words[k] with its case swapped, and starts[k]
  // is its offset in the text. bytes sums the lengths of the words without the separators and is
  // the count the "@words" rows report.
  std::vector<std::string> words, flipped;
  std::vector<std::size_t> starts;
  std::size_t bytes = 0;
};

// Splits a text on the first request and returns the stored result later. Results are found by the
// address of the Case, so this works only for the elements of cases(), which never move. The
// references it returns stay valid because a deque does not move its elements when another is
// added at the end.
const Words &words_of(const Case &c) {
  static std::deque<std::pair<const Case *, Words>> made;
  for (auto &m : made) {
    if (m.first == &c) return m.second;
  }
  Words w;
  std::size_t i = 0;
  while (i < c.len) {
    // Skips a whole run of separators, so several spaces in a row produce no empty words. For "ab
    // cd" followed by a line end the words are "ab" and "cd", the starts 0 and 4, and bytes is 4.
    // Tabs are not separators and stay inside a word.
    while (i < c.len && (c.s[i] == ' ' || c.s[i] == '\n' || c.s[i] == '\r'))
      i++;
    std::size_t start = i;
    while (i < c.len && c.s[i] != ' ' && c.s[i] != '\n' && c.s[i] != '\r') i++;
    // Separators at the end of the text leave start equal to i, and nothing is stored then.
    if (i > start) {
      // A separate string for each word gives it a terminator right behind its last byte. In the
      // text itself a terminated function would run on into the next word.
      std::string word(c.s + start, i - start), flip = word;
      for (char &ch : flip) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) ch ^= 0x20;
      }
      w.words.push_back(word);
      w.flipped.push_back(flip);
      w.starts.push_back(start);
      w.bytes += word.size();
    }
  }
  made.emplace_back(&c, std::move(w));
  return made.back().second;
}

// Passed to add as the byte count of the "@words" and "@short" rows. Since add calls it while
// registering, the word list exists before any of those rows is timed.
std::size_t word_bytes(const Case &c) { return words_of(c).bytes; }

// This array and short_stops are named objects and not literals because at_each_word takes its set
// as a template argument, and a string literal cannot be one.
const char short_letters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char short_stops[] = " \n.,;:!?";

// Search(word, Set) from the start of each word of the text, with one set
// for all words: spans that end after a few bytes.
template <typename R, R (*Search)(const char *, const char *), const char *Set>
void at_each_word(benchmark::State &st, Case &c) {
  // Search and Set are template arguments, so each row is a function of its own that fits the
  // capture-free body type of add. The call starts at a word but sees the rest of the text: c.s +
  // at ends only at the terminator of the whole text, so a span may go past its word.
  const Words &w = words_of(c);
  for (auto _ : st)
    for (std::size_t at : w.starts)
      benchmark::DoNotOptimize(Search(c.s + at, Set));
}

// ---- peers shared by several functions ------------------------------------

std::size_t icu_count(const char *s, std::size_t len) {
  // U8_NEXT works on unsigned bytes, and plain char may be signed.
  const uint8_t *u = reinterpret_cast<const uint8_t *>(s);
  int32_t i = 0, n = i32(len);
  std::size_t count = 0;
  while (i < n) {
    UChar32 c;
    // Moves i past one character, or past one malformed sequence, for which it sets c to a
    // negative value. At least one byte is consumed, so the loop ends, and each malformed sequence
    // adds one to the count.
    U8_NEXT(u, i, n, c);
    (void)c;
    count++;
  }
  return count;
}

// Counts by decoding one character after another. The remaining length goes into each call, so a
// sequence cut off at the end is reported as an error and not read beyond it.
std::size_t utf8proc_count(const char *s, std::size_t len) {
  const utf8proc_uint8_t *u = reinterpret_cast<const utf8proc_uint8_t *>(s);
  std::size_t i = 0, count = 0;
  while (i < len) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t r =
        utf8proc_iterate(u + i, static_cast<utf8proc_ssize_t>(len - i), &cp);
    // utf8proc_iterate returns a negative number for an invalid sequence. Stepping one byte in
    // that case guarantees progress, and each byte skipped this way counts as a character.
    i += r > 0 ? static_cast<std::size_t>(r) : 1;
    count++;
  }
  return count;
}

// Compares two strings character by character after applying fold to both sides, since utf8proc
// has no such comparison ready. n limits where a character may begin in either string, and a zero
// byte ends a string earlier. The sign of the result follows the first pair of folded values that
// differ.
template <typename Fold>
int utf8proc_casecmp(const char *a, const char *b, std::size_t n, Fold fold) {
  const utf8proc_uint8_t *ua = reinterpret_cast<const utf8proc_uint8_t *>(a);
  const utf8proc_uint8_t *ub = reinterpret_cast<const utf8proc_uint8_t *>(b);
  std::size_t i = 0, j = 0;
  for (;;) {
    // Both values start at zero and stay so for a side that has ended. The shorter string then
    // compares as if a zero character followed: "ab" against "abc" with n of 3 agrees twice and
    // then returns 0 - 99, so the shorter one sorts first.
    utf8proc_int32_t ca = 0, cb = 0;
    if (i < n && ua[i] != 0) {
      // A length of -1 tells utf8proc to rely on the terminator and not on a count. A character
      // that begins before n is therefore decoded in full even if n falls inside it.
      utf8proc_ssize_t r = utf8proc_iterate(ua + i, -1, &ca);
      i += r > 0 ? static_cast<std::size_t>(r) : 1;
    }
    if (j < n && ub[j] != 0) {
      utf8proc_ssize_t r = utf8proc_iterate(ub + j, -1, &cb);
      j += r > 0 ? static_cast<std::size_t>(r) : 1;
    }
    // Has to be tested before the folding, while zero still means that the side has ended. If only
    // one side is zero the comparison goes on and the difference decides.
    if (ca == 0 && cb == 0) {
      return 0;
    }
    ca = fold(ca);
    cb = fold(cb);
    if (ca != cb) {
      return ca - cb;
    }
  }
}

// Maps each character to one other and encodes it again, the nearest thing to an in-place
// conversion that utf8proc offers. The output may be longer than the input, because a mapped
// character can need more bytes; the callers pass the work buffer, which has room for four bytes
// per input byte.
template <typename Map>
void utf8proc_map(const char *s, std::size_t len, char *out, Map map) {
  const utf8proc_uint8_t *u = reinterpret_cast<const utf8proc_uint8_t *>(s);
  utf8proc_uint8_t *o = reinterpret_cast<utf8proc_uint8_t *>(out);
  std::size_t i = 0;
  while (i < len) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t r =
        utf8proc_iterate(u + i, static_cast<utf8proc_ssize_t>(len - i), &cp);
    // A byte that does not decode is copied as it stands and the walk goes on with the next one,
    // so malformed text passes through and the loop always advances.
    if (r <= 0) {
      *o++ = u[i++];
      continue;
    }
    i += static_cast<std::size_t>(r);
    // utf8proc_encode_char returns the number of bytes it wrote, which moves the output on. It
    // writes no terminator, so one is added after the loop.
    o += utf8proc_encode_char(map(cp), o);
  }
  *o = 0;
}

// One case map serves both the lower and the upper rows. Opening one loads settings and allocates,
// which is no part of converting a string, so it is done once and the map is kept to the end of
// the program.
UCaseMap *case_map() {
  static UCaseMap *map = [] {
    UErrorCode err = U_ZERO_ERROR;
    return ucasemap_open("", 0, &err);
  }();
  return map;
}

// ---- worst cases of the searches ---------------------------------------------
// Inputs on which a search that tried each attempt in full would compare
// most of the needle at every character: each row is one search over 1 MiB,
// with the needle of its class (the "@worst" rows of each search, for the
// figures of linearity: a needle ten times longer should cost about the
// same). Registered once, not per input text.
struct Worst {
  // For the set rows needle holds the set of characters and not a string to be found. The
  // throughput counts only the haystack, so rows with needles of different length can be compared
  // directly.
  std::string haystack, needle;
};

// The row keeps the pointer w and reads the strings when it runs, long after registration, so w
// must point to an element that lives on, such as one in worst_inputs(). The cls text is needed
// only while the name is put together here.
void add_worst(const char *function, const char *impl, const char *cls,
               const Worst *w, std::size_t (*run)(const Worst &)) {
  const std::string name =
      std::string(function) + "@worst/" + impl + "/" + cls + "/1MiB";
  benchmark::RegisterBenchmark(name.c_str(), [w, run](benchmark::State &st) {
    for (auto _ : st) benchmark::DoNotOptimize(run(*w));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) *
                         static_cast<int64_t>(w->haystack.size()));
  });
}

// Turns the result of a search into a number: 0 for no match and the offset plus one for a match,
// so a hit at the very start (1) differs from a miss (0). p must point into w.haystack, or the
// subtraction means nothing.
std::size_t found(const char *p, const Worst &w) {
  return p == nullptr ? 0
                      : static_cast<std::size_t>(p - w.haystack.c_str()) + 1;
}

// The inputs of the @worst rows live as long as the benchmarks.
std::deque<Worst> &worst_inputs() {
  // Both register_search and register_sets add to this deque while rows already hold pointers to
  // earlier elements. A deque leaves those in place when it grows at its end; a vector would move
  // them and leave the rows with dangling pointers.
  static std::deque<Worst> made;
  return made;
}

// Worst cases of the kernels, one row per family, on inputs made for them:
// every block fails at once, or every position is a candidate. Run a build
// with UTF8_KERNELS=plain beside the default one (bench/compare.sh) to see
// that no form is slower than the plain loops.
std::string repeated(const std::string &piece, std::size_t bytes) {
  // Adds whole pieces until the size is reached, so the result is never cut inside a character but
  // may be longer than asked: a piece of 3 bytes and a size of 4 give 6 bytes. Callers use size()
  // of the result for the throughput. The piece must not be empty, or the loop would not end.
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

// Registers one row that runs body once an iteration over the given bytes.
template <typename Body>
void add_once(const char *name, std::size_t bytes, Body body) {
  // The name is used as it is given, so it must already have the form function/impl/class/size.
  // The body is copied into the row and called without arguments; what it reads has to be static,
  // because the registering function has returned long before the row runs.
  benchmark::RegisterBenchmark(name, [bytes, body](benchmark::State &st) {
    for (auto _ : st) body();
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) *
                         static_cast<int64_t>(bytes));
  });
}

// Two strings to be compared with each other. They are built as repetitions of equally long
// pieces, so position i of one lies opposite position i of the other.
struct WorstPair {
  std::string a, b;
};

// Inputs of 256 bytes beside the 64-byte ones, for the short rows: the first
// 256 bytes of each valid class's 4 KiB input, cut back to a character
// start. Rows "function/impl/class/256B", one call an iteration.
struct Short_input {
  // cls becomes part of the row's name, and text is the shortened copy. The copy has its own
  // terminator, so the same object serves the bounded functions and the counted ones.
  std::string cls, text;
};

// Built on the first call and then kept, because the rows of add_256 store pointers to its
// elements. It calls cases(), so the full inputs are made first if they do not exist yet.
const std::deque<Short_input> &short_inputs() {
  static const std::deque<Short_input> made = [] {
    std::deque<Short_input> out;
    for (const Case &c : cases()) {
      if (!c.in.valid || c.in.nominal != 4096) continue;
      // Byte 256 is the first one left out. While it is a continuation byte, the cut lies inside a
      // character and moves back. With three-byte characters one begins at 255, so 256 is a
      // continuation byte and the text becomes 255 bytes, 85 whole characters.
      std::size_t end = 256;
      while (end > 0 &&
             (static_cast<unsigned char>(c.in.text[end]) & 0xC0) == 0x80)
        end--;
      out.push_back({c.in.text_class, c.in.text.substr(0, end)});
    }
    return out;
  }();
  return made;
}

// The counterpart of add for the short inputs: the body receives only the text and runs its own
// timing loop. The label says 256B for every class, but the throughput is taken from the real
// size, which can be a few bytes less.
void add_256(const char *function, const char *impl,
             void (*body)(benchmark::State &, const std::string &)) {
  for (const Short_input &in : short_inputs()) {
    const std::string name =
        std::string(function) + "/" + impl + "/" + in.cls + "/256B";
    const Short_input *ip = &in;
    benchmark::RegisterBenchmark(
        name.c_str(), [body, ip](benchmark::State &st) {
          body(st, ip->text);
          st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) *
                               static_cast<int64_t>(ip->text.size()));
        });
  }
}

// The rows of the counted forms: the job "utf8mem..." is the counted form,
// its peers the terminated twin on the same bytes, the C++ layer's call of
// it, and simdutf where it has the job. Each family's function registers
// them beside its terminated rows.

// Length and validation.
void register_length_valid() {
  // DoNotOptimize makes the compiler treat each result as used. Without it a call whose value is
  // thrown away could be dropped or moved out of the loop, and the row would time nothing. The
  // same holds for the rows below.
  add("utf8len", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8len(c.s));
  });
  add("utf8nlen", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8nlen(c.s, c.len));
  });
  // The peers have no separate terminated and bounded forms, so each is registered under both
  // names. Every function of the library then has its own group of rows to compare with.
  for (const char *f : {"utf8len", "utf8nlen"}) {
    add(
        f, "utfcpp.distance",
        [](benchmark::State &st, Case &c) {
          for (auto _ : st)
            benchmark::DoNotOptimize(utf8::distance(c.s, c.s + c.len));
        },
        true);
    add(f, "utfcpp.unchecked.distance", [](benchmark::State &st, Case &c) {
      for (auto _ : st)
        benchmark::DoNotOptimize(utf8::unchecked::distance(c.s, c.s + c.len));
    });
    add(f, "utf8proc_iterate", [](benchmark::State &st, Case &c) {
      for (auto _ : st) benchmark::DoNotOptimize(utf8proc_count(c.s, c.len));
    });
    add(f, "icu.U8_NEXT", [](benchmark::State &st, Case &c) {
      for (auto _ : st) benchmark::DoNotOptimize(icu_count(c.s, c.len));
    });
  }
#ifdef UTF8_BENCH_SIMDUTF
  // Registration is where the missing kernel is dealt with: on a processor without it these rows
  // do not exist. The lambdas below can use the pointer directly for that reason.
  if (simdutf_avx2() != nullptr) {
    for (const char *f : {"utf8len", "utf8nlen"}) {
      add(
          f, "simdutf.count_utf8",
          [](benchmark::State &st, Case &c) {
            // count_utf8 only counts and expects valid text, so this row shows the bare cost of
            // counting and is left out for the malformed mix.
            for (auto _ : st)
              benchmark::DoNotOptimize(simdutf_avx2()->count_utf8(c.s, c.len));
          },
          true);
      // The length of untrusted text: validated first, then counted.
      add(
          f, "simdutf.validate+count_utf8",
          [](benchmark::State &st, Case &c) {
            // This goes over the text twice, once to validate and once to count, and yields 0 if
            // the text is not valid.
            for (auto _ : st)
              benchmark::DoNotOptimize(
                  simdutf_avx2()->validate_utf8(c.s, c.len)
                      ? simdutf_avx2()->count_utf8(c.s, c.len)
                      : 0);
          },
          true);
    }
  }
  if (simdutf_avx512() != nullptr) {
    for (const char *f : {"utf8len", "utf8nlen"}) {
      add(
          f, "simdutf.icelake.validate+count_utf8",
          [](benchmark::State &st, Case &c) {
            for (auto _ : st)
              benchmark::DoNotOptimize(
                  simdutf_avx512()->validate_utf8(c.s, c.len)
                      ? simdutf_avx512()->count_utf8(c.s, c.len)
                      : 0);
          },
          true);
    }
  }
#endif
  // The book's words (and each input's), one call each.
  add(
      "utf8len@words", "utf8",
      [](benchmark::State &st, Case &c) {
        // Fetched before the timing loop, so finding the stored list is not measured. Each
        // iteration then makes one call per word, which shows the fixed cost of a call on short
        // strings and not the speed on long ones.
        const Words &w = words_of(c);
        for (auto _ : st)
          for (const std::string &word : w.words)
            benchmark::DoNotOptimize(utf8len(word.c_str()));
      },
      false, word_bytes);
  add(
      "utf8len@words", "icu.U8_NEXT",
      [](benchmark::State &st, Case &c) {
        const Words &w = words_of(c);
        // The peers that take a length get it from word.size(), while the terminated functions
        // must find the end themselves. The bytes counted are the same for both.
        for (auto _ : st)
          for (const std::string &word : w.words)
            benchmark::DoNotOptimize(icu_count(word.c_str(), word.size()));
      },
      false, word_bytes);
  add(
      "utf8len@words", "utfcpp.distance",
      [](benchmark::State &st, Case &c) {
        const Words &w = words_of(c);
        for (auto _ : st)
          for (const std::string &word : w.words)
            benchmark::DoNotOptimize(
                utf8::distance(word.c_str(), word.c_str() + word.size()));
      },
      true, word_bytes);
  add(
      "utf8len@words", "utfcpp.unchecked.distance",
      [](benchmark::State &st, Case &c) {
        const Words &w = words_of(c);
        for (auto _ : st)
          for (const std::string &word : w.words)
            benchmark::DoNotOptimize(utf8::unchecked::distance(
                word.c_str(), word.c_str() + word.size()));
      },
      false, word_bytes);
  add(
      "utf8valid@words", "utf8",
      [](benchmark::State &st, Case &c) {
        const Words &w = words_of(c);
        for (auto _ : st)
          for (const std::string &word : w.words)
            benchmark::DoNotOptimize(utf8valid(word.c_str()));
      },
      false, word_bytes);
  add(
      "utf8valid@words", "utfcpp.find_invalid",
      [](benchmark::State &st, Case &c) {
        const Words &w = words_of(c);
        for (auto _ : st)
          for (const std::string &word : w.words)
            benchmark::DoNotOptimize(
                utf8::find_invalid(word.c_str(), word.c_str() + word.size()));
      },
      false, word_bytes);
  add(
      "utf8valid@words", "icu.u_strFromUTF8",
      [](benchmark::State &st, Case &c) {
        const Words &w = words_of(c);
        for (auto _ : st)
          for (const std::string &word : w.words) {
            // Must be reset for each word. ICU functions return at once when the code they receive
            // already holds a failure, and a call without an output buffer ends with the buffer
            // overflow code even for valid text.
            UErrorCode err = U_ZERO_ERROR;
            int32_t length = 0;
            // With no buffer and a capacity of 0, ICU only works out the length the UTF-16 text
            // would have, and has to check every sequence to do so. This makes it a validation
            // without the cost of storing the result.
            u_strFromUTF8(nullptr, 0, &length, word.c_str(), i32(word.size()),
                          &err);
            benchmark::DoNotOptimize(err);
            benchmark::DoNotOptimize(length);
          }
      },
      false, word_bytes);

  add("utf8size", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8size(c.s));
  });
  // The lazy and the plain size function face the same peer, strlen, since all of them have to
  // look for the terminator.
  add("utf8size_lazy", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8size_lazy(c.s));
  });
  for (const char *f : {"utf8size", "utf8size_lazy"}) {
    add(f, "strlen", [](benchmark::State &st, Case &c) {
      for (auto _ : st) benchmark::DoNotOptimize(std::strlen(c.s));
    });
  }
  // The bound equals the length without the terminator, so both functions may stop at the bound
  // and need not find a zero byte.
  add("utf8nsize_lazy", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8nsize_lazy(c.s, c.len));
  });
  add("utf8nsize_lazy", "strnlen", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(strnlen(c.s, c.len));
  });
  add(
      "utf8valid", "utf8",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) benchmark::DoNotOptimize(utf8valid(c.s));
      },
      false, valid_prefix);
  // valid_prefix is used for every row of this job, also for peers with a stricter rule that may
  // stop elsewhere. One common byte count keeps the ratio of the throughputs equal to the ratio of
  // the times.
  add(
      "utf8nvalid", "utf8",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) benchmark::DoNotOptimize(utf8nvalid(c.s, c.len));
      },
      false, valid_prefix);
#ifdef UTF8_BENCH_SIMDUTF
  if (simdutf_avx2() != nullptr) {
    for (const char *f : {"utf8valid", "utf8nvalid"}) {
      add(
          f, "simdutf.validate_utf8",
          [](benchmark::State &st, Case &c) {
            for (auto _ : st)
              benchmark::DoNotOptimize(
                  simdutf_avx2()->validate_utf8(c.s, c.len));
          },
          false, valid_prefix);
    }
  }
  if (simdutf_avx512() != nullptr) {
    for (const char *f : {"utf8valid", "utf8nvalid"}) {
      add(
          f, "simdutf.icelake.validate_utf8",
          [](benchmark::State &st, Case &c) {
            for (auto _ : st)
              benchmark::DoNotOptimize(
                  simdutf_avx512()->validate_utf8(c.s, c.len));
          },
          false, valid_prefix);
    }
  }
#endif
  for (const char *f : {"utf8valid", "utf8nvalid"}) {
    add(
        f, "utfcpp.find_invalid",
        [](benchmark::State &st, Case &c) {
          for (auto _ : st)
            benchmark::DoNotOptimize(utf8::find_invalid(c.s, c.s + c.len));
        },
        false, valid_prefix);
    add(
        f, "icu.u_strFromUTF8",
        [](benchmark::State &st, Case &c) {
          for (auto _ : st) {
            // Reset in each iteration for the same reason as in the word rows: the length-only
            // call leaves a failure code behind, and the next call would return without doing
            // anything.
            UErrorCode err = U_ZERO_ERROR;
            int32_t length = 0;
            u_strFromUTF8(nullptr, 0, &length, c.s, i32(c.len), &err);
            benchmark::DoNotOptimize(err);
            benchmark::DoNotOptimize(length);
          }
        },
        false, valid_prefix);
    add(
        f, "utf8proc_iterate",
        [](benchmark::State &st, Case &c) {
          for (auto _ : st) {
            const utf8proc_uint8_t *u =
                reinterpret_cast<const utf8proc_uint8_t *>(c.s);
            std::size_t i = 0;
            while (i < c.len) {
              utf8proc_int32_t cp;
              utf8proc_ssize_t r = utf8proc_iterate(
                  u + i, static_cast<utf8proc_ssize_t>(c.len - i), &cp);
              // Validation ends at the first invalid sequence, unlike the counting peer, which
              // steps over it. i is then the offset of that sequence, or the full length for valid
              // text, and serves as the result.
              if (r < 0) break;
              i += static_cast<std::size_t>(r);
            }
            benchmark::DoNotOptimize(i);
          }
        },
        false, valid_prefix);
  }
  add("utf8makevalid", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      // Copies the terminator too (len + 1 bytes), because utf8makevalid gets no length. Without a
      // fresh copy every round after the first would work on text already repaired. The copy is
      // inside the timing, while the peer below reads the source and writes the result in one
      // pass.
      std::memcpy(c.work.data(), c.s, c.len + 1);  // the repair is in place
      benchmark::DoNotOptimize(utf8makevalid(c.work.data(), '?'));
      // Tells the compiler that memory may be read here, so the writes into the buffer count as
      // needed and are not removed.
      benchmark::ClobberMemory();
    }
  });
  add("utf8makevalid", "utfcpp.replace_invalid",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) {
          // The result goes to a second buffer, so the source stays malformed for the next round.
          // The replacement is one byte and stands for at least one, so the output is never longer
          // than the input. replace_invalid returns the end of the output and writes no
          // terminator.
          char *end =
              utf8::replace_invalid(c.s, c.s + c.len, c.work.data(), '?');
          *end = 0;
          benchmark::ClobberMemory();
        }
      });

  // From here on the counted forms come first and their terminated twins follow under the same
  // function name. Both get the same bytes, so the difference between the rows is what knowing the
  // length is worth.
  add("utf8memlen", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8memlen(c.s, c.len));
  });
  add("utf8memlen", "utf8len", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8len(c.s));
  });
  add("utf8memlen", "utf8::length", [](benchmark::State &st, Case &c) {
    // The view is made once outside the loop. Its length is already known, so no search for the
    // terminator is hidden in this row.
    const std::string_view text(c.s, c.len);
    for (auto _ : st) benchmark::DoNotOptimize(utf8::length(text));
  });
  add(
      "utf8memvalid", "utf8",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) benchmark::DoNotOptimize(utf8memvalid(c.s, c.len));
      },
      false, valid_prefix);
  add(
      "utf8memvalid", "utf8valid",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) benchmark::DoNotOptimize(utf8valid(c.s));
      },
      false, valid_prefix);
  // Validation by the Unicode definition, the rule of simdutf's
  // validate_utf8 and utfcpp's find_invalid: like for like.
  add(
      "utf8memstrictvalid", "utf8",
      [](benchmark::State &st, Case &c) {
        // The rows of this job use strict_prefix and not valid_prefix, since the strict rule can
        // reject a sequence at another place than utf8memvalid does.
        for (auto _ : st)
          benchmark::DoNotOptimize(utf8memstrictvalid(c.s, c.len));
      },
      false, strict_prefix);
  add(
      "utf8memstrictvalid", "utf8::first_invalid",
      [](benchmark::State &st, Case &c) {
        const std::string_view text(c.s, c.len);
        for (auto _ : st) benchmark::DoNotOptimize(utf8::first_invalid(text));
      },
      false, strict_prefix);
  add(
      "utf8memstrictvalid", "utfcpp.find_invalid",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st)
          benchmark::DoNotOptimize(utf8::find_invalid(c.s, c.s + c.len));
      },
      false, strict_prefix);
#ifdef UTF8_BENCH_SIMDUTF
  if (simdutf_avx2() != nullptr) {
    add(
        "utf8memstrictvalid", "simdutf.validate_utf8",
        [](benchmark::State &st, Case &c) {
          for (auto _ : st)
            benchmark::DoNotOptimize(simdutf_avx2()->validate_utf8(c.s, c.len));
        },
        false, strict_prefix);
  }
  if (simdutf_avx512() != nullptr) {
    add(
        "utf8memstrictvalid", "simdutf.icelake.validate_utf8",
        [](benchmark::State &st, Case &c) {
          for (auto _ : st)
            benchmark::DoNotOptimize(
                simdutf_avx512()->validate_utf8(c.s, c.len));
        },
        false, strict_prefix);
  }
#endif
  add("utf8::make_valid", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      // A new string in each round, because make_valid changes its argument. The allocation and
      // the copy are part of the time, as they are for the peer, which also builds a new string.
      std::string text(c.s, c.len);
      utf8::make_valid(text);
      benchmark::DoNotOptimize(text.data());
    }
  });
  add("utf8::make_valid", "utfcpp.replace_invalid",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) {
          std::string text;
          // Without a replacement argument utfcpp inserts U+FFFD, which takes three bytes.
          // Malformed text can therefore grow beyond the reserved size; the back_inserter lets the
          // string grow when that happens.
          text.reserve(c.len + 8);
          utf8::replace_invalid(c.s, c.s + c.len, std::back_inserter(text));
          benchmark::DoNotOptimize(text.data());
        }
      });
#ifdef UTF8_BENCH_SIMDUTF
  if (simdutf_avx2() != nullptr) {
    add(
        "utf8memvalid", "simdutf.validate_utf8",
        [](benchmark::State &st, Case &c) {
          for (auto _ : st)
            benchmark::DoNotOptimize(simdutf_avx2()->validate_utf8(c.s, c.len));
        },
        false, valid_prefix);
    // What a simdutf user pays for the length of untrusted text.
    add(
        "utf8memlen", "simdutf.validate+count",
        [](benchmark::State &st, Case &c) {
          // Both calls are made in every round without looking at the first answer. Only valid
          // inputs are registered, so validation reads the whole text and the count is always
          // needed.
          for (auto _ : st) {
            benchmark::DoNotOptimize(simdutf_avx2()->validate_utf8(c.s, c.len));
            benchmark::DoNotOptimize(simdutf_avx2()->count_utf8(c.s, c.len));
          }
        },
        true);
  }
#endif

  // Length: a stray continuation byte at the start of every block.
  static const std::string stray = repeated(
      "\x80"
      "abcdefghijklmno",
      1 << 20);
  // The string is static so that the lambda can use it without a capture and it still exists when
  // the row runs. Each piece is 80 and 15 letters, 16 bytes, so 65536 of them make exactly 1 MiB.
  // The literal is split after \x80 because the letters a to f would be read as more hex digits.
  add_once("utf8len@worst/utf8/stray-every-16/1MiB", stray.size(),
           [] { benchmark::DoNotOptimize(utf8len(stray.c_str())); });
  // Length: a stray continuation byte every 8 bytes, so that every block
  // fails at once (run beside a UTF8_KERNELS=plain build: bench/compare.sh).
  static const std::string stray8 = repeated(
      "\x80"
      "abcdefg",
      1 << 20);
  add_once("utf8memlen@worst/utf8/stray-every-8/1MiB", stray8.size(), [] {
    benchmark::DoNotOptimize(utf8memlen(stray8.data(), stray8.size()));
  });
  add_once("utf8len@worst/utf8/stray-every-8/1MiB", stray8.size(),
           [] { benchmark::DoNotOptimize(utf8len(stray8.c_str())); });
  // The bound is the full size, so the bounded function covers the same bytes as the other two
  // rows and cannot stop early.
  add_once("utf8nlen@worst/utf8/stray-every-8/1MiB", stray8.size(), [] {
    benchmark::DoNotOptimize(utf8nlen(stray8.c_str(), stray8.size()));
  });

  // The short rows at 256 bytes, counted and bounded, beside simdutf.
  add_256("utf8memvalid", "utf8",
          [](benchmark::State &st, const std::string &t) {
            for (auto _ : st)
              benchmark::DoNotOptimize(utf8memvalid(t.data(), t.size()));
          });
  add_256("utf8nvalid", "utf8", [](benchmark::State &st, const std::string &t) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8nvalid(t.c_str(), t.size()));
  });
  add_256("utf8memlen", "utf8", [](benchmark::State &st, const std::string &t) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8memlen(t.data(), t.size()));
  });
  add_256("utf8nlen", "utf8", [](benchmark::State &st, const std::string &t) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8nlen(t.c_str(), t.size()));
  });
#ifdef UTF8_BENCH_SIMDUTF
  // The names must match those registered above, so that the simdutf rows join the groups of the
  // library's short rows.
  if (simdutf_avx2() != nullptr) {
    for (const char *f : {"utf8memvalid", "utf8nvalid"}) {
      add_256(f, "simdutf.validate_utf8",
              [](benchmark::State &st, const std::string &t) {
                for (auto _ : st)
                  benchmark::DoNotOptimize(
                      simdutf_avx2()->validate_utf8(t.data(), t.size()));
              });
    }
    add_256("utf8memlen", "simdutf.validate+count",
            [](benchmark::State &st, const std::string &t) {
              for (auto _ : st) {
                benchmark::DoNotOptimize(
                    simdutf_avx2()->validate_utf8(t.data(), t.size()));
                benchmark::DoNotOptimize(
                    simdutf_avx2()->count_utf8(t.data(), t.size()));
              }
            });
    add_256("utf8nlen", "simdutf.validate+count_utf8",
            [](benchmark::State &st, const std::string &t) {
              for (auto _ : st)
                benchmark::DoNotOptimize(
                    simdutf_avx2()->validate_utf8(t.data(), t.size())
                        ? simdutf_avx2()->count_utf8(t.data(), t.size())
                        : 0);
            });
  }
#endif
}

// Decoding and encoding.
void register_codec() {
  // Each decoding row adds up the code points it gets. The sum depends on every decoded value, so
  // the compiler has to keep all the calls, and only the total needs to go through DoNotOptimize.
  add("utf8codepoint", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0, cp;
      // This loop ends at the terminator and tests one byte per character. The peers below compare
      // a position with the length, which is the usual way to drive them.
      for (const char *p = c.s; *p != 0;) {
        p = utf8codepoint(p, &cp);
        sum += cp;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8codepoint", "icu.U8_NEXT", [](benchmark::State &st, Case &c) {
    const uint8_t *u = reinterpret_cast<const uint8_t *>(c.s);
    for (auto _ : st) {
      int32_t sum = 0, i = 0, n = i32(c.len);
      while (i < n) {
        UChar32 cp;
        U8_NEXT(u, i, n, cp);
        sum += cp;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8codepoint", "utf8proc_iterate", [](benchmark::State &st, Case &c) {
    const utf8proc_uint8_t *u = reinterpret_cast<const utf8proc_uint8_t *>(c.s);
    for (auto _ : st) {
      int32_t sum = 0;
      std::size_t i = 0;
      while (i < c.len) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t r = utf8proc_iterate(
            u + i, static_cast<utf8proc_ssize_t>(c.len - i), &cp);
        // An invalid sequence gives no length to step by, so the walk moves on one byte and
        // reaches the end of malformed text too.
        i += r > 0 ? static_cast<std::size_t>(r) : 1;
        sum += cp;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  // unchecked::next takes the pointer by reference and moves it past the character it returns, so
  // the loop needs no step of its own.
  add("utf8codepoint", "utfcpp.unchecked.next",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) {
          int32_t sum = 0;
          const char *p = c.s, *end = c.s + c.len;
          while (p < end) sum += static_cast<int32_t>(utf8::unchecked::next(p));
          benchmark::DoNotOptimize(sum);
        }
      });
  add("utf8rcodepoint", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0, cp;
      // The walk begins on the terminator, and the value of this first call is not added to the
      // sum. It only brings p to the last character of the text.
      const char *p = utf8rcodepoint(c.s + c.len, &cp);
      while (p > c.s) {
        p = utf8rcodepoint(p, &cp);
        sum += cp;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8rcodepoint", "icu.U8_PREV", [](benchmark::State &st, Case &c) {
    const uint8_t *u = reinterpret_cast<const uint8_t *>(c.s);
    for (auto _ : st) {
      int32_t sum = 0, i = i32(c.len);
      while (i > 0) {
        UChar32 cp;
        // Moves i back to the start of the character before it. The 0 is the lower limit, so stray
        // continuation bytes at the start of the text cannot lead it in front of the buffer.
        U8_PREV(u, 0, i, cp);
        sum += cp;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  add(
      "utf8rcodepoint", "utfcpp.unchecked.prior",
      [](benchmark::State &st, Case &c) {
        // Registered for valid inputs only: unchecked::prior steps back over continuation bytes
        // until it meets another byte and knows no lower limit, so a text that begins with a stray
        // one would lead it out of the buffer.
        for (auto _ : st) {
          int32_t sum = 0;
          const char *p = c.s + c.len;
          while (p > c.s)
            sum += static_cast<int32_t>(utf8::unchecked::prior(p));
          benchmark::DoNotOptimize(sum);
        }
      },
      true);
  add("utf8catcodepoint", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      // Each round starts again at the front of the buffer and overwrites the last result. The
      // output therefore never grows beyond one encoded text, which the size of work allows for.
      char *o = c.work.data();
      // The last argument is the room left for this character. Four bytes are enough for any
      // scalar value, so the constant does not need to follow the real space left in the buffer.
      for (int32_t cp : c.scalars) o = utf8catcodepoint(o, cp, 4);
      benchmark::DoNotOptimize(o);
      benchmark::ClobberMemory();
    }
  });
  add("utf8catcodepoint", "icu.U8_APPEND_UNSAFE",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) {
          uint8_t *o = reinterpret_cast<uint8_t *>(c.work.data());
          int32_t i = 0;
          // The macro writes at o[i] and moves i without checking value or room. It relies on
          // c.scalars holding only scalar values and on the buffer being large enough, both of
          // which make_cases provides.
          for (int32_t cp : c.scalars) U8_APPEND_UNSAFE(o, i, cp);
          benchmark::DoNotOptimize(i);
          benchmark::ClobberMemory();
        }
      });
  add("utf8catcodepoint", "utfcpp.unchecked.append",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) {
          char *o = c.work.data();
          for (int32_t cp : c.scalars)
            o = utf8::unchecked::append(static_cast<uint32_t>(cp), o);
          benchmark::DoNotOptimize(o);
          benchmark::ClobberMemory();
        }
      });
  add("utf8catcodepoint", "utf8proc_encode_char",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) {
          utf8proc_uint8_t *o =
              reinterpret_cast<utf8proc_uint8_t *>(c.work.data());
          for (int32_t cp : c.scalars) o += utf8proc_encode_char(cp, o);
          benchmark::DoNotOptimize(o);
          benchmark::ClobberMemory();
        }
      });
  add("utf8codepointsize", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::size_t sum = 0;
      // Only the size of each value is computed and nothing is written, so this times the choice
      // between one and four bytes.
      for (int32_t cp : c.scalars) sum += utf8codepointsize(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8codepointsize", "icu.U8_LENGTH", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::size_t sum = 0;
      for (int32_t cp : c.scalars)
        sum += static_cast<std::size_t>(U8_LENGTH(cp));
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8codepointcalcsize", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::size_t i = 0, count = 0;
      while (i < c.len) {
        // Walks from character to character by the size each lead byte gives. The last step may go
        // past the end in malformed text; the loop condition then simply ends the walk.
        i += utf8codepointcalcsize(c.s + i);
        count++;
      }
      benchmark::DoNotOptimize(count);
    }
  });
  add("utf8codepointcalcsize", "icu.U8_COUNT_TRAIL_BYTES",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) {
          std::size_t i = 0, count = 0;
          while (i < c.len) {
            // The macro gives the number of bytes after the lead, so one is added for the lead
            // itself. A byte that cannot begin a sequence gives 0 and is stepped over alone.
            i += 1 + static_cast<std::size_t>(
                         U8_COUNT_TRAIL_BYTES(static_cast<uint8_t>(c.s[i])));
            count++;
          }
          benchmark::DoNotOptimize(count);
        }
      });
  add("utf8codepointcalcsize", "utf8proc_utf8class",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) {
          std::size_t i = 0, count = 0;
          while (i < c.len) {
            const int size = utf8proc_utf8class[static_cast<uint8_t>(c.s[i])];
            // The table holds 0 for bytes that cannot begin a character. Stepping by that value
            // would leave the loop in place for ever, hence the step of at least one.
            i += size > 0 ? static_cast<std::size_t>(size) : 1;
            count++;
          }
          benchmark::DoNotOptimize(count);
        }
      });

  add("utf8memcodepoint", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0, cp;
      for (const char *p = c.s, *end = c.s + c.len; p < end;) {
        // The number of bytes left is worked out anew for each character, since p moves and end
        // stays. This subtraction is part of what a caller of the counted form pays.
        p = utf8memcodepoint(p, static_cast<std::size_t>(end - p), &cp);
        sum += cp;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8memcodepoint", "utf8codepoint", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0, cp;
      for (const char *p = c.s; *p != 0;) {
        p = utf8codepoint(p, &cp);
        sum += cp;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8memcodepoint", "utf8::code_points",
      [](benchmark::State &st, Case &c) {
        const std::string_view text(c.s, c.len);
        for (auto _ : st) {
          int32_t sum = 0;
          for (utf8::code_point cp : utf8::code_points(text)) sum += cp;
          benchmark::DoNotOptimize(sum);
        }
      });
}

// Case mapping of code points and strings.
void register_case() {
  // The code points were decoded when the cases were made, so these rows time the mapping alone,
  // without reading UTF-8. Adding up the results keeps every call alive.
  add("utf8lwrcodepoint", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0;
      for (int32_t cp : c.scalars) sum += utf8lwrcodepoint(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8lwrcodepoint", "utf8proc_tolower",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) {
          int32_t sum = 0;
          for (int32_t cp : c.scalars) sum += utf8proc_tolower(cp);
          benchmark::DoNotOptimize(sum);
        }
      });
  add("utf8lwrcodepoint", "icu.u_tolower", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0;
      for (int32_t cp : c.scalars) sum += u_tolower(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8uprcodepoint", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0;
      for (int32_t cp : c.scalars) sum += utf8uprcodepoint(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8uprcodepoint", "utf8proc_toupper",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st) {
          int32_t sum = 0;
          for (int32_t cp : c.scalars) sum += utf8proc_toupper(cp);
          benchmark::DoNotOptimize(sum);
        }
      });
  add("utf8uprcodepoint", "icu.u_toupper", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0;
      for (int32_t cp : c.scalars) sum += u_toupper(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  // The predicates are summed and not counted with a branch, so the pattern of upper and lower
  // case in the text does not add branch misses of the loop's own.
  add("utf8islower", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int sum = 0;
      for (int32_t cp : c.scalars) sum += utf8islower(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8islower", "utf8proc_islower", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int sum = 0;
      for (int32_t cp : c.scalars) sum += utf8proc_islower(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8islower", "icu.u_islower", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int sum = 0;
      for (int32_t cp : c.scalars) sum += u_islower(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8isupper", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int sum = 0;
      for (int32_t cp : c.scalars) sum += utf8isupper(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8isupper", "utf8proc_isupper", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int sum = 0;
      for (int32_t cp : c.scalars) sum += utf8proc_isupper(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8isupper", "icu.u_isupper", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int sum = 0;
      for (int32_t cp : c.scalars) sum += u_isupper(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  // The conversion is in place, so each round first copies the text (the
  // peers write into a second buffer instead).
  add("utf8lwr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      // Without the copy only the first round would see text to convert; every later one would
      // find it in lower case already. The terminator is copied as well, since utf8lwr gets no
      // length.
      std::memcpy(c.work.data(), c.s, c.len + 1);
      utf8lwr(c.work.data());
      benchmark::ClobberMemory();
    }
  });
  add("utf8upr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::memcpy(c.work.data(), c.s, c.len + 1);
      utf8upr(c.work.data());
      benchmark::ClobberMemory();
    }
  });
  add("utf8lwr", "icu.ucasemap_utf8ToLower", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      UErrorCode err = U_ZERO_ERROR;
      // ICU applies full case mapping, where one character can become several (a sharp s becomes
      // SS in upper case), so its output need not equal that of the mappings from one code point
      // to one. The whole size of work is given as capacity.
      benchmark::DoNotOptimize(ucasemap_utf8ToLower(case_map(), c.work.data(),
                                                    i32(c.work.size()), c.s,
                                                    i32(c.len), &err));
      benchmark::ClobberMemory();
    }
  });
  add("utf8upr", "icu.ucasemap_utf8ToUpper", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      UErrorCode err = U_ZERO_ERROR;
      benchmark::DoNotOptimize(ucasemap_utf8ToUpper(case_map(), c.work.data(),
                                                    i32(c.work.size()), c.s,
                                                    i32(c.len), &err));
      benchmark::ClobberMemory();
    }
  });
  add("utf8lwr", "utf8proc_tolower", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      // Reads the text and writes to work, so this peer needs no copy beforehand. The mapping
      // function is handed over as a template argument of utf8proc_map.
      utf8proc_map(c.s, c.len, c.work.data(), utf8proc_tolower);
      benchmark::ClobberMemory();
    }
  });
  add("utf8upr", "utf8proc_toupper", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      utf8proc_map(c.s, c.len, c.work.data(), utf8proc_toupper);
      benchmark::ClobberMemory();
    }
  });

  add("utf8memlwr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::memcpy(c.work.data(), c.s, c.len + 1);
      // The counted form gets the length without the terminator. The terminator is still copied
      // above, so this row and its twin below copy the same number of bytes.
      utf8memlwr(c.work.data(), c.len);
      benchmark::DoNotOptimize(c.work.data());
    }
  });
  add("utf8memlwr", "utf8lwr", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::memcpy(c.work.data(), c.s, c.len + 1);
      utf8lwr(c.work.data());
      benchmark::DoNotOptimize(c.work.data());
    }
  });

  add("utf8memupr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::memcpy(c.work.data(), c.s, c.len + 1);
      utf8memupr(c.work.data(), c.len);
      benchmark::DoNotOptimize(c.work.data());
    }
  });
  add("utf8memupr", "utf8upr", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::memcpy(c.work.data(), c.s, c.len + 1);
      utf8upr(c.work.data());
      benchmark::DoNotOptimize(c.work.data());
    }
  });
}

// Comparisons: the text against a copy with ASCII case swapped.
void register_compare() {
  add(
      "utf8casecmp@words", "utf8",
      [](benchmark::State &st, Case &c) {
        // Index k pairs each word with its own flipped form, so every comparison agrees to the end
        // and reads the whole word.
        const Words &w = words_of(c);
        for (auto _ : st)
          for (std::size_t k = 0; k < w.words.size(); k++)
            benchmark::DoNotOptimize(
                utf8casecmp(w.words[k].c_str(), w.flipped[k].c_str()));
      },
      false, word_bytes);
  // strcasecmp equates only the letters its locale knows as single bytes. It still finds these
  // pairs equal, because they differ in ASCII letters only and the other bytes are the same.
  add(
      "utf8casecmp@words", "strcasecmp",
      [](benchmark::State &st, Case &c) {
        const Words &w = words_of(c);
        for (auto _ : st)
          for (std::size_t k = 0; k < w.words.size(); k++)
            benchmark::DoNotOptimize(
                strcasecmp(w.words[k].c_str(), w.flipped[k].c_str()));
      },
      false, word_bytes);
  add(
      "utf8casecmp@words", "utf8proc_tolower",
      [](benchmark::State &st, Case &c) {
        const Words &w = words_of(c);
        for (auto _ : st)
          for (std::size_t k = 0; k < w.words.size(); k++)
            benchmark::DoNotOptimize(
                utf8proc_casecmp(w.words[k].c_str(), w.flipped[k].c_str(),
                                 w.words[k].size(), utf8proc_tolower));
      },
      false, word_bytes);

  add(
      "utf8casecmp", "utf8",
      [](benchmark::State &st, Case &c) {
        // The two strings are equal without regard to case, so a comparison cannot stop at an
        // early difference and has to go through the whole text, unless a malformed sequence
        // decides it first.
        for (auto _ : st)
          benchmark::DoNotOptimize(utf8casecmp(c.s, c.flipped.c_str()));
      },
      false, casecmp_prefix);
  add(
      "utf8casecmp", "strcasecmp",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st)
          benchmark::DoNotOptimize(strcasecmp(c.s, c.flipped.c_str()));
      },
      false, casecmp_prefix);
  add(
      "utf8ncasecmp", "utf8",
      [](benchmark::State &st, Case &c) {
        // The limit is the full length in bytes, so the bounded form does the same work as the
        // unbounded one and also keeps track of the limit.
        for (auto _ : st)
          benchmark::DoNotOptimize(utf8ncasecmp(c.s, c.flipped.c_str(), c.len));
      },
      false, casecmp_prefix);
  add(
      "utf8ncasecmp", "strncasecmp",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st)
          benchmark::DoNotOptimize(strncasecmp(c.s, c.flipped.c_str(), c.len));
      },
      false, casecmp_prefix);
  for (const char *f : {"utf8casecmp", "utf8ncasecmp"}) {
    // ICU compares UTF-16: the conversion is done once, outside the timing.
    add(
        f, "icu.u_strCaseCompare",
        [](benchmark::State &st, Case &c) {
          for (auto _ : st) {
            // A new error code for each call: with a failure left in it from an earlier round, the
            // comparison would return at once.
            UErrorCode err = U_ZERO_ERROR;
            benchmark::DoNotOptimize(u_strCaseCompare(
                reinterpret_cast<const UChar *>(c.u16.data()),
                i32(c.u16.size()),
                reinterpret_cast<const UChar *>(c.u16_flipped.data()),
                i32(c.u16_flipped.size()), U_FOLD_CASE_DEFAULT, &err));
          }
        },
        false, casecmp_prefix);
    add(
        f, "utf8proc_tolower",
        [](benchmark::State &st, Case &c) {
          for (auto _ : st)
            benchmark::DoNotOptimize(utf8proc_casecmp(c.s, c.flipped.c_str(),
                                                      c.len, utf8proc_tolower));
        },
        false, casecmp_prefix);
  }
  // Compares with twin, which has equal bytes at another address. Equal strings are the longest
  // case, since the comparison has to reach the end of both.
  add("utf8cmp", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8cmp(c.s, c.twin.c_str()));
  });
  add("utf8cmp", "strcmp", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(std::strcmp(c.s, c.twin.c_str()));
  });
  add("utf8ncmp", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(utf8ncmp(c.s, c.twin.c_str(), c.len));
  });
  // The limit of c.len stops the comparison just before the terminators, so all bytes of the text
  // are compared and the zero bytes are not needed.
  add("utf8ncmp", "strncmp", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(std::strncmp(c.s, c.twin.c_str(), c.len));
  });

  add(
      "utf8memcasecmp", "utf8",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st)
          benchmark::DoNotOptimize(
              utf8memcasecmp(c.s, c.len, c.flipped.data(), c.flipped.size()));
      },
      false, casecmp_prefix);
  add(
      "utf8memcasecmp", "utf8casecmp",
      [](benchmark::State &st, Case &c) {
        for (auto _ : st)
          benchmark::DoNotOptimize(utf8casecmp(c.s, c.flipped.c_str()));
      },
      false, casecmp_prefix);
  add(
      "utf8memcasecmp", "utf8::case_compare",
      [](benchmark::State &st, Case &c) {
        const std::string_view a(c.s, c.len), b(c.flipped);
        for (auto _ : st) benchmark::DoNotOptimize(utf8::case_compare(a, b));
      },
      false, casecmp_prefix);
  add("utf8memcmp", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(
          utf8memcmp(c.s, c.len, c.twin.data(), c.twin.size()));
  });
  add("utf8memcmp", "utf8cmp", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8cmp(c.s, c.twin.c_str()));
  });

  // Comparison: small against capital alpha, no block agrees.
  static const WorstPair alpha = {repeated("\xCE\xB1", 4 << 20),
                                  repeated("\xCE\x91", 4 << 20)};
  // The small letter is CE B1 and the capital CE 91. The lead bytes agree and the second bytes
  // differ in every character, so no stretch of the strings can be passed as equal bytes, and yet
  // the result is that they are equal.
  add_once("utf8casecmp@worst/utf8/alpha-case/4MiB", alpha.a.size(), [] {
    benchmark::DoNotOptimize(utf8casecmp(alpha.a.c_str(), alpha.b.c_str()));
  });
  add_once("utf8ncasecmp@worst/utf8/alpha-case/4MiB", alpha.a.size(), [] {
    benchmark::DoNotOptimize(
        utf8ncasecmp(alpha.a.c_str(), alpha.b.c_str(), alpha.a.size()));
  });
  // A case pair behind a lead byte every 16 bytes: C3 takes the letter for
  // its low bits (C3 41 and C3 61 are U+00C1 and U+00E1, equal without
  // regard to case), so that every block is refused and the strings agree.
  static const WorstPair behind = {repeated("\xC3"
                                            "Aabcdefghijklmn",
                                            1 << 20),
                                   repeated("\xC3"
                                            "aABCDEFGHIJKLMN",
                                            1 << 20)};
  // Each piece is C3 and 15 letters, 16 bytes, and the two strings differ in the case of every
  // letter. The first letter after C3 must not be treated as ASCII, since it belongs to the
  // character that C3 begins.
  add_once("utf8casecmp@worst/utf8/pair-behind-lead-every-16/1MiB",
           behind.a.size(), [] {
             benchmark::DoNotOptimize(
                 utf8casecmp(behind.a.c_str(), behind.b.c_str()));
           });
  add_once("utf8ncasecmp@worst/utf8/pair-behind-lead-every-16/1MiB",
           behind.a.size(), [] {
             // The limit is four times the length, so it is never reached and the terminators end
             // the comparison.
             benchmark::DoNotOptimize(utf8ncasecmp(
                 behind.a.c_str(), behind.b.c_str(), 4 * behind.a.size()));
           });
  add_once("utf8memcasecmp@worst/utf8/pair-behind-lead-every-16/1MiB",
           behind.a.size(), [] {
             benchmark::DoNotOptimize(
                 utf8memcasecmp(behind.a.data(), behind.a.size(),
                                behind.b.data(), behind.b.size()));
           });

  // One word, one call, against its ASCII case swapped.
  static const std::string word = "Herzensk\xC3\xB6nigin",
                           word_swapped = "hERZENSK\xC3\xB6NIGIN";
  // The word has 13 ASCII letters and one letter of two bytes, 15 bytes in all. That letter is the
  // same in both strings, so strcasecmp finds them equal too and the rows do the same job.
  add_once("utf8casecmp@one-word/utf8/Herzenskoenigin/15B", word.size(), [] {
    benchmark::DoNotOptimize(utf8casecmp(word.c_str(), word_swapped.c_str()));
  });
  add_once("utf8casecmp@one-word/strcasecmp/Herzenskoenigin/15B", word.size(),
           [] {
             benchmark::DoNotOptimize(
                 strcasecmp(word.c_str(), word_swapped.c_str()));
           });
  add_once("utf8memcasecmp@one-word/utf8/Herzenskoenigin/15B", word.size(), [] {
    benchmark::DoNotOptimize(utf8memcasecmp(
        word.data(), word.size(), word_swapped.data(), word_swapped.size()));
  });
  add_once("utf8memcasecmp@one-word/strncasecmp/Herzenskoenigin/15B",
           word.size(), [] {
             benchmark::DoNotOptimize(
                 strncasecmp(word.c_str(), word_swapped.c_str(), word.size()));
           });
}

// Searching: needles that the text does not hold, or holds at its end;
// the @worst rows on inputs made to be hard.
void register_search() {
  // The needle ends in '~', which the text lacks, so there is no match and every search has to go
  // to the end. Its first characters come from the class's own text, so partial matches do occur
  // on the way.
  add("utf8str", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8str(c.s, c.needle.c_str()));
  });
  add("utf8str", "strstr", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(std::strstr(c.s, c.needle.c_str()));
  });
  add("utf8str", "icu.u_strFindFirst", [](benchmark::State &st, Case &c) {
    // The lengths are passed in code units, so ICU does not look for the terminators. The
    // throughput is still counted in bytes of the UTF-8 text, which makes the row comparable with
    // the others.
    for (auto _ : st)
      benchmark::DoNotOptimize(u_strFindFirst(
          reinterpret_cast<const UChar *>(c.u16.data()), i32(c.u16.size()),
          reinterpret_cast<const UChar *>(c.u16_needle.data()),
          i32(c.u16_needle.size())));
  });
  // The needle's only match lies at the end of the text.
  add("utf8str@end", "utf8", [](benchmark::State &st, Case &c) {
    // late has one byte more than the text, the '~', which the throughput leaves out for all rows
    // of this job alike.
    for (auto _ : st)
      benchmark::DoNotOptimize(utf8str(c.late.c_str(), c.late_needle.c_str()));
  });
  add("utf8str@end", "strstr", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(
          std::strstr(c.late.c_str(), c.late_needle.c_str()));
  });
  add("utf8str@end", "icu.u_strFindFirst", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(u_strFindFirst(
          reinterpret_cast<const UChar *>(c.u16_late.data()),
          i32(c.u16_late.size()),
          reinterpret_cast<const UChar *>(c.u16_late_needle.data()),
          i32(c.u16_late_needle.size())));
  });
  add("utf8casestr@end", "utf8", [](benchmark::State &st, Case &c) {
    // The needle has its ASCII case swapped, so its letters agree with late only through the
    // case-insensitive rule, and the match has to be confirmed that way over its whole length.
    for (auto _ : st)
      benchmark::DoNotOptimize(
          utf8casestr(c.late.c_str(), c.late_flipped.c_str()));
  });
  add("utf8casestr@end", "strcasestr", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(
          strcasestr(c.late.c_str(), c.late_flipped.c_str()));
  });
  add("utf8chr@end", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8chr(c.late.c_str(), '~'));
  });
  add("utf8chr@end", "strchr", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(std::strchr(c.late.c_str(), '~'));
  });
  add("utf8chr@end", "icu.u_strchr32", [](benchmark::State &st, Case &c) {
    // u_strchr32 takes no length, so it relies on the terminator that c_str() provides behind the
    // UTF-16 text.
    for (auto _ : st)
      benchmark::DoNotOptimize(
          u_strchr32(reinterpret_cast<const UChar *>(c.u16_late.c_str()), '~'));
  });
  add("utf8casestr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(utf8casestr(c.s, c.needle.c_str()));
  });
  add("utf8casestr", "strcasestr", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(strcasestr(c.s, c.needle.c_str()));
  });
  // The key does not occur in the text, so these rows time a full scan up to the terminator; the
  // "@end" rows above find the same key at the last position.
  add("utf8chr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8chr(c.s, '~'));
  });
  add("utf8chr", "strchr", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(std::strchr(c.s, '~'));
  });
  // The key here is a space and not '~', so unlike the forward search this one can succeed. How
  // much is read depends on where the last space stands and on how the function finds the end of
  // the text.
  add("utf8rchr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8rchr(c.s, ' '));
  });
  add("utf8rchr", "strrchr", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(std::strrchr(c.s, ' '));
  });

  // The counted searches, each on the job of its terminated twin's row.
  add("utf8memchr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8memchr(c.s, c.len, '~'));
  });
  add("utf8memchr", "utf8chr", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8chr(c.s, '~'));
  });
  add("utf8memchr", "utf8::find", [](benchmark::State &st, Case &c) {
    const std::string_view text(c.s, c.len);
    // The explicit code_point selects the overload of find that takes a single character; a view
    // or string as second argument selects the search for a string.
    for (auto _ : st)
      benchmark::DoNotOptimize(utf8::find(text, utf8::code_point('~')));
  });
  add("utf8memrchr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8memrchr(c.s, c.len, ' '));
  });
  add("utf8memrchr", "utf8rchr", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8rchr(c.s, ' '));
  });
  add("utf8memstr", "utf8", [](benchmark::State &st, Case &c) {
    // Both lengths are passed, so neither the text nor the needle is scanned for a terminator. The
    // twin below has to find the end of both.
    for (auto _ : st)
      benchmark::DoNotOptimize(
          utf8memstr(c.s, c.len, c.needle.data(), c.needle.size()));
  });
  add("utf8memstr", "utf8str", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8str(c.s, c.needle.c_str()));
  });
  add("utf8memstr", "utf8::find", [](benchmark::State &st, Case &c) {
    const std::string_view text(c.s, c.len);
    for (auto _ : st) benchmark::DoNotOptimize(utf8::find(text, c.needle));
  });
  add("utf8memcasestr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(
          utf8memcasestr(c.s, c.len, c.needle.data(), c.needle.size()));
  });
  add("utf8memcasestr", "utf8casestr", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(utf8casestr(c.s, c.needle.c_str()));
  });

  constexpr std::size_t mib = 1 << 20;
  // A reference to the shared deque, which outlives this function. Rows are given the addresses of
  // its elements and not of local objects.
  std::deque<Worst> &made = worst_inputs();
  // a run of "a" against a needle of "a" and a "b"; euro signs against a
  // needle that starts inside one (82 AC) and goes on with euro signs; for
  // the sets, CJK characters against a set of 250 other CJK characters
  // and the last one, which the tables do not take.
  std::string euros;
  while (euros.size() + 3 <= mib) euros += "\xE2\x82\xAC";
  // Two needle lengths, labelled 1k and 10k, over the same haystack. A search whose time grows
  // with the product of both lengths would be ten times slower in the second round; that is the
  // comparison these rows exist for.
  for (std::size_t k : {1000, 10000}) {
    const std::string label = std::to_string(k / 1000) + "k";
    // Every position of the haystack starts a run that agrees with the needle for k letters and
    // fails at the 'b'. With k of 1000, trying each position in full would take about a thousand
    // million comparisons for 1 MiB.
    Worst &a = made.emplace_back(
        Worst{std::string(mib, 'a'), std::string(k, 'a') + "b"});
    // The needle begins with the last two bytes of a euro sign (E2 82 AC) and k whole ones follow,
    // so it has 3002 bytes for k of 1000. The haystack holds 349525 signs, 1048575 bytes, as
    // another would go past 1 MiB.
    Worst &e = made.emplace_back(Worst{euros, "\x82\xAC"});
    for (std::size_t i = 0; i < k; ++i) e.needle += "\xE2\x82\xAC";
    // Holds the class names for both rounds of the loop. A deque keeps the strings in place, so a
    // pointer from c_str() stays valid when the next name is added; in a vector a short string
    // would move with its characters.
    static std::deque<std::string> names;
    const char *a_cls = names.emplace_back("a-run.needle" + label).c_str();
    const char *e_cls =
        names.emplace_back("euro-inside.needle" + label).c_str();
    // The lambda has no capture and gets the strings through w, as add_worst expects a plain
    // function pointer. found turns the returned pointer into a number that can be passed on.
    add_worst("utf8casestr", "utf8", a_cls, &a, [](const Worst &w) {
      return found(utf8casestr(w.haystack.c_str(), w.needle.c_str()), w);
    });
    add_worst("utf8casestr", "strcasestr", a_cls, &a, [](const Worst &w) {
      return found(strcasestr(w.haystack.c_str(), w.needle.c_str()), w);
    });
    add_worst("utf8memcasestr", "utf8", a_cls, &a, [](const Worst &w) {
      return found(utf8memcasestr(w.haystack.data(), w.haystack.size(),
                                  w.needle.data(), w.needle.size()),
                   w);
    });
    add_worst("utf8str", "utf8", a_cls, &a, [](const Worst &w) {
      return found(utf8str(w.haystack.c_str(), w.needle.c_str()), w);
    });
    add_worst("utf8str", "strstr", a_cls, &a, [](const Worst &w) {
      return found(std::strstr(w.haystack.c_str(), w.needle.c_str()), w);
    });
    add_worst("utf8memstr", "utf8", a_cls, &a, [](const Worst &w) {
      return found(utf8memstr(w.haystack.data(), w.haystack.size(),
                              w.needle.data(), w.needle.size()),
                   w);
    });
    // A byte search finds this needle at once, inside the first character.
    add_worst("utf8str", "utf8", e_cls, &e, [](const Worst &w) {
      return found(utf8str(w.haystack.c_str(), w.needle.c_str()), w);
    });
    add_worst("utf8memstr", "utf8", e_cls, &e, [](const Worst &w) {
      return found(utf8memstr(w.haystack.data(), w.haystack.size(),
                              w.needle.data(), w.needle.size()),
                   w);
    });
    add_worst("utf8casestr", "utf8", e_cls, &e, [](const Worst &w) {
      return found(utf8casestr(w.haystack.c_str(), w.needle.c_str()), w);
    });
  }
  // utf8chr and utf8rchr: every character agrees with the key but in its
  // last byte.
  Worst &c = made.emplace_back(Worst{euros, "\xE2\x82\xAD"});
  // The key U+20AD is E2 82 AD and the haystack repeats E2 82 AC. Two of three bytes agree at
  // every character, so a search that filters on the first byte gains nothing here.
  add_worst("utf8chr", "utf8", "euro-key-20AD", &c, [](const Worst &w) {
    return found(utf8chr(w.haystack.c_str(), 0x20AD), w);
  });
  add_worst("utf8rchr", "utf8", "euro-key-20AD", &c, [](const Worst &w) {
    return found(utf8rchr(w.haystack.c_str(), 0x20AD), w);
  });
  // strchr looks for a single byte and cannot take this key, so the peer is strstr with the three
  // encoded bytes as its needle.
  add_worst("utf8chr", "strstr", "euro-key-20AD", &c, [](const Worst &w) {
    return found(std::strstr(w.haystack.c_str(), w.needle.c_str()), w);
  });

  // Case-insensitive search: every position passes the first-pair filter.
  static const std::string as = repeated("a", 1 << 20);
  add_once("utf8casestr@worst/utf8/every-position/1MiB", as.size(),
           [] { benchmark::DoNotOptimize(utf8casestr(as.c_str(), "ab")); });
  // Small a umlaut everywhere against a needle that starts with its second
  // byte (A4), then 30 capital a umlauts and an a ring: the first pair
  // passes at every character and the attempt fails at the end.
  static const std::string umlauts = repeated("\xC3\xA4", 1 << 20);
  // 60 bytes of C3 84 are the 30 capital letters, so the needle has 1 + 60 + 2 = 63 bytes. Seen
  // from any A4 in the text, all 30 pairs agree without regard to case, and only the last
  // character, C3 A5 against C3 A4, differs.
  static const std::string umlaut_needle =
      "\xA4" + repeated("\xC3\x84", 60) + "\xC3\xA5";
  add_once("utf8memcasestr@worst/utf8/a-umlaut.needle-A4-Ax30-a-ring/1MiB",
           umlauts.size(), [] {
             benchmark::DoNotOptimize(
                 utf8memcasestr(umlauts.data(), umlauts.size(),
                                umlaut_needle.data(), umlaut_needle.size()));
           });
  add_once("utf8casestr@worst/utf8/a-umlaut.needle-A4-Ax30-a-ring/1MiB",
           umlauts.size(), [] {
             benchmark::DoNotOptimize(
                 utf8casestr(umlauts.c_str(), umlaut_needle.c_str()));
           });
}

// Sets: spans and breaks with sets that the text lacks, ASCII and not.
void register_sets() {
  // Spans with an ASCII set that end after a few bytes: from each word's
  // start, over its ASCII letters (utf8spn), or up to the next space or
  // punctuation (utf8cspn, utf8pbrk).
  add("utf8spn@short", "utf8",
      at_each_word<std::size_t, utf8spn, short_letters>, false, word_bytes);
  // The C function takes the set as single bytes, which comes to the same for an ASCII set. The
  // three template arguments give the return type, the function and the set.
  add("utf8spn@short", "strspn",
      at_each_word<std::size_t, std::strspn, short_letters>, false, word_bytes);
  add("utf8cspn@short", "utf8",
      at_each_word<std::size_t, utf8cspn, short_stops>, false, word_bytes);
  add("utf8cspn@short", "strcspn",
      at_each_word<std::size_t, std::strcspn, short_stops>, false, word_bytes);
  add("utf8pbrk@short", "utf8", at_each_word<char *, utf8pbrk, short_stops>,
      false, word_bytes);
  // The return type is const char * here and char * in the row above. In C++ std::strpbrk is
  // overloaded, and the first template argument is what picks the overload that takes const text.
  add("utf8pbrk@short", "strpbrk",
      at_each_word<const char *, std::strpbrk, short_stops>, false, word_bytes);

  // accept holds every character of the text, so the span covers all of it and each character has
  // to be looked up. The order of accept, longer characters first, matters for sets made from
  // malformed text.
  add("utf8spn", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8spn(c.s, c.accept.c_str()));
  });
  add("utf8spn", "strspn", [](benchmark::State &st, Case &c) {
    // Uses the distinct bytes and not the characters. The result is the same full span, found byte
    // by byte.
    for (auto _ : st)
      benchmark::DoNotOptimize(std::strspn(c.s, c.accept_bytes.c_str()));
  });
  add("utf8spn", "icu.uset_spanUTF8", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(
          uset_spanUTF8(c.icu_accept, c.s, i32(c.len), USET_SPAN_CONTAINED));
  });
  // The length of the part without members is the answer of utf8cspn, and its end is the place
  // utf8pbrk looks for. The same ICU call therefore stands beside both functions.
  add("utf8cspn", "icu.uset_spanUTF8", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(uset_spanUTF8(c.icu_reject, c.s, i32(c.len),
                                             USET_SPAN_NOT_CONTAINED));
  });
  add("utf8pbrk", "icu.uset_spanUTF8", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(uset_spanUTF8(c.icu_reject, c.s, i32(c.len),
                                             USET_SPAN_NOT_CONTAINED));
  });
  // A set of ASCII and multi-byte characters that the text lacks.
  add("utf8cspn@mixed", "utf8", [](benchmark::State &st, Case &c) {
    // absent mixes ASCII with characters of two to four bytes. strcspn has no row here: it would
    // take each byte of those characters as a member of its own and could stop inside other
    // characters.
    for (auto _ : st) benchmark::DoNotOptimize(utf8cspn(c.s, c.absent.c_str()));
  });
  add("utf8cspn@mixed", "icu.uset_spanUTF8", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(uset_spanUTF8(c.icu_absent, c.s, i32(c.len),
                                             USET_SPAN_NOT_CONTAINED));
  });
  add("utf8pbrk@mixed", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8pbrk(c.s, c.absent.c_str()));
  });
  add("utf8pbrk@mixed", "icu.uset_spanUTF8", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(uset_spanUTF8(c.icu_absent, c.s, i32(c.len),
                                             USET_SPAN_NOT_CONTAINED));
  });
  // The set has two ASCII members, and make_cases built icu_reject from the same two, so the ICU
  // rows above use an equal set.
  add("utf8cspn", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8cspn(c.s, "~^"));
  });
  add("utf8cspn", "strcspn", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(std::strcspn(c.s, "~^"));
  });
  add("utf8pbrk", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8pbrk(c.s, "~^"));
  });
  add("utf8pbrk", "strpbrk", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(std::strpbrk(c.s, "~^"));
  });

  add("utf8memspn", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(
          utf8memspn(c.s, c.len, c.accept.data(), c.accept.size()));
  });
  add("utf8memspn", "utf8spn", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8spn(c.s, c.accept.c_str()));
  });
  add("utf8memcspn", "utf8", [](benchmark::State &st, Case &c) {
    // The 2 is the length of the set in bytes. It has to be changed together with the literal,
    // since the function gets no other sign of where the set ends.
    for (auto _ : st)
      benchmark::DoNotOptimize(utf8memcspn(c.s, c.len, "~^", 2));
  });
  add("utf8memcspn", "utf8cspn", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8cspn(c.s, "~^"));
  });
  add("utf8memcspn", "utf8::cspan_length", [](benchmark::State &st, Case &c) {
    const std::string_view text(c.s, c.len);
    for (auto _ : st)
      benchmark::DoNotOptimize(
          utf8::cspan_length(text, std::string_view("~^")));
  });
  add("utf8mempbrk", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(utf8mempbrk(c.s, c.len, "~^", 2));
  });
  add("utf8mempbrk", "utf8pbrk", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8pbrk(c.s, "~^"));
  });

  constexpr std::size_t mib = 1 << 20;
  std::deque<Worst> &made = worst_inputs();
  // The sets: 250 CJK characters the text lacks, then the text's own.
  std::string cjk, set;
  while (cjk.size() + 3 <= mib) cjk += "\xE6\x97\xA5";
  // Encodes U+5000 to U+50F9 by hand in the three-byte form, four bits and then twice six. U+5000
  // becomes E5 80 80 and U+50F9 becomes E5 83 B9. The form is right only for values from 0x800 to
  // 0xFFFF, so the range may not be moved outside that.
  for (unsigned k = 0; k < 250; ++k) {
    const unsigned cp = 0x5000 + k;
    set += static_cast<char>(0xE0 | (cp >> 12));
    set += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    set += static_cast<char>(0x80 | (cp & 0x3F));
  }
  // The haystack repeats U+65E5 (E6 97 A5), which stands last in this set, behind 250 members that
  // do not match. A lookup that goes through the members in order would compare all 251 for every
  // character.
  Worst &in = made.emplace_back(Worst{cjk, set + "\xE6\x97\xA5"});
  // The same set without the character of the text. No member occurs, so spans up to a member and
  // searches for one run to the end of the haystack.
  Worst &out = made.emplace_back(Worst{cjk, set});
  // A span returns a length, so it is passed on as it is. found is needed only for functions that
  // return a pointer, such as utf8pbrk below.
  add_worst("utf8spn", "utf8", "cjk-set251", &in, [](const Worst &w) {
    return utf8spn(w.haystack.c_str(), w.needle.c_str());
  });
  add_worst("utf8cspn", "utf8", "cjk-set250", &out, [](const Worst &w) {
    return utf8cspn(w.haystack.c_str(), w.needle.c_str());
  });
  add_worst("utf8pbrk", "utf8", "cjk-set250", &out, [](const Worst &w) {
    return found(utf8pbrk(w.haystack.c_str(), w.needle.c_str()), w);
  });

  // Sets: the set's first byte begins every character, no member matches.
  static const std::string zhe = repeated("\xD0\xB6", 1 << 20);
  // The text repeats D0 B6 and the only member is D0 96. A filter on the first byte lets every
  // character through, and the second byte then rejects it.
  add_once("utf8pbrk@worst/utf8/first-byte-everywhere/1MiB", zhe.size(),
           [] { benchmark::DoNotOptimize(utf8pbrk(zhe.c_str(), "\xD0\x96")); });
}

// Copying, concatenation, duplication.
void register_copy() {
  // The destination is the work buffer, which is always larger than the text and its terminator,
  // so the unbounded copies have room. Each round writes over the same bytes.
  add("utf8cpy", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      benchmark::DoNotOptimize(utf8cpy(c.work.data(), c.s));
      benchmark::ClobberMemory();
    }
  });
  add("utf8cpy", "strcpy", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      benchmark::DoNotOptimize(std::strcpy(c.work.data(), c.s));
      benchmark::ClobberMemory();
    }
  });
  add("utf8ncpy", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      // The count includes the terminator. strncpy writes no terminator if the count ends before
      // one, and it fills up with zeros if the count is larger, so len + 1 makes it do the work of
      // a plain copy.
      benchmark::DoNotOptimize(utf8ncpy(c.work.data(), c.s, c.len + 1));
      benchmark::ClobberMemory();
    }
  });
  add("utf8ncpy", "strncpy", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      benchmark::DoNotOptimize(std::strncpy(c.work.data(), c.s, c.len + 1));
      benchmark::ClobberMemory();
    }
  });
  // Appending to an eight-byte string.
  add("utf8cat", "utf8", [](benchmark::State &st, Case &c) {
    // The prefix is written once before the timing and stays in place, because the appended text
    // begins behind it. The eight bytes are copied without a terminator, which the loop sets.
    std::memcpy(c.work.data(), "Prefix: ", 8);
    for (auto _ : st) {
      // Shortens the string to the prefix again. Otherwise each round would append behind the
      // result of the one before and soon run past the end of the buffer.
      c.work[8] = 0;
      benchmark::DoNotOptimize(utf8cat(c.work.data(), c.s));
      benchmark::ClobberMemory();
    }
  });
  add("utf8cat", "strcat", [](benchmark::State &st, Case &c) {
    std::memcpy(c.work.data(), "Prefix: ", 8);
    for (auto _ : st) {
      c.work[8] = 0;
      benchmark::DoNotOptimize(std::strcat(c.work.data(), c.s));
      benchmark::ClobberMemory();
    }
  });
  add("utf8ncat", "utf8", [](benchmark::State &st, Case &c) {
    std::memcpy(c.work.data(), "Prefix: ", 8);
    for (auto _ : st) {
      c.work[8] = 0;
      // The limit is the whole length of the source, so all of it is appended. The result takes 8
      // + len + 1 bytes, within the size of work.
      benchmark::DoNotOptimize(utf8ncat(c.work.data(), c.s, c.len));
      benchmark::ClobberMemory();
    }
  });
  add("utf8ncat", "strncat", [](benchmark::State &st, Case &c) {
    std::memcpy(c.work.data(), "Prefix: ", 8);
    for (auto _ : st) {
      c.work[8] = 0;
      benchmark::DoNotOptimize(std::strncat(c.work.data(), c.s, c.len));
      benchmark::ClobberMemory();
    }
  });
  add("utf8dup", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      // The copy is allocated by the function and belongs to the caller, so it is freed in the
      // same round. Allocation and release are part of the time here and in the peers.
      char *copy = utf8dup(c.s);
      benchmark::DoNotOptimize(copy);
      std::free(copy);
    }
  });
  add("utf8dup_ex", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      // With null for the allocator and its user data, the memory comes from the default
      // allocation and is returned with free, as in the row for utf8dup. A custom allocator would
      // need its own way to release it.
      char *copy = utf8dup_ex(c.s, nullptr, nullptr);
      benchmark::DoNotOptimize(copy);
      std::free(copy);
    }
  });
  for (const char *f : {"utf8dup", "utf8dup_ex"}) {
    add(f, "strdup", [](benchmark::State &st, Case &c) {
      for (auto _ : st) {
        char *copy = strdup(c.s);
        benchmark::DoNotOptimize(copy);
        std::free(copy);
      }
    });
  }
  add("utf8ndup", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      // The limit equals the length, so the whole text is duplicated, and the result can be
      // compared with that of the unbounded form.
      char *copy = utf8ndup(c.s, c.len);
      benchmark::DoNotOptimize(copy);
      std::free(copy);
    }
  });
  add("utf8ndup_ex", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      char *copy = utf8ndup_ex(c.s, c.len, nullptr, nullptr);
      benchmark::DoNotOptimize(copy);
      std::free(copy);
    }
  });
  for (const char *f : {"utf8ndup", "utf8ndup_ex"}) {
    add(f, "strndup", [](benchmark::State &st, Case &c) {
      for (auto _ : st) {
        char *copy = strndup(c.s, c.len);
        benchmark::DoNotOptimize(copy);
        std::free(copy);
      }
    });
  }
}

// Rows are registered family by family, and the first of these calls also builds all the inputs.
// register_search and register_sets share worst_inputs(), but each only adds to it, so their order
// does not matter.
void register_all() {
  register_length_valid();
  register_codec();
  register_case();
  register_compare();
  register_search();
  register_sets();
  register_copy();
}

}  // namespace

int main(int argc, char **argv) {
  // Has to come before RunSpecifiedBenchmarks, which runs only what is registered by then. The
  // filter option is applied there too, so all rows are registered and all inputs built even if
  // just a few rows are to run.
  register_all();
  benchmark::Initialize(&argc, argv);
  // Initialize removes the options it knows from argv. What is left is unknown, and a mistyped
  // option ends the program here with status 1 before any measurement is made.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
