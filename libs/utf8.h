/*
 * utf8.h - a header-only UTF-8 string library for C and C++.
 *
 * The functions mirror the C byte-string functions (strlen, strcpy, strcat,
 * strcmp, strstr, strchr, strspn, strdup, ...) but count, compare and search
 * by character. Beside them the library decodes and encodes single code
 * points, maps letter case below U+0500 by fixed rules (no character
 * database), and validates and repairs UTF-8.
 *
 * Use: #include "utf8.h" from any number of C (C99 or later) or C++ (C++11 or
 * later) translation units. Nothing is compiled separately: every function
 * is defined here, inline in C++ and as a weak symbol in C, so that the
 * linker keeps one copy.
 *
 * Strings are zero-terminated sequences of utf8_int8_t (plain char). Where a
 * byte is taken as a number it is read as a signed 8-bit value, whatever the
 * sign of plain char on the platform: 0x80-0xFF are -128 to -1. Code points
 * are utf8_int32_t. Malformed UTF-8 is never rejected except by utf8valid and
 * utf8nvalid; every other function treats it by fixed byte rules, told below.
 *
 * Bounds: no function reads beyond a string's terminator, not even inside a
 * multi-byte sequence that the terminator cuts short, and a function with a
 * byte limit n reads nothing at or beyond n bytes. Callers pass valid
 * pointers, buffers with enough room, and destinations apart from sources.
 *
 * No function keeps state; only the duplication functions allocate.
 *
 * Families, in the order below:
 *   decoding, case mapping, case-insensitive comparison:
 *       utf8codepoint utf8lwrcodepoint utf8uprcodepoint utf8casecmp
 *   encoding and sizes:
 *       utf8codepointsize utf8codepointcalcsize utf8catcodepoint utf8rcodepoint
 *   in-place case conversion and predicates:
 *       utf8lwr utf8upr utf8islower utf8isupper
 *   ordering comparisons:  utf8cmp utf8ncmp utf8ncasecmp
 *   searching:  utf8chr utf8rchr utf8str utf8casestr utf8pbrk utf8spn utf8cspn
 *   length, size, validation and repair:
 *       utf8len utf8nlen utf8size utf8size_lazy utf8nsize_lazy
 *       utf8valid utf8nvalid utf8makevalid
 *   copying, concatenation and duplication:
 *       utf8cpy utf8ncpy utf8cat utf8ncat utf8dup utf8dup_ex utf8ndup
 *       utf8ndup_ex
 *
 * Names beginning with utf8_priv_ are internal helpers, not part of the API.
 */
#ifndef UTF8_H_INCLUDED
#define UTF8_H_INCLUDED

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* Public functions are weak in C, so that several translation units may
 * define them and the linker keeps one; the internal helpers are static
 * inline there, so that the compiler can inline them into their callers. */
#if defined(__cplusplus)
#define utf8_weak inline
#define utf8_priv inline
#define utf8_null nullptr
#elif defined(_MSC_VER)
#define utf8_weak __inline
#define utf8_priv static __inline
#define utf8_null NULL
#else
#define utf8_weak __attribute__((weak))
#define utf8_priv static inline
#define utf8_null NULL
#endif

#if defined(__cplusplus)
extern "C" {
#endif

typedef char utf8_int8_t;
typedef int32_t utf8_int32_t;

/* ---- internal byte helpers --------------------------------------------- */

/* The byte at p read as an unsigned value 0-255. */
utf8_priv unsigned utf8_priv_byte(const utf8_int8_t *p) {
  return (unsigned)(unsigned char)*p;
}

/* The byte at p read as a signed 8-bit value, -128 to 127. */
utf8_priv int utf8_priv_sbyte(const utf8_int8_t *p) {
  unsigned b = utf8_priv_byte(p);
  return b < 0x80 ? (int)b : (int)b - 0x100;
}

/* 1 when b is a continuation byte, 0x80-0xBF. */
utf8_priv int utf8_priv_is_continuation(unsigned b) {
  return (b & 0xC0) == 0x80;
}

/* The lower-case form of an ASCII byte b (below 0x80): A-Z become a-z. */
utf8_priv int utf8_priv_ascii_lower(unsigned b) {
  return b - 0x41u < 26u ? (int)b + 0x20 : (int)b;
}

/* The sequence length that b announces as a lead byte: 4 for 0xF0-0xF7, 3
 * for 0xE0-0xEF, 2 for 0xC0-0xDF, 1 for every other byte. */
utf8_priv size_t utf8_priv_lead_size(unsigned b) {
  if ((b & 0xF8) == 0xF0) {
    return 4;
  }
  if ((b & 0xF0) == 0xE0) {
    return 3;
  }
  if ((b & 0xE0) == 0xC0) {
    return 2;
  }
  return 1;
}

/* ======================================================================== */
/* Decoding, case mapping and case-insensitive comparison                   */
/* ======================================================================== */

/* Decodes the character that begins at str, stores its code point in
 * *out_codepoint and returns the position of the next character.
 * Lead bytes 0xF0-0xF7, 0xE0-0xEF and 0xC0-0xDF take the next 3, 2 or 1
 * bytes whatever they hold (their low six bits); every other byte is one
 * character whose value is the byte as a signed number (0x80-0xFF give -128
 * to -1). Overlong forms, surrogates and values up to 0x1FFFFF are decoded
 * as they stand. A sequence that the terminator cuts short reads nothing past
 * the terminator: the missing bytes count as zero payload, and the position
 * of the terminator is returned. */
utf8_weak utf8_int8_t *utf8codepoint(const utf8_int8_t *str,
                                     utf8_int32_t *out_codepoint) {
  unsigned b0 = utf8_priv_byte(str);
  size_t size;
  utf8_int32_t cp;
  size_t i;

  if (b0 < 0x80) {
    *out_codepoint = (utf8_int32_t)b0; /* ASCII first: no size to work out */
    return (utf8_int8_t *)str + 1;
  }
  size = utf8_priv_lead_size(b0);
  if (size == 1) {
    *out_codepoint = utf8_priv_sbyte(str);
    return (utf8_int8_t *)str + 1;
  }
  /* Lead payload: 5, 4 or 3 bits for two, three or four bytes. */
  cp = (utf8_int32_t)(b0 & (0x7Fu >> size));
  for (i = 1; i < size; i++) {
    unsigned b = utf8_priv_byte(str + i);
    if (b == 0) {
      /* Cut short: the missing bytes add zero bits. */
      *out_codepoint = cp << (6 * (size - i));
      return (utf8_int8_t *)str + i;
    }
    cp = (cp << 6) | (utf8_int32_t)(b & 0x3F);
  }
  *out_codepoint = cp;
  return (utf8_int8_t *)str + size;
}

/* Single case pairs that no range rule covers: capital, small. The lower-case
 * mapping reads them right to left, the upper-case mapping left to right.
 * The two theta pairs hold only in one direction and are handled apart. */
#define UTF8_PRIV_CASE_PAIRS(X)                                               \
  X(0x0178, 0x00FF) X(0x0187, 0x0188) X(0x018B, 0x018C) X(0x018E, 0x01DD)     \
  X(0x0191, 0x0192) X(0x0198, 0x0199) X(0x01A7, 0x01A8) X(0x01AC, 0x01AD)     \
  X(0x01AF, 0x01B0) X(0x01B7, 0x0292) X(0x01B8, 0x01B9) X(0x01BC, 0x01BD)     \
  X(0x01C4, 0x01C6) X(0x01C7, 0x01C9) X(0x01CA, 0x01CC) X(0x01F1, 0x01F3)     \
  X(0x01F4, 0x01F5) X(0x01F7, 0x01BF) X(0x0220, 0x019E) X(0x023B, 0x023C)     \
  X(0x023D, 0x019A) X(0x0241, 0x0242) X(0x0243, 0x0180) X(0x0370, 0x0371)     \
  X(0x0372, 0x0373) X(0x0376, 0x0377) X(0x037F, 0x03F3) X(0x0386, 0x03AC)     \
  X(0x0388, 0x03AD) X(0x0389, 0x03AE) X(0x038A, 0x03AF) X(0x038C, 0x03CC)     \
  X(0x038E, 0x03CD) X(0x038F, 0x03CE) X(0x03CF, 0x03D7) X(0x03F7, 0x03F8)     \
  X(0x03F9, 0x03F2) X(0x03FA, 0x03FB) X(0x03FD, 0x037B) X(0x03FE, 0x037C)     \
  X(0x03FF, 0x037D)

/* 1 when cp lies in one of the ranges where the parity rules apply: the
 * first rule (even capital, odd small) or the second (odd capital, even
 * small). */
utf8_priv int utf8_priv_in_first_parity_range(utf8_int32_t cp) {
  return (cp >= 0x0100 && cp <= 0x012F) || (cp >= 0x0132 && cp <= 0x0137) ||
         (cp >= 0x014A && cp <= 0x0177) || (cp >= 0x0182 && cp <= 0x0185) ||
         (cp >= 0x01A0 && cp <= 0x01A5) || (cp >= 0x01DE && cp <= 0x01EF) ||
         (cp >= 0x01F8 && cp <= 0x021F) || (cp >= 0x0222 && cp <= 0x0233) ||
         (cp >= 0x0246 && cp <= 0x024F) || (cp >= 0x03D8 && cp <= 0x03EF) ||
         (cp >= 0x0460 && cp <= 0x0481) || (cp >= 0x048A && cp <= 0x04FF);
}

utf8_priv int utf8_priv_in_second_parity_range(utf8_int32_t cp) {
  return (cp >= 0x0139 && cp <= 0x0148) || (cp >= 0x0179 && cp <= 0x017E) ||
         (cp >= 0x01AF && cp <= 0x01B0) || (cp >= 0x01B3 && cp <= 0x01B6) ||
         (cp >= 0x01CD && cp <= 0x01DC);
}

/* Returns the lower-case partner of cp, or cp itself. Rules, first match
 * wins: +0x20 for A-Z, U+00C0-U+00D6, U+00D8-U+00DE, U+0391-U+03A1,
 * U+03A3-U+03AB, U+0410-U+042F; +0x50 for U+0400-U+040F; set the lowest bit
 * in the first parity ranges; make even (add 1, clear the lowest bit) in the
 * second parity ranges; then single pairs, U+03F4 -> U+03B8 included.
 * Everything else, negative values and everything from U+0500 on included,
 * is returned unchanged. */
utf8_weak utf8_int32_t utf8lwrcodepoint(utf8_int32_t cp) {
  if (cp < 0x80) {
    return (cp >= 0x41 && cp <= 0x5A) ? cp + 0x20 : cp;
  }
  if (cp > 0x04FF) {
    return cp;
  }
  if ((cp >= 0x00C0 && cp <= 0x00D6) || (cp >= 0x00D8 && cp <= 0x00DE) ||
      (cp >= 0x0391 && cp <= 0x03A1) || (cp >= 0x03A3 && cp <= 0x03AB) ||
      (cp >= 0x0410 && cp <= 0x042F)) {
    return cp + 0x20;
  }
  if (cp >= 0x0400 && cp <= 0x040F) {
    return cp + 0x50;
  }
  if (utf8_priv_in_first_parity_range(cp)) {
    return cp | 1;
  }
  if (utf8_priv_in_second_parity_range(cp)) {
    return (cp + 1) & ~(utf8_int32_t)1;
  }
  switch (cp) {
#define UTF8_PRIV_TO_SMALL(capital, small)                                    \
  case capital:                                                               \
    return small;
    UTF8_PRIV_CASE_PAIRS(UTF8_PRIV_TO_SMALL)
#undef UTF8_PRIV_TO_SMALL
  case 0x03F4:
    return 0x03B8;
  default:
    return cp;
  }
}

/* Returns the upper-case partner of cp, or cp itself: the mirror of
 * utf8lwrcodepoint. -0x20 for a-z, U+00E0-U+00F6, U+00F8-U+00FE,
 * U+03B1-U+03C1, U+03C3-U+03CB, U+0430-U+044F; -0x50 for U+0450-U+045F;
 * clear the lowest bit in the first parity ranges; make odd (subtract 1, set
 * the lowest bit) in the second parity ranges; then single pairs, U+03D1 ->
 * U+0398 included. */
utf8_weak utf8_int32_t utf8uprcodepoint(utf8_int32_t cp) {
  if (cp < 0x80) {
    return (cp >= 0x61 && cp <= 0x7A) ? cp - 0x20 : cp;
  }
  if (cp > 0x04FF) {
    return cp;
  }
  if ((cp >= 0x00E0 && cp <= 0x00F6) || (cp >= 0x00F8 && cp <= 0x00FE) ||
      (cp >= 0x03B1 && cp <= 0x03C1) || (cp >= 0x03C3 && cp <= 0x03CB) ||
      (cp >= 0x0430 && cp <= 0x044F)) {
    return cp - 0x20;
  }
  if (cp >= 0x0450 && cp <= 0x045F) {
    return cp - 0x50;
  }
  if (utf8_priv_in_first_parity_range(cp)) {
    return cp & ~(utf8_int32_t)1;
  }
  if (utf8_priv_in_second_parity_range(cp)) {
    return (cp - 1) | 1;
  }
  switch (cp) {
#define UTF8_PRIV_TO_CAPITAL(capital, small)                                  \
  case small:                                                                 \
    return capital;
    UTF8_PRIV_CASE_PAIRS(UTF8_PRIV_TO_CAPITAL)
#undef UTF8_PRIV_TO_CAPITAL
  case 0x03D1:
    return 0x0398;
  default:
    return cp;
  }
}

/* Compares two strings code point by code point without regard to case.
 * Two code points agree when their lower-case forms or their upper-case
 * forms are equal. Returns 0 when both strings end together, otherwise the
 * lower-case form of the first disagreeing code point of src1 minus that of
 * src2. A decoded 0 (the terminator, or an overlong zero such as C0 80) ends
 * a string. Reads each string up to its terminator at most. */
utf8_weak int utf8casecmp(const utf8_int8_t *src1, const utf8_int8_t *src2) {
  utf8_int32_t src1_orig_cp = 0, src2_orig_cp = 0;
  utf8_int32_t src1_lwr_cp = 0, src2_lwr_cp = 0;
  utf8_int32_t src1_upr_cp = 0, src2_upr_cp = 0;

  for (;;) {
    unsigned b1 = utf8_priv_byte(src1), b2 = utf8_priv_byte(src2);
    if ((b1 | b2) < 0x80) {
      /* Both ASCII: each byte is its code point, and two agree exactly when
       * their lower-case forms are equal. */
      int lwr1 = utf8_priv_ascii_lower(b1);
      int lwr2 = utf8_priv_ascii_lower(b2);
      if (lwr1 != lwr2) {
        return lwr1 - lwr2;
      }
      if (b1 == 0) {
        return 0;
      }
      src1++;
      src2++;
      continue;
    }
    src1 = utf8codepoint(src1, &src1_orig_cp);
    src2 = utf8codepoint(src2, &src2_orig_cp);
    if (src1_orig_cp == src2_orig_cp && src1_orig_cp != 0) {
      continue; /* equal code points agree */
    }

    src1_lwr_cp = utf8lwrcodepoint(src1_orig_cp);
    src2_lwr_cp = utf8lwrcodepoint(src2_orig_cp);
    src1_upr_cp = utf8uprcodepoint(src1_orig_cp);
    src2_upr_cp = utf8uprcodepoint(src2_orig_cp);

    if (src1_orig_cp == 0 && src2_orig_cp == 0) {
      return 0;
    }
    if (src1_lwr_cp != src2_lwr_cp && src1_upr_cp != src2_upr_cp) {
      return src1_lwr_cp - src2_lwr_cp;
    }
  }
}

/* ======================================================================== */
/* Encoding, sizes and backward decoding                                    */
/* ======================================================================== */

/* Returns the number of bytes (1-4) of chr's encoded form. chr is read as an
 * unsigned 32-bit value, so every negative value and everything from 0x10000
 * up takes 4 bytes. */
utf8_weak size_t utf8codepointsize(utf8_int32_t chr) {
  uint32_t c = (uint32_t)chr;
  if (c <= 0x7F) {
    return 1;
  }
  if (c <= 0x7FF) {
    return 2;
  }
  if (c <= 0xFFFF) {
    return 3;
  }
  return 4;
}

/* Returns the size (1-4) that the byte at str announces as a lead byte:
 * 4 for 0xF0-0xF7, 3 for 0xE0-0xEF, 2 for 0xC0-0xDF, 1 for every other byte
 * (continuation bytes and 0xF8-0xFF included). Reads only the byte at str. */
utf8_weak size_t utf8codepointcalcsize(const utf8_int8_t *str) {
  return utf8_priv_lead_size(utf8_priv_byte(str));
}

/* Writes chr as UTF-8 at str, which has room for n bytes, and returns the
 * position just past what it wrote; returns null and writes nothing when n
 * is less than utf8codepointsize(chr). No terminator is written. No value is
 * rejected: the four-byte lead byte keeps bits 18 to 20, so values above
 * 0x1FFFFF (negative ones included) encode as their low 21 bits would. */
utf8_weak utf8_int8_t *utf8catcodepoint(utf8_int8_t *str, utf8_int32_t chr,
                                        size_t n) {
  uint32_t c = (uint32_t)chr;
  size_t size = utf8codepointsize(chr);
  if (n < size) {
    return utf8_null;
  }
  switch (size) {
  case 1:
    str[0] = (utf8_int8_t)c;
    break;
  case 2:
    str[0] = (utf8_int8_t)(0xC0 | ((c >> 6) & 0x1F));
    str[1] = (utf8_int8_t)(0x80 | (c & 0x3F));
    break;
  case 3:
    str[0] = (utf8_int8_t)(0xE0 | ((c >> 12) & 0x0F));
    str[1] = (utf8_int8_t)(0x80 | ((c >> 6) & 0x3F));
    str[2] = (utf8_int8_t)(0x80 | (c & 0x3F));
    break;
  default:
    str[0] = (utf8_int8_t)(0xF0 | ((c >> 18) & 0x07));
    str[1] = (utf8_int8_t)(0x80 | ((c >> 12) & 0x3F));
    str[2] = (utf8_int8_t)(0x80 | ((c >> 6) & 0x3F));
    str[3] = (utf8_int8_t)(0x80 | (c & 0x3F));
    break;
  }
  return str + size;
}

/* Decodes the character that begins at str, exactly as utf8codepoint does,
 * stores it in *out_codepoint, and returns the start of the character BEFORE
 * str: one byte back, then back over continuation bytes. The backward step
 * has no lower limit: str must lie after the first byte of a string whose
 * first byte is not a continuation byte. */
utf8_weak utf8_int8_t *utf8rcodepoint(const utf8_int8_t *str,
                                      utf8_int32_t *out_codepoint) {
  const utf8_int8_t *s = str - 1;
  (void)utf8codepoint(str, out_codepoint);
  while (utf8_priv_is_continuation(utf8_priv_byte(s))) {
    s--;
  }
  return (utf8_int8_t *)s;
}

/* ======================================================================== */
/* In-place case conversion and case predicates                             */
/* ======================================================================== */

/* Walks str with utf8codepoint and rewrites each character whose mapping
 * changes it; the byte length never changes. */
utf8_priv void utf8_priv_convert_case(utf8_int8_t *str, int to_upper) {
  for (;;) {
    unsigned b = utf8_priv_byte(str);
    utf8_int32_t cp, mapped;
    utf8_int8_t *next;

    if (b < 0x80) {
      /* ASCII: a one-byte character maps within one byte. */
      if (b == 0) {
        return;
      }
      /* The ASCII rules in place: a-z and A-Z differ in bit 5 alone. */
      if (to_upper ? b - 0x61u < 26u : b - 0x41u < 26u) {
        *str = (utf8_int8_t)(b ^ 0x20);
      }
      str++;
      continue;
    }
    next = utf8codepoint(str, &cp);
    if (cp == 0) {
      return; /* an overlong zero ends the walk */
    }
    mapped = to_upper ? utf8uprcodepoint(cp) : utf8lwrcodepoint(cp);
    /* A character that the terminator cuts short is left as it is, so the
     * terminator is never overwritten. An overlong form is rewritten over
     * its first bytes; the rest of the old sequence stays. */
    if (mapped != cp && (size_t)(next - str) == utf8_priv_lead_size(b)) {
      (void)utf8catcodepoint(str, mapped, utf8codepointsize(mapped));
    }
    str = next;
  }
}

/* Rewrites str in place so that every character with a lower-case form takes
 * it (utf8lwrcodepoint). Stops at the terminator or at a character that
 * decodes to 0; never writes the terminator or anything after it. A last
 * character that the terminator cuts short is left unchanged. */
utf8_weak void utf8lwr(utf8_int8_t *str) {
  utf8_priv_convert_case(str, 0);
}

/* As utf8lwr, with upper-case forms (utf8uprcodepoint). */
utf8_weak void utf8upr(utf8_int8_t *str) {
  utf8_priv_convert_case(str, 1);
}

/* 1 when chr has an upper-case form (utf8uprcodepoint changes it), else 0. */
utf8_weak int utf8islower(utf8_int32_t chr) {
  return utf8uprcodepoint(chr) != chr;
}

/* 1 when chr has a lower-case form (utf8lwrcodepoint changes it), else 0. */
utf8_weak int utf8isupper(utf8_int32_t chr) {
  return utf8lwrcodepoint(chr) != chr;
}

/* ======================================================================== */
/* Ordering comparisons                                                     */
/* ======================================================================== */

/* Compares at most n bytes, each read as a signed 8-bit number, so 0x80-0xFF
 * order below ASCII and below the terminator. Returns -1, 0 or 1. Stops at
 * the first difference, at a terminator in both, or after n bytes; reads no
 * byte at or beyond n. */
utf8_weak int utf8ncmp(const utf8_int8_t *src1, const utf8_int8_t *src2,
                       size_t n) {
  size_t i = 0;
  /* Equal strings are found by the C library (byte order plays no part in
   * equality). Otherwise the first difference lies before n: blocks in which
   * neither string ends and memcmp finds no difference are skipped, and the
   * loop below judges the block that holds it by signed bytes. */
  if ((n == SIZE_MAX ? strcmp(src1, src2) : strncmp(src1, src2, n)) == 0) {
    return 0;
  }
  for (;;) {
    size_t block = n - i < 64 ? n - i : 64;
    const void *end1 = memchr(src1 + i, 0, block);
    const void *end2 = memchr(src2 + i, 0, block);
    if (end1 != utf8_null || end2 != utf8_null ||
        memcmp(src1 + i, src2 + i, block) != 0) {
      break;
    }
    i += block;
  }
  for (; i < n; i++) {
    int b1 = utf8_priv_sbyte(src1 + i);
    int b2 = utf8_priv_sbyte(src2 + i);
    if (b1 != b2) {
      return b1 < b2 ? -1 : 1;
    }
    if (b1 == 0) {
      return 0;
    }
  }
  return 0;
}

/* Compares two whole strings byte by byte, bytes read as signed 8-bit
 * numbers. Returns -1, 0 or 1. */
utf8_weak int utf8cmp(const utf8_int8_t *src1, const utf8_int8_t *src2) {
  return utf8ncmp(src1, src2, SIZE_MAX);
}

/* Compares code point by code point without regard to case, as utf8casecmp,
 * within a limit of n bytes. When the limit ends inside the next character
 * of either string, the two current lead bytes are compared by their class
 * bits alone (masked with 0xE0, 0xF0 or 0xF8 for a two-, three- or four-byte
 * lead, tested in that order) and their difference is returned.
 * The limit is counted down by the encoded size of each code point decoded
 * from src1; for well-formed input that is exactly the bytes both strings
 * advance. For malformed input the count never falls below the bytes either
 * string has advanced, and it stops at 0 instead of wrapping around: an
 * overlong form counts its whole sequence, a stray byte (which decodes to a
 * negative value of size 4) may use up the rest of the limit, and the
 * comparison ends, equal so far, once the limit is used up. So no byte at or
 * beyond n is read in either string. */
utf8_weak int utf8ncasecmp(const utf8_int8_t *src1, const utf8_int8_t *src2,
                           size_t n) {
  utf8_int32_t src1_orig_cp = 0, src2_orig_cp = 0;
  utf8_int32_t src1_lwr_cp = 0, src2_lwr_cp = 0;
  utf8_int32_t src1_upr_cp = 0, src2_upr_cp = 0;

  for (;;) {
    unsigned b1, b2;
    const utf8_int8_t *next1, *next2;
    size_t used;

    if (n == 0) {
      return 0;
    }
    b1 = utf8_priv_byte(src1);
    b2 = utf8_priv_byte(src2);
    if ((b1 | b2) < 0x80) {
      /* Both ASCII: one byte each, compared by lower-case form. */
      int lwr1 = utf8_priv_ascii_lower(b1);
      int lwr2 = utf8_priv_ascii_lower(b2);
      if (lwr1 != lwr2) {
        return lwr1 - lwr2;
      }
      if (b1 == 0) {
        return 0;
      }
      src1++;
      src2++;
      n--;
      continue;
    }
    if (n == 1 && ((b1 & 0xE0) == 0xC0 || (b2 & 0xE0) == 0xC0)) {
      return (int)(b1 & 0xE0) - (int)(b2 & 0xE0);
    }
    if (n <= 2 && ((b1 & 0xF0) == 0xE0 || (b2 & 0xF0) == 0xE0)) {
      return (int)(b1 & 0xF0) - (int)(b2 & 0xF0);
    }
    if (n <= 3 && ((b1 & 0xF8) == 0xF0 || (b2 & 0xF8) == 0xF0)) {
      return (int)(b1 & 0xF8) - (int)(b2 & 0xF8);
    }

    next1 = utf8codepoint(src1, &src1_orig_cp);
    next2 = utf8codepoint(src2, &src2_orig_cp);

    used = utf8codepointsize(src1_orig_cp);
    if ((size_t)(next1 - src1) > used) {
      used = (size_t)(next1 - src1);
    }
    if ((size_t)(next2 - src2) > used) {
      used = (size_t)(next2 - src2);
    }
    n = used < n ? n - used : 0;
    src1 = next1;
    src2 = next2;
    if (src1_orig_cp == src2_orig_cp && src1_orig_cp != 0) {
      continue; /* equal code points agree */
    }

    src1_lwr_cp = utf8lwrcodepoint(src1_orig_cp);
    src2_lwr_cp = utf8lwrcodepoint(src2_orig_cp);
    src1_upr_cp = utf8uprcodepoint(src1_orig_cp);
    src2_upr_cp = utf8uprcodepoint(src2_orig_cp);

    if (src1_orig_cp == 0 && src2_orig_cp == 0) {
      return 0;
    }
    if (src1_lwr_cp != src2_lwr_cp && src1_upr_cp != src2_upr_cp) {
      return src1_lwr_cp - src2_lwr_cp;
    }
    if (n == 0) {
      return 0;
    }
  }
}

/* ======================================================================== */
/* Searching                                                                */
/* ======================================================================== */

/* The position one character after p by the lead step: as many bytes as the
 * lead byte at p announces, never past the terminator. */
utf8_priv const utf8_int8_t *utf8_priv_lead_step(const utf8_int8_t *p) {
  size_t size = utf8_priv_lead_size(utf8_priv_byte(p));
  size_t i;
  for (i = 1; i < size && p[i] != 0; i++) {
  }
  return p + i;
}

/* The position one character after p by the continuation walk: past the
 * byte at p and every continuation byte that directly follows it. */
utf8_priv const utf8_int8_t *utf8_priv_continuation_step(const utf8_int8_t *p) {
  p++;
  while (utf8_priv_is_continuation(utf8_priv_byte(p))) {
    p++;
  }
  return p;
}

/* Returns the first position of haystack, among those the lead step reaches
 * from its start, at which the bytes of needle stand; haystack itself when
 * needle is empty; null when there is none. Bytes are compared exactly, so
 * a needle may match the first bytes of a longer character. */
utf8_weak utf8_int8_t *utf8str(const utf8_int8_t *haystack,
                               const utf8_int8_t *needle) {
  const utf8_int8_t *p = haystack;
  if (needle[0] == 0) {
    return (utf8_int8_t *)haystack;
  }
  while (*p != 0) {
    /* strstr finds the next position at or after p at which the needle's
     * bytes stand, and the lead step walks up to it, eight bytes at a time
     * where none of them is 0xC0 or above (each such byte is one step). It
     * is the match when the walk lands on it; otherwise a longer character
     * covers it, and the search goes on from where the walk stands. */
    const utf8_int8_t *candidate = strstr(p, needle);
    if (candidate == utf8_null) {
      return utf8_null;
    }
    while (p < candidate) {
      uint64_t word;
      if (candidate - p >= 8) {
        memcpy(&word, p, 8);
        if ((word & (word << 1) & UINT64_C(0x8080808080808080)) == 0) {
          p += 8;
          continue;
        }
      }
      p = utf8_priv_lead_step(p);
    }
    if (p == candidate) {
      return (utf8_int8_t *)p;
    }
  }
  return utf8_null;
}

/* As utf8str, but compares code points by their lower-case forms
 * (utf8lwrcodepoint) only. A decoded 0 ends its side, so an overlong zero
 * ends the haystack or the needle. When the haystack runs out before the
 * needle, no later attempt is made. */
utf8_weak utf8_int8_t *utf8casestr(const utf8_int8_t *haystack,
                                   const utf8_int8_t *needle) {
  const utf8_int8_t *attempt = haystack;
  utf8_int32_t first;
  if (needle[0] == 0) {
    return (utf8_int8_t *)haystack;
  }
  /* An attempt at an ASCII byte decodes to that byte, whose lower-case
   * form is ASCII: it fails at once unless that form is the one of the
   * needle's first code point. Such attempts are passed over here. */
  (void)utf8codepoint(needle, &first);
  first = utf8lwrcodepoint(first);
  for (;;) {
    utf8_int32_t h, n;
    const utf8_int8_t *next_attempt;
    if (first != 0) {
      for (;;) {
        unsigned b = utf8_priv_byte(attempt);
        if (b == 0 || b >= 0x80 ||
            utf8_priv_ascii_lower(b) == first) {
          break;
        }
        attempt++;
      }
    }
    next_attempt = utf8codepoint(attempt, &h);
    const utf8_int8_t *hp = next_attempt;
    const utf8_int8_t *np = utf8codepoint(needle, &n);

    while (h != 0 && n != 0) {
      h = utf8lwrcodepoint(h);
      n = utf8lwrcodepoint(n);
      if (h != n) {
        break;
      }
      hp = utf8codepoint(hp, &h);
      np = utf8codepoint(np, &n);
    }
    if (n == 0) {
      return (utf8_int8_t *)attempt;
    }
    if (h == 0) {
      return utf8_null;
    }
    attempt = next_attempt;
  }
}

/* Writes the search key of utf8chr and utf8rchr for a code point other than
 * 0 into key (5 bytes) and returns its length. As utf8catcodepoint, except
 * that the four-byte lead byte keeps bits 18 to 21 (0xF0-0xFF). */
utf8_priv size_t utf8_priv_search_key(utf8_int8_t key[5], utf8_int32_t chr) {
  uint32_t c = (uint32_t)chr;
  size_t size = utf8codepointsize(chr);
  memset(key, 0, 5);
  if (size == 4) {
    key[0] = (utf8_int8_t)(0xF0 | ((c >> 18) & 0x0F));
    key[1] = (utf8_int8_t)(0x80 | ((c >> 12) & 0x3F));
    key[2] = (utf8_int8_t)(0x80 | ((c >> 6) & 0x3F));
    key[3] = (utf8_int8_t)(0x80 | (c & 0x3F));
  } else {
    (void)utf8catcodepoint(key, chr, size);
  }
  return size;
}

/* Returns the first occurrence of chr's encoding in src, as utf8str finds
 * it; the terminator when chr is 0; null when there is none. */
utf8_weak utf8_int8_t *utf8chr(const utf8_int8_t *src, utf8_int32_t chr) {
  utf8_int8_t key[5];
  if (chr == 0) {
    return (utf8_int8_t *)src + strlen(src);
  }
  (void)utf8_priv_search_key(key, chr);
  return utf8str(src, key);
}

/* Returns the last occurrence of chr's encoding in src; the terminator when
 * chr is 0; null when there is none. After a match the scan goes on right
 * after it; after a failed comparison, at the first byte that differed, then
 * past it and the continuation bytes that follow it. So in malformed text it
 * may find what utf8chr does not (0x41 in E2 41 42). */
utf8_weak utf8_int8_t *utf8rchr(const utf8_int8_t *src, int chr) {
  utf8_int8_t key[5];
  const utf8_int8_t *last = utf8_null;
  const utf8_int8_t *s = src;
  size_t key_size;

  if (chr == 0) {
    return (utf8_int8_t *)src + strlen(src);
  }
  if (chr > 0 && chr < 0x80) {
    /* A one-byte key: the scan skips only continuation bytes, which never
     * equal it, so it finds the key byte's last occurrence. */
    return (utf8_int8_t *)strrchr(src, chr);
  }
  key_size = utf8_priv_search_key(key, (utf8_int32_t)chr);
  while (*s != 0) {
    size_t i = 0;
    while (i < key_size && s[i] == key[i]) {
      i++;
    }
    if (i == key_size) {
      last = s;
      s += key_size;
    } else {
      s += i;
      if (*s != 0) {
        s = utf8_priv_continuation_step(s);
      }
    }
  }
  return (utf8_int8_t *)last;
}

/* The number of bytes of the first member of set that stands at pos, or 0
 * when none does. The set is divided into members by the continuation walk;
 * only a member's own bytes are compared. */
utf8_priv size_t utf8_priv_set_match(const utf8_int8_t *pos,
                                     const utf8_int8_t *set) {
  size_t count = 0;
  while (*set != 0) {
    if (count != 0 && !utf8_priv_is_continuation(utf8_priv_byte(set))) {
      return count; /* the member before this byte matched in full */
    }
    if (*set == pos[count]) {
      count++;
      set++;
    } else {
      set = utf8_priv_continuation_step(set);
      count = 0;
    }
  }
  return count;
}

/* 1 when every byte of set is below 0x80. Then each member is one byte, a
 * member stands at a position exactly when its first byte is that member,
 * and the continuation walk passes over no such byte: the C library's byte
 * set functions give the same positions. */
utf8_priv int utf8_priv_ascii_set(const utf8_int8_t *set) {
  for (; *set != 0; set++) {
    if (utf8_priv_byte(set) >= 0x80) {
      return 0;
    }
  }
  return 1;
}

/* The number of bytes among the first bytes of p that are no continuation
 * byte (the characters the continuation walk counts), eight at a time. */
utf8_priv size_t utf8_priv_count_starts(const utf8_int8_t *p, size_t bytes) {
  size_t count = 0;
  size_t i = 0;
  for (; bytes - i >= 8; i += 8) {
    uint64_t word, continuation;
    memcpy(&word, p + i, 8);
    /* Bit 7 of each continuation byte, moved to bit 0 and summed. */
    continuation = (word & ~(word << 1) & UINT64_C(0x8080808080808080)) >> 7;
    count += 8 - (size_t)((continuation * UINT64_C(0x0101010101010101)) >> 56);
  }
  for (; i < bytes; i++) {
    count += !utf8_priv_is_continuation(utf8_priv_byte(p + i));
  }
  return count;
}

/* Marks in bits the bytes below 0x80 of set. Each of them starts a member;
 * when every such member is that one byte (no continuation byte follows it),
 * utf8_priv_set_match at a position holding a byte b below 0x80 is 1 when b
 * is marked and 0 otherwise, and this returns 1; else it returns 0. */
utf8_priv int utf8_priv_ascii_members(const utf8_int8_t *set,
                                      uint32_t bits[4]) {
  bits[0] = bits[1] = bits[2] = bits[3] = 0;
  for (; *set != 0; set++) {
    unsigned b = utf8_priv_byte(set);
    if (b < 0x80) {
      if (utf8_priv_is_continuation(utf8_priv_byte(set + 1))) {
        return 0;
      }
      bits[b >> 5] |= (uint32_t)1 << (b & 31);
    }
  }
  return 1;
}

/* Returns the first character of str (by the continuation walk) at which a
 * member of the set accept stands; null when there is none. */
utf8_weak utf8_int8_t *utf8pbrk(const utf8_int8_t *str,
                                const utf8_int8_t *accept) {
  if (utf8_priv_ascii_set(accept)) {
    return (utf8_int8_t *)strpbrk(str, accept);
  }
  {
    uint32_t ascii[4];
    int by_table = utf8_priv_ascii_members(accept, ascii);
    while (*str != 0) {
      unsigned b = utf8_priv_byte(str);
      if ((b < 0x80 && by_table) ? ((ascii[b >> 5] >> (b & 31)) & 1) != 0
                               : utf8_priv_set_match(str, accept) != 0) {
        return (utf8_int8_t *)str;
      }
      str = utf8_priv_continuation_step(str);
    }
  }
  return utf8_null;
}

/* Returns the number of characters (by the continuation walk) at the start of
 * src before the first one at which a member of reject stands. */
utf8_weak size_t utf8cspn(const utf8_int8_t *src, const utf8_int8_t *reject) {
  size_t chars = 0;
  if (utf8_priv_ascii_set(reject)) {
    /* The walk visits src and every later byte that starts a character. */
    size_t bytes = strcspn(src, reject);
    return bytes == 0 ? 0 : 1 + utf8_priv_count_starts(src + 1, bytes - 1);
  }
  {
    uint32_t ascii[4];
    int by_table = utf8_priv_ascii_members(reject, ascii);
    while (*src != 0) {
      unsigned b = utf8_priv_byte(src);
      if ((b < 0x80 && by_table) ? ((ascii[b >> 5] >> (b & 31)) & 1) != 0
                               : utf8_priv_set_match(src, reject) != 0) {
        break;
      }
      chars++;
      src = utf8_priv_continuation_step(src);
    }
  }
  return chars;
}

/* Returns the number of characters at the start of src that each match a
 * member of accept. The walk moves on by the matched member's length. */
utf8_weak size_t utf8spn(const utf8_int8_t *src, const utf8_int8_t *accept) {
  size_t chars = 0;
  size_t matched;
  uint32_t ascii[4];
  int by_table;
  if (utf8_priv_ascii_set(accept)) {
    return strspn(src, accept); /* one byte per matched character */
  }
  /* ASCII positions looked up in a table where that gives the same. */
  by_table = utf8_priv_ascii_members(accept, ascii);
  while (*src != 0) {
    unsigned b = utf8_priv_byte(src);
    if (b < 0x80 && by_table) {
      if (((ascii[b >> 5] >> (b & 31)) & 1) == 0) {
        break;
      }
      matched = 1;
    } else if ((matched = utf8_priv_set_match(src, accept)) == 0) {
      break;
    }
    chars++;
    src += matched;
  }
  return chars;
}

/* ======================================================================== */
/* Length, size, validation and repair                                      */
/* ======================================================================== */

/* Returns the number of characters among the first n bytes of str. Each
 * character takes as many bytes as its lead byte announces (1 for
 * continuation bytes and 0xF8-0xFF), whatever they hold; a character whose
 * announced length runs past n is not counted. A lead byte cut short by the
 * terminator counts as one character. Reads no byte at or beyond n. */
utf8_weak size_t utf8nlen(const utf8_int8_t *str, size_t n) {
  size_t length = 0;
  size_t i = 0;
  while (i < n && str[i] != 0) {
    size_t size;
    size_t k;
    size_t block = n - i < 256 ? n - i : 256;
    if (block >= 16) {
      /* Up to 256 bytes before n in which memchr finds the terminator or
       * none: the characters that end before it need no checks, and words
       * of eight ASCII bytes are eight characters. */
      const void *end = memchr(str + i, 0, block);
      size_t safe = end != utf8_null
                        ? (size_t)((const utf8_int8_t *)end - str)
                        : i + block;
      while (i < safe) {
        unsigned b = utf8_priv_byte(str + i);
        if (b < 0x80 && safe - i >= 8) {
          uint64_t word;
          memcpy(&word, str + i, 8);
          if ((word & UINT64_C(0x8080808080808080)) == 0) {
            length += 8;
            i += 8;
            continue;
          }
        }
        size = utf8_priv_lead_size(b);
        if (size > safe - i) {
          break; /* left to the checks below */
        }
        length++;
        i += size;
      }
      if (i >= n || str[i] == 0) {
        break;
      }
    }
    size = utf8_priv_lead_size(utf8_priv_byte(str + i));
    if (size > n - i) {
      break; /* the character runs past the limit */
    }
    length++;
    for (k = 1; k < size; k++) {
      if (str[i + k] == 0) {
        return length; /* cut short by the terminator */
      }
    }
    i += size;
  }
  return length;
}

/* Returns the number of characters in str: utf8nlen without a limit. */
utf8_weak size_t utf8len(const utf8_int8_t *str) {
  return utf8nlen(str, SIZE_MAX);
}

/* Returns the number of bytes before the terminator, but at most n. Reads no
 * byte at or beyond n. */
utf8_weak size_t utf8nsize_lazy(const utf8_int8_t *str, size_t n) {
  const void *end;
  if (n == SIZE_MAX) {
    return strlen(str);
  }
  end = memchr(str, 0, n);
  return end != utf8_null ? (size_t)((const utf8_int8_t *)end - str) : n;
}

/* Returns the number of bytes before the terminator. */
utf8_weak size_t utf8size_lazy(const utf8_int8_t *str) {
  return utf8nsize_lazy(str, SIZE_MAX);
}

/* Returns the number of bytes of str including its terminator. */
utf8_weak size_t utf8size(const utf8_int8_t *str) {
  return utf8size_lazy(str) + 1;
}

/* Returns null when the first n bytes of str (or the bytes up to its
 * terminator, if that comes first) are valid UTF-8, else the first byte of
 * the first invalid sequence. A sequence is invalid when it does not fit in
 * the bytes left before n, when one of its further bytes is no continuation
 * byte, when a continuation byte follows a multi-byte sequence (not examined
 * when the sequence ends at n), or when it is overlong. Continuation bytes
 * and 0xF8-0xFF are invalid on their own. Surrogates and four-byte values up
 * to 0x1FFFFF pass. Reads no byte at or beyond n. */
utf8_weak utf8_int8_t *utf8nvalid(const utf8_int8_t *str, size_t n) {
  size_t consumed = 0;
  size_t safe = 0;   /* the bytes before safe are nonzero and below n */
  size_t reach = 32; /* the size of the next block memchr bounds */
  size_t ascii_run = 0; /* ASCII bytes since the last other character */
  while (consumed < n && str[consumed] != 0) {
    const utf8_int8_t *s = str + consumed;
    size_t remaining = n - consumed;
    unsigned b0 = utf8_priv_byte(s);
    size_t size, k;

    if (b0 < 0x80) {
      consumed++;
      if (++ascii_run >= 8 && safe < consumed + 8 && remaining >= 16 &&
          utf8_priv_byte(s + 1) - 1u < 0x7Fu) {
        /* A run of ASCII (eight bytes so far, so that short scans do not
         * pay for it): memchr bounds a block (32 bytes at first, up to
         * 512 later, never at or beyond n) that holds no terminator. */
        size_t block = remaining - 1 < reach ? remaining - 1 : reach;
        const void *end = memchr(s + 1, 0, block);
        safe = end != utf8_null ? (size_t)((const utf8_int8_t *)end - str)
                                : consumed + block;
        reach = reach < 512 ? 2 * reach : reach;
      }
      if (safe >= consumed + 8) {
        /* Skip words of eight ASCII bytes within the bounded block. */
        while (safe - consumed >= 8) {
          uint64_t word;
          memcpy(&word, str + consumed, 8);
          if ((word & UINT64_C(0x8080808080808080)) != 0) {
            break;
          }
          consumed += 8;
        }
      }
      continue;
    }
    size = utf8_priv_lead_size(b0);
    if (size == 1) {
      return (utf8_int8_t *)s; /* continuation byte or 0xF8-0xFF */
    }
    if (remaining < size) {
      return (utf8_int8_t *)s;
    }
    for (k = 1; k < size; k++) {
      if (!utf8_priv_is_continuation(utf8_priv_byte(s + k))) {
        return (utf8_int8_t *)s;
      }
    }
    if (remaining > size && utf8_priv_is_continuation(utf8_priv_byte(s + size))) {
      return (utf8_int8_t *)s;
    }
    {
      unsigned b1 = utf8_priv_byte(s + 1);
      if ((size == 2 && (b0 & 0x1E) == 0) ||
          (size == 3 && (b0 & 0x0F) == 0 && (b1 & 0x20) == 0) ||
          (size == 4 && (b0 & 0x07) == 0 && (b1 & 0x30) == 0)) {
        return (utf8_int8_t *)s; /* overlong */
      }
    }
    consumed += size;
    ascii_run = 0;
  }
  return utf8_null;
}

/* utf8nvalid without a limit: null when str is valid UTF-8. */
utf8_weak utf8_int8_t *utf8valid(const utf8_int8_t *str) {
  return utf8nvalid(str, SIZE_MAX);
}

/* Repairs str in place in one pass: each byte of a broken sequence (a lead
 * byte without all its continuation bytes, a stray continuation byte, a
 * byte 0xF8-0xFF) is replaced on its own by the low eight bits of
 * replacement; complete sequences are rewritten in their shortest form, so
 * an overlong zero becomes a zero byte that ends the string early. The
 * string never grows. Returns 0, or -1 with str untouched when replacement
 * is greater than 127. */
utf8_weak int utf8makevalid(utf8_int8_t *str, const utf8_int32_t replacement) {
  utf8_int8_t *read = str;
  utf8_int8_t *write = str;
  const utf8_int8_t replacement_byte = (utf8_int8_t)(replacement & 0xFF);

  if (replacement > 127) {
    return -1;
  }
  while (*read != 0) {
    unsigned b0 = utf8_priv_byte(read);
    size_t size = utf8_priv_lead_size(b0);
    size_t k = 1;
    utf8_int32_t cp;

    if (b0 >= 0x80 && size == 1) {
      *write++ = replacement_byte; /* continuation byte or 0xF8-0xFF */
      read++;
      continue;
    }
    while (k < size && utf8_priv_is_continuation(utf8_priv_byte(read + k))) {
      k++;
    }
    if (k < size) {
      *write++ = replacement_byte; /* incomplete sequence */
      read++;
      continue;
    }
    read = utf8codepoint(read, &cp);
    write = utf8catcodepoint(write, cp, size);
  }
  *write = 0;
  return 0;
}

/* ======================================================================== */
/* Copying, concatenation and duplication                                   */
/* ======================================================================== */

/* Copies src and its terminator into dst; returns dst. */
utf8_weak utf8_int8_t *utf8cpy(utf8_int8_t *dst, const utf8_int8_t *src) {
  return strcpy(dst, src); /* one pass instead of strlen and memcpy */
}

/* Fills exactly n bytes of dst from src and returns dst. Copies up to and
 * including src's terminator, at most n bytes; when the copy then ends with
 * a character that is shorter than its lead byte announces (cut by n, or by
 * src's own terminator), that character is dropped; the rest of the n bytes
 * are zero. dst holds no terminator when the first n bytes of src hold none
 * and end with a whole character. Reads at most n bytes of src. */
utf8_weak utf8_int8_t *utf8ncpy(utf8_int8_t *dst, const utf8_int8_t *src,
                                size_t n) {
  size_t index;
  if (n == 0) {
    return dst;
  }
  {
    /* The bytes before src's terminator, at most n; the zero fill below
     * writes the terminator. */
    const void *end = memchr(src, 0, n);
    index = end != utf8_null ? (size_t)((const utf8_int8_t *)end - src) : n;
    memcpy(dst, src, index);
  }
  if (index > 0) {
    size_t check_index = index - 1;
    while (check_index > 0 &&
           utf8_priv_is_continuation(utf8_priv_byte(dst + check_index))) {
      check_index--;
    }
    if (index - check_index < utf8codepointcalcsize(dst + check_index)) {
      index = check_index;
    }
  }
  if (index < n) {
    memset(dst + index, 0, n - index);
  }
  return dst;
}

/* Appends src and a terminator to the string in dst; returns dst. */
utf8_weak utf8_int8_t *utf8cat(utf8_int8_t *dst, const utf8_int8_t *src) {
  return strcat(dst, src);
}

/* Appends at most n bytes of src, then a terminator, to the string in dst;
 * returns dst. The limit counts bytes and may cut a character. Reads at
 * most n bytes of src. */
utf8_weak utf8_int8_t *utf8ncat(utf8_int8_t *dst, const utf8_int8_t *src,
                                size_t n) {
  return strncat(dst, src, n); /* the same bytes, the same bound on src */
}

/* Returns a new buffer holding a copy of src, allocated with
 * alloc_func_ptr(user_data, utf8size(src)), or with malloc when
 * alloc_func_ptr is null; null when the allocation gives null. The caller
 * releases the buffer with the release that matches its allocator. */
utf8_weak utf8_int8_t *utf8dup_ex(const utf8_int8_t *src,
                                  utf8_int8_t *(*alloc_func_ptr)(utf8_int8_t *,
                                                                 size_t),
                                  utf8_int8_t *user_data) {
  size_t bytes = utf8size(src);
  utf8_int8_t *copy = alloc_func_ptr != utf8_null
                          ? alloc_func_ptr(user_data, bytes)
                          : (utf8_int8_t *)malloc(bytes);
  if (copy == utf8_null) {
    return utf8_null;
  }
  memcpy(copy, src, bytes);
  return copy;
}

/* utf8dup_ex with malloc. */
utf8_weak utf8_int8_t *utf8dup(const utf8_int8_t *src) {
  return utf8dup_ex(src, utf8_null, utf8_null);
}

/* Returns a new buffer holding the first bytes of src, at most n, and a
 * terminator; allocated as utf8dup_ex does, with that many bytes plus one.
 * The limit counts bytes and may cut a character. Reads at most n bytes of
 * src. */
utf8_weak utf8_int8_t *utf8ndup_ex(const utf8_int8_t *src, size_t n,
                                   utf8_int8_t *(*alloc_func_ptr)(utf8_int8_t *,
                                                                  size_t),
                                   utf8_int8_t *user_data) {
  size_t bytes = utf8nsize_lazy(src, n);
  utf8_int8_t *copy = alloc_func_ptr != utf8_null
                          ? alloc_func_ptr(user_data, bytes + 1)
                          : (utf8_int8_t *)malloc(bytes + 1);
  if (copy == utf8_null) {
    return utf8_null;
  }
  memcpy(copy, src, bytes);
  copy[bytes] = 0;
  return copy;
}

/* utf8ndup_ex with malloc. */
utf8_weak utf8_int8_t *utf8ndup(const utf8_int8_t *src, size_t n) {
  return utf8ndup_ex(src, n, utf8_null, utf8_null);
}

#if defined(__cplusplus)
}
#endif

#undef utf8_weak
#undef utf8_priv
#undef utf8_null

#endif /* UTF8_H_INCLUDED */
