// SPDX-License-Identifier: MIT
// The reference that the tests and the fuzz targets hold the library to: each
// function of utf8.h written again as the plainest loop that states its rule,
// one byte or one code point at a time, with no speed-up of any kind. It
// calls nothing of utf8.h and includes none of it, so a fault in the library
// cannot hide in the reference too.
//
// Each function has the name of its library twin without the utf8 prefix
// and the same arguments and results, with plain char for the bytes and
// std::int32_t for code points. Bytes are read as unsigned values for their
// classes and as signed 8-bit values where they are numbers. Like the
// library, no function reads past a terminator or at or beyond a byte limit
// n, so the reference may run on the same exact-size buffers.
#ifndef TESTS_REFERENCE_UTF8_REFERENCE_H
#define TESTS_REFERENCE_UTF8_REFERENCE_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace reference {

// ---- bytes -------------------------------------------------------------------

inline unsigned byte(const char *p) { return static_cast<unsigned char>(*p); }

inline int signed_byte(const char *p) { return static_cast<signed char>(*p); }

inline bool is_continuation(unsigned b) { return (b & 0xC0) == 0x80; }

// The sequence length that b announces as a lead byte; the first class that
// holds decides.
inline std::size_t lead_size(unsigned b) {
  if ((b & 0xF8) == 0xF0) return 4;  // 0xF0-0xF7
  if ((b & 0xF0) == 0xE0) return 3;  // 0xE0-0xEF
  if ((b & 0xE0) == 0xC0) return 2;  // 0xC0-0xDF
  return 1;                          // ASCII, continuation bytes, 0xF8-0xFF
}

// Lead step: as many bytes as the lead byte announces, never past the
// terminator.
inline const char *lead_step(const char *p) {
  const std::size_t size = lead_size(byte(p));
  std::size_t i = 1;
  while (i < size && p[i] != 0) i++;
  return p + i;
}

// Continuation walk: the byte at p and every continuation byte after it.
inline const char *continuation_step(const char *p) {
  p++;
  while (is_continuation(byte(p))) p++;
  return p;
}

// ---- decoding -------------------------------------------------------------

// The lead byte gives the length and its payload bits; each further byte
// gives its low six bits whatever it is. A terminator inside the sequence
// ends it there: it and the positions after it add zero bits, and the
// terminator's position is returned. A byte of one-byte class is its signed
// value.
inline char *codepoint(const char *str, std::int32_t *out_codepoint) {
  const unsigned b0 = byte(str);
  const std::size_t size = lead_size(b0);
  if (size == 1) {
    *out_codepoint = signed_byte(str);
    return const_cast<char *>(str + 1);
  }
  const unsigned lead_bits = size == 2 ? 0x1F : size == 3 ? 0x0F : 0x07;
  std::uint32_t cp = b0 & lead_bits;
  std::size_t taken = 1;
  for (std::size_t k = 1; k < size; k++) {
    unsigned b = 0;
    if (taken == k && str[k] != 0) {
      b = byte(str + k);
      taken++;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  *out_codepoint = static_cast<std::int32_t>(cp);
  return const_cast<char *>(str + taken);
}

// ---- case mapping, from the rule tables -------------------------------------

struct Range {
  std::int32_t first;
  std::int32_t last;
};

inline constexpr Range lower_offset_ranges[] = {
    {0x0041, 0x005A}, {0x00C0, 0x00D6}, {0x00D8, 0x00DE},
    {0x0391, 0x03A1}, {0x03A3, 0x03AB}, {0x0410, 0x042F}};
inline constexpr Range upper_offset_ranges[] = {
    {0x0061, 0x007A}, {0x00E0, 0x00F6}, {0x00F8, 0x00FE},
    {0x03B1, 0x03C1}, {0x03C3, 0x03CB}, {0x0430, 0x044F}};
inline constexpr Range lower_second_offset_range = {0x0400, 0x040F};
inline constexpr Range upper_second_offset_range = {0x0450, 0x045F};
// Even capital, odd small.
inline constexpr Range first_parity_ranges[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x014A, 0x0177}, {0x0182, 0x0185},
    {0x01A0, 0x01A5}, {0x01DE, 0x01EF}, {0x01F8, 0x021F}, {0x0222, 0x0233},
    {0x0246, 0x024F}, {0x03D8, 0x03EF}, {0x0460, 0x0481}, {0x048A, 0x04FF}};
// Odd capital, even small.
inline constexpr Range second_parity_ranges[] = {{0x0139, 0x0148},
                                                 {0x0179, 0x017E},
                                                 {0x01AF, 0x01B0},
                                                 {0x01B3, 0x01B6},
                                                 {0x01CD, 0x01DC}};

struct Pair {
  std::int32_t capital;
  std::int32_t small;
};

// Pairs that hold in both directions.
inline constexpr Pair single_pairs[] = {
    {0x0178, 0x00FF}, {0x0187, 0x0188}, {0x018B, 0x018C}, {0x018E, 0x01DD},
    {0x0191, 0x0192}, {0x0198, 0x0199}, {0x01A7, 0x01A8}, {0x01AC, 0x01AD},
    {0x01AF, 0x01B0}, {0x01B7, 0x0292}, {0x01B8, 0x01B9}, {0x01BC, 0x01BD},
    {0x01C4, 0x01C6}, {0x01C7, 0x01C9}, {0x01CA, 0x01CC}, {0x01F1, 0x01F3},
    {0x01F4, 0x01F5}, {0x01F7, 0x01BF}, {0x0220, 0x019E}, {0x023B, 0x023C},
    {0x023D, 0x019A}, {0x0241, 0x0242}, {0x0243, 0x0180}, {0x0370, 0x0371},
    {0x0372, 0x0373}, {0x0376, 0x0377}, {0x037F, 0x03F3}, {0x0386, 0x03AC},
    {0x0388, 0x03AD}, {0x0389, 0x03AE}, {0x038A, 0x03AF}, {0x038C, 0x03CC},
    {0x038E, 0x03CD}, {0x038F, 0x03CE}, {0x03CF, 0x03D7}, {0x03F7, 0x03F8},
    {0x03F9, 0x03F2}, {0x03FA, 0x03FB}, {0x03FD, 0x037B}, {0x03FE, 0x037C},
    {0x03FF, 0x037D}};
// The theta rows, each in one direction only.
inline constexpr Pair lower_only_pair = {0x03F4, 0x03B8};
inline constexpr Pair upper_only_pair = {0x0398, 0x03D1};

inline bool in_range(const Range &r, std::int32_t cp) {
  return cp >= r.first && cp <= r.last;
}

template <std::size_t N>
bool in_any(const Range (&ranges)[N], std::int32_t cp) {
  for (const Range &r : ranges) {
    if (in_range(r, cp)) return true;
  }
  return false;
}

enum class Case_rule {
  none,
  offset,
  second_offset,
  first_parity,
  second_parity,
  single_pair
};

struct Mapped {
  Case_rule rule;
  std::int32_t image;
};

// The lower-case image of cp and the rule that gives it; first rule wins.
inline Mapped lower_case_rule(std::int32_t cp) {
  if (in_any(lower_offset_ranges, cp)) return {Case_rule::offset, cp + 0x20};
  if (in_range(lower_second_offset_range, cp))
    return {Case_rule::second_offset, cp + 0x50};
  if (in_any(first_parity_ranges, cp)) {
    return {Case_rule::first_parity, cp % 2 == 0 ? cp + 1 : cp};
  }
  if (in_any(second_parity_ranges, cp)) {
    return {Case_rule::second_parity, cp % 2 == 1 ? cp + 1 : cp};
  }
  for (const Pair &p : single_pairs) {
    if (cp == p.capital) return {Case_rule::single_pair, p.small};
  }
  if (cp == lower_only_pair.capital)
    return {Case_rule::single_pair, lower_only_pair.small};
  return {Case_rule::none, cp};
}

// The upper-case image of cp and the rule that gives it: the mirror.
inline Mapped upper_case_rule(std::int32_t cp) {
  if (in_any(upper_offset_ranges, cp)) return {Case_rule::offset, cp - 0x20};
  if (in_range(upper_second_offset_range, cp))
    return {Case_rule::second_offset, cp - 0x50};
  if (in_any(first_parity_ranges, cp)) {
    return {Case_rule::first_parity, cp % 2 == 1 ? cp - 1 : cp};
  }
  if (in_any(second_parity_ranges, cp)) {
    return {Case_rule::second_parity, cp % 2 == 0 ? cp - 1 : cp};
  }
  for (const Pair &p : single_pairs) {
    if (cp == p.small) return {Case_rule::single_pair, p.capital};
  }
  if (cp == upper_only_pair.small)
    return {Case_rule::single_pair, upper_only_pair.capital};
  return {Case_rule::none, cp};
}

inline std::int32_t lwrcodepoint(std::int32_t cp) {
  return lower_case_rule(cp).image;
}

inline std::int32_t uprcodepoint(std::int32_t cp) {
  return upper_case_rule(cp).image;
}

inline int islower(std::int32_t chr) { return uprcodepoint(chr) != chr; }

inline int isupper(std::int32_t chr) { return lwrcodepoint(chr) != chr; }

// Two code points agree when their lower-case or their upper-case forms are
// equal.
inline bool case_agree(std::int32_t a, std::int32_t b) {
  return lwrcodepoint(a) == lwrcodepoint(b) ||
         uprcodepoint(a) == uprcodepoint(b);
}

inline int casecmp(const char *src1, const char *src2) {
  for (;;) {
    std::int32_t c1 = 0, c2 = 0;
    src1 = codepoint(src1, &c1);
    src2 = codepoint(src2, &c2);
    if (c1 == 0 && c2 == 0) return 0;
    if (!case_agree(c1, c2)) return lwrcodepoint(c1) - lwrcodepoint(c2);
  }
}

// ---- encoding and sizes -------------------------------------------------------

inline std::size_t codepointsize(std::int32_t chr) {
  const std::uint32_t c = static_cast<std::uint32_t>(chr);
  if (c <= 0x7F) return 1;
  if (c <= 0x7FF) return 2;
  if (c <= 0xFFFF) return 3;
  return 4;
}

inline std::size_t codepointcalcsize(const char *str) {
  return lead_size(byte(str));
}

// The encoded form by the table; the four-byte lead keeps bits 18 to 20.
inline char *catcodepoint(char *str, std::int32_t chr, std::size_t n) {
  const std::uint32_t c = static_cast<std::uint32_t>(chr);
  const std::size_t size = codepointsize(chr);
  if (n < size) return nullptr;
  unsigned char form[4];
  switch (size) {
  case 1:
    form[0] = static_cast<unsigned char>(c);
    break;
  case 2:
    form[0] = static_cast<unsigned char>(0xC0 | ((c >> 6) & 0x1F));
    form[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    break;
  case 3:
    form[0] = static_cast<unsigned char>(0xE0 | ((c >> 12) & 0x0F));
    form[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    form[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    break;
  default:
    form[0] = static_cast<unsigned char>(0xF0 | ((c >> 18) & 0x07));
    form[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    form[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    form[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    break;
  }
  for (std::size_t i = 0; i < size; i++) str[i] = static_cast<char>(form[i]);
  return str + size;
}

// Decodes at str; returns one byte back, then back over continuation bytes.
inline char *rcodepoint(const char *str, std::int32_t *out_codepoint) {
  (void)codepoint(str, out_codepoint);
  const char *s = str - 1;
  while (is_continuation(byte(s))) s--;
  return const_cast<char *>(s);
}

// The bytes that utf8chr and utf8rchr search for, written to key (5 bytes,
// zero-terminated), for chr other than 0: as catcodepoint, except that the
// four-byte lead keeps bits 18 to 21. Returns the key's length.
inline std::size_t search_key(char key[5], std::int32_t chr) {
  const std::uint32_t c = static_cast<std::uint32_t>(chr);
  for (int i = 0; i < 5; i++) key[i] = 0;
  if (codepointsize(chr) < 4) {
    return static_cast<std::size_t>(catcodepoint(key, chr, 4) - key);
  }
  key[0] = static_cast<char>(0xF0 | ((c >> 18) & 0x0F));
  key[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  key[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  key[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// ---- in-place case conversion --------------------------------------------------

// Decodes each character, stops at a decoded 0, and writes the mapped code
// point over a character that it changes. A character that the terminator
// cuts short is left as it is, so the terminator is never written.
inline void convert_case(char *str, std::int32_t (*map)(std::int32_t)) {
  for (;;) {
    std::int32_t cp = 0;
    char *next = codepoint(str, &cp);
    if (cp == 0) return;
    const std::int32_t mapped = map(cp);
    const bool cut_short =
        static_cast<std::size_t>(next - str) < lead_size(byte(str));
    if (mapped != cp && !cut_short) {
      (void)catcodepoint(str, mapped, codepointsize(mapped));
    }
    str = next;
  }
}

inline void lwr(char *str) { convert_case(str, lwrcodepoint); }

inline void upr(char *str) { convert_case(str, uprcodepoint); }

// ---- ordering comparisons ---------------------------------------------------

inline int ncmp(const char *src1, const char *src2, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) {
    const int b1 = signed_byte(src1 + i);
    const int b2 = signed_byte(src2 + i);
    if (b1 == 0 && b2 == 0) return 0;
    if (b1 < b2) return -1;
    if (b1 > b2) return 1;
  }
  return 0;
}

inline int cmp(const char *src1, const char *src2) {
  return ncmp(src1, src2, SIZE_MAX);
}

// When the limit ends inside the next character of either string, the
// masked lead bytes decide. The limit counts down by the encoded size of the
// code point of src1, but never by less than either string advanced, and it
// stops at 0: the comparison ends, equal so far, once it is used up.
inline int ncasecmp(const char *src1, const char *src2, std::size_t n) {
  for (;;) {
    if (n == 0) return 0;
    const int b1 = static_cast<int>(byte(src1));
    const int b2 = static_cast<int>(byte(src2));
    if (n == 1 && ((b1 & 0xE0) == 0xC0 || (b2 & 0xE0) == 0xC0)) {
      return (b1 & 0xE0) - (b2 & 0xE0);
    }
    if (n <= 2 && ((b1 & 0xF0) == 0xE0 || (b2 & 0xF0) == 0xE0)) {
      return (b1 & 0xF0) - (b2 & 0xF0);
    }
    if (n <= 3 && ((b1 & 0xF8) == 0xF0 || (b2 & 0xF8) == 0xF0)) {
      return (b1 & 0xF8) - (b2 & 0xF8);
    }
    std::int32_t c1 = 0, c2 = 0;
    const char *next1 = codepoint(src1, &c1);
    const char *next2 = codepoint(src2, &c2);
    std::size_t used = codepointsize(c1);
    if (static_cast<std::size_t>(next1 - src1) > used)
      used = static_cast<std::size_t>(next1 - src1);
    if (static_cast<std::size_t>(next2 - src2) > used)
      used = static_cast<std::size_t>(next2 - src2);
    n = used < n ? n - used : 0;
    src1 = next1;
    src2 = next2;
    if (c1 == 0 && c2 == 0) return 0;
    if (!case_agree(c1, c2)) return lwrcodepoint(c1) - lwrcodepoint(c2);
  }
}

// ---- searching -------------------------------------------------------------------

// Attempts at the positions that the lead step reaches.
inline char *str(const char *haystack, const char *needle) {
  if (needle[0] == 0) return const_cast<char *>(haystack);
  for (const char *p = haystack; *p != 0; p = lead_step(p)) {
    std::size_t i = 0;
    while (needle[i] != 0 && p[i] == needle[i]) i++;
    if (needle[i] == 0) return const_cast<char *>(p);
  }
  return nullptr;
}

// Each attempt compares code points by their lower-case forms; when the
// haystack runs out before the needle, no later attempt can match.
inline char *casestr(const char *haystack, const char *needle) {
  if (needle[0] == 0) return const_cast<char *>(haystack);
  for (const char *attempt = haystack;;) {
    std::int32_t h = 0, n = 0;
    const char *next_attempt = codepoint(attempt, &h);
    const char *hp = next_attempt;
    const char *np = codepoint(needle, &n);
    while (h != 0 && n != 0 && lwrcodepoint(h) == lwrcodepoint(n)) {
      hp = codepoint(hp, &h);
      np = codepoint(np, &n);
    }
    if (n == 0) return const_cast<char *>(attempt);
    if (h == 0) return nullptr;
    attempt = next_attempt;
  }
}

inline char *chr(const char *src, std::int32_t chr) {
  if (chr == 0) {
    while (*src != 0) src++;
    return const_cast<char *>(src);
  }
  char key[5];
  (void)search_key(key, chr);
  return str(src, key);
}

// After a match the scan goes on right after it; after a failed comparison,
// at the first unequal byte, then past it and its continuation bytes.
inline char *rchr(const char *src, int chr) {
  const char *s = src;
  if (chr == 0) {
    while (*s != 0) s++;
    return const_cast<char *>(s);
  }
  char key[5];
  const std::size_t key_size = search_key(key, static_cast<std::int32_t>(chr));
  const char *last = nullptr;
  while (*s != 0) {
    std::size_t i = 0;
    while (i < key_size && s[i] == key[i]) i++;
    if (i == key_size) {
      last = s;
      s += key_size;
    } else {
      s += i;
      if (*s != 0) s = continuation_step(s);
    }
  }
  return const_cast<char *>(last);
}

// The length of the first member of set (members cut by the continuation
// walk) whose bytes all stand at pos, or 0 when none does.
inline std::size_t member_at(const char *pos, const char *set) {
  for (const char *member = set; *member != 0;) {
    const char *end = continuation_step(member);
    const std::size_t length = static_cast<std::size_t>(end - member);
    std::size_t i = 0;
    while (i < length && pos[i] == member[i]) i++;
    if (i == length) return length;
    member = end;
  }
  return 0;
}

inline char *pbrk(const char *str, const char *accept) {
  for (; *str != 0; str = continuation_step(str)) {
    if (member_at(str, accept) != 0) return const_cast<char *>(str);
  }
  return nullptr;
}

inline std::size_t cspn(const char *src, const char *reject) {
  std::size_t chars = 0;
  for (; *src != 0 && member_at(src, reject) == 0; src = continuation_step(src))
    chars++;
  return chars;
}

// The walk moves on by the matched member's length.
inline std::size_t spn(const char *src, const char *accept) {
  std::size_t chars = 0;
  for (std::size_t matched;
       *src != 0 && (matched = member_at(src, accept)) != 0; src += matched) {
    chars++;
  }
  return chars;
}

// ---- searching counted strings ------------------------------------------------
//
// The same rules on a string from str to end, no terminator: a zero byte is
// the character U+0000 and, like the terminator, cuts short a sequence whose
// lead byte announces more.

inline const char *mem_lead_step(const char *p, const char *end) {
  const std::size_t size = lead_size(byte(p));
  std::size_t i = 1;
  while (i < size && p + i < end && p[i] != 0) i++;
  return p + i;
}

inline const char *mem_continuation_step(const char *p, const char *end) {
  p++;
  while (p < end && is_continuation(byte(p))) p++;
  return p;
}

// codepoint with the end standing where the terminator would.
inline const char *mem_codepoint(const char *str, const char *end,
                                 std::int32_t *out_codepoint) {
  const unsigned b0 = byte(str);
  const std::size_t size = lead_size(b0);
  if (size == 1) {
    *out_codepoint = signed_byte(str);
    return str + 1;
  }
  const unsigned lead_bits = size == 2 ? 0x1F : size == 3 ? 0x0F : 0x07;
  std::uint32_t cp = b0 & lead_bits;
  std::size_t taken = 1;
  for (std::size_t k = 1; k < size; k++) {
    unsigned b = 0;
    if (taken == k && str + k < end && str[k] != 0) {
      b = byte(str + k);
      taken++;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  *out_codepoint = static_cast<std::int32_t>(cp);
  return str + taken;
}

inline char *memstr(const char *haystack, std::size_t haystack_size,
                    const char *needle, std::size_t needle_size) {
  const char *end = haystack + haystack_size;
  if (needle_size == 0) return const_cast<char *>(haystack);
  for (const char *p = haystack; p < end; p = mem_lead_step(p, end)) {
    std::size_t i = 0;
    while (i < needle_size && p + i < end && p[i] == needle[i]) i++;
    if (i == needle_size) return const_cast<char *>(p);
  }
  return nullptr;
}

// A side ends at its end and at an overlong zero; the zero byte is U+0000.
inline bool mem_next_folded(const char *&p, const char *end,
                            std::int32_t *folded) {
  if (p == end) return false;
  std::int32_t cp = 0;
  const char *next = mem_codepoint(p, end, &cp);
  if (cp == 0 && *p != 0) return false;
  *folded = lwrcodepoint(cp);
  p = next;
  return true;
}

inline char *memcasestr(const char *haystack, std::size_t haystack_size,
                        const char *needle, std::size_t needle_size) {
  const char *end = haystack + haystack_size;
  const char *needle_end = needle + needle_size;
  if (needle_size == 0) return const_cast<char *>(haystack);
  for (const char *attempt = haystack;;) {
    std::int32_t h = 0, n = 0;
    const char *hp = attempt, *np = needle;
    bool h_left = mem_next_folded(hp, end, &h);
    const char *next_attempt = hp;
    bool n_left = mem_next_folded(np, needle_end, &n);
    while (h_left && n_left && h == n) {
      h_left = mem_next_folded(hp, end, &h);
      n_left = mem_next_folded(np, needle_end, &n);
    }
    if (!n_left) return const_cast<char *>(attempt);
    if (!h_left) return nullptr;
    attempt = next_attempt;
  }
}

// U+0000 is the first zero byte, or else the end.
inline char *memchr(const char *src, std::size_t size, std::int32_t chr) {
  if (chr == 0) {
    std::size_t i = 0;
    while (i < size && src[i] != 0) i++;
    return const_cast<char *>(src + i);
  }
  char key[5];
  return memstr(src, size, key, search_key(key, chr));
}

// U+0000 is the last zero byte, or else the end.
inline char *memrchr(const char *src, std::size_t size, std::int32_t chr) {
  const char *end = src + size;
  if (chr == 0) {
    for (const char *p = end; p != src; p--) {
      if (p[-1] == 0) return const_cast<char *>(p - 1);
    }
    return const_cast<char *>(end);
  }
  char key[5];
  const std::size_t key_size = search_key(key, chr);
  const char *last = nullptr;
  for (const char *s = src; s < end;) {
    std::size_t i = 0;
    while (i < key_size && s + i < end && s[i] == key[i]) i++;
    if (i == key_size) {
      last = s;
      s += key_size;
    } else {
      s += i;
      if (s < end) s = mem_continuation_step(s, end);
    }
  }
  return const_cast<char *>(last);
}

inline std::size_t mem_member_at(const char *pos, const char *end,
                                 const char *set, const char *set_end) {
  for (const char *member = set; member < set_end;) {
    const char *member_end = mem_continuation_step(member, set_end);
    const std::size_t length = static_cast<std::size_t>(member_end - member);
    std::size_t i = 0;
    while (i < length && pos + i < end && pos[i] == member[i]) i++;
    if (i == length) return length;
    member = member_end;
  }
  return 0;
}

inline char *mempbrk(const char *str, std::size_t size, const char *accept,
                     std::size_t accept_size) {
  const char *end = str + size;
  for (; str < end; str = mem_continuation_step(str, end)) {
    if (mem_member_at(str, end, accept, accept + accept_size) != 0)
      return const_cast<char *>(str);
  }
  return nullptr;
}

inline std::size_t memcspn(const char *src, std::size_t size,
                           const char *reject, std::size_t reject_size) {
  const char *end = src + size;
  std::size_t chars = 0;
  for (;
       src < end && mem_member_at(src, end, reject, reject + reject_size) == 0;
       src = mem_continuation_step(src, end)) {
    chars++;
  }
  return chars;
}

inline std::size_t memspn(const char *src, std::size_t size, const char *accept,
                          std::size_t accept_size) {
  const char *end = src + size;
  std::size_t chars = 0;
  for (std::size_t matched;
       src < end &&
       (matched = mem_member_at(src, end, accept, accept + accept_size)) != 0;
       src += matched) {
    chars++;
  }
  return chars;
}

// ---- length, size, validation and repair -----------------------------------------

// Each character takes as many bytes as its lead byte announces; one that
// would run past n is not counted, and one that the terminator cuts short
// is the last.
inline std::size_t nlen(const char *str, std::size_t n) {
  std::size_t length = 0;
  std::size_t i = 0;
  while (i < n && str[i] != 0) {
    const std::size_t size = lead_size(byte(str + i));
    if (size > n - i) break;
    length++;
    for (std::size_t k = 1; k < size; k++) {
      if (str[i + k] == 0) return length;
    }
    i += size;
  }
  return length;
}

inline std::size_t len(const char *str) { return nlen(str, SIZE_MAX); }

inline std::size_t nsize_lazy(const char *str, std::size_t n) {
  std::size_t i = 0;
  while (i < n && str[i] != 0) i++;
  return i;
}

inline std::size_t size_lazy(const char *str) {
  return nsize_lazy(str, SIZE_MAX);
}

inline std::size_t size(const char *str) { return size_lazy(str) + 1; }

// Per sequence, the first test that fails reports its first byte: it must
// fit in the bytes left before n, its further bytes must be continuation
// bytes, a continuation byte must not follow it (unless it ends at n), and
// it must not encode a value that a shorter form holds.
inline char *nvalid(const char *str, std::size_t n) {
  std::size_t consumed = 0;
  while (consumed < n && str[consumed] != 0) {
    const char *s = str + consumed;
    const std::size_t remaining = n - consumed;
    const unsigned b0 = byte(s);
    const std::size_t size = lead_size(b0);
    if (size == 1) {
      if (b0 >= 0x80) return const_cast<char *>(s);  // stray or of no form
      consumed++;
      continue;
    }
    if (remaining < size) return const_cast<char *>(s);
    for (std::size_t k = 1; k < size; k++) {
      if (!is_continuation(byte(s + k))) return const_cast<char *>(s);
    }
    if (remaining > size && is_continuation(byte(s + size)))
      return const_cast<char *>(s);
    std::int32_t cp = 0;
    (void)codepoint(s, &cp);
    const std::int32_t smallest = size == 2   ? 0x80
                                  : size == 3 ? 0x800
                                              : 0x10000;
    if (cp < smallest) return const_cast<char *>(s);
    consumed += size;
  }
  return nullptr;
}

inline char *valid(const char *str) { return nvalid(str, SIZE_MAX); }

// Each byte of a broken sequence is replaced on its own; a complete
// sequence is written back in its shortest form.
inline int makevalid(char *str, std::int32_t replacement) {
  if (replacement < 0 || replacement > 127) return -1;
  const char replacement_byte = static_cast<char>(replacement & 0xFF);
  char *read = str;
  char *write = str;
  while (*read != 0) {
    const unsigned b0 = byte(read);
    const std::size_t size = lead_size(b0);
    std::size_t k = 1;
    while (k < size && is_continuation(byte(read + k))) k++;
    if ((size == 1 && b0 >= 0x80) || k < size) {
      *write++ = replacement_byte;
      read++;
      continue;
    }
    std::int32_t cp = 0;
    read = codepoint(read, &cp);
    write = catcodepoint(write, cp, size);
  }
  *write = 0;
  return 0;
}

// ---- copying, concatenation and duplication -----------------------------------

inline char *cpy(char *dst, const char *src) {
  std::size_t i = 0;
  for (; src[i] != 0; i++) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

// Copies up to and including the terminator, at most n bytes; drops a last
// character that is shorter than its first byte announces; zero-fills the
// rest of the n bytes.
inline char *ncpy(char *dst, const char *src, std::size_t n) {
  if (n == 0) return dst;
  std::size_t index = 0;
  for (; index < n; index++) {
    dst[index] = src[index];
    if (src[index] == 0) break;
  }
  if (index > 0) {
    std::size_t check_index = index - 1;
    while (check_index > 0 && is_continuation(byte(dst + check_index)))
      check_index--;
    if (index - check_index < lead_size(byte(dst + check_index)))
      index = check_index;
  }
  for (; index < n; index++) dst[index] = 0;
  return dst;
}

inline char *cat(char *dst, const char *src) {
  char *end = dst;
  while (*end != 0) end++;
  (void)cpy(end, src);
  return dst;
}

inline char *ncat(char *dst, const char *src, std::size_t n) {
  char *end = dst;
  while (*end != 0) end++;
  std::size_t i = 0;
  for (; i < n && src[i] != 0; i++) end[i] = src[i];
  end[i] = 0;
  return dst;
}

using Alloc = char *(*)(char *, std::size_t);

// The size bytes at src and a terminator, in memory from the hook (malloc
// without one).
inline char *memdup_ex(const char *src, std::size_t size, Alloc alloc_func_ptr,
                       char *user_data) {
  char *copy = alloc_func_ptr != nullptr
                   ? alloc_func_ptr(user_data, size + 1)
                   : static_cast<char *>(std::malloc(size + 1));
  if (copy == nullptr) return nullptr;
  for (std::size_t i = 0; i < size; i++) copy[i] = src[i];
  copy[size] = 0;
  return copy;
}

inline char *ndup_ex(const char *src, std::size_t n, Alloc alloc_func_ptr,
                     char *user_data) {
  return memdup_ex(src, nsize_lazy(src, n), alloc_func_ptr, user_data);
}

inline char *ndup(const char *src, std::size_t n) {
  return ndup_ex(src, n, nullptr, nullptr);
}

inline char *dup_ex(const char *src, Alloc alloc_func_ptr, char *user_data) {
  return ndup_ex(src, SIZE_MAX, alloc_func_ptr, user_data);
}

inline char *dup(const char *src) { return dup_ex(src, nullptr, nullptr); }

// ---- counted strings -----------------------------------------------------------
// The mem forms: size bytes at str, every one readable, none after them; a
// zero byte among them is the character U+0000, never part of a longer one,
// and only the count ends the string (an overlong zero still ends it where
// the terminated rule says a decoded 0 does).

// Decodes at offset at of the size bytes as codepoint does, with the count
// and a zero byte ending a sequence early as the terminator does; returns
// the offset after.
inline std::size_t decode_at(const char *str, std::size_t size, std::size_t at,
                             std::int32_t *out_codepoint) {
  const std::size_t announced = lead_size(byte(str + at));
  if (announced == 1) {
    *out_codepoint = signed_byte(str + at);
    return at + 1;
  }
  std::uint32_t cp = byte(str + at) & (announced == 2   ? 0x1Fu
                                       : announced == 3 ? 0x0Fu
                                                        : 0x07u);
  std::size_t next = at + 1;
  for (std::size_t k = 1; k < announced; k++) {
    unsigned bits = 0;
    if (next == at + k && next < size && str[next] != 0) {
      bits = byte(str + next) & 0x3F;
      next++;
    }
    cp = (cp << 6) | bits;
  }
  *out_codepoint = static_cast<std::int32_t>(cp);
  return next;
}

inline char *memcodepoint(const char *str, std::size_t size,
                          std::int32_t *out_codepoint) {
  if (size == 0) {
    *out_codepoint = 0;
    return const_cast<char *>(str);
  }
  return const_cast<char *>(str + decode_at(str, size, 0, out_codepoint));
}

// The last character: back from the end over continuation bytes to the
// first byte that is none, or to str.
inline char *memrcodepoint(const char *str, std::size_t size,
                           std::int32_t *out_codepoint) {
  if (size == 0) {
    *out_codepoint = 0;
    return const_cast<char *>(str);
  }
  std::size_t start = size - 1;
  while (start > 0 && is_continuation(byte(str + start))) start--;
  (void)decode_at(str + start, size - start, 0, out_codepoint);
  return const_cast<char *>(str + start);
}

// Each character takes what its lead byte announces, but stops before a
// zero byte or the count.
inline std::size_t memlen(const char *str, std::size_t size) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < size; length++) {
    const std::size_t last = i + lead_size(byte(str + i));
    i++;
    while (i < last && i < size && str[i] != 0) i++;
  }
  return length;
}

inline char *memvalid(const char *str, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    const unsigned b0 = byte(str + i);
    const std::size_t announced = lead_size(b0);
    if (b0 < 0x80) {
      i++;
      continue;
    }
    bool bad = announced == 1 || announced > size - i;
    for (std::size_t k = 1; !bad && k < announced; k++)
      bad = !is_continuation(byte(str + i + k));
    if (!bad && i + announced < size)
      bad = is_continuation(byte(str + i + announced));
    if (!bad) {
      std::int32_t cp = 0;
      (void)decode_at(str, size, i, &cp);
      bad = cp < (announced == 2 ? 0x80 : announced == 3 ? 0x800 : 0x10000);
    }
    if (bad) return const_cast<char *>(str + i);
    i += announced;
  }
  return nullptr;
}

inline char *memmakevalid(char *str, std::size_t size,
                          std::int32_t replacement) {
  if (replacement < 0 || replacement > 127) return nullptr;
  std::size_t write = 0;
  for (std::size_t read = 0; read < size;) {
    const unsigned b0 = byte(str + read);
    const std::size_t announced = lead_size(b0);
    std::size_t k = 1;
    while (k < announced && read + k < size &&
           is_continuation(byte(str + read + k)))
      k++;
    if ((announced == 1 && b0 >= 0x80) || k < announced) {
      str[write++] = static_cast<char>(replacement);
      read++;
      continue;
    }
    std::int32_t cp = 0;
    read = decode_at(str, size, read, &cp);
    write += static_cast<std::size_t>(catcodepoint(str + write, cp, 4) -
                                      (str + write));
  }
  return str + write;
}

// Byte order with the end as one more value: below 0x00-0x7F and above
// 0x80-0xFF, as the terminator orders, and so below a zero byte.
inline int memcmp(const char *src1, std::size_t size1, const char *src2,
                  std::size_t size2) {
  for (std::size_t i = 0;; i++) {
    // Keys: a byte b as 2 * b (signed), the end as -1.
    const int k1 = i < size1 ? 2 * signed_byte(src1 + i) : -1;
    const int k2 = i < size2 ? 2 * signed_byte(src2 + i) : -1;
    if (k1 != k2) return k1 < k2 ? -1 : 1;
    if (k1 == -1) return 0;
  }
}

// The next code point of a counted string for memcasecmp; true where the
// string has ended: at the count, or at a decoded 0 that is no zero byte.
inline bool case_step(const char *str, std::size_t size, std::size_t *at,
                      std::int32_t *cp) {
  if (*at == size) {
    *cp = 0;
    return true;
  }
  const bool zero_byte = str[*at] == 0;
  *at = decode_at(str, size, *at, cp);
  return *cp == 0 && !zero_byte;
}

inline int memcasecmp(const char *src1, std::size_t size1, const char *src2,
                      std::size_t size2) {
  std::size_t at1 = 0, at2 = 0;
  for (;;) {
    std::int32_t c1 = 0, c2 = 0;
    const bool end1 = case_step(src1, size1, &at1, &c1);
    const bool end2 = case_step(src2, size2, &at2, &c2);
    if (end1 && end2) return 0;
    if (end1 || end2) {
      if (c1 == c2) return end1 ? -1 : 1;  // the end before a U+0000
      return lwrcodepoint(c1) - lwrcodepoint(c2);
    }
    if (!case_agree(c1, c2)) return lwrcodepoint(c1) - lwrcodepoint(c2);
  }
}

inline void mem_convert_case(char *str, std::size_t size,
                             std::int32_t (*map)(std::int32_t)) {
  for (std::size_t at = 0; at < size;) {
    std::int32_t cp = 0;
    const bool zero_byte = str[at] == 0;
    const std::size_t next = decode_at(str, size, at, &cp);
    if (cp == 0 && !zero_byte) return;
    const std::int32_t mapped = map(cp);
    if (mapped != cp && next - at == lead_size(byte(str + at))) {
      (void)catcodepoint(str + at, mapped, codepointsize(mapped));
    }
    at = next;
  }
}

inline void memlwr(char *str, std::size_t size) {
  mem_convert_case(str, size, lwrcodepoint);
}

inline void memupr(char *str, std::size_t size) {
  mem_convert_case(str, size, uprcodepoint);
}

inline char *memdup(const char *src, std::size_t size) {
  return memdup_ex(src, size, nullptr, nullptr);
}

// ---- well-formed UTF-8 by the Unicode definition -----------------------------

// The well-formed byte sequences, one row each: the range of every byte.
struct Strict_row {
  std::size_t size;
  unsigned low[4], high[4];
};

inline const Strict_row strict_rows[] = {
    {1, {0x00}, {0x7F}},
    {2, {0xC2, 0x80}, {0xDF, 0xBF}},
    {3, {0xE0, 0xA0, 0x80}, {0xE0, 0xBF, 0xBF}},
    {3, {0xE1, 0x80, 0x80}, {0xEC, 0xBF, 0xBF}},
    {3, {0xED, 0x80, 0x80}, {0xED, 0x9F, 0xBF}},
    {3, {0xEE, 0x80, 0x80}, {0xEF, 0xBF, 0xBF}},
    {4, {0xF0, 0x90, 0x80, 0x80}, {0xF0, 0xBF, 0xBF, 0xBF}},
    {4, {0xF1, 0x80, 0x80, 0x80}, {0xF3, 0xBF, 0xBF, 0xBF}},
    {4, {0xF4, 0x80, 0x80, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF}},
};

// How many of the avail bytes at p lie in the ranges of the row, from its
// first byte on.
inline std::size_t strict_prefix(const Strict_row &row, const char *p,
                                 std::size_t avail) {
  std::size_t k = 0;
  while (k < row.size && k < avail && byte(p + k) >= row.low[k] &&
         byte(p + k) <= row.high[k])
    k++;
  return k;
}

// The size of the well-formed sequence at p, 0 for none; then *subpart is
// the size of the maximal subpart: the longest start of a well-formed
// sequence that stands at p, or 1.
inline std::size_t strict_sequence(const char *p, std::size_t avail,
                                   std::size_t *subpart) {
  std::size_t longest = 1;
  for (const Strict_row &row : strict_rows) {
    const std::size_t k = strict_prefix(row, p, avail);
    if (k == row.size) return k;
    if (k > longest) longest = k;
  }
  *subpart = longest;
  return 0;
}

inline char *memstrictvalid(const char *str, std::size_t size) {
  for (std::size_t at = 0; at < size;) {
    std::size_t subpart = 0;
    const std::size_t k = strict_sequence(str + at, size - at, &subpart);
    if (k == 0) return const_cast<char *>(str + at);
    at += k;
  }
  return nullptr;
}

inline char *memstrictcodepoint(const char *str, std::size_t size,
                                std::int32_t *out_codepoint) {
  if (size == 0) {
    *out_codepoint = 0;
    return const_cast<char *>(str);
  }
  std::size_t subpart = 0;
  const std::size_t k = strict_sequence(str, size, &subpart);
  if (k == 0) {
    *out_codepoint = -1;
    return const_cast<char *>(str + subpart);
  }
  static const unsigned lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::int32_t cp = static_cast<std::int32_t>(byte(str) & lead_bits[k]);
  for (std::size_t i = 1; i < k; i++)
    cp = cp * 64 + static_cast<std::int32_t>(byte(str + i) & 0x3F);
  *out_codepoint = cp;
  return const_cast<char *>(str + k);
}

}  // namespace reference

#endif
