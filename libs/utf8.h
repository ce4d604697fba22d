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
 * later) translation units; nothing is compiled separately.
 *
 * Strings are zero-terminated sequences of utf8_int8_t (plain char). Where a
 * byte is taken as a number it is read as a signed 8-bit value, whatever the
 * sign of plain char on the platform: 0x80-0xFF are -128 to -1. Code points
 * are utf8_int32_t. Malformed UTF-8 is never rejected except by utf8valid and
 * utf8nvalid; every other function treats it by fixed byte rules, told below.
 * Bounds: no function reads beyond a string's terminator, not even inside a
 * multi-byte sequence that the terminator cuts short, and a function with a
 * byte limit n reads nothing at or beyond n bytes. Callers pass valid
 * pointers, buffers with enough room, and destinations apart from sources.
 * No function keeps state; only the duplication functions allocate.
 *
 * Linkage. In C++ every function is inline: one definition in the program.
 * In C every function is a weak definition, so any number of C units may
 * include the header and the program links. That has costs: each C unit that
 * includes the header compiles its own copy of all functions (the linker then
 * keeps one symbol of each, but the code of the others stays in the output
 * unless you build with -ffunction-sections -Wl,--gc-sections); a C shared
 * library exports them all as weak symbols; and a strong function of the
 * same name anywhere in the program replaces the library's without a
 * diagnostic, also where other library functions call it (a local
 * utf8lwrcodepoint changes what utf8lwr does).
 *
 * Options, defined before the #include:
 *   UTF8_STATIC      every function gets internal linkage (static inline) in
 *                    this unit: no exported symbols, nothing replaceable,
 *                    unused functions dropped by the compiler.
 *   UTF8_NO_KERNELS  the fast paths (the kernels at the end of the header)
 *                    are replaced by plain byte loops; the results are the
 *                    same, only slower. Meant for testing the rules alone.
 *
 * Version: UTF8_VERSION_MAJOR, _MINOR and _PATCH, and UTF8_VERSION as one
 * number, MAJOR * 10000 + MINOR * 100 + PATCH (10100 for 1.1.0).
 *
 * The header has three parts: the interface (every function with its rule,
 * by family), the rule bodies (each function as its plain rule, in the same
 * order) and the kernels (the internal helpers that make some of the bodies
 * fast). Names beginning with utf8_priv_ or utf8_kern_, and macros beginning
 * with UTF8_PRIV_, are internal.
 */
#ifndef UTF8_H_INCLUDED
#define UTF8_H_INCLUDED

#define UTF8_VERSION_MAJOR 1
#define UTF8_VERSION_MINOR 1
#define UTF8_VERSION_PATCH 0
#define UTF8_VERSION                                                          \
  (UTF8_VERSION_MAJOR * 10000 + UTF8_VERSION_MINOR * 100 + UTF8_VERSION_PATCH)

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* UTF8_PRIV_API: the linkage of the public functions (see Linkage above).
 * UTF8_PRIV_INLINE: the internal helpers. In C they have internal linkage,
 * so that the compiler may inline them (a weak function cannot be inlined).
 * In C++ they are plain inline like the functions that call them: an inline
 * function of external linkage must not call a static one, since each unit
 * would then hold a different definition of it. */
#if defined(UTF8_STATIC)
#define UTF8_PRIV_API static inline
#elif defined(__cplusplus)
#define UTF8_PRIV_API inline
#elif defined(_MSC_VER)
#define UTF8_PRIV_API __inline
#else
#define UTF8_PRIV_API __attribute__((weak))
#endif
#if defined(__cplusplus) && !defined(UTF8_STATIC)
#define UTF8_PRIV_INLINE inline
#elif defined(_MSC_VER) && !defined(__cplusplus)
#define UTF8_PRIV_INLINE static __inline
#else
#define UTF8_PRIV_INLINE static inline
#endif

/* Casts that C++'s strict warnings accept. */
#if defined(__cplusplus)
#define UTF8_PRIV_CAST(type, value) static_cast<type>(value)
#define UTF8_PRIV_NULL nullptr
#else
#define UTF8_PRIV_CAST(type, value) ((type)(value))
#define UTF8_PRIV_NULL NULL
#endif

#if defined(__cplusplus)
extern "C" {
#endif

typedef char utf8_int8_t;
typedef int32_t utf8_int32_t;

/* ======================================================================== */
/* Interface                                                                */
/* ======================================================================== */

/* ---- Decoding, case mapping and case-insensitive comparison ------------ */

/* Decodes the character at str, stores its code point in *out_codepoint and
 * returns where the next character begins. A lead byte 0xF0-0xF7, 0xE0-0xEF
 * or 0xC0-0xDF takes the low six bits of the next 3, 2 or 1 bytes, whatever
 * they are; any other byte is one character, valued as a signed byte (so
 * 0x80-0xFF give -128 to -1). Reads up to 4 bytes but never past the
 * terminator: a sequence it cuts short decodes with zero bits for the
 * missing bytes and returns the terminator's position. */
UTF8_PRIV_API utf8_int8_t *utf8codepoint(const utf8_int8_t *str,
                                         utf8_int32_t *out_codepoint);

/* The lower-case partner of cp, or cp itself. Rules, first match wins: +0x20
 * for A-Z, U+00C0-U+00D6, U+00D8-U+00DE, U+0391-U+03A1, U+03A3-U+03AB and
 * U+0410-U+042F; +0x50 for U+0400-U+040F; set the lowest bit in the first
 * parity ranges; round up to even in the second parity ranges; then single
 * pairs, U+03F4 -> U+03B8 included. Everything else is unchanged. */
UTF8_PRIV_API utf8_int32_t utf8lwrcodepoint(utf8_int32_t cp);

/* The upper-case partner of cp, or cp itself, by the mirrored rules: -0x20,
 * -0x50, clear the lowest bit, round down to odd, single pairs (U+03D1 ->
 * U+0398 included). */
UTF8_PRIV_API utf8_int32_t utf8uprcodepoint(utf8_int32_t cp);

/* Compares two strings code point by code point without regard to case: two
 * code points agree when their lower-case or their upper-case forms are
 * equal. Returns 0 when both end together, else the lower-case form of the
 * first disagreeing code point of src1 minus that of src2. A decoded 0 (the
 * terminator, or an overlong zero) ends a string. Reads up to each
 * terminator at most. */
UTF8_PRIV_API int utf8casecmp(const utf8_int8_t *src1,
                              const utf8_int8_t *src2);

/* ---- Encoding, sizes and backward decoding ----------------------------- */

/* The size (1-4) of chr's encoded form; chr is read as unsigned, so every
 * negative value and everything from 0x10000 up takes 4 bytes. */
UTF8_PRIV_API size_t utf8codepointsize(utf8_int32_t chr);

/* The size (1-4) that the byte at str announces as a lead byte: 4 for
 * 0xF0-0xF7, 3 for 0xE0-0xEF, 2 for 0xC0-0xDF, 1 for any other byte. Reads
 * only that byte. */
UTF8_PRIV_API size_t utf8codepointcalcsize(const utf8_int8_t *str);

/* Writes chr as UTF-8 at str, which has room for n bytes, and returns the
 * position after it; returns null and writes nothing when n is less than
 * utf8codepointsize(chr). Writes no terminator. The four-byte lead byte
 * keeps bits 18-20, so values above 0x1FFFFF encode as their low 21 bits. */
UTF8_PRIV_API utf8_int8_t *utf8catcodepoint(utf8_int8_t *str,
                                            utf8_int32_t chr, size_t n);

/* Decodes the character at str as utf8codepoint does, stores it in
 * *out_codepoint, and returns the start of the character BEFORE str: one
 * byte back, then back over continuation bytes. The step back has no limit:
 * str must lie after the first byte of a string that does not begin with a
 * continuation byte. */
UTF8_PRIV_API utf8_int8_t *utf8rcodepoint(const utf8_int8_t *str,
                                          utf8_int32_t *out_codepoint);

/* ---- In-place case conversion and case predicates ---------------------- */

/* Rewrites str in place so that every character with a lower-case form
 * takes it. Walks with utf8codepoint and stops at the terminator or at a
 * character that decodes to 0; the byte length never changes; writes neither
 * the terminator nor anything after it (a last character cut short by the
 * terminator stays as it is). An overlong form is rewritten over its first
 * bytes. */
UTF8_PRIV_API void utf8lwr(utf8_int8_t *str);

/* As utf8lwr, with the upper-case forms. */
UTF8_PRIV_API void utf8upr(utf8_int8_t *str);

/* 1 when chr has an upper-case form (utf8uprcodepoint changes it), else 0. */
UTF8_PRIV_API int utf8islower(utf8_int32_t chr);

/* 1 when chr has a lower-case form (utf8lwrcodepoint changes it), else 0. */
UTF8_PRIV_API int utf8isupper(utf8_int32_t chr);

/* ---- Ordering comparisons ---------------------------------------------- */

/* Compares two strings byte by byte, each byte read as a signed number, so
 * 0x80-0xFF order below ASCII and below the terminator. Returns -1, 0 or 1;
 * reads up to the first difference or the common terminator. */
UTF8_PRIV_API int utf8cmp(const utf8_int8_t *src1, const utf8_int8_t *src2);

/* As utf8cmp over at most n bytes; reads no byte at or beyond n. */
UTF8_PRIV_API int utf8ncmp(const utf8_int8_t *src1, const utf8_int8_t *src2,
                           size_t n);

/* As utf8casecmp within n bytes. When n ends inside the next character of
 * either string, the two lead bytes are compared by their class bits alone
 * (masked with 0xE0, 0xF0 or 0xF8, tested in that order). n counts down by
 * the encoded size of src1's code point, never by less than either string
 * advanced, and the comparison ends, equal so far, when it reaches 0; so no
 * byte at or beyond n is read, malformed input included. */
UTF8_PRIV_API int utf8ncasecmp(const utf8_int8_t *src1,
                               const utf8_int8_t *src2, size_t n);

/* ---- Searching --------------------------------------------------------- */
/* Two ways to step through a string: the lead step (as many bytes as the
 * lead byte announces, never past the terminator) and the continuation walk
 * (one byte and the continuation bytes right after it). A set (accept,
 * reject) is divided into members by the continuation walk; a member stands
 * at a position when its own bytes do. The searches read each string up to
 * its terminator at most and return positions inside the searched string. */

/* The first occurrence of chr's encoding in src, as utf8str finds it; the
 * terminator when chr is 0; null when there is none. The four-byte key keeps
 * bits 18-21 in its lead byte. */
UTF8_PRIV_API utf8_int8_t *utf8chr(const utf8_int8_t *src, utf8_int32_t chr);

/* The last occurrence of chr's encoding in src (key as utf8chr); the
 * terminator when chr is 0; null when there is none. After a match the scan
 * goes on after it; after a failed comparison, past the first byte that
 * differed and its continuation bytes. So in malformed text it may find what
 * utf8chr does not (0x41 in E2 41 42). */
UTF8_PRIV_API utf8_int8_t *utf8rchr(const utf8_int8_t *src, int chr);

/* The first position that the lead step reaches from haystack at which the
 * bytes of needle stand; haystack when needle is empty; null when there is
 * none. A needle may match the first bytes of a longer character. */
UTF8_PRIV_API utf8_int8_t *utf8str(const utf8_int8_t *haystack,
                                   const utf8_int8_t *needle);

/* As utf8str, but attempts (at each character by utf8codepoint) compare code
 * points by their lower-case forms only. A decoded 0 ends its side; when the
 * haystack runs out before the needle, the search ends. */
UTF8_PRIV_API utf8_int8_t *utf8casestr(const utf8_int8_t *haystack,
                                       const utf8_int8_t *needle);

/* The first character of str (by the continuation walk) at which a member of
 * accept stands; null when there is none. */
UTF8_PRIV_API utf8_int8_t *utf8pbrk(const utf8_int8_t *str,
                                    const utf8_int8_t *accept);

/* The number of characters at the start of src at each of which a member of
 * accept stands; the walk moves on by the matching member's length. */
UTF8_PRIV_API size_t utf8spn(const utf8_int8_t *src,
                             const utf8_int8_t *accept);

/* The number of characters (by the continuation walk) at the start of src
 * before the first one at which a member of reject stands. */
UTF8_PRIV_API size_t utf8cspn(const utf8_int8_t *src,
                              const utf8_int8_t *reject);

/* ---- Length, size, validation and repair ------------------------------- */

/* The number of characters in str: utf8nlen without a limit. */
UTF8_PRIV_API size_t utf8len(const utf8_int8_t *str);

/* The number of characters among the first n bytes of str. Each takes as
 * many bytes as its lead byte announces (1 for continuation bytes and
 * 0xF8-0xFF), whatever they hold; one whose announced length runs past n is
 * not counted; one cut short by the terminator counts. Reads no byte at or
 * beyond n, nor past the terminator. */
UTF8_PRIV_API size_t utf8nlen(const utf8_int8_t *str, size_t n);

/* The number of bytes of str including its terminator. */
UTF8_PRIV_API size_t utf8size(const utf8_int8_t *str);

/* The number of bytes before the terminator. */
UTF8_PRIV_API size_t utf8size_lazy(const utf8_int8_t *str);

/* The number of bytes before the terminator, but at most n; reads no byte at
 * or beyond n. */
UTF8_PRIV_API size_t utf8nsize_lazy(const utf8_int8_t *str, size_t n);

/* utf8nvalid without a limit: null when str is valid UTF-8. */
UTF8_PRIV_API utf8_int8_t *utf8valid(const utf8_int8_t *str);

/* Null when the first n bytes of str (or its bytes up to the terminator) are
 * valid UTF-8, else the first byte of the first invalid sequence: one that
 * does not fit before n, that lacks a continuation byte, that a continuation
 * byte follows (not examined at n), or that is overlong; a continuation byte
 * or 0xF8-0xFF alone. Surrogates and values up to 0x1FFFFF pass. Reads no
 * byte at or beyond n. */
UTF8_PRIV_API utf8_int8_t *utf8nvalid(const utf8_int8_t *str, size_t n);

/* Repairs str in place in one pass: each byte of a broken sequence (a lead
 * byte without all its continuation bytes, a stray continuation byte, a byte
 * 0xF8-0xFF) becomes the low eight bits of replacement; complete sequences
 * are rewritten in their shortest form (an overlong zero ends the string).
 * The string never grows. Returns 0, or -1 with str untouched when
 * replacement is greater than 127. */
UTF8_PRIV_API int utf8makevalid(utf8_int8_t *str,
                                const utf8_int32_t replacement);

/* ---- Copying, concatenation and duplication ---------------------------- */

/* Copies src and its terminator (utf8size(src) bytes) into dst; returns
 * dst. */
UTF8_PRIV_API utf8_int8_t *utf8cpy(utf8_int8_t *dst, const utf8_int8_t *src);

/* Fills exactly n bytes of dst from src and returns dst. Copies src's bytes
 * before its terminator, at most n; when the copy ends with a character
 * shorter than its lead byte announces, that character is dropped; the rest
 * of the n bytes are zero. dst holds no terminator when the first n bytes of
 * src hold none and end with a whole character. Reads at most n bytes of src,
 * and none past its terminator. */
UTF8_PRIV_API utf8_int8_t *utf8ncpy(utf8_int8_t *dst, const utf8_int8_t *src,
                                    size_t n);

/* Appends src and a terminator to the string in dst; returns dst. */
UTF8_PRIV_API utf8_int8_t *utf8cat(utf8_int8_t *dst, const utf8_int8_t *src);

/* Appends at most n bytes of src, then a terminator, to the string in dst;
 * returns dst. The limit counts bytes and may cut a character. */
UTF8_PRIV_API utf8_int8_t *utf8ncat(utf8_int8_t *dst, const utf8_int8_t *src,
                                    size_t n);

/* A new buffer holding a copy of src, from malloc; null when malloc gives
 * null. The caller frees it. */
UTF8_PRIV_API utf8_int8_t *utf8dup(const utf8_int8_t *src);

/* As utf8dup, but allocated with alloc_func_ptr(user_data, utf8size(src)),
 * or with malloc when alloc_func_ptr is null; the caller releases the buffer
 * with the release that matches its allocator. */
UTF8_PRIV_API utf8_int8_t *
utf8dup_ex(const utf8_int8_t *src,
           utf8_int8_t *(*alloc_func_ptr)(utf8_int8_t *, size_t),
           utf8_int8_t *user_data);

/* A new buffer from malloc holding the first bytes of src, at most n, and a
 * terminator; null when malloc gives null. The limit may cut a character;
 * reads at most n bytes of src. */
UTF8_PRIV_API utf8_int8_t *utf8ndup(const utf8_int8_t *src, size_t n);

/* As utf8ndup, allocated as utf8dup_ex allocates. */
UTF8_PRIV_API utf8_int8_t *
utf8ndup_ex(const utf8_int8_t *src, size_t n,
            utf8_int8_t *(*alloc_func_ptr)(utf8_int8_t *, size_t),
            utf8_int8_t *user_data);

/* ======================================================================== */
/* Rule bodies                                                              */
/* ======================================================================== */

/* ---- Internal helpers of the rules ------------------------------------- */

/* The byte at p read as an unsigned value 0-255. */
UTF8_PRIV_INLINE unsigned utf8_priv_byte(const utf8_int8_t *p) {
  return UTF8_PRIV_CAST(unsigned char, *p);
}

/* The byte at p read as a signed 8-bit value, -128 to 127. */
UTF8_PRIV_INLINE int utf8_priv_sbyte(const utf8_int8_t *p) {
  int b = UTF8_PRIV_CAST(int, UTF8_PRIV_CAST(unsigned char, *p));
  return b < 0x80 ? b : b - 0x100;
}

/* 1 when b is a continuation byte, 0x80-0xBF. */
UTF8_PRIV_INLINE int utf8_priv_is_continuation(unsigned b) {
  return (b & 0xC0) == 0x80;
}

/* The sequence length that b announces as a lead byte. */
UTF8_PRIV_INLINE size_t utf8_priv_lead_size(unsigned b) {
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

/* The case rules of ASCII: A-Z and a-z, 0x20 apart. */
UTF8_PRIV_INLINE utf8_int32_t utf8_priv_ascii_lower(utf8_int32_t c) {
  return (c >= 0x41 && c <= 0x5A) ? c + 0x20 : c;
}

UTF8_PRIV_INLINE utf8_int32_t utf8_priv_ascii_upper(utf8_int32_t c) {
  return (c >= 0x61 && c <= 0x7A) ? c - 0x20 : c;
}

/* The searches return positions inside the constant string they searched. */
UTF8_PRIV_INLINE utf8_int8_t *utf8_priv_unconst(const utf8_int8_t *p) {
#if defined(__cplusplus)
  return const_cast<utf8_int8_t *>(p);
#else
  union {
    const utf8_int8_t *in;
    utf8_int8_t *out;
  } pun;
  pun.in = p;
  return pun.out;
#endif
}

/* ---- Kernels used by the rule bodies (defined at the end) -------------- */

typedef struct utf8_kern_window utf8_kern_window;
typedef struct utf8_kern_set utf8_kern_set;
UTF8_PRIV_INLINE size_t utf8_kern_strnlen(const utf8_int8_t *str, size_t n);
UTF8_PRIV_INLINE size_t utf8_kern_ascii_casecmp(const utf8_int8_t *src1,
                                                const utf8_int8_t *src2,
                                                size_t n);
UTF8_PRIV_INLINE size_t utf8_kern_ascii_case_run(utf8_int8_t *str,
                                                 int to_upper);
UTF8_PRIV_INLINE size_t utf8_kern_equal_prefix(const utf8_int8_t *src1,
                                               const utf8_int8_t *src2,
                                               size_t n);
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_next_attempt(const utf8_int8_t *p, const utf8_int8_t *needle);
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_casestr_skip(const utf8_int8_t *p, utf8_int32_t first);
UTF8_PRIV_INLINE int utf8_kern_rchr_byte(const utf8_int8_t *src,
                                         utf8_int8_t key,
                                         const utf8_int8_t **last);
UTF8_PRIV_INLINE void utf8_kern_set_init(utf8_kern_set *set,
                                         const utf8_int8_t *members);
UTF8_PRIV_INLINE size_t utf8_kern_set_match(const utf8_kern_set *set,
                                            const utf8_int8_t *pos);
UTF8_PRIV_INLINE size_t utf8_kern_spn_table(const utf8_kern_set *set,
                                            const utf8_int8_t *src);
UTF8_PRIV_INLINE size_t utf8_kern_cspn_ascii(const utf8_int8_t *src,
                                             const utf8_int8_t *reject);
UTF8_PRIV_INLINE size_t utf8_kern_count_chars(const utf8_int8_t *str,
                                              size_t n, size_t *chars);
UTF8_PRIV_INLINE size_t utf8_kern_ascii_skip(const utf8_int8_t *str,
                                             size_t i, size_t n,
                                             utf8_kern_window *window);
UTF8_PRIV_INLINE size_t utf8_kern_copy_prefix(utf8_int8_t *dst,
                                              const utf8_int8_t *src,
                                              size_t n);

/* How far a string is known to hold neither its terminator nor its limit,
 * for a kernel that loads words; reach is the size of the next block that it
 * bounds. */
struct utf8_kern_window {
  size_t end;
  size_t reach;
};

/* A set string with what the kernels learnt about it. */
struct utf8_kern_set {
  const utf8_int8_t *members;
  int ascii_only; /* every byte of the set is below 0x80 */
  int by_table;   /* every member starting below 0x80 is that one byte */
  uint32_t bits[4]; /* the bytes below 0x80 of the set */
};

/* ---- Decoding, case mapping and case-insensitive comparison ------------ */

UTF8_PRIV_API utf8_int8_t *utf8codepoint(const utf8_int8_t *str,
                                         utf8_int32_t *out_codepoint) {
  unsigned b0 = utf8_priv_byte(str);
  size_t size;
  utf8_int32_t cp;
  size_t i;

  if (b0 < 0x80) {
    *out_codepoint = UTF8_PRIV_CAST(utf8_int32_t, b0);
    return utf8_priv_unconst(str + 1);
  }
  size = utf8_priv_lead_size(b0);
  if (size == 1) {
    *out_codepoint = utf8_priv_sbyte(str); /* a byte that begins nothing */
    return utf8_priv_unconst(str + 1);
  }
  /* Lead payload: 5, 4 or 3 bits for two, three or four bytes. */
  cp = UTF8_PRIV_CAST(utf8_int32_t, b0 & (0x7Fu >> size));
  for (i = 1; i < size; i++) {
    unsigned b = utf8_priv_byte(str + i);
    if (b == 0) {
      *out_codepoint = cp << (6 * (size - i)); /* cut short: zero bits */
      return utf8_priv_unconst(str + i);
    }
    cp = (cp << 6) | UTF8_PRIV_CAST(utf8_int32_t, b & 0x3F);
  }
  *out_codepoint = cp;
  return utf8_priv_unconst(str + size);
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

/* The ranges of the first parity rule (even capital, odd small). */
UTF8_PRIV_INLINE int utf8_priv_in_first_parity_range(utf8_int32_t cp) {
  return (cp >= 0x0100 && cp <= 0x012F) || (cp >= 0x0132 && cp <= 0x0137) ||
         (cp >= 0x014A && cp <= 0x0177) || (cp >= 0x0182 && cp <= 0x0185) ||
         (cp >= 0x01A0 && cp <= 0x01A5) || (cp >= 0x01DE && cp <= 0x01EF) ||
         (cp >= 0x01F8 && cp <= 0x021F) || (cp >= 0x0222 && cp <= 0x0233) ||
         (cp >= 0x0246 && cp <= 0x024F) || (cp >= 0x03D8 && cp <= 0x03EF) ||
         (cp >= 0x0460 && cp <= 0x0481) || (cp >= 0x048A && cp <= 0x04FF);
}

/* The ranges of the second parity rule (odd capital, even small). */
UTF8_PRIV_INLINE int utf8_priv_in_second_parity_range(utf8_int32_t cp) {
  return (cp >= 0x0139 && cp <= 0x0148) || (cp >= 0x0179 && cp <= 0x017E) ||
         (cp >= 0x01AF && cp <= 0x01B0) || (cp >= 0x01B3 && cp <= 0x01B6) ||
         (cp >= 0x01CD && cp <= 0x01DC);
}

UTF8_PRIV_API utf8_int32_t utf8lwrcodepoint(utf8_int32_t cp) {
  if (cp < 0x80) {
    return utf8_priv_ascii_lower(cp);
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
    return (cp + 1) & ~1;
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

UTF8_PRIV_API utf8_int32_t utf8uprcodepoint(utf8_int32_t cp) {
  if (cp < 0x80) {
    return utf8_priv_ascii_upper(cp);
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
    return cp & ~1;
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

/* The comparison of one pair of code points in utf8casecmp and
 * utf8ncasecmp: 0 when they agree (equal, or equal lower-case or upper-case
 * forms), else the lower-case form of a minus that of b. */
UTF8_PRIV_INLINE int utf8_priv_case_diff(utf8_int32_t a, utf8_int32_t b) {
  utf8_int32_t lwr_a, lwr_b;
  if (a == b) {
    return 0;
  }
  lwr_a = utf8lwrcodepoint(a);
  lwr_b = utf8lwrcodepoint(b);
  if (lwr_a == lwr_b || utf8uprcodepoint(a) == utf8uprcodepoint(b)) {
    return 0;
  }
  return lwr_a - lwr_b;
}

UTF8_PRIV_API int utf8casecmp(const utf8_int8_t *src1,
                              const utf8_int8_t *src2) {
  for (;;) {
    utf8_int32_t cp1, cp2;
    int diff;
    /* KERNEL: pass over the pairs of ASCII bytes that agree. */
    size_t skip = utf8_kern_ascii_casecmp(src1, src2, SIZE_MAX);

    src1 = utf8codepoint(src1 + skip, &cp1);
    src2 = utf8codepoint(src2 + skip, &cp2);
    if (cp1 == 0 && cp2 == 0) {
      return 0;
    }
    diff = utf8_priv_case_diff(cp1, cp2);
    if (diff != 0) {
      return diff;
    }
  }
}

/* ---- Encoding, sizes and backward decoding ----------------------------- */

UTF8_PRIV_API size_t utf8codepointsize(utf8_int32_t chr) {
  uint32_t c = UTF8_PRIV_CAST(uint32_t, chr);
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

UTF8_PRIV_API size_t utf8codepointcalcsize(const utf8_int8_t *str) {
  return utf8_priv_lead_size(utf8_priv_byte(str));
}

UTF8_PRIV_API utf8_int8_t *utf8catcodepoint(utf8_int8_t *str,
                                            utf8_int32_t chr, size_t n) {
  uint32_t c = UTF8_PRIV_CAST(uint32_t, chr);
  size_t size = utf8codepointsize(chr);
  if (n < size) {
    return UTF8_PRIV_NULL;
  }
  switch (size) {
  case 1:
    str[0] = UTF8_PRIV_CAST(utf8_int8_t, c);
    break;
  case 2:
    str[0] = UTF8_PRIV_CAST(utf8_int8_t, 0xC0 | ((c >> 6) & 0x1F));
    str[1] = UTF8_PRIV_CAST(utf8_int8_t, 0x80 | (c & 0x3F));
    break;
  case 3:
    str[0] = UTF8_PRIV_CAST(utf8_int8_t, 0xE0 | ((c >> 12) & 0x0F));
    str[1] = UTF8_PRIV_CAST(utf8_int8_t, 0x80 | ((c >> 6) & 0x3F));
    str[2] = UTF8_PRIV_CAST(utf8_int8_t, 0x80 | (c & 0x3F));
    break;
  default:
    str[0] = UTF8_PRIV_CAST(utf8_int8_t, 0xF0 | ((c >> 18) & 0x07));
    str[1] = UTF8_PRIV_CAST(utf8_int8_t, 0x80 | ((c >> 12) & 0x3F));
    str[2] = UTF8_PRIV_CAST(utf8_int8_t, 0x80 | ((c >> 6) & 0x3F));
    str[3] = UTF8_PRIV_CAST(utf8_int8_t, 0x80 | (c & 0x3F));
    break;
  }
  return str + size;
}

UTF8_PRIV_API utf8_int8_t *utf8rcodepoint(const utf8_int8_t *str,
                                          utf8_int32_t *out_codepoint) {
  const utf8_int8_t *s = str - 1;
  (void)utf8codepoint(str, out_codepoint);
  while (utf8_priv_is_continuation(utf8_priv_byte(s))) {
    s--;
  }
  return utf8_priv_unconst(s);
}

/* ---- In-place case conversion and case predicates ---------------------- */

/* The walk of utf8lwr and utf8upr. */
UTF8_PRIV_INLINE void utf8_priv_convert_case(utf8_int8_t *str, int to_upper) {
  for (;;) {
    utf8_int32_t cp, mapped;
    utf8_int8_t *next;

    if (utf8_priv_byte(str) < 0x80) {
      str += utf8_kern_ascii_case_run(str, to_upper); /* KERNEL: ASCII run */
    }
    next = utf8codepoint(str, &cp);
    if (cp == 0) {
      return;
    }
    mapped = to_upper ? utf8uprcodepoint(cp) : utf8lwrcodepoint(cp);
    /* A character that the terminator cuts short stays as it is, so the
     * terminator is never written; an overlong form is rewritten over its
     * first bytes. */
    if (mapped != cp &&
        UTF8_PRIV_CAST(size_t, next - str) ==
            utf8_priv_lead_size(utf8_priv_byte(str))) {
      (void)utf8catcodepoint(str, mapped, utf8codepointsize(mapped));
    }
    str = next;
  }
}

UTF8_PRIV_API void utf8lwr(utf8_int8_t *str) {
  utf8_priv_convert_case(str, 0);
}

UTF8_PRIV_API void utf8upr(utf8_int8_t *str) {
  utf8_priv_convert_case(str, 1);
}

UTF8_PRIV_API int utf8islower(utf8_int32_t chr) {
  return utf8uprcodepoint(chr) != chr;
}

UTF8_PRIV_API int utf8isupper(utf8_int32_t chr) {
  return utf8lwrcodepoint(chr) != chr;
}

/* ---- Ordering comparisons ---------------------------------------------- */

UTF8_PRIV_API int utf8cmp(const utf8_int8_t *src1, const utf8_int8_t *src2) {
  return utf8ncmp(src1, src2, SIZE_MAX);
}

UTF8_PRIV_API int utf8ncmp(const utf8_int8_t *src1, const utf8_int8_t *src2,
                           size_t n) {
  /* KERNEL: pass over the equal bytes before the first difference. */
  size_t i = utf8_kern_equal_prefix(src1, src2, n);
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

/* The lead bytes b1 and b2 compared by the class bits that mask keeps. */
UTF8_PRIV_INLINE int utf8_priv_class_diff(unsigned b1, unsigned b2,
                                          unsigned mask) {
  return UTF8_PRIV_CAST(int, b1 & mask) - UTF8_PRIV_CAST(int, b2 & mask);
}

UTF8_PRIV_API int utf8ncasecmp(const utf8_int8_t *src1,
                               const utf8_int8_t *src2, size_t n) {
  for (;;) {
    unsigned b1, b2;
    const utf8_int8_t *next1, *next2;
    utf8_int32_t cp1, cp2;
    size_t used;
    int diff;
    /* KERNEL: pass over the pairs of ASCII bytes that agree. */
    size_t skip = utf8_kern_ascii_casecmp(src1, src2, n);

    src1 += skip;
    src2 += skip;
    n -= skip;
    if (n == 0) {
      return 0;
    }
    /* The limit ends inside the next character of either string. */
    b1 = utf8_priv_byte(src1);
    b2 = utf8_priv_byte(src2);
    if (n == 1 && ((b1 & 0xE0) == 0xC0 || (b2 & 0xE0) == 0xC0)) {
      return utf8_priv_class_diff(b1, b2, 0xE0);
    }
    if (n <= 2 && ((b1 & 0xF0) == 0xE0 || (b2 & 0xF0) == 0xE0)) {
      return utf8_priv_class_diff(b1, b2, 0xF0);
    }
    if (n <= 3 && ((b1 & 0xF8) == 0xF0 || (b2 & 0xF8) == 0xF0)) {
      return utf8_priv_class_diff(b1, b2, 0xF8);
    }

    next1 = utf8codepoint(src1, &cp1);
    next2 = utf8codepoint(src2, &cp2);
    used = utf8codepointsize(cp1);
    if (UTF8_PRIV_CAST(size_t, next1 - src1) > used) {
      used = UTF8_PRIV_CAST(size_t, next1 - src1);
    }
    if (UTF8_PRIV_CAST(size_t, next2 - src2) > used) {
      used = UTF8_PRIV_CAST(size_t, next2 - src2);
    }
    n = used < n ? n - used : 0;
    src1 = next1;
    src2 = next2;
    if (cp1 == 0 && cp2 == 0) {
      return 0;
    }
    diff = utf8_priv_case_diff(cp1, cp2);
    if (diff != 0) {
      return diff;
    }
  }
}

/* ---- Searching --------------------------------------------------------- */

/* The position one character after p by the lead step. */
UTF8_PRIV_INLINE const utf8_int8_t *utf8_priv_lead_step(const utf8_int8_t *p) {
  size_t size = utf8_priv_lead_size(utf8_priv_byte(p));
  size_t i;
  for (i = 1; i < size && p[i] != 0; i++) {
  }
  return p + i;
}

/* The position one character after p by the continuation walk. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_priv_continuation_step(const utf8_int8_t *p) {
  p++;
  while (utf8_priv_is_continuation(utf8_priv_byte(p))) {
    p++;
  }
  return p;
}

/* Writes the search key of utf8chr and utf8rchr for a code point other than
 * 0 into key (5 bytes, zero-terminated) and returns its length: the form of
 * utf8catcodepoint, except that the four-byte lead byte keeps bits 18-21. */
UTF8_PRIV_INLINE size_t utf8_priv_search_key(utf8_int8_t key[5],
                                             utf8_int32_t chr) {
  uint32_t c = UTF8_PRIV_CAST(uint32_t, chr);
  size_t size = utf8codepointsize(chr);
  memset(key, 0, 5);
  if (size == 4) {
    key[0] = UTF8_PRIV_CAST(utf8_int8_t, 0xF0 | ((c >> 18) & 0x0F));
    key[1] = UTF8_PRIV_CAST(utf8_int8_t, 0x80 | ((c >> 12) & 0x3F));
    key[2] = UTF8_PRIV_CAST(utf8_int8_t, 0x80 | ((c >> 6) & 0x3F));
    key[3] = UTF8_PRIV_CAST(utf8_int8_t, 0x80 | (c & 0x3F));
  } else {
    (void)utf8catcodepoint(key, chr, size);
  }
  return size;
}

/* The number of bytes of the first member of set that stands at pos, 0 when
 * none does. */
UTF8_PRIV_INLINE size_t utf8_priv_set_match(const utf8_int8_t *pos,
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

UTF8_PRIV_API utf8_int8_t *utf8chr(const utf8_int8_t *src, utf8_int32_t chr) {
  utf8_int8_t key[5];
  if (chr == 0) {
    return utf8_priv_unconst(src + strlen(src));
  }
  (void)utf8_priv_search_key(key, chr);
  return utf8str(src, key);
}

UTF8_PRIV_API utf8_int8_t *utf8rchr(const utf8_int8_t *src, int chr) {
  utf8_int8_t key[5];
  const utf8_int8_t *last = UTF8_PRIV_NULL;
  const utf8_int8_t *s = src;
  size_t key_size;

  if (chr == 0) {
    return utf8_priv_unconst(src + strlen(src));
  }
  key_size = utf8_priv_search_key(key, chr);
  /* KERNEL: a one-byte key searched by the C library. */
  if (key_size == 1 && utf8_kern_rchr_byte(src, key[0], &last)) {
    return utf8_priv_unconst(last);
  }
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
  return utf8_priv_unconst(last);
}

UTF8_PRIV_API utf8_int8_t *utf8str(const utf8_int8_t *haystack,
                                   const utf8_int8_t *needle) {
  const utf8_int8_t *p = haystack;
  if (needle[0] == 0) {
    return utf8_priv_unconst(haystack);
  }
  /* KERNEL: go straight to the next attempt at which the needle may stand. */
  while ((p = utf8_kern_next_attempt(p, needle)) != UTF8_PRIV_NULL) {
    size_t i = 0;
    while (needle[i] != 0 && p[i] == needle[i]) {
      i++;
    }
    if (needle[i] == 0) {
      return utf8_priv_unconst(p);
    }
    p = utf8_priv_lead_step(p);
  }
  return UTF8_PRIV_NULL;
}

UTF8_PRIV_API utf8_int8_t *utf8casestr(const utf8_int8_t *haystack,
                                       const utf8_int8_t *needle) {
  const utf8_int8_t *attempt = haystack;
  utf8_int32_t first;
  if (needle[0] == 0) {
    return utf8_priv_unconst(haystack);
  }
  (void)utf8codepoint(needle, &first);
  first = utf8lwrcodepoint(first);
  for (;;) {
    utf8_int32_t h, n;
    const utf8_int8_t *next_attempt, *hp, *np;

    /* KERNEL: pass over the ASCII attempts that fail at the first pair. */
    attempt = utf8_kern_casestr_skip(attempt, first);
    next_attempt = utf8codepoint(attempt, &h);
    hp = next_attempt;
    np = utf8codepoint(needle, &n);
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
      return utf8_priv_unconst(attempt); /* the needle is used up */
    }
    if (h == 0) {
      return UTF8_PRIV_NULL; /* the haystack ran out first */
    }
    attempt = next_attempt;
  }
}

UTF8_PRIV_API utf8_int8_t *utf8pbrk(const utf8_int8_t *str,
                                    const utf8_int8_t *accept) {
  utf8_kern_set set;
  utf8_kern_set_init(&set, accept);
  if (set.ascii_only) {
    return utf8_priv_unconst(strpbrk(str, accept)); /* KERNEL: C library */
  }
  for (; *str != 0; str = utf8_priv_continuation_step(str)) {
    if (utf8_kern_set_match(&set, str) != 0) {
      return utf8_priv_unconst(str);
    }
  }
  return UTF8_PRIV_NULL;
}

UTF8_PRIV_API size_t utf8spn(const utf8_int8_t *src,
                             const utf8_int8_t *accept) {
  size_t chars = 0;
  utf8_kern_set set;
  utf8_kern_set_init(&set, accept);
  if (set.ascii_only) {
    return strspn(src, accept); /* KERNEL: one byte per character */
  }
  for (;;) {
    size_t matched;
    /* KERNEL: pass over the ASCII bytes that are one-byte members. */
    size_t run = utf8_kern_spn_table(&set, src);
    chars += run;
    src += run;
    if (*src == 0 || (matched = utf8_priv_set_match(src, accept)) == 0) {
      return chars;
    }
    chars++;
    src += matched;
  }
}

UTF8_PRIV_API size_t utf8cspn(const utf8_int8_t *src,
                              const utf8_int8_t *reject) {
  size_t chars = 0;
  utf8_kern_set set;
  utf8_kern_set_init(&set, reject);
  if (set.ascii_only) {
    return utf8_kern_cspn_ascii(src, reject); /* KERNEL: C library */
  }
  for (; *src != 0; src = utf8_priv_continuation_step(src)) {
    if (utf8_kern_set_match(&set, src) != 0) {
      break;
    }
    chars++;
  }
  return chars;
}

/* ---- Length, size, validation and repair ------------------------------- */

UTF8_PRIV_API size_t utf8len(const utf8_int8_t *str) {
  return utf8nlen(str, SIZE_MAX);
}

UTF8_PRIV_API size_t utf8nlen(const utf8_int8_t *str, size_t n) {
  size_t length = 0;
  size_t i = 0;
  while (i < n && str[i] != 0) {
    size_t size, k;
    /* KERNEL: count the whole characters before the terminator and n. */
    i += utf8_kern_count_chars(str + i, n - i, &length);
    if (i >= n || str[i] == 0) {
      break;
    }
    size = utf8_priv_lead_size(utf8_priv_byte(str + i));
    if (size > n - i) {
      break; /* runs past the limit: not counted */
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

UTF8_PRIV_API size_t utf8size(const utf8_int8_t *str) {
  return utf8size_lazy(str) + 1;
}

UTF8_PRIV_API size_t utf8size_lazy(const utf8_int8_t *str) {
  return utf8nsize_lazy(str, SIZE_MAX);
}

UTF8_PRIV_API size_t utf8nsize_lazy(const utf8_int8_t *str, size_t n) {
  return utf8_kern_strnlen(str, n); /* KERNEL: the C library where it can */
}

UTF8_PRIV_API utf8_int8_t *utf8valid(const utf8_int8_t *str) {
  return utf8nvalid(str, SIZE_MAX);
}

/* 1 when the sequence of size bytes that begins with b0, b1 encodes a code
 * point that a shorter sequence could hold. */
UTF8_PRIV_INLINE int utf8_priv_overlong(unsigned b0, unsigned b1,
                                        size_t size) {
  return (size == 2 && (b0 & 0x1E) == 0) ||
         (size == 3 && (b0 & 0x0F) == 0 && (b1 & 0x20) == 0) ||
         (size == 4 && (b0 & 0x07) == 0 && (b1 & 0x30) == 0);
}

UTF8_PRIV_API utf8_int8_t *utf8nvalid(const utf8_int8_t *str, size_t n) {
  utf8_kern_window window = {0, 32}; /* kernel state */
  size_t consumed = 0;
  while (consumed < n && str[consumed] != 0) {
    const utf8_int8_t *s = str + consumed;
    size_t remaining = n - consumed;
    unsigned b0 = utf8_priv_byte(s);
    size_t size = utf8_priv_lead_size(b0);
    size_t k;

    if (b0 < 0x80) {
      consumed++;
      /* KERNEL: pass over the ASCII bytes that follow. */
      consumed += utf8_kern_ascii_skip(str, consumed, n, &window);
      continue;
    }
    if (size == 1 || remaining < size) {
      return utf8_priv_unconst(s); /* begins nothing, or does not fit */
    }
    for (k = 1; k < size; k++) {
      if (!utf8_priv_is_continuation(utf8_priv_byte(s + k))) {
        return utf8_priv_unconst(s);
      }
    }
    if (remaining > size &&
        utf8_priv_is_continuation(utf8_priv_byte(s + size))) {
      return utf8_priv_unconst(s); /* a continuation byte follows */
    }
    if (utf8_priv_overlong(b0, utf8_priv_byte(s + 1), size)) {
      return utf8_priv_unconst(s);
    }
    consumed += size;
  }
  return UTF8_PRIV_NULL;
}

UTF8_PRIV_API int utf8makevalid(utf8_int8_t *str,
                                const utf8_int32_t replacement) {
  utf8_int8_t *read = str;
  utf8_int8_t *write = str;
  const utf8_int8_t replacement_byte =
      UTF8_PRIV_CAST(utf8_int8_t, replacement & 0xFF);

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

/* ---- Copying, concatenation and duplication ---------------------------- */

UTF8_PRIV_API utf8_int8_t *utf8cpy(utf8_int8_t *dst, const utf8_int8_t *src) {
  return strcpy(dst, src);
}

UTF8_PRIV_API utf8_int8_t *utf8ncpy(utf8_int8_t *dst, const utf8_int8_t *src,
                                    size_t n) {
  size_t index;
  if (n == 0) {
    return dst;
  }
  /* KERNEL: copy the bytes before src's terminator, at most n. */
  index = utf8_kern_copy_prefix(dst, src, n);
  if (index > 0) {
    /* The copy's trailing character: back over continuation bytes to its
     * first byte, dropped when shorter than that byte announces. */
    size_t check_index = index - 1;
    while (check_index > 0 &&
           utf8_priv_is_continuation(utf8_priv_byte(dst + check_index))) {
      check_index--;
    }
    if (index - check_index <
        utf8_priv_lead_size(utf8_priv_byte(dst + check_index))) {
      index = check_index;
    }
  }
  if (index < n) {
    memset(dst + index, 0, n - index);
  }
  return dst;
}

UTF8_PRIV_API utf8_int8_t *utf8cat(utf8_int8_t *dst, const utf8_int8_t *src) {
  return strcat(dst, src);
}

UTF8_PRIV_API utf8_int8_t *utf8ncat(utf8_int8_t *dst, const utf8_int8_t *src,
                                    size_t n) {
  return strncat(dst, src, n);
}

UTF8_PRIV_API utf8_int8_t *utf8dup(const utf8_int8_t *src) {
  return utf8dup_ex(src, UTF8_PRIV_NULL, UTF8_PRIV_NULL);
}

UTF8_PRIV_API utf8_int8_t *
utf8dup_ex(const utf8_int8_t *src,
           utf8_int8_t *(*alloc_func_ptr)(utf8_int8_t *, size_t),
           utf8_int8_t *user_data) {
  size_t bytes = utf8size(src);
  utf8_int8_t *copy = alloc_func_ptr != UTF8_PRIV_NULL
                          ? alloc_func_ptr(user_data, bytes)
                          : UTF8_PRIV_CAST(utf8_int8_t *, malloc(bytes));
  if (copy == UTF8_PRIV_NULL) {
    return UTF8_PRIV_NULL;
  }
  memcpy(copy, src, bytes);
  return copy;
}

UTF8_PRIV_API utf8_int8_t *utf8ndup(const utf8_int8_t *src, size_t n) {
  return utf8ndup_ex(src, n, UTF8_PRIV_NULL, UTF8_PRIV_NULL);
}

UTF8_PRIV_API utf8_int8_t *
utf8ndup_ex(const utf8_int8_t *src, size_t n,
            utf8_int8_t *(*alloc_func_ptr)(utf8_int8_t *, size_t),
            utf8_int8_t *user_data) {
  size_t bytes = utf8nsize_lazy(src, n);
  utf8_int8_t *copy = alloc_func_ptr != UTF8_PRIV_NULL
                          ? alloc_func_ptr(user_data, bytes + 1)
                          : UTF8_PRIV_CAST(utf8_int8_t *, malloc(bytes + 1));
  if (copy == UTF8_PRIV_NULL) {
    return UTF8_PRIV_NULL;
  }
  memcpy(copy, src, bytes);
  copy[bytes] = 0;
  return copy;
}

/* ======================================================================== */
/* Kernels                                                                  */
/* ======================================================================== */
/* utf8_kern_<what> carries the speed of one step of a rule body; its comment
 * says what it computes, why it is safe and why it is faster. Each has two
 * forms: the plain one under UTF8_NO_KERNELS (a byte loop, or for a kernel
 * that passes over bytes, passing over none, so that the rule body does all
 * the work) and the portable one (words of eight bytes, loaded with memcpy
 * only from bytes known to lie before the terminator and the limit, or the
 * C library). A form for one architecture goes before the portable one in
 * the same kernel, under #if defined(__SSE2__) or defined(__ARM_NEON), and
 * leaves its tail to the portable form. Every form gives the same result. */

#define UTF8_PRIV_HIGH_BITS UINT64_C(0x8080808080808080)

/* strnlen where the platform declares it; the plain loop elsewhere. */
#if defined(__has_builtin)
#if __has_builtin(__builtin_strnlen)
#define UTF8_PRIV_STRNLEN(str, n) __builtin_strnlen(str, n)
#endif
#endif
#if !defined(UTF8_PRIV_STRNLEN)
#if defined(__USE_XOPEN2K8) || defined(_MSC_VER) || defined(__APPLE__)
#define UTF8_PRIV_STRNLEN(str, n) strnlen(str, n)
#elif defined(_POSIX_C_SOURCE)
#if _POSIX_C_SOURCE >= 200809L
#define UTF8_PRIV_STRNLEN(str, n) strnlen(str, n)
#endif
#endif
#endif

/* The number of bytes before the terminator, at most n. Safe: strlen and
 * strnlen read no byte past the terminator, and strnlen none at or beyond n
 * (memchr over n could pass the end of a short string). Faster: the C
 * library scans a vector at a time. gcc warns when the bound exceeds a short
 * array (-Wstringop-overread), though strnlen stops at its terminator: that
 * warning is silenced here alone. */
#if defined(__GNUC__) && !defined(__clang__)
#if __GNUC__ >= 11
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#define UTF8_PRIV_POP_DIAGNOSTIC
#endif
#endif
UTF8_PRIV_INLINE size_t utf8_kern_strnlen(const utf8_int8_t *str, size_t n) {
#if !defined(UTF8_NO_KERNELS) && defined(UTF8_PRIV_STRNLEN)
  return n == SIZE_MAX ? strlen(str) : UTF8_PRIV_STRNLEN(str, n);
#else
  size_t i = 0;
#if !defined(UTF8_NO_KERNELS)
  if (n == SIZE_MAX) {
    return strlen(str);
  }
#endif
  while (i < n && str[i] != 0) {
    i++;
  }
  return i;
#endif
}
#if defined(UTF8_PRIV_POP_DIAGNOSTIC)
#pragma GCC diagnostic pop
#undef UTF8_PRIV_POP_DIAGNOSTIC
#endif

/* The number of leading pairs of ASCII bytes, not the terminator, whose
 * lower-case forms are equal, within n. Safe: stops at src1's terminator and
 * at any difference, so at src2's too. Faster: no decoding and no case
 * mapping calls for the ASCII letters that make up most text. */
UTF8_PRIV_INLINE size_t utf8_kern_ascii_casecmp(const utf8_int8_t *src1,
                                                const utf8_int8_t *src2,
                                                size_t n) {
  size_t i = 0;
#if !defined(UTF8_NO_KERNELS)
  for (; i < n; i++) {
    utf8_int32_t b1 = UTF8_PRIV_CAST(utf8_int32_t, utf8_priv_byte(src1 + i));
    utf8_int32_t b2 = UTF8_PRIV_CAST(utf8_int32_t, utf8_priv_byte(src2 + i));
    if ((b1 | b2) >= 0x80 || b1 == 0 ||
        utf8_priv_ascii_lower(b1) != utf8_priv_ascii_lower(b2)) {
      break;
    }
  }
#else
  (void)src1;
  (void)src2;
  (void)n;
#endif
  return i;
}

/* Maps the ASCII letters at the start of str in place, up to the first byte
 * that is not ASCII or is the terminator, and returns how many bytes it
 * passed. Safe: stops at the terminator. Faster: an ASCII letter maps within
 * its byte, with no decoding or encoding. */
UTF8_PRIV_INLINE size_t utf8_kern_ascii_case_run(utf8_int8_t *str,
                                                 int to_upper) {
  size_t i = 0;
#if !defined(UTF8_NO_KERNELS)
  for (;; i++) {
    utf8_int32_t b = UTF8_PRIV_CAST(utf8_int32_t, utf8_priv_byte(str + i));
    utf8_int32_t mapped;
    if (b == 0 || b >= 0x80) {
      break;
    }
    mapped = to_upper ? utf8_priv_ascii_upper(b) : utf8_priv_ascii_lower(b);
    if (mapped != b) {
      str[i] = UTF8_PRIV_CAST(utf8_int8_t, mapped);
    }
  }
#else
  (void)str;
  (void)to_upper;
#endif
  return i;
}

/* How many bytes the comparison of utf8ncmp may pass over: n when the two
 * strings are equal within n, else a count of bytes before the first
 * difference that holds no terminator. Safe: strcmp and strncmp stop at a
 * terminator; a block is compared with memcmp only when strnlen found no
 * terminator in it in either string. Faster: equal strings and equal blocks
 * are compared by the C library. */
UTF8_PRIV_INLINE size_t utf8_kern_equal_prefix(const utf8_int8_t *src1,
                                               const utf8_int8_t *src2,
                                               size_t n) {
  size_t i = 0;
#if !defined(UTF8_NO_KERNELS)
  if ((n == SIZE_MAX ? strcmp(src1, src2) : strncmp(src1, src2, n)) == 0) {
    return n;
  }
  for (;;) {
    size_t block = n - i < 64 ? n - i : 64;
    if (block == 0 || utf8_kern_strnlen(src1 + i, block) < block ||
        utf8_kern_strnlen(src2 + i, block) < block ||
        memcmp(src1 + i, src2 + i, block) != 0) {
      break;
    }
    i += block;
  }
#else
  (void)src1;
  (void)src2;
  (void)n;
#endif
  return i;
}

/* For utf8str: p itself, or the first later position that the lead step
 * reaches from p, such that the needle stands at none of the positions
 * passed over; null when the needle stands at no position from p on. Safe:
 * strstr reads up to the terminator, and words are loaded only from bytes
 * before the candidate it found. Faster: strstr finds the candidates, and
 * the walk up to one passes eight bytes below 0xC0 (one step each) at a
 * time. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_next_attempt(const utf8_int8_t *p, const utf8_int8_t *needle) {
#if !defined(UTF8_NO_KERNELS)
  while (*p != 0) {
    const utf8_int8_t *candidate = strstr(p, needle);
    if (candidate == UTF8_PRIV_NULL) {
      return UTF8_PRIV_NULL;
    }
    while (p < candidate) {
      uint64_t word;
      if (candidate - p >= 8) {
        memcpy(&word, p, 8);
        if ((word & (word << 1) & UTF8_PRIV_HIGH_BITS) == 0) {
          p += 8;
          continue;
        }
      }
      p = utf8_priv_lead_step(p);
    }
    if (p == candidate) {
      return p;
    }
    /* A longer character covers the candidate: search on from the walk. */
  }
  return UTF8_PRIV_NULL;
#else
  (void)needle;
  return *p != 0 ? p : UTF8_PRIV_NULL;
#endif
}

/* For utf8casestr: p, or the first later byte that is not ASCII, is the
 * terminator, or lowers to first (the lower-case form of the needle's first
 * code point). Safe: stops at the terminator. Faster: an attempt at any
 * other ASCII byte fails at its first pair, so it needs no decoding. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_casestr_skip(const utf8_int8_t *p, utf8_int32_t first) {
#if !defined(UTF8_NO_KERNELS)
  if (first == 0) {
    return p; /* a needle that decodes to 0 matches at once */
  }
  for (;; p++) {
    utf8_int32_t b = UTF8_PRIV_CAST(utf8_int32_t, utf8_priv_byte(p));
    if (b == 0 || b >= 0x80 || utf8_priv_ascii_lower(b) == first) {
      break;
    }
  }
#else
  (void)first;
#endif
  return p;
}

/* For utf8rchr with a one-byte key: stores its last occurrence in *last and
 * returns 1 (0 in the plain build, where the rule body scans). Safe: strrchr
 * reads up to the terminator. Faster: the scan skips only continuation
 * bytes, which never equal the key, so it finds what strrchr finds. */
UTF8_PRIV_INLINE int utf8_kern_rchr_byte(const utf8_int8_t *src,
                                         utf8_int8_t key,
                                         const utf8_int8_t **last) {
#if !defined(UTF8_NO_KERNELS)
  *last = strrchr(src, key);
  return 1;
#else
  (void)src;
  (void)key;
  (void)last;
  return 0;
#endif
}

/* Learns which shortcuts a set allows (none in the plain build). When every
 * byte is below 0x80 each member is one byte and the continuation walk
 * passes over no such byte, so the C library's byte-set functions give the
 * same positions (ascii_only). When every member that starts below 0x80 is
 * that one byte, a position holding a byte below 0x80 matches exactly when
 * the byte is in the set (by_table). */
UTF8_PRIV_INLINE void utf8_kern_set_init(utf8_kern_set *set,
                                         const utf8_int8_t *members) {
  const utf8_int8_t *p = members;
  set->members = members;
  set->ascii_only = 0;
  set->by_table = 0;
#if !defined(UTF8_NO_KERNELS)
  while (*p != 0 && utf8_priv_byte(p) < 0x80) {
    p++;
  }
  if (*p == 0) {
    set->ascii_only = 1;
    return;
  }
  set->by_table = 1;
  set->bits[0] = set->bits[1] = set->bits[2] = set->bits[3] = 0;
  for (p = members; *p != 0; p++) {
    unsigned b = utf8_priv_byte(p);
    if (b < 0x80) {
      if (utf8_priv_is_continuation(utf8_priv_byte(p + 1))) {
        set->by_table = 0;
        return;
      }
      set->bits[b >> 5] |= UINT32_C(1) << (b & 31);
    }
  }
#else
  (void)p;
#endif
}

/* utf8_priv_set_match through the set's table where it allows. Safe: reads
 * the byte at pos, which the rule body has checked. Faster: one lookup in
 * place of a walk through the set. */
UTF8_PRIV_INLINE size_t utf8_kern_set_match(const utf8_kern_set *set,
                                            const utf8_int8_t *pos) {
  unsigned b = utf8_priv_byte(pos);
  if (b < 0x80 && set->by_table) {
    return (set->bits[b >> 5] >> (b & 31)) & 1;
  }
  return utf8_priv_set_match(pos, set->members);
}

/* For utf8spn: the number of bytes at src that are below 0x80 and marked in
 * the set's table, each a one-byte member that matches, so that the walk
 * moves on by one. Safe: stops at the terminator, which is never marked.
 * Faster: one lookup per byte, and the step does not wait for it. */
UTF8_PRIV_INLINE size_t utf8_kern_spn_table(const utf8_kern_set *set,
                                            const utf8_int8_t *src) {
  size_t i = 0;
  if (set->by_table) {
    for (;; i++) {
      unsigned b = utf8_priv_byte(src + i);
      if (b >= 0x80 || ((set->bits[b >> 5] >> (b & 31)) & 1) == 0) {
        break;
      }
    }
  }
  return i;
}

/* utf8cspn for a set of ASCII bytes: strcspn finds the first byte of the
 * set; the walk visits src and every later byte before it that is no
 * continuation byte, counted eight bytes at a time. Safe: the words lie
 * before the byte strcspn found. Faster: no set walk, and a count per word. */
UTF8_PRIV_INLINE size_t utf8_kern_cspn_ascii(const utf8_int8_t *src,
                                             const utf8_int8_t *reject) {
  size_t bytes = strcspn(src, reject);
  size_t count = 1; /* src itself, then the starts among the bytes after */
  size_t i = 0;
  if (bytes == 0) {
    return 0;
  }
  src++;
  bytes--;
  for (; bytes - i >= 8; i += 8) {
    uint64_t word, continuation;
    memcpy(&word, src + i, 8);
    /* Bit 7 of each continuation byte, moved to bit 0 and summed. */
    continuation = (word & ~(word << 1) & UTF8_PRIV_HIGH_BITS) >> 7;
    count += 8u - UTF8_PRIV_CAST(
                      unsigned,
                      (continuation * UINT64_C(0x0101010101010101)) >> 56);
  }
  for (; i < bytes; i++) {
    count += UTF8_PRIV_CAST(
        size_t, !utf8_priv_is_continuation(utf8_priv_byte(src + i)));
  }
  return count;
}

/* For utf8nlen: counts into *chars the characters that lie whole in a block
 * of up to 256 bytes before the terminator and n, and returns the bytes they
 * take. Safe: strnlen bounds the block, so the characters need no terminator
 * test and words are loaded only inside it. Faster: one terminator search
 * per block, and eight ASCII bytes counted at a time. */
UTF8_PRIV_INLINE size_t utf8_kern_count_chars(const utf8_int8_t *str,
                                              size_t n, size_t *chars) {
  size_t i = 0;
#if !defined(UTF8_NO_KERNELS)
  size_t safe = n < 256 ? n : 256;
  if (safe < 16) {
    return 0; /* too short to pay for the search */
  }
  safe = utf8_kern_strnlen(str, safe);
  while (i < safe) {
    unsigned b = utf8_priv_byte(str + i);
    size_t size;
    if (b < 0x80 && safe - i >= 8) {
      uint64_t word;
      memcpy(&word, str + i, 8);
      if ((word & UTF8_PRIV_HIGH_BITS) == 0) {
        *chars += 8;
        i += 8;
        continue;
      }
    }
    size = utf8_priv_lead_size(b);
    if (size > safe - i) {
      break;
    }
    ++*chars;
    i += size;
  }
#else
  (void)str;
  (void)n;
  (void)chars;
#endif
  return i;
}

/* For utf8nvalid: the number of ASCII bytes from str + i on, passed eight at
 * a time, before n and the terminator. The window remembers how far strnlen
 * found no terminator; it grows by blocks of 32 bytes, then up to 512, and
 * only when at least 16 bytes remain and the next byte is ASCII, so that
 * short strings and short runs do not pay for it. Safe: words are loaded
 * only inside the window. Faster: one test per eight ASCII bytes. */
UTF8_PRIV_INLINE size_t utf8_kern_ascii_skip(const utf8_int8_t *str,
                                             size_t i, size_t n,
                                             utf8_kern_window *window) {
  size_t start = i;
#if !defined(UTF8_NO_KERNELS)
  if (window->end < i + 8) {
    size_t block;
    if (n - i < 16 || utf8_priv_byte(str + i) - 1u >= 0x7Fu) {
      return 0;
    }
    block = n - i < window->reach ? n - i : window->reach;
    window->end = i + utf8_kern_strnlen(str + i, block);
    window->reach = window->reach < 512 ? 2 * window->reach : window->reach;
  }
  while (window->end >= i + 8) {
    uint64_t word;
    memcpy(&word, str + i, 8);
    if ((word & UTF8_PRIV_HIGH_BITS) != 0) {
      break;
    }
    i += 8;
  }
#else
  (void)str;
  (void)n;
  (void)window;
#endif
  return i - start;
}

/* For utf8ncpy: copies the bytes of src before its terminator, at most n,
 * and returns how many. Safe: strnlen reads no byte past the terminator or
 * at n, and memcpy copies only what it counted. Faster: the C library copies
 * a vector at a time. */
UTF8_PRIV_INLINE size_t utf8_kern_copy_prefix(utf8_int8_t *dst,
                                              const utf8_int8_t *src,
                                              size_t n) {
  size_t i = 0;
#if !defined(UTF8_NO_KERNELS)
  i = utf8_kern_strnlen(src, n);
  memcpy(dst, src, i);
#else
  for (; i < n && src[i] != 0; i++) {
    dst[i] = src[i];
  }
#endif
  return i;
}

#if defined(__cplusplus)
}
#endif

#undef UTF8_PRIV_API
#undef UTF8_PRIV_INLINE
#undef UTF8_PRIV_CAST
#undef UTF8_PRIV_NULL
#undef UTF8_PRIV_CASE_PAIRS
#undef UTF8_PRIV_HIGH_BITS
#undef UTF8_PRIV_STRNLEN

#endif /* UTF8_H_INCLUDED */
