// Fast paths against the plain loops: each function whose loop has a faster
// path (ASCII runs, word-at-a-time scans, calls into the C library) must give
// exactly what the plain byte-by-byte loop gives. The plain loops are kept
// here as the reference, and both run on seeded random inputs, malformed
// ones included, from heap buffers of exactly their bytes (bounded calls
// also from buffers of exactly n bytes), so that the sanitizer build catches
// any read past the terminator or the limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "utf8.h"

using test_support::Exact_buffer;
using test_support::exact_string;

namespace ref {

// The plain loops, as they stood before the fast paths.

int ncmp(const char *src1, const char *src2, std::size_t n) {
  // An n of SIZE_MAX makes this the unbounded comparison, so utf8cmp and utf8ncmp share one
  // reference; an n of 0 reads nothing and gives 0.
  for (std::size_t i = 0; i < n; i++) {
    // Bytes are compared as signed values, so 0x80 and above sort before ASCII: 0xC3 becomes -61,
    // which is less than 'a' (97), and the result is -1.
    int b1 = static_cast<signed char>(src1[i]);
    int b2 = static_cast<signed char>(src2[i]);
    if (b1 != b2) {
      return b1 < b2 ? -1 : 1;
    }
    // The bytes are equal here, so a zero in one string is a zero in both; without this stop the
    // call with SIZE_MAX would run past both terminators.
    if (b1 == 0) {
      return 0;
    }
  }
  return 0;
}

// The three masks exclude one another: 0xC3 & 0xE0 is 0xC0, which gives 2. Continuation bytes and
// 0xF8 to 0xFF match none and count as 1, so a walk over broken text still moves on by a byte.
std::size_t lead_size(unsigned char b) {
  if ((b & 0xF8) == 0xF0) return 4;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xE0) == 0xC0) return 2;
  return 1;
}

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Goes by the size the lead byte announces, but stops at the terminator: "\xE4\xB8" at the end of
// a string announces 3 bytes and gives p + 2, the terminator itself. The caller must have seen
// that *p is not zero, or the result lies one past the end.
const char *lead_step(const char *p) {
  std::size_t size = lead_size(static_cast<unsigned char>(*p));
  std::size_t i;
  for (i = 1; i < size && p[i] != 0; i++) {
  }
  return p + i;
}

// Ignores the announced size and passes over however many continuation bytes follow. On
// "\xC3\xA4\xA4" lead_step lands on the third byte, this one behind it. *p must not be the
// terminator, since the first step is taken without a look.
const char *continuation_step(const char *p) {
  p++;
  while (is_continuation(static_cast<unsigned char>(*p))) {
    p++;
  }
  return p;
}

const char *str(const char *haystack, const char *needle) {
  const char *p = haystack;
  if (needle[0] == 0) {
    return haystack;
  }
  while (*p != 0) {
    std::size_t i = 0;
    while (needle[i] != 0 && p[i] == needle[i]) {
      i++;
    }
    if (needle[i] == 0) {
      return p;
    }
    // Matches are tried at the places lead_step reaches and not at each byte: the needle "\xA4" is
    // not found in "\xC3\xA4", because the step goes over both bytes.
    p = lead_step(p);
  }
  return nullptr;
}

const char *rchr(const char *src, int chr) {
  char key[5];
  const char *last = nullptr;
  const char *s = src;
  std::size_t key_size;
  if (chr == 0) {
    return src + std::strlen(src);
  }
  key_size = utf8_priv_search_key(key, static_cast<utf8_int32_t>(chr));
  while (*s != 0) {
    std::size_t i = 0;
    while (i < key_size && s[i] == key[i]) {
      i++;
    }
    if (i == key_size) {
      last = s;
      s += key_size;
    } else {
      // The bytes that matched before the mismatch are passed over first, then the rest of the
      // character. Looking for "\xC3\xA4" in "\xC3\x84", i is 1, s moves to 0x84 and
      // continuation_step leaves it. If s already stands on the terminator, a step would go past
      // it, hence the check.
      s += i;
      if (*s != 0) {
        s = continuation_step(s);
      }
    }
  }
  return last;
}

// Gives the number of bytes at pos taken up by the first character of set that matches there, or
// 0. With pos "\xC3\xA4" and set "\xC3\x84\xC3\xA4", 0xC3 matches, 0x84 does not, set moves to the
// second 0xC3 with count back at 0, and the next two bytes give 2.
std::size_t set_match(const char *pos, const char *set) {
  std::size_t count = 0;
  while (*set != 0) {
    if (count != 0 && !is_continuation(static_cast<unsigned char>(*set))) {
      return count;
    }
    if (*set == pos[count]) {
      count++;
      set++;
    } else {
      set = continuation_step(set);
      count = 0;
    }
  }
  return count;
}

const char *pbrk(const char *s, const char *accept) {
  while (*s != 0) {
    if (set_match(s, accept) != 0) {
      return s;
    }
    s = continuation_step(s);
  }
  return nullptr;
}

std::size_t cspn(const char *src, const char *reject) {
  std::size_t chars = 0;
  while (*src != 0 && set_match(src, reject) == 0) {
    chars++;
    src = continuation_step(src);
  }
  return chars;
}

std::size_t spn(const char *src, const char *accept) {
  std::size_t chars = 0, matched;
  while (*src != 0 && (matched = set_match(src, accept)) != 0) {
    chars++;
    src += matched;
  }
  return chars;
}

char *ncpy(char *dst, const char *src, std::size_t n) {
  std::size_t index;
  if (n == 0) {
    return dst;
  }
  for (index = 0; index < n; index++) {
    dst[index] = src[index];
    if (src[index] == 0) {
      break;
    }
  }
  // If the limit cut the last character, its bytes are taken back. For "a\xC3\xA4" and n = 2,
  // index is 2 and check_index stops at 1 on 0xC3; one byte is there where the lead announces two,
  // so index becomes 1 and the fill below turns that byte into zero.
  if (index > 0) {
    std::size_t check_index = index - 1;
    while (check_index > 0 &&
           is_continuation(static_cast<unsigned char>(dst[check_index]))) {
      check_index--;
    }
    if (index - check_index < lead_size(static_cast<unsigned char>(dst[check_index]))) {
      index = check_index;
    }
  }
  if (index < n) {
    std::memset(dst + index, 0, n - index);
  }
  return dst;
}

int casecmp(const char *src1, const char *src2) {
  for (;;) {
    utf8_int32_t c1, c2;
    src1 = utf8codepoint(src1, &c1);
    src2 = utf8codepoint(src2, &c2);
    if (c1 == 0 && c2 == 0) {
      return 0;
    }
    // Two characters count as equal when either their lower or their upper forms agree; both
    // mappings must differ before the result is the difference of the lower forms, as -1 for 'A'
    // against 'b'.
    if (utf8lwrcodepoint(c1) != utf8lwrcodepoint(c2) &&
        utf8uprcodepoint(c1) != utf8uprcodepoint(c2)) {
      return utf8lwrcodepoint(c1) - utf8lwrcodepoint(c2);
    }
  }
}

int ncasecmp(const char *src1, const char *src2, std::size_t n) {
  for (;;) {
    if (n == 0) {
      return 0;
    }
    unsigned b1 = static_cast<unsigned char>(*src1);
    unsigned b2 = static_cast<unsigned char>(*src2);
    // The limit falls inside a character, which cannot be decoded within n, so just the bits that
    // mark the lead's kind are compared. With n = 1, 0xC3 against 'a' gives 0xC0 - 0x60 = 96,
    // while 0xC3 against 0xC4 gives 0. The next two checks do the same for three and four bytes.
    if (n == 1 && ((b1 & 0xE0) == 0xC0 || (b2 & 0xE0) == 0xC0)) {
      return static_cast<int>(b1 & 0xE0) - static_cast<int>(b2 & 0xE0);
    }
    if (n <= 2 && ((b1 & 0xF0) == 0xE0 || (b2 & 0xF0) == 0xE0)) {
      return static_cast<int>(b1 & 0xF0) - static_cast<int>(b2 & 0xF0);
    }
    if (n <= 3 && ((b1 & 0xF8) == 0xF0 || (b2 & 0xF8) == 0xF0)) {
      return static_cast<int>(b1 & 0xF8) - static_cast<int>(b2 & 0xF8);
    }
    utf8_int32_t c1, c2;
    const char *next1 = utf8codepoint(src1, &c1);
    const char *next2 = utf8codepoint(src2, &c2);
    // n shrinks by the largest of the code point's size and the bytes either side really took. The
    // overlong "\xC1\x81" decodes to 'A', which has size 1 but took 2 bytes. The clamp to 0 keeps
    // the unsigned subtraction from wrapping.
    std::size_t used = utf8codepointsize(c1);
    used = std::max(used, static_cast<std::size_t>(next1 - src1));
    used = std::max(used, static_cast<std::size_t>(next2 - src2));
    n = used < n ? n - used : 0;
    src1 = next1;
    src2 = next2;
    if (c1 == 0 && c2 == 0) {
      return 0;
    }
    if (utf8lwrcodepoint(c1) != utf8lwrcodepoint(c2) &&
        utf8uprcodepoint(c1) != utf8uprcodepoint(c2)) {
      return utf8lwrcodepoint(c1) - utf8lwrcodepoint(c2);
    }
    if (n == 0) {
      return 0;
    }
  }
}

std::size_t nlen(const char *str, std::size_t n) {
  std::size_t length = 0, i = 0;
  while (i < n && str[i] != 0) {
    std::size_t size = lead_size(static_cast<unsigned char>(str[i]));
    // A character that reaches past the limit is not counted: "a\xC3\xA4" with n = 2 gives 1.
    // Written with n - i, the test cannot overflow, even for SIZE_MAX.
    if (size > n - i) {
      break;
    }
    length++;
    for (std::size_t k = 1; k < size; k++) {
      if (str[i + k] == 0) {
        return length;
      }
    }
    i += size;
  }
  return length;
}

const char *nvalid(const char *str, std::size_t n) {
  std::size_t consumed = 0;
  while (consumed < n && str[consumed] != 0) {
    const char *s = str + consumed;
    std::size_t remaining = n - consumed;
    unsigned b0 = static_cast<unsigned char>(*s);
    if (b0 < 0x80) {
      consumed++;
      continue;
    }
    std::size_t size = lead_size(static_cast<unsigned char>(b0));
    if (size == 1 || remaining < size) {
      return s;
    }
    for (std::size_t k = 1; k < size; k++) {
      if (!is_continuation(static_cast<unsigned char>(s[k]))) {
        return s;
      }
    }
    // One continuation byte too many makes the character before it the reported place:
    // "\xC3\xA4\xA4" gives the 0xC3. With n = 2 the third byte is out of bounds, is not read, and
    // the same text is valid.
    if (remaining > size && is_continuation(static_cast<unsigned char>(s[size]))) {
      return s;
    }
    unsigned b1 = static_cast<unsigned char>(s[1]);
    // Overlong forms: 0xC0 and 0xC1, 0xE0 with a second byte below 0xA0, 0xF0 with one below 0x90.
    // For "\xE0\x81\x81" the low four bits of the lead and 0x81 & 0x20 are both 0.
    if ((size == 2 && (b0 & 0x1E) == 0) ||
        (size == 3 && (b0 & 0x0F) == 0 && (b1 & 0x20) == 0) ||
        (size == 4 && (b0 & 0x07) == 0 && (b1 & 0x30) == 0)) {
      return s;
    }
    consumed += size;
  }
  return nullptr;
}

const char *casestr(const char *haystack, const char *needle) {
  const char *attempt = haystack;
  if (needle[0] == 0) {
    return haystack;
  }
  for (;;) {
    utf8_int32_t h, n;
    const char *next_attempt = utf8codepoint(attempt, &h);
    const char *hp = next_attempt;
    const char *np = utf8codepoint(needle, &n);
    while (h != 0 && n != 0) {
      h = utf8lwrcodepoint(h);
      n = utf8lwrcodepoint(n);
      if (h != n) {
        break;
      }
      hp = utf8codepoint(hp, &h);
      np = utf8codepoint(np, &n);
    }
    // Tested before h, since a needle that ends together with the haystack is a match. If the
    // haystack ended first, each later attempt has still fewer characters, and the search is over.
    if (n == 0) {
      return attempt;
    }
    if (h == 0) {
      return nullptr;
    }
    attempt = next_attempt;
  }
}

void convert_case(char *str, bool to_upper) {
  for (;;) {
    unsigned b = static_cast<unsigned char>(*str);
    if (b == 0) {
      return;
    }
    utf8_int32_t cp;
    char *next = utf8codepoint(str, &cp);
    if (cp == 0) {
      return;
    }
    utf8_int32_t mapped = to_upper ? utf8uprcodepoint(cp) : utf8lwrcodepoint(cp);
    // A character cut by the terminator is left as it is: next - str is then smaller than the
    // announced size, and writing a full code point could cover the terminator.
    if (mapped != cp && static_cast<std::size_t>(next - str) == lead_size(static_cast<unsigned char>(b))) {
      (void)utf8catcodepoint(str, mapped, utf8codepointsize(mapped));
    }
    str = next;
  }
}

const char *codepoint(const char *str, utf8_int32_t *out) {
  unsigned b0 = static_cast<unsigned char>(*str);
  std::size_t size = lead_size(static_cast<unsigned char>(b0));
  if (size == 1) {
    *out = static_cast<signed char>(*str);
    return str + 1;
  }
  // 0x7F >> size leaves the lead's payload bits: 0x1F, 0x0F and 0x07 for sizes 2, 3 and 4.
  // "\xC3\xA4" gives 3, then 3 * 64 + 0x24 = 0xE4.
  utf8_int32_t cp = static_cast<utf8_int32_t>(b0 & (0x7Fu >> size));
  for (std::size_t i = 1; i < size; i++) {
    unsigned b = static_cast<unsigned char>(str[i]);
    // Bytes missing at the end count as zero bits: "\xE4\xB8" has cp 0x138 with i = 2 and gives
    // 0x4E00. The pointer returned is the terminator, so a loop over the string ends there.
    if (b == 0) {
      *out = cp << (6 * (size - i));
      return str + i;
    }
    cp = (cp << 6) | static_cast<utf8_int32_t>(b & 0x3F);
  }
  *out = cp;
  return str + size;
}

}  // namespace ref

namespace {

// Random strings from pieces: ASCII letters of both cases and punctuation,
// two-, three- and four-byte characters, and broken bytes (stray
// continuation bytes, cut sequences, 0xF8-0xFF, overlong forms, now and then
// an overlong zero).
class Text_maker {
 public:
  explicit Text_maker(std::uint32_t seed) : rng_(seed) {}

  std::string text(std::size_t pieces, bool malformed) {
    static const char *const letters[] = {
        "a", "b", "e", "n", "A", "B", "E", "N", "z", "Z", " ", ".", "~", "1",
        "\xC3\xA4", "\xC3\x84", "\xC3\x9F", "\xCE\xB1", "\xCE\x91", "\xD0\xB6",
        "\xD0\x96", "\xC4\x80", "\xC4\x81", "\xE4\xB8\xAD", "\xE2\x82\xAC",
        "\xF0\x9F\x98\x80"};
    static const char *const broken[] = {
        "\x80", "\xBF", "\xC3", "\xE4\xB8", "\xF0\x9F", "\xF8", "\xFF",
        "\xC1\x81", "\xE0\x81\x81", "\xED\xA0\x80", "\xC0\x80", "\xC3\xA4\xA4"};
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
      // The new byte is 1 to 255 and never zero, so the string does not end early; it may well
      // break a character.
      out[pick(out.size())] = static_cast<char>(1 + pick(255));
    }
    if (!out.empty() && pick(4) == 0) {
      out.resize(pick(out.size()));
    }
    return out;
  }

  // n must not be 0; callers pass a constant, a size plus a constant, or a size they have checked.
  std::size_t pick(std::size_t n) { return rng_() % n; }

 private:
  std::mt19937 rng_;
};

constexpr int kRounds = 3000;

// Lengths from a few bytes to a few hundred, so that word and block paths
// and their tails all run.
std::size_t pieces(Text_maker &maker) {
  return maker.pick(4) == 0 ? maker.pick(200) : maker.pick(24);
}

TEST(FastPath, OrderingComparisonsAgreeWithTheByteLoop) {
  Text_maker maker(1);
  for (int round = 0; round < kRounds; round++) {
    const std::string a = maker.text(pieces(maker), round % 2 == 0);
    // In about half of the rounds both strings are equal, so the paths that run to the terminator
    // are covered and not just early differences.
    const std::string b = maker.pick(2) ? a : maker.variant(a);
    Exact_buffer ea = exact_string(a), eb = exact_string(b);
    SCOPED_TRACE(a + " | " + b);
    ASSERT_EQ(utf8cmp(ea.get(), eb.get()), ref::ncmp(a.c_str(), b.c_str(), SIZE_MAX));
    const std::size_t n = maker.pick(a.size() + 3);
    ASSERT_EQ(utf8ncmp(ea.get(), eb.get(), n), ref::ncmp(a.c_str(), b.c_str(), n));
    // These copies hold n bytes and no terminator, so a read at index n leaves the buffer. Both
    // strings must have n bytes, or a shorter copy would end before the limit without anything to
    // stop at.
    if (n <= a.size() && n <= b.size()) {
      Exact_buffer na(a.substr(0, n)), nb(b.substr(0, n));
      ASSERT_EQ(utf8ncmp(na.get(), nb.get(), n), ref::ncmp(a.c_str(), b.c_str(), n));
    }
  }
}

TEST(FastPath, CaseInsensitiveComparisonsAgreeWithTheCodePointLoop) {
  Text_maker maker(5);
  for (int round = 0; round < kRounds; round++) {
    const std::string a = maker.text(pieces(maker), round % 2 == 0);
    const std::string b = maker.variant(a);
    Exact_buffer ea = exact_string(a), eb = exact_string(b);
    SCOPED_TRACE(a + " | " + b);
    ASSERT_EQ(utf8casecmp(ea.get(), eb.get()), ref::casecmp(a.c_str(), b.c_str()));
    ASSERT_EQ(utf8casecmp(eb.get(), ea.get()), ref::casecmp(b.c_str(), a.c_str()));
    const std::size_t n = maker.pick(a.size() + 3);
    ASSERT_EQ(utf8ncasecmp(ea.get(), eb.get(), n), ref::ncasecmp(a.c_str(), b.c_str(), n));
    if (n <= a.size() && n <= b.size()) {
      Exact_buffer na(a.substr(0, n)), nb(b.substr(0, n));
      ASSERT_EQ(utf8ncasecmp(na.get(), nb.get(), n),
                ref::ncasecmp(a.c_str(), b.c_str(), n));
    }
  }
}

// Long ASCII runs with a few other characters, so that the word skips run
// up to block ends, terminators and limits.
std::string mostly_ascii(Text_maker &maker, bool malformed) {
  std::string out;
  for (std::size_t k = maker.pick(6); k > 0; k--) {
    out += std::string(maker.pick(300), static_cast<char>('a' + maker.pick(26)));
    out += maker.text(1 + maker.pick(3), malformed);
  }
  return out;
}

TEST(FastPath, LengthAndValidationAgreeWithTheByteLoops) {
  Text_maker maker(6);
  for (int round = 0; round < kRounds; round++) {
    const bool malformed = round % 2 == 0;
    const std::string s =
        round % 3 == 0 ? mostly_ascii(maker, malformed) : maker.text(pieces(maker), malformed);
    Exact_buffer es = exact_string(s);
    SCOPED_TRACE(s);
    ASSERT_EQ(utf8len(es.get()), ref::nlen(s.c_str(), SIZE_MAX));
    const char *want = ref::nvalid(s.c_str(), SIZE_MAX);
    const char *got = utf8valid(es.get());
    // The pointers lie in different buffers, so offsets are compared, with -1 for null.
    ASSERT_EQ(got == nullptr ? -1 : got - es.get(), want == nullptr ? -1 : want - s.c_str());
    // The limits s.size() and s.size() + 1 end just before and just behind the terminator.
    for (std::size_t n : {maker.pick(s.size() + 3), s.size(), s.size() + 1}) {
      ASSERT_EQ(utf8nlen(es.get(), n), ref::nlen(s.c_str(), n)) << "n=" << n;
      want = ref::nvalid(s.c_str(), n);
      got = utf8nvalid(es.get(), n);
      ASSERT_EQ(got == nullptr ? -1 : got - es.get(), want == nullptr ? -1 : want - s.c_str())
          << "n=" << n;
      if (n <= s.size()) {
        Exact_buffer limited(s.substr(0, n));
        ASSERT_EQ(utf8nlen(limited.get(), n), ref::nlen(s.c_str(), n)) << "n=" << n;
        got = utf8nvalid(limited.get(), n);
        ASSERT_EQ(got == nullptr ? -1 : got - limited.get(),
                  want == nullptr ? -1 : want - s.c_str())
            << "n=" << n;
      }
    }
  }
}

TEST(FastPath, SearchesAgreeWithTheByteLoops) {
  Text_maker maker(2);
  for (int round = 0; round < kRounds; round++) {
    const bool malformed = round % 2 == 0;
    const std::string hay =
        round % 3 == 0 ? mostly_ascii(maker, malformed) : maker.text(pieces(maker), malformed);
    std::string needle;
    // About two needles in three are cut from the haystack's bytes so that matches occur; the cut
    // can start or end inside a character.
    if (!hay.empty() && maker.pick(3) != 0) {
      const std::size_t at = maker.pick(hay.size());
      needle = hay.substr(at, 1 + maker.pick(6));
    } else {
      needle = maker.text(1 + maker.pick(3), malformed);
    }
    Exact_buffer eh = exact_string(hay), en = exact_string(needle);
    SCOPED_TRACE(hay + " | " + needle);
    const char *want = ref::str(hay.c_str(), needle.c_str());
    const char *got = utf8str(eh.get(), en.get());
    ASSERT_EQ(got == nullptr ? -1 : got - eh.get(),
              want == nullptr ? -1 : want - hay.c_str());
    // The variant can be cut down to the empty string, for which both sides must return the
    // haystack.
    for (const std::string &n : {needle, maker.variant(needle)}) {
      Exact_buffer ecase = exact_string(n);
      const char *want_case = ref::casestr(hay.c_str(), n.c_str());
      const char *got_case = utf8casestr(eh.get(), ecase.get());
      ASSERT_EQ(got_case == nullptr ? -1 : got_case - eh.get(),
                want_case == nullptr ? -1 : want_case - hay.c_str())
          << "utf8casestr " << n;
    }

    const utf8_int32_t chrs[] = {'a', 'N', '~', 0xE4, 0x4E2D, 0x1F600,
                                 static_cast<utf8_int32_t>(1 + maker.pick(0x7F))};
    for (utf8_int32_t chr : chrs) {
      char key[5];
      (void)utf8_priv_search_key(key, chr);
      // A forward character search is the string search for its encoded bytes, so ref::str serves
      // as its reference.
      const char *want_chr = ref::str(hay.c_str(), key);
      const char *got_chr = utf8chr(eh.get(), chr);
      ASSERT_EQ(got_chr == nullptr ? -1 : got_chr - eh.get(),
                want_chr == nullptr ? -1 : want_chr - hay.c_str())
          << "utf8chr " << chr;
      const char *want_r = ref::rchr(hay.c_str(), chr);
      const char *got_r = utf8rchr(eh.get(), chr);
      ASSERT_EQ(got_r == nullptr ? -1 : got_r - eh.get(),
                want_r == nullptr ? -1 : want_r - hay.c_str())
          << "utf8rchr " << chr;
    }
  }
}

TEST(FastPath, SetFunctionsAgreeWithTheByteLoops) {
  Text_maker maker(3);
  for (int round = 0; round < kRounds; round++) {
    const bool malformed = round % 2 == 0;
    const std::string s =
        round % 3 == 0 ? mostly_ascii(maker, malformed) : maker.text(pieces(maker), malformed);
    std::string set;
    switch (maker.pick(4)) {
    case 0:  // ASCII only
      for (std::size_t k = maker.pick(6); k > 0; k--) {
        set += static_cast<char>(1 + maker.pick(0x7F));
      }
      break;
    case 1:  // characters of s
      if (!s.empty()) {
        set = s.substr(maker.pick(s.size()), maker.pick(12));
      }
      break;
    default:
      set = maker.text(maker.pick(6), malformed);
      break;
    }
    Exact_buffer es = exact_string(s), eset = exact_string(set);
    SCOPED_TRACE(s + " | " + set);
    ASSERT_EQ(utf8spn(es.get(), eset.get()), ref::spn(s.c_str(), set.c_str()));
    ASSERT_EQ(utf8cspn(es.get(), eset.get()), ref::cspn(s.c_str(), set.c_str()));
    const char *want = ref::pbrk(s.c_str(), set.c_str());
    const char *got = utf8pbrk(es.get(), eset.get());
    ASSERT_EQ(got == nullptr ? -1 : got - es.get(),
              want == nullptr ? -1 : want - s.c_str());
  }
}

TEST(FastPath, CopiesAgreeWithTheByteLoops) {
  Text_maker maker(4);
  for (int round = 0; round < kRounds; round++) {
    const std::string src = maker.text(pieces(maker), round % 2 == 0);
    const std::string prefix = maker.text(maker.pick(4), false);
    SCOPED_TRACE(src);
    Exact_buffer es = exact_string(src);
    const std::size_t n = maker.pick(src.size() + 4);
    // Eight bytes of 'x' behind the limit are compared too, so a write past n shows.
    std::string got(n + 8, 'x'), want(n + 8, 'x');
    ASSERT_EQ(utf8ncpy(&got[0], es.get(), n), &got[0]);
    ref::ncpy(&want[0], src.c_str(), n);
    ASSERT_EQ(got, want) << "utf8ncpy n=" << n;
    if (n <= src.size()) {
      Exact_buffer limited(src.substr(0, n));
      std::string from_limited(n + 8, 'x');
      utf8ncpy(&from_limited[0], limited.get(), n);
      ASSERT_EQ(from_limited, want) << "utf8ncpy from exactly n bytes";
    }
    std::vector<char> dst(prefix.size() + src.size() + 2, 'x');
    ASSERT_EQ(utf8cpy(dst.data(), es.get()), dst.data());
    ASSERT_EQ(std::string(dst.data()), src.substr(0, src.find('\0')));
    // Each append needs a fresh prefix with its terminator in dst, since the call before left its
    // own text there.
    std::memcpy(dst.data(), prefix.c_str(), prefix.size() + 1);
    ASSERT_EQ(utf8cat(dst.data(), es.get()), dst.data());
    ASSERT_EQ(std::string(dst.data()), prefix + src);
    std::memcpy(dst.data(), prefix.c_str(), prefix.size() + 1);
    ASSERT_EQ(utf8ncat(dst.data(), es.get(), n), dst.data());
    // utf8ncat appends bytes, even half a character, unlike utf8ncpy, which drops a cut one: with
    // n = 1, "\xC3\xA4" adds 0xC3.
    ASSERT_EQ(std::string(dst.data()), prefix + src.substr(0, n)) << "utf8ncat n=" << n;
    if (n <= src.size()) {
      Exact_buffer limited(src.substr(0, n));
      std::memcpy(dst.data(), prefix.c_str(), prefix.size() + 1);
      utf8ncat(dst.data(), limited.get(), n);
      ASSERT_EQ(std::string(dst.data()), prefix + src.substr(0, n)) << "utf8ncat from n bytes";
    }
  }
}

TEST(FastPath, InPlaceCaseConversionAgreesWithTheCodePointLoop) {
  Text_maker maker(7);
  for (int round = 0; round < kRounds; round++) {
    const std::string s =
        round % 3 == 0 ? mostly_ascii(maker, round % 2 == 0) : maker.text(pieces(maker), round % 2 == 0);
    SCOPED_TRACE(s);
    for (bool to_upper : {false, true}) {
      Exact_buffer got = exact_string(s);
      std::string want = s;
      if (to_upper) {
        utf8upr(got.get());
      } else {
        utf8lwr(got.get());
      }
      ref::convert_case(&want[0], to_upper);
      // str() holds the terminator as well, so an overwritten one shows.
      ASSERT_EQ(got.str(), want + std::string(1, '\0')) << (to_upper ? "utf8upr" : "utf8lwr");
    }
  }
}

TEST(FastPath, DecodingAndLeadSizesAgreeWithThePlainRules) {
  for (int b = 0; b < 256; b++) {
    const char byte = static_cast<char>(b);
    ASSERT_EQ(utf8codepointcalcsize(&byte), ref::lead_size(static_cast<unsigned char>(b)))
        << "lead byte " << b;
  }
  Text_maker maker(8);
  for (int round = 0; round < kRounds; round++) {
    const std::string s = maker.text(pieces(maker), round % 2 == 0);
    Exact_buffer es = exact_string(s);
    SCOPED_TRACE(s);
    const char *got = es.get();
    const char *want = s.c_str();
    // The terminator is looked for in want alone; the offsets are compared after each step, so got
    // stands at the same place.
    while (*want != 0) {
      utf8_int32_t got_cp = 0, want_cp = 0;
      got = utf8codepoint(got, &got_cp);
      want = ref::codepoint(want, &want_cp);
      ASSERT_EQ(got_cp, want_cp);
      ASSERT_EQ(got - es.get(), want - s.c_str());
    }
  }
}

}  // namespace
