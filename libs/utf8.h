/* SPDX-FileCopyrightText: 2026 The gapsearch authors */
/* SPDX-License-Identifier: MIT */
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
 *   UTF8_WORD_KERNELS  the block kernels use words of eight bytes instead of
 *                    SSE2 or NEON; the results are the same. Meant for
 *                    testing the word form on x86-64 and AArch64.
 *   UTF8_INTERFACE_ONLY  the declarations alone, no definitions, so that the
 *                    unit compiles none of the functions. Exactly one C
 *                    unit of the program includes the header without it
 *                    and holds the definitions, which in C are always
 *                    emitted; the others call them. A C++ unit with it
 *                    links against that C unit too (extern "C"), never
 *                    against a C++ unit's inline definitions, which are
 *                    emitted only where they are used; and as C++ wants a
 *                    function inline in every unit or in none, let all C++
 *                    units of such a program take the interface only.
 *                    Refused with UTF8_STATIC, and on Windows, where the
 *                    linker does not resolve a weak definition from
 *                    another object file (PE/COFF) and MSVC's C
 *                    definitions are __inline, which need not be emitted.
 *
 * Version: UTF8_VERSION_MAJOR, _MINOR and _PATCH, and UTF8_VERSION as one
 * number, MAJOR * 10000 + MINOR * 100 + PATCH (10200 for 1.2.0).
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
#define UTF8_VERSION_MINOR 2
#define UTF8_VERSION_PATCH 0
#define UTF8_VERSION                                                          \
  (UTF8_VERSION_MAJOR * 10000 + UTF8_VERSION_MINOR * 100 + UTF8_VERSION_PATCH)

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* The vector instructions of the block kernels (see the kernel section):
 * SSE2 on x86-64 and NEON on AArch64, part of the base instruction set of
 * each; words of eight bytes on other little-endian targets. */
#if !defined(UTF8_NO_KERNELS)
#if defined(__SSE2__) && !defined(UTF8_WORD_KERNELS)
#include <emmintrin.h>
#define UTF8_PRIV_SSE2
#define UTF8_PRIV_MASKS
#elif defined(__aarch64__) && defined(__ARM_NEON) && !defined(UTF8_WORD_KERNELS)
#include <arm_neon.h>
#define UTF8_PRIV_NEON
#define UTF8_PRIV_MASKS
#elif defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define UTF8_PRIV_WORDS
#define UTF8_PRIV_MASKS
#endif
#endif
#endif

/* UTF8_PRIV_API: the linkage of the public functions (see Linkage above).
 * UTF8_PRIV_INLINE: the internal helpers. In C they have internal linkage,
 * so that the compiler may inline them (a weak function cannot be inlined).
 * In C++ they are plain inline like the functions that call them: an inline
 * function of external linkage must not call a static one, since each unit
 * would then hold a different definition of it. */
#if defined(UTF8_INTERFACE_ONLY)
#if defined(UTF8_STATIC)
#error "utf8.h: UTF8_INTERFACE_ONLY and UTF8_STATIC exclude each other (a static function is defined in each unit that calls it)"
#endif
#if defined(_WIN32) || defined(__CYGWIN__)
#error "utf8.h: UTF8_INTERFACE_ONLY needs weak definitions that other object files find: on Windows (PE/COFF) GNU ld does not resolve them, and MSVC need not emit its __inline ones"
#endif
#define UTF8_PRIV_API
#elif defined(UTF8_STATIC)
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
 * replacement is negative or greater than 127 (no byte outside ASCII can
 * stand alone in valid UTF-8). */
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

#if !defined(UTF8_INTERFACE_ONLY)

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
  if (b < 0x80) {
    return 1; /* ASCII first, by a branch: a loop that steps by the size
               * then need not wait for the byte it stepped over */
  }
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
typedef struct utf8_kern_pair utf8_kern_pair;
typedef struct utf8_kern_casestr utf8_kern_casestr;
typedef struct utf8_kern_set utf8_kern_set;
UTF8_PRIV_INLINE size_t utf8_kern_strnlen(const utf8_int8_t *str, size_t n);
UTF8_PRIV_INLINE size_t utf8_kern_agree(const utf8_int8_t *src1,
                                        const utf8_int8_t *src2, size_t n,
                                        utf8_kern_pair *pair);
UTF8_PRIV_INLINE size_t utf8_kern_ascii_case_run(utf8_int8_t *str,
                                                 int to_upper);
UTF8_PRIV_INLINE size_t utf8_kern_equal_prefix(const utf8_int8_t *src1,
                                               const utf8_int8_t *src2,
                                               size_t n);
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_next_attempt(const utf8_int8_t *p, const utf8_int8_t *needle);
UTF8_PRIV_INLINE void utf8_kern_casestr_init(utf8_kern_casestr *search,
                                             const utf8_int8_t *needle,
                                             const utf8_int8_t *haystack);
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_casestr_next(const utf8_int8_t *p, utf8_kern_casestr *search);
UTF8_PRIV_INLINE int utf8_kern_rchr_byte(const utf8_int8_t *src,
                                         utf8_int8_t key,
                                         const utf8_int8_t **last);
UTF8_PRIV_INLINE void utf8_kern_set_init(utf8_kern_set *set,
                                         const utf8_int8_t *members);
UTF8_PRIV_INLINE size_t utf8_kern_set_match(const utf8_kern_set *set,
                                            const utf8_int8_t *pos);
UTF8_PRIV_INLINE size_t utf8_kern_set_skip(const utf8_kern_set *set,
                                           const utf8_int8_t *p,
                                           size_t *chars);
UTF8_PRIV_INLINE size_t utf8_kern_set_span(const utf8_kern_set *set,
                                           const utf8_int8_t *p,
                                           size_t *chars);
UTF8_PRIV_INLINE size_t utf8_kern_cspn_ascii(const utf8_int8_t *src,
                                             const utf8_int8_t *reject);
UTF8_PRIV_INLINE size_t utf8_kern_count_chars(const utf8_int8_t *str,
                                              size_t i, size_t n,
                                              utf8_kern_window *window,
                                              size_t *chars);
UTF8_PRIV_INLINE size_t utf8_kern_valid_run(const utf8_int8_t *str,
                                            size_t i, size_t n,
                                            utf8_kern_window *window);
UTF8_PRIV_INLINE size_t utf8_kern_copy_fill(utf8_int8_t *dst,
                                            const utf8_int8_t *src,
                                            size_t n);

/* How far a string is known to hold neither its terminator nor its limit,
 * for a kernel that loads blocks; reach is the size of the next stretch
 * that it bounds, retry the offset before which it does not try again. */
struct utf8_kern_window {
  size_t end;
  size_t reach;
  size_t retry;
};

/* utf8_kern_agree's state in one comparison: offsets from start (in src1)
 * as retry and reach are in a window. */
struct utf8_kern_pair {
  const utf8_int8_t *start;
  size_t retry;
  size_t reach;
};

/* What utf8casestr's search for attempts learnt from the needle (see
 * utf8_kern_casestr_init), and how far the haystack is known to hold no
 * terminator (end) as in a window. */
struct utf8_kern_casestr {
  utf8_int32_t first;
  utf8_int8_t bytes[8];
  const utf8_int8_t *end;
  size_t reach;
  unsigned char lead[3], mask[3], value[3];
  unsigned char next, next_fold;
};

/* A set string with what the kernels learnt about it. */
struct utf8_kern_set {
  const utf8_int8_t *members;
  int ascii_only; /* every byte of the set is below 0x80 */
  int by_table;   /* every member starting below 0x80 is that one byte */
  int simple;     /* and every other one below 0xE0 a character of 2 bytes */
  int two_used;   /* two holds members */
  int by_firsts;  /* no member starts with a continuation byte */
  uint32_t bits[4]; /* the bytes below 0x80 of the set */
  uint32_t two[60]; /* the members U+0080 to U+07FF of a simple set */
  int three_used;   /* members in three, 255 when not used */
  uint32_t three[256]; /* its members of three bytes, as keys */
  utf8_int8_t firsts[257]; /* the first bytes of the members */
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
  if ((a | b) >= 0 && (a | b) < 0x80) {
    /* Two ASCII code points: both mappings follow the ASCII rule. */
    return utf8_priv_ascii_lower(a) - utf8_priv_ascii_lower(b);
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
  utf8_kern_pair pair = {src1, 16, 64}; /* kernel state */
  for (;;) {
    utf8_int32_t cp1, cp2;
    int diff;
    /* KERNEL: pass over the bytes at which the two agree. */
    size_t skip = utf8_kern_agree(src1, src2, SIZE_MAX, &pair);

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
  utf8_kern_pair pair = {src1, 16, 64}; /* kernel state */
  for (;;) {
    unsigned b1, b2;
    const utf8_int8_t *next1, *next2;
    utf8_int32_t cp1, cp2;
    size_t used;
    int diff;
    /* KERNEL: pass over the bytes at which the two agree. */
    size_t skip = utf8_kern_agree(src1, src2, n, &pair);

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
  utf8_kern_casestr search; /* kernel state */
  if (needle[0] == 0) {
    return utf8_priv_unconst(haystack);
  }
  utf8_kern_casestr_init(&search, needle, haystack);
  for (;;) {
    utf8_int32_t h, n;
    const utf8_int8_t *next_attempt, *hp, *np;

    /* KERNEL: pass over the attempts that fail at the first pair. */
    attempt = utf8_kern_casestr_next(attempt, &search);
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
  for (;; str = utf8_priv_continuation_step(str)) {
    size_t passed = 0;
    /* KERNEL: pass over the characters at which no member may stand. */
    str += utf8_kern_set_skip(&set, str, &passed);
    if (*str == 0) {
      return UTF8_PRIV_NULL;
    }
    if (utf8_kern_set_match(&set, str) != 0) {
      return utf8_priv_unconst(str);
    }
  }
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
    /* KERNEL: pass over the characters that the set's tables match. */
    src += utf8_kern_set_span(&set, src, &chars);
    if (*src == 0 || (matched = utf8_kern_set_match(&set, src)) == 0) {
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
  for (;; src = utf8_priv_continuation_step(src)) {
    /* KERNEL: pass over the characters at which no member may stand. */
    src += utf8_kern_set_skip(&set, src, &chars);
    if (*src == 0 || utf8_kern_set_match(&set, src) != 0) {
      return chars;
    }
    chars++;
  }
}

/* ---- Length, size, validation and repair ------------------------------- */

UTF8_PRIV_API size_t utf8len(const utf8_int8_t *str) {
  return utf8nlen(str, SIZE_MAX);
}

UTF8_PRIV_API size_t utf8nlen(const utf8_int8_t *str, size_t n) {
  utf8_kern_window window = {0, 64, 16}; /* kernel state */
  size_t length = 0;
  size_t i = 0;
  while (i < n && str[i] != 0) {
    size_t size, k;
    /* KERNEL: count the whole characters of blocks before the end. */
    i += utf8_kern_count_chars(str, i, n, &window, &length);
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
  utf8_kern_window window = {0, 64, 16}; /* kernel state */
  size_t consumed = 0;
  while (consumed < n && str[consumed] != 0) {
    const utf8_int8_t *s;
    size_t remaining, size, k;
    unsigned b0;

    /* KERNEL: pass over the blocks of valid sequences that follow. */
    consumed += utf8_kern_valid_run(str, consumed, n, &window);
    s = str + consumed;
    remaining = n - consumed;
    b0 = utf8_priv_byte(s);
    size = utf8_priv_lead_size(b0);
    if (b0 < 0x80) {
      consumed++;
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

  if (replacement < 0 || replacement > 127) {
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
  size_t index, copied;
  if (n == 0) {
    return dst;
  }
  /* KERNEL: copy the bytes before src's terminator, at most n; zero the rest. */
  index = copied = utf8_kern_copy_fill(dst, src, n);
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
  memset(dst + index, 0, copied - index); /* the dropped partial character */
  return dst;
}

UTF8_PRIV_API utf8_int8_t *utf8cat(utf8_int8_t *dst, const utf8_int8_t *src) {
  return strcat(dst, src);
}

UTF8_PRIV_API utf8_int8_t *utf8ncat(utf8_int8_t *dst, const utf8_int8_t *src,
                                    size_t n) {
  /* strncat would give the same bytes, but gcc warns (stringop-truncation)
   * at a plain call whose n is shorter than a literal src. */
  utf8_int8_t *end = dst + strlen(dst);
  size_t bytes = utf8nsize_lazy(src, n); /* the bytes before src's end, at most n */
  memcpy(end, src, bytes);
  end[bytes] = 0;
  return dst;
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
 * the same kernel, under #if defined(UTF8_PRIV_SSE2) or
 * defined(UTF8_PRIV_NEON), and leaves its tail to the portable form. The
 * block kernels (length, validation, case-insensitive comparison) are
 * written once over bit masks of 16 bytes, and the masks have the three
 * forms instead (see "Masks of 16 bytes" below). Every form gives the same
 * result. */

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

/* ---- Masks of 16 bytes, for the block kernels --------------------------
 * The block kernels below are written once over bit masks, bit i for byte i
 * of a block of 16 (or, four blocks together, 64) bytes known to lie before
 * the terminator and the limit. The masks come from SSE2 on x86-64 and NEON
 * on AArch64 (both part of the base instruction set, so there is no
 * run-time dispatch), and elsewhere from words of eight bytes when the
 * target is little-endian (UTF8_PRIV_MASKS); without them the block kernels
 * pass over nothing and the rule bodies do the work. UTF8_WORD_KERNELS
 * selects the word form on x86-64 and AArch64 too, for testing it. */
#if defined(UTF8_PRIV_MASKS)

#define UTF8_PRIV_LOW_BITS UINT64_C(0x7F7F7F7F7F7F7F7F)
#define UTF8_PRIV_ONES UINT64_C(0x0101010101010101)

#if defined(UTF8_PRIV_SSE2)
UTF8_PRIV_INLINE __m128i utf8_priv_load16(const utf8_int8_t *p) {
  return _mm_loadu_si128(
      UTF8_PRIV_CAST(const __m128i *, UTF8_PRIV_CAST(const void *, p)));
}
UTF8_PRIV_INLINE uint32_t utf8_priv_mask16(__m128i v) {
  return UTF8_PRIV_CAST(uint32_t, _mm_movemask_epi8(v));
}
#elif defined(UTF8_PRIV_NEON)
UTF8_PRIV_INLINE uint8x16_t utf8_priv_load16(const utf8_int8_t *p) {
  return vld1q_u8(
      UTF8_PRIV_CAST(const uint8_t *, UTF8_PRIV_CAST(const void *, p)));
}
/* SSE2's movemask: bit i from the top bit of byte i. */
UTF8_PRIV_INLINE uint32_t utf8_priv_mask16(uint8x16_t v) {
  static const uint8_t weights[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                      1, 2, 4, 8, 16, 32, 64, 128};
  uint8x16_t bits = vmulq_u8(vshrq_n_u8(v, 7), vld1q_u8(weights));
  return UTF8_PRIV_CAST(uint32_t, vaddv_u8(vget_low_u8(bits))) |
         (UTF8_PRIV_CAST(uint32_t, vaddv_u8(vget_high_u8(bits))) << 8);
}
#else
UTF8_PRIV_INLINE uint64_t utf8_priv_load8(const utf8_int8_t *p) {
  uint64_t w;
  memcpy(&w, p, 8);
  return w;
}
/* Bit 7 of each byte of x, gathered into bits 0-7 (the products do not
 * overlap, so no carry disturbs them). */
UTF8_PRIV_INLINE uint32_t utf8_priv_gather8(uint64_t x) {
  return UTF8_PRIV_CAST(uint32_t, (((x & UTF8_PRIV_HIGH_BITS) >> 7) *
                                   UINT64_C(0x0102040810204080)) >> 56);
}
/* Bit 7 set in each byte of x that is zero (no carry crosses a byte). */
UTF8_PRIV_INLINE uint64_t utf8_priv_zero8(uint64_t x) {
  return ~(((x & UTF8_PRIV_LOW_BITS) + UTF8_PRIV_LOW_BITS) | x) &
         UTF8_PRIV_HIGH_BITS;
}
#endif

/* The bytes of a block of 16 by the lead classes: 0x80 or above (hi), 0xC0
 * or above, 0xE0 or above, 0xF0 or above and 0xF8 or above. */
typedef struct {
  uint32_t hi, c0, e0, f0, f8;
} utf8_priv_class16;

UTF8_PRIV_INLINE void utf8_priv_classify16(const utf8_int8_t *p,
                                           utf8_priv_class16 *m) {
#if defined(UTF8_PRIV_SSE2)
  /* Read as signed bytes, 0xC0 and above are -64 to -1: above -65 and
   * negative, and so on. */
  __m128i v = utf8_priv_load16(p);
  m->hi = utf8_priv_mask16(v);
  m->c0 = utf8_priv_mask16(_mm_cmpgt_epi8(v, _mm_set1_epi8(-65))) & m->hi;
  m->e0 = utf8_priv_mask16(_mm_cmpgt_epi8(v, _mm_set1_epi8(-33))) & m->hi;
  m->f0 = utf8_priv_mask16(_mm_cmpgt_epi8(v, _mm_set1_epi8(-17))) & m->hi;
  m->f8 = utf8_priv_mask16(_mm_cmpgt_epi8(v, _mm_set1_epi8(-9))) & m->hi;
#elif defined(UTF8_PRIV_NEON)
  uint8x16_t v = utf8_priv_load16(p);
  m->hi = utf8_priv_mask16(v);
  m->c0 = utf8_priv_mask16(vcgeq_u8(v, vdupq_n_u8(0xC0)));
  m->e0 = utf8_priv_mask16(vcgeq_u8(v, vdupq_n_u8(0xE0)));
  m->f0 = utf8_priv_mask16(vcgeq_u8(v, vdupq_n_u8(0xF0)));
  m->f8 = utf8_priv_mask16(vcgeq_u8(v, vdupq_n_u8(0xF8)));
#else
  size_t half;
  m->hi = m->c0 = m->e0 = m->f0 = m->f8 = 0;
  for (half = 0; half < 2; half++) {
    /* A byte is 0xC0 or above when its bits 7 and 6 are set, and so on:
     * the shifts bring lower bits of the same byte up to bit 7. */
    uint64_t w = utf8_priv_load8(p + 8 * half);
    uint64_t c0 = w & (w << 1);
    uint64_t e0 = c0 & (w << 2);
    uint64_t f0 = e0 & (w << 3);
    size_t shift = 8 * half;
    m->hi |= utf8_priv_gather8(w) << shift;
    m->c0 |= utf8_priv_gather8(c0) << shift;
    m->e0 |= utf8_priv_gather8(e0) << shift;
    m->f0 |= utf8_priv_gather8(f0) << shift;
    m->f8 |= utf8_priv_gather8(f0 & (w << 4)) << shift;
  }
#endif
}

/* The bytes at which a and b are equal, or are ASCII letters of the two
 * cases of one letter. */
UTF8_PRIV_INLINE uint32_t utf8_priv_fold_equal16(const utf8_int8_t *a,
                                                 const utf8_int8_t *b) {
#if defined(UTF8_PRIV_SSE2)
  /* a | 0x20 plus 0x1F is -128 for 'a' and below -102 for a-z alone. */
  __m128i va = utf8_priv_load16(a);
  __m128i x = _mm_xor_si128(va, utf8_priv_load16(b));
  __m128i t = _mm_add_epi8(_mm_or_si128(va, _mm_set1_epi8(0x20)),
                           _mm_set1_epi8(0x1F));
  __m128i letter = _mm_cmplt_epi8(t, _mm_set1_epi8(-102));
  __m128i flip = _mm_and_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(0x20)), letter);
  return utf8_priv_mask16(
      _mm_or_si128(_mm_cmpeq_epi8(x, _mm_setzero_si128()), flip));
#elif defined(UTF8_PRIV_NEON)
  uint8x16_t va = utf8_priv_load16(a);
  uint8x16_t x = veorq_u8(va, utf8_priv_load16(b));
  uint8x16_t letter = vcltq_u8(
      vsubq_u8(vorrq_u8(va, vdupq_n_u8(0x20)), vdupq_n_u8(0x61)),
      vdupq_n_u8(26));
  uint8x16_t flip = vandq_u8(vceqq_u8(x, vdupq_n_u8(0x20)), letter);
  return utf8_priv_mask16(vorrq_u8(vceqq_u8(x, vdupq_n_u8(0)), flip));
#else
  uint32_t mask = 0;
  size_t half;
  for (half = 0; half < 2; half++) {
    /* (a | 0xA0) - 'a' keeps bit 7 when a | 0x20 is 'a' or above, minus
     * '{' when it is '{' or above (no borrow crosses a byte); a letter is
     * ASCII. */
    uint64_t wa = utf8_priv_load8(a + 8 * half);
    uint64_t x = wa ^ utf8_priv_load8(b + 8 * half);
    uint64_t y = wa | (0xA0 * UTF8_PRIV_ONES);
    uint64_t letter =
        (y - 0x61 * UTF8_PRIV_ONES) & ~(y - 0x7B * UTF8_PRIV_ONES) & ~wa;
    uint64_t flip = utf8_priv_zero8(x ^ (0x20 * UTF8_PRIV_ONES)) & letter;
    mask |= utf8_priv_gather8(utf8_priv_zero8(x) | flip) << (8 * half);
  }
  return mask;
#endif
}

/* The bytes that, with the byte after them (17 bytes are read), begin what
 * utf8nvalid rejects as overlong: C0 or C1, E0 before a byte below A0, F0
 * before a byte below 90 (the byte after is a continuation byte wherever
 * the lead structure holds). With zero_only, instead the bytes that may
 * begin an overlong zero: C0, E0 or F0 before a byte whose low six bits
 * are 0. */
UTF8_PRIV_INLINE uint32_t utf8_priv_overlong16(const utf8_int8_t *p,
                                               int zero_only) {
#if defined(UTF8_PRIV_SSE2)
  __m128i v = utf8_priv_load16(p);
  __m128i v1 = utf8_priv_load16(p + 1);
  __m128i c0 = _mm_cmpeq_epi8(v, _mm_set1_epi8(-64));
  __m128i e0 = _mm_cmpeq_epi8(v, _mm_set1_epi8(-32));
  __m128i f0 = _mm_cmpeq_epi8(v, _mm_set1_epi8(-16));
  if (zero_only) {
    __m128i low = _mm_cmpeq_epi8(_mm_and_si128(v1, _mm_set1_epi8(0x3F)),
                                 _mm_setzero_si128());
    return utf8_priv_mask16(
        _mm_and_si128(_mm_or_si128(_mm_or_si128(c0, e0), f0), low));
  }
  c0 = _mm_or_si128(c0, _mm_cmpeq_epi8(v, _mm_set1_epi8(-63)));
  e0 = _mm_and_si128(e0, _mm_cmplt_epi8(v1, _mm_set1_epi8(-96)));
  f0 = _mm_and_si128(f0, _mm_cmplt_epi8(v1, _mm_set1_epi8(-112)));
  return utf8_priv_mask16(_mm_or_si128(_mm_or_si128(c0, e0), f0));
#elif defined(UTF8_PRIV_NEON)
  uint8x16_t v = utf8_priv_load16(p);
  uint8x16_t v1 = utf8_priv_load16(p + 1);
  uint8x16_t c0 = vceqq_u8(v, vdupq_n_u8(0xC0));
  uint8x16_t e0 = vceqq_u8(v, vdupq_n_u8(0xE0));
  uint8x16_t f0 = vceqq_u8(v, vdupq_n_u8(0xF0));
  if (zero_only) {
    uint8x16_t low = vceqq_u8(vandq_u8(v1, vdupq_n_u8(0x3F)), vdupq_n_u8(0));
    return utf8_priv_mask16(vandq_u8(vorrq_u8(vorrq_u8(c0, e0), f0), low));
  }
  c0 = vorrq_u8(c0, vceqq_u8(v, vdupq_n_u8(0xC1)));
  e0 = vandq_u8(e0, vcltq_u8(v1, vdupq_n_u8(0xA0)));
  f0 = vandq_u8(f0, vcltq_u8(v1, vdupq_n_u8(0x90)));
  return utf8_priv_mask16(vorrq_u8(vorrq_u8(c0, e0), f0));
#else
  uint32_t mask = 0;
  size_t half;
  for (half = 0; half < 2; half++) {
    uint64_t w = utf8_priv_load8(p + 8 * half);
    uint64_t w1 = utf8_priv_load8(p + 8 * half + 1);
    uint64_t c0 = utf8_priv_zero8(w ^ (0xC0 * UTF8_PRIV_ONES));
    uint64_t e0 = utf8_priv_zero8(w ^ (0xE0 * UTF8_PRIV_ONES));
    uint64_t f0 = utf8_priv_zero8(w ^ (0xF0 * UTF8_PRIV_ONES));
    uint64_t bits;
    if (zero_only) {
      bits = (c0 | e0 | f0) & utf8_priv_zero8(w1 & (0x3F * UTF8_PRIV_ONES));
    } else {
      /* Of a continuation byte's low seven bits, minus 0x20 (or 0x10) with
       * bit 7 set clears bit 7 exactly when they are below 0x20 (0x10). */
      uint64_t low = (w1 & UTF8_PRIV_LOW_BITS) | UTF8_PRIV_HIGH_BITS;
      bits = c0 | utf8_priv_zero8(w ^ (0xC1 * UTF8_PRIV_ONES)) |
             (e0 & ~(low - 0x20 * UTF8_PRIV_ONES)) |
             (f0 & ~(low - 0x10 * UTF8_PRIV_ONES));
    }
    mask |= utf8_priv_gather8(bits) << (8 * half);
  }
  return mask;
#endif
}

/* 1 when the 16 or 64 bytes at p (blocks is 1 or 4) are all below 0x80. */
UTF8_PRIV_INLINE int utf8_priv_ascii_block(const utf8_int8_t *p,
                                           unsigned blocks) {
#if defined(UTF8_PRIV_SSE2)
  __m128i v = utf8_priv_load16(p);
  if (blocks == 4) {
    v = _mm_or_si128(_mm_or_si128(v, utf8_priv_load16(p + 16)),
                     _mm_or_si128(utf8_priv_load16(p + 32),
                                  utf8_priv_load16(p + 48)));
  }
  return utf8_priv_mask16(v) == 0;
#elif defined(UTF8_PRIV_NEON)
  uint8x16_t v = utf8_priv_load16(p);
  if (blocks == 4) {
    v = vorrq_u8(vorrq_u8(v, utf8_priv_load16(p + 16)),
                 vorrq_u8(utf8_priv_load16(p + 32), utf8_priv_load16(p + 48)));
  }
  return vmaxvq_u8(v) < 0x80;
#else
  uint64_t w = 0;
  size_t k;
  for (k = 0; k < 2 * UTF8_PRIV_CAST(size_t, blocks); k++) {
    w |= utf8_priv_load8(p + 8 * k);
  }
  return (w & UTF8_PRIV_HIGH_BITS) == 0;
#endif
}

/* The class masks of 16 or 64 bytes (blocks is 1 or 4). */
typedef struct {
  uint64_t hi, c0, e0, f0, f8;
} utf8_priv_classes;

UTF8_PRIV_INLINE void utf8_priv_classify(const utf8_int8_t *p,
                                         unsigned blocks,
                                         utf8_priv_classes *m) {
  size_t k;
  m->hi = m->c0 = m->e0 = m->f0 = m->f8 = 0;
  for (k = 0; k < blocks; k++) {
    utf8_priv_class16 b;
    size_t shift = 16 * k;
    utf8_priv_classify16(p + 16 * k, &b);
    m->hi |= UTF8_PRIV_CAST(uint64_t, b.hi) << shift;
    m->c0 |= UTF8_PRIV_CAST(uint64_t, b.c0) << shift;
    m->e0 |= UTF8_PRIV_CAST(uint64_t, b.e0) << shift;
    m->f0 |= UTF8_PRIV_CAST(uint64_t, b.f0) << shift;
    m->f8 |= UTF8_PRIV_CAST(uint64_t, b.f8) << shift;
  }
}

UTF8_PRIV_INLINE uint64_t utf8_priv_fold_equal(const utf8_int8_t *a,
                                               const utf8_int8_t *b,
                                               unsigned blocks) {
  uint64_t mask = 0;
  size_t k;
  for (k = 0; k < blocks; k++) {
    mask |= UTF8_PRIV_CAST(uint64_t, utf8_priv_fold_equal16(a + 16 * k,
                                                            b + 16 * k))
            << (16 * k);
  }
  return mask;
}

UTF8_PRIV_INLINE uint64_t utf8_priv_overlong_block(const utf8_int8_t *p,
                                                   unsigned blocks,
                                                   int zero_only) {
  uint64_t mask = 0;
  size_t k;
  for (k = 0; k < blocks; k++) {
    mask |= UTF8_PRIV_CAST(uint64_t, utf8_priv_overlong16(p + 16 * k,
                                                          zero_only))
            << (16 * k);
  }
  return mask;
}

/* All bits of a block of width bytes (16 or 64). */
UTF8_PRIV_INLINE uint64_t utf8_priv_full(unsigned width) {
  return width == 64 ? ~UINT64_C(0) : (UINT64_C(1) << width) - 1;
}

/* The width of the next block: 64 bytes while 64 and extra are left, then
 * 16 while 16 and extra are, then 0. */
UTF8_PRIV_INLINE unsigned utf8_priv_width(size_t left, size_t extra) {
  return left >= 64 + extra ? 64u : left >= 16 + extra ? 16u : 0u;
}

/* The positions of the block that its lead bytes announce as their own
 * (bytes 0xF8-0xFF announce none); those past its end, moved down by its
 * width, go to *carry (at most the first three). */
UTF8_PRIV_INLINE uint64_t utf8_priv_announced(const utf8_priv_classes *m,
                                              unsigned width,
                                              uint64_t *carry) {
  uint64_t single = ~m->f8;
  uint64_t two = m->c0 & single;
  uint64_t three = m->e0 & single;
  uint64_t four = m->f0 & single;
  *carry = (two >> (width - 1)) | (three >> (width - 2)) | (four >> (width - 3));
  return ((two << 1) | (three << 2) | (four << 3)) & utf8_priv_full(width);
}

/* The number of bits set in x. The base x86-64 instruction set has no
 * population count, so masks do it there. */
UTF8_PRIV_INLINE unsigned utf8_priv_popcount(uint64_t x) {
#if defined(__GNUC__) && (defined(__POPCNT__) || defined(__aarch64__))
  return UTF8_PRIV_CAST(unsigned, __builtin_popcountll(x));
#else
  x = x - ((x >> 1) & UINT64_C(0x5555555555555555));
  x = (x & UINT64_C(0x3333333333333333)) +
      ((x >> 2) & UINT64_C(0x3333333333333333));
  x = (x + (x >> 4)) & UINT64_C(0x0F0F0F0F0F0F0F0F);
  return UTF8_PRIV_CAST(unsigned, (x * UTF8_PRIV_ONES) >> 56);
#endif
}

/* The index of the lowest and of the highest bit set in x (x is not 0). */
UTF8_PRIV_INLINE unsigned utf8_priv_lowest(uint64_t x) {
#if defined(__GNUC__)
  return UTF8_PRIV_CAST(unsigned, __builtin_ctzll(x));
#else
  unsigned i = 0;
  for (; (x & 1) == 0; x >>= 1) {
    i++;
  }
  return i;
#endif
}

UTF8_PRIV_INLINE unsigned utf8_priv_highest(uint64_t x) {
#if defined(__GNUC__)
  return 63u - UTF8_PRIV_CAST(unsigned, __builtin_clzll(x));
#else
  unsigned i = 0;
  for (; x > 1; x >>= 1) {
    i++;
  }
  return i;
#endif
}

#endif /* UTF8_PRIV_MASKS */

/* ---- Block kernels ------------------------------------------------------ */

/* For utf8nlen: counts the characters of the lead step from p, a position
 * the step reaches, over blocks in which every lead byte is followed by
 * exactly the continuation bytes it announces, so that the characters are
 * the bytes that are no continuation byte. avail bytes from p lie before
 * the terminator and the limit, and so do the blocks and the bytes their
 * last character announces. Returns the bytes passed, which end where the
 * step arrives, and adds the characters to *chars. */
UTF8_PRIV_INLINE size_t utf8_priv_count_blocks(const utf8_int8_t *p,
                                               size_t avail, size_t *chars) {
  size_t done = 0;
#if defined(UTF8_PRIV_MASKS)
  uint64_t carry = 0;
  size_t count = 0;
  unsigned width;
  while ((width = utf8_priv_width(avail - done, 3)) != 0) {
    utf8_priv_classes m;
    uint64_t announced, cont, next;
    if (carry == 0 && utf8_priv_ascii_block(p + done, width / 16)) {
      /* ASCII: a byte is a character; runs of it pass in a tight loop. */
      do {
        count += width;
        done += width;
      } while (width == 64 && avail - done >= 64 + 3 &&
               utf8_priv_ascii_block(p + done, 4));
      continue;
    }
    utf8_priv_classify(p + done, width / 16, &m);
    announced = utf8_priv_announced(&m, width, &next) | carry;
    cont = m.hi & ~m.c0;
    if (announced != cont) {
      break;
    }
    count += width - utf8_priv_popcount(cont);
    carry = next;
    done += width;
  }
  *chars += count;
  done += utf8_priv_popcount(carry); /* the last character's own bytes */
#else
  (void)p;
  (void)avail;
  (void)chars;
#endif
  return done;
}

/* For utf8nvalid: checks blocks from p, where a sequence begins, as
 * utf8nvalid does: every lead byte followed by exactly its continuation
 * bytes, no byte 0xF8-0xFF, no overlong form. avail bytes from p lie before
 * the terminator and the limit. Returns the bytes checked; they end where a
 * sequence begins that is left, with the byte after it, to the rule. */
UTF8_PRIV_INLINE size_t utf8_priv_valid_blocks(const utf8_int8_t *p,
                                               size_t avail) {
  size_t last = 0; /* the last sequence start in the blocks checked */
#if defined(UTF8_PRIV_MASKS)
  size_t done = 0;
  uint64_t carry = 0;
  unsigned width;
  while ((width = utf8_priv_width(avail - done, 4)) != 0) {
    utf8_priv_classes m;
    uint64_t announced, cont, next;
    if (carry == 0 && utf8_priv_ascii_block(p + done, width / 16)) {
      do {
        done += width;
      } while (width == 64 && avail - done >= 64 + 4 &&
               utf8_priv_ascii_block(p + done, 4));
      last = done - 1;
      continue;
    }
    utf8_priv_classify(p + done, width / 16, &m);
    announced = utf8_priv_announced(&m, width, &next) | carry;
    cont = m.hi & ~m.c0;
    if (announced != cont ||
        (m.f8 | utf8_priv_overlong_block(p + done, width / 16, 0)) != 0) {
      break;
    }
    last = done + utf8_priv_highest(~cont & utf8_priv_full(width));
    carry = next;
    done += width;
  }
#else
  (void)p;
  (void)avail;
#endif
  return last;
}

/* For the case-insensitive comparisons: passes over the bytes at which a
 * and b agree, from positions where characters begin in both, in blocks in
 * which the bytes are equal or ASCII letters of the two cases of one
 * letter, every lead byte is followed by exactly its continuation bytes (so
 * equal bytes decode to equal code points and both strings step alike), no
 * byte decodes to a negative value (whose size, 4, would not be its bytes)
 * and none may begin an overlong zero (which ends a string). avail bytes of
 * both lie before their terminators and the limit. Returns the bytes
 * passed, which end where characters begin in both; *stop is the first
 * byte the blocks did not pass (at most 3 further on), or avail when they
 * ran out of bytes. */
UTF8_PRIV_INLINE size_t utf8_priv_agree_blocks(const utf8_int8_t *a,
                                               const utf8_int8_t *b,
                                               size_t avail, size_t *stop) {
  size_t done = 0;
#if defined(UTF8_PRIV_MASKS)
  uint64_t carry = 0;
  size_t last = 0; /* the last character start before done */
  unsigned width;
  while ((width = utf8_priv_width(avail - done, 1)) != 0) {
    uint64_t full = utf8_priv_full(width);
    uint64_t ok = utf8_priv_fold_equal(a + done, b + done, width / 16);
    utf8_priv_classes m;
    uint64_t announced, cont, bad, next;
    if (ok == full && carry == 0 &&
        utf8_priv_ascii_block(a + done, width / 16)) {
      last = done + width - 1; /* ASCII in a, and so in b */
      done += width;
      continue;
    }
    utf8_priv_classify(a + done, width / 16, &m);
    announced = utf8_priv_announced(&m, width, &next) | carry;
    cont = m.hi & ~m.c0;
    bad = (announced ^ cont) | m.f8 | (~ok & full);
    if (m.hi != 0) {
      bad |= utf8_priv_overlong_block(a + done, width / 16, 1);
    }
    if (bad != 0) {
      /* Before the first bad byte the structure holds: the bytes there
       * that no lead announces begin characters. */
      unsigned first = utf8_priv_lowest(bad);
      uint64_t starts = ~announced & ((UINT64_C(2) << first) - 1);
      *stop = done + first;
      return starts != 0 ? done + utf8_priv_highest(starts) : last;
    }
    last = done + utf8_priv_highest(~cont & full);
    carry = next;
    done += width;
  }
  *stop = avail;
  return carry == 0 ? done : last;
#else
  (void)a;
  (void)b;
  *stop = avail;
  return done;
#endif
}

/* The bytes from str + i on that are known to hold neither the terminator
 * nor the limit n, as far as the window says, bounded anew (by strnlen, in
 * blocks that grow from 64 bytes to 16 KiB) when fewer than want are left.
 * Returns 0, and sets window->retry out of reach, when the terminator or
 * the limit is too near for a block kernel to pay. */
UTF8_PRIV_INLINE size_t utf8_priv_window_left(const utf8_int8_t *str,
                                              size_t i, size_t n,
                                              size_t want,
                                              utf8_kern_window *window) {
  if (window->end < i + want) {
    size_t block = n - i < window->reach ? n - i : window->reach;
    if (window->reach != 0) {
      window->end = i + utf8_kern_strnlen(str + i, block);
      /* reach 0: end is the terminator or n, nothing is left to bound. */
      window->reach = window->end < i + block ? 0
                      : window->reach < 16384 ? 4 * window->reach
                                              : window->reach;
    }
    if (window->end < i + want) {
      window->retry = SIZE_MAX;
      return 0;
    }
  }
  return window->end - i;
}

/* For utf8nlen: counts into *chars the characters of the lead step from
 * str + i (a position it reaches) in blocks of 64 or 16 bytes in which each
 * lead byte is followed by exactly its continuation bytes, and returns the
 * bytes they take. Safe: strnlen bounds the window before a byte is loaded,
 * and a block is loaded only whole inside it. Faster: a block is counted by
 * its bytes that are no continuation byte, with no step per character.
 * Tried first after 16 bytes, so that short strings do not pay, and again
 * 16 bytes after a block that failed. */
UTF8_PRIV_INLINE size_t utf8_kern_count_chars(const utf8_int8_t *str,
                                              size_t i, size_t n,
                                              utf8_kern_window *window,
                                              size_t *chars) {
  size_t passed = 0;
#if !defined(UTF8_NO_KERNELS) && defined(UTF8_PRIV_MASKS)
  if (i >= window->retry) {
    size_t left = utf8_priv_window_left(str, i, n, 16 + 3, window);
    if (left != 0) {
      passed = utf8_priv_count_blocks(str + i, left, chars);
      window->retry = i + passed + (passed < 16 ? 16 : 0);
    }
  }
#else
  (void)str;
  (void)i;
  (void)n;
  (void)window;
  (void)chars;
#endif
  return passed;
}

/* For utf8nvalid: the bytes from str + i on (where a sequence begins) that
 * hold only valid sequences, checked in blocks of 64 or 16 bytes, ending
 * where a sequence begins that the rule checks with the byte after it.
 * Safe: as utf8_kern_count_chars, and the byte after each block lies in the
 * window too. Faster: a block is checked by a few masks, not byte by byte.
 * Tried as utf8_kern_count_chars is. */
UTF8_PRIV_INLINE size_t utf8_kern_valid_run(const utf8_int8_t *str,
                                            size_t i, size_t n,
                                            utf8_kern_window *window) {
  size_t passed = 0;
#if !defined(UTF8_NO_KERNELS) && defined(UTF8_PRIV_MASKS)
  if (i >= window->retry) {
    size_t left = utf8_priv_window_left(str, i, n, 16 + 4, window);
    if (left != 0) {
      passed = utf8_priv_valid_blocks(str + i, left);
      window->retry = i + passed + (passed < 16 ? 16 : 0);
    }
  }
#else
  (void)str;
  (void)i;
  (void)n;
  (void)window;
#endif
  return passed;
}

/* For utf8casecmp and utf8ncasecmp: the number of leading bytes of src1 and
 * src2 (the same in both) at which the two agree without regard to case,
 * within n, ending where characters begin in both. Up to 16 bytes, and near
 * the end, pairs of ASCII bytes with equal lower-case forms; past 16 bytes,
 * blocks of 64 or 16 bytes that are equal or differ only in the case of
 * ASCII letters (utf8_priv_agree_blocks), and after a block that did not
 * agree, pairs again up to its first difference. Safe: strnlen bounds both
 * strings and the limit before a block is loaded; the pairs stop at src1's
 * terminator and at any difference, so at src2's too. Faster: a block of
 * either kind is compared in a few steps, and equal bytes and ASCII pairs
 * need no decoding or case mapping. */
UTF8_PRIV_INLINE size_t utf8_kern_agree(const utf8_int8_t *src1,
                                        const utf8_int8_t *src2, size_t n,
                                        utf8_kern_pair *pair) {
  size_t i = 0;
#if !defined(UTF8_NO_KERNELS)
  size_t pairs = n;
#if !defined(UTF8_PRIV_MASKS)
  (void)pair; /* the block state is used by the mask kernels only */
#else
  size_t at = UTF8_PRIV_CAST(size_t, src1 - pair->start);
  if (at >= pair->retry) {
    size_t block = n < pair->reach ? n : pair->reach;
    size_t avail = utf8_kern_strnlen(src2, utf8_kern_strnlen(src1, block));
    size_t stop;
    pair->reach = pair->reach < 16384 ? 4 * pair->reach : pair->reach;
    i = utf8_priv_agree_blocks(src1, src2, avail, &stop);
    if (stop < avail) {
      pair->retry = at + stop + 1; /* the rule passes the difference */
    } else if (avail == block && avail < n) {
      pair->retry = at + i; /* only the bound stopped the blocks */
      return i;
    } else {
      pair->retry = SIZE_MAX; /* a terminator or the limit is near */
    }
  }
  if (pair->retry != SIZE_MAX) {
    size_t until = pair->retry > at + i ? pair->retry - (at + i) : 0;
    pairs = i + (until < n - i ? until : n - i);
  }
#endif
  for (; i < pairs; i++) {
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
  (void)pair;
#endif
  return i;
}

/* A position from which the lead step from from reaches to (from <= to,
 * no terminator between them), at most three bytes before to when a look
 * back shows one, else from itself. y is reached when none of the (up to)
 * three bytes before it, from from on, announces a length that carries
 * past it: each step lands on or before y. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_priv_reached_before(const utf8_int8_t *from, const utf8_int8_t *to) {
  size_t y;
  for (y = 0; y <= 3 && y <= UTF8_PRIV_CAST(size_t, to - from); y++) {
    const utf8_int8_t *at = to - y;
    size_t before = UTF8_PRIV_CAST(size_t, at - from);
    size_t back = 1;
    while (back <= 3 && back <= before &&
           utf8_priv_lead_size(utf8_priv_byte(at - back)) <= back) {
      back++;
    }
    if (back > 3 || back > before) {
      return at;
    }
  }
  return from;
}

/* For utf8str: p itself, or the first later position that the lead step
 * reaches from p, such that the needle stands at none of the positions
 * passed over; null when the needle stands at no position from p on. Safe:
 * strstr (strchr for a needle of one byte) reads up to the terminator, and
 * the look back reads only bytes between p and the candidate it found.
 * Faster: the C library finds the candidates, and each is confirmed by a walk of a few bytes from a
 * position known to be reached (at most three bytes back, or where the
 * last walk ended), never from the string's start, so the whole search
 * stays linear, also in long runs of lead bytes. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_next_attempt(const utf8_int8_t *p, const utf8_int8_t *needle) {
#if !defined(UTF8_NO_KERNELS)
  while (*p != 0) {
    const utf8_int8_t *candidate =
        needle[1] == 0 ? strchr(p, needle[0]) : strstr(p, needle);
    if (candidate == UTF8_PRIV_NULL) {
      return UTF8_PRIV_NULL;
    }
    p = utf8_priv_reached_before(p, candidate);
    while (p < candidate) {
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


/* For utf8casestr: learns from the needle what the search for attempts
 * needs (nothing in the plain build). first is the lower-case form of the
 * needle's first code point. bytes holds every byte that can begin a
 * character that decodes to a code point with that lower-case form: the
 * lead bytes of first and of each code point that maps to it (its
 * upper-case form, and U+03F4 for U+03B8: the mappings have no other such
 * pairs), C0, C1, E0 and F0, which begin overlong forms and the overlong
 * zero that ends a haystack; a negative first is its one lone byte. For
 * the vector search: the same forms as (lead, mask, value) of their first
 * two bytes, and when first is ASCII the needle's second code point as the
 * byte that the next character may begin with (a lead byte too). */
UTF8_PRIV_INLINE void utf8_kern_casestr_init(utf8_kern_casestr *search,
                                             const utf8_int8_t *needle,
                                             const utf8_int8_t *haystack) {
  utf8_int32_t first, second;
  size_t count = 0;
  (void)utf8codepoint(utf8codepoint(needle, &first), &second);
  first = utf8lwrcodepoint(first);
  search->first = first;
  search->end = haystack;
  search->reach = 64;
#if !defined(UTF8_NO_KERNELS)
  {
    utf8_int32_t forms[3];
    size_t k;
    search->bytes[count++] = UTF8_PRIV_CAST(utf8_int8_t, 0xC0);
    search->bytes[count++] = UTF8_PRIV_CAST(utf8_int8_t, 0xC1);
    search->bytes[count++] = UTF8_PRIV_CAST(utf8_int8_t, 0xE0);
    search->bytes[count++] = UTF8_PRIV_CAST(utf8_int8_t, 0xF0);
    forms[0] = first;
    forms[1] = first < 0 ? first : utf8uprcodepoint(first);
    forms[2] = first == 0x03B8 ? 0x03F4 : first;
    for (k = 0; k < 3; k++) {
      uint32_t c = UTF8_PRIV_CAST(uint32_t, forms[k]);
      unsigned lead, mask = 0x3F, value;
      if (forms[k] < 0 || c < 0x80) {
        lead = c & 0xFF;
        mask = value = 0;
      } else if (c < 0x800) {
        lead = 0xC0 | (c >> 6);
        value = c & 0x3F;
      } else if (c < 0x10000) {
        lead = 0xE0 | (c >> 12);
        value = (c >> 6) & 0x3F;
      } else {
        lead = 0xF0 | ((c >> 18) & 0x07);
        value = (c >> 12) & 0x3F;
      }
      search->bytes[count++] = UTF8_PRIV_CAST(utf8_int8_t, lead);
      search->lead[k] = UTF8_PRIV_CAST(unsigned char, lead);
      search->mask[k] = UTF8_PRIV_CAST(unsigned char, mask);
      search->value[k] = UTF8_PRIV_CAST(unsigned char, value);
    }
    /* The next character after an ASCII first one: second's byte (either
     * case of a letter), or a lead byte, 0xC0 or above, which begins every
     * other form; 0 (no filter) when second is not ASCII or ends the
     * needle. */
    search->next = 0;
    search->next_fold = 0;
    if (first >= 0 && first < 0x80 && second > 0 && second < 0x80) {
      int letter = utf8_priv_ascii_lower(second) != utf8_priv_ascii_upper(second);
      search->next = UTF8_PRIV_CAST(unsigned char, utf8_priv_ascii_lower(second));
      search->next_fold = letter ? 0x20 : 0;
    }
  }
#else
  (void)second;
#endif
  search->bytes[count] = 0;
}

#if defined(UTF8_PRIV_SSE2) || defined(UTF8_PRIV_NEON)
/* The positions among 16 at p (17 bytes are read) where an attempt of
 * utf8casestr may not fail at once: the first byte (and for a form of two
 * or more bytes the low bits of the second) of a form of first, a byte
 * C0, C1, E0 or F0, and for an ASCII first the byte after it one that the
 * needle's second character may begin with. */
UTF8_PRIV_INLINE uint32_t utf8_priv_casestr16(const utf8_int8_t *p,
                                              const utf8_kern_casestr *s) {
  unsigned k;
#if defined(UTF8_PRIV_SSE2)
  __m128i v = utf8_priv_load16(p);
  __m128i v1 = utf8_priv_load16(p + 1);
  __m128i hit = _mm_or_si128(
      _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(-2)), _mm_set1_epi8(-64)),
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(-32)),
                   _mm_cmpeq_epi8(v, _mm_set1_epi8(-16))));
  __m128i forms = _mm_setzero_si128();
  for (k = 0; k < 3; k++) {
    __m128i low = _mm_and_si128(v1, _mm_set1_epi8(UTF8_PRIV_CAST(char, s->mask[k])));
    forms = _mm_or_si128(
        forms, _mm_and_si128(
                   _mm_cmpeq_epi8(v, _mm_set1_epi8(UTF8_PRIV_CAST(char, s->lead[k]))),
                   _mm_cmpeq_epi8(low, _mm_set1_epi8(UTF8_PRIV_CAST(char, s->value[k])))));
  }
  if (s->next != 0) {
    __m128i lead = _mm_cmpeq_epi8(_mm_and_si128(v1, _mm_set1_epi8(-64)),
                                  _mm_set1_epi8(-64));
    __m128i folded = _mm_or_si128(v1, _mm_set1_epi8(UTF8_PRIV_CAST(char, s->next_fold)));
    forms = _mm_and_si128(
        forms, _mm_or_si128(lead, _mm_cmpeq_epi8(folded, _mm_set1_epi8(UTF8_PRIV_CAST(char, s->next)))));
  }
  return utf8_priv_mask16(_mm_or_si128(hit, forms));
#else
  uint8x16_t v = utf8_priv_load16(p);
  uint8x16_t v1 = utf8_priv_load16(p + 1);
  uint8x16_t hit = vorrq_u8(
      vceqq_u8(vandq_u8(v, vdupq_n_u8(0xFE)), vdupq_n_u8(0xC0)),
      vorrq_u8(vceqq_u8(v, vdupq_n_u8(0xE0)), vceqq_u8(v, vdupq_n_u8(0xF0))));
  uint8x16_t forms = vdupq_n_u8(0);
  for (k = 0; k < 3; k++) {
    uint8x16_t low = vandq_u8(v1, vdupq_n_u8(s->mask[k]));
    forms = vorrq_u8(forms, vandq_u8(vceqq_u8(v, vdupq_n_u8(s->lead[k])),
                                     vceqq_u8(low, vdupq_n_u8(s->value[k]))));
  }
  if (s->next != 0) {
    uint8x16_t lead = vcgeq_u8(v1, vdupq_n_u8(0xC0));
    uint8x16_t folded = vorrq_u8(v1, vdupq_n_u8(s->next_fold));
    forms = vandq_u8(forms, vorrq_u8(lead, vceqq_u8(folded, vdupq_n_u8(s->next))));
  }
  return utf8_priv_mask16(vorrq_u8(hit, forms));
#endif
}
#endif

/* For utf8casestr: p, or the first later position that the lead step
 * reaches from p at which an attempt does not fail at its first pair of
 * code points, or (for an ASCII first) at its second, or at which the
 * haystack ends; every attempt passed over fails there. Safe: the vector
 * search reads only inside a window that strnlen bounds, strcspn up to the
 * terminator, and the walk as in utf8_kern_next_attempt. Faster: blocks of
 * 16 positions are tested at once (elsewhere strcspn finds the bytes that
 * may begin the needle's first code point), and no other position is
 * decoded. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_casestr_next(const utf8_int8_t *p, utf8_kern_casestr *search) {
#if !defined(UTF8_NO_KERNELS)
  const utf8_int8_t *from = p; /* reached */
  if (search->first == 0) {
    return p; /* a needle that decodes to 0 matches at once */
  }
  for (;;) {
    const utf8_int8_t *candidate = UTF8_PRIV_NULL;
#if defined(UTF8_PRIV_SSE2) || defined(UTF8_PRIV_NEON)
    for (;;) {
      size_t left = search->end > p ? UTF8_PRIV_CAST(size_t, search->end - p) : 0;
      uint32_t mask;
      if (left < 17) {
        left = utf8_kern_strnlen(p, search->reach);
        search->end = p + left;
        search->reach = search->reach < 16384 ? 4 * search->reach : search->reach;
        if (left < 17) {
          break;
        }
      }
      mask = utf8_priv_casestr16(p, search);
      if (mask != 0) {
        candidate = p + utf8_priv_lowest(mask);
        break;
      }
      p += 16;
    }
#endif
    if (candidate == UTF8_PRIV_NULL) {
      candidate = p + strcspn(p, search->bytes);
    }
    p = utf8_priv_reached_before(from, candidate);
    while (p < candidate) {
      p = utf8_priv_lead_step(p);
    }
    if (p == candidate) {
      return p;
    }
    from = p;
  }
#else
  (void)search;
  return p;
#endif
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

/* The number of bytes among the first bytes of p (known to lie before the
 * terminator) that are no continuation byte: vectors of 16 bytes summed in
 * byte lanes (at most 255 rounds before the lanes are added up), then words
 * of eight bytes. */
UTF8_PRIV_INLINE size_t utf8_priv_count_starts(const utf8_int8_t *p,
                                               size_t bytes) {
  size_t count = 0;
  size_t i = 0;
#if defined(UTF8_PRIV_SSE2)
  while (bytes - i >= 16) {
    /* Continuation bytes are -128 to -65 read as signed: below -64. */
    __m128i lanes = _mm_setzero_si128();
    size_t rounds = (bytes - i) / 16 < 255 ? (bytes - i) / 16 : 255;
    size_t r;
    for (r = 0; r < rounds; r++, i += 16) {
      lanes = _mm_sub_epi8(lanes, _mm_cmplt_epi8(utf8_priv_load16(p + i),
                                                 _mm_set1_epi8(-64)));
    }
    lanes = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += 16 * rounds -
             UTF8_PRIV_CAST(size_t, _mm_cvtsi128_si32(lanes)) -
             UTF8_PRIV_CAST(size_t, _mm_cvtsi128_si32(_mm_srli_si128(lanes, 8)));
  }
#elif defined(UTF8_PRIV_NEON)
  while (bytes - i >= 16) {
    uint8x16_t lanes = vdupq_n_u8(0);
    size_t rounds = (bytes - i) / 16 < 255 ? (bytes - i) / 16 : 255;
    size_t r;
    for (r = 0; r < rounds; r++, i += 16) {
      uint8x16_t v = utf8_priv_load16(p + i);
      lanes = vsubq_u8(lanes, vceqq_u8(vandq_u8(v, vdupq_n_u8(0xC0)),
                                       vdupq_n_u8(0x80)));
    }
    count += 16 * rounds - UTF8_PRIV_CAST(size_t, vaddlvq_u8(lanes));
  }
#endif
  for (; bytes >= i + 8; i += 8) {
    uint64_t word, continuation;
    memcpy(&word, p + i, 8);
    /* Bit 7 of each continuation byte, moved to bit 0 and summed. */
    continuation = (word & ~(word << 1) & UTF8_PRIV_HIGH_BITS) >> 7;
    count += 8u - UTF8_PRIV_CAST(
                      unsigned,
                      (continuation * UINT64_C(0x0101010101010101)) >> 56);
  }
  for (; i < bytes; i++) {
    if (!utf8_priv_is_continuation(utf8_priv_byte(p + i))) {
      count++;
    }
  }
  return count;
}

/* The members of three bytes (a lead 0xE0-0xEF and two continuation bytes)
 * of a simple set, up to 192 of them, in an open-addressed table of 256
 * keys on the stack; three_used counts them, 255 when the set has other
 * members from 0xE0 on, which are then searched member by member. */
UTF8_PRIV_INLINE uint32_t utf8_priv_three_key(const utf8_int8_t *p) {
  return (utf8_priv_byte(p) << 16) | (utf8_priv_byte(p + 1) << 8) |
         utf8_priv_byte(p + 2);
}

UTF8_PRIV_INLINE unsigned utf8_priv_three_slot(uint32_t key) {
  return (key * UINT32_C(2654435761)) >> 24;
}

UTF8_PRIV_INLINE void utf8_priv_three_insert(utf8_kern_set *set,
                                             uint32_t key) {
  unsigned slot = utf8_priv_three_slot(key);
  if (set->three_used == 0) {
    memset(set->three, 0, sizeof set->three);
  }
  while (set->three[slot] != 0 && set->three[slot] != key) {
    slot = (slot + 1) & 255;
  }
  if (set->three[slot] == 0) {
    set->three[slot] = key;
    set->three_used++;
  }
}

UTF8_PRIV_INLINE int utf8_priv_three_has(const utf8_kern_set *set,
                                         uint32_t key) {
  unsigned slot = utf8_priv_three_slot(key);
  while (set->three[slot] != 0) {
    if (set->three[slot] == key) {
      return 1;
    }
    slot = (slot + 1) & 255;
  }
  return 0;
}

/* Learns which shortcuts a set allows (none in the plain build). When every
 * byte is below 0x80 each member is one byte and the continuation walk
 * passes over no such byte, so the C library's byte-set functions give the
 * same positions (ascii_only). When every member that starts below 0x80 is
 * that one byte, a position holding a byte below 0x80 matches exactly when
 * the byte is in the set (by_table). When besides every member that starts
 * below 0xE0 is one ASCII byte or a lead 0xC2-0xDF with one continuation
 * byte (simple), those members go into tables, 128 bits and 1920 bits for
 * U+0080 to U+07FF, and up to 192 members of three bytes in a table of
 * keys: they cannot be prefixes of one another, so at most one stands at a
 * position; other members from 0xE0 on are searched member by member. When no member starts with a continuation byte, each member's
 * first byte begins a character of the continuation walk wherever it
 * stands, and firsts holds those bytes (by_firsts). */
UTF8_PRIV_INLINE void utf8_kern_set_init(utf8_kern_set *set,
                                         const utf8_int8_t *members) {
  const utf8_int8_t *m = members;
  set->members = members;
  set->ascii_only = 0;
  set->by_table = 0;
  set->simple = 0;
  set->two_used = 0;
  set->three_used = 0;
  set->by_firsts = 0;
  set->bits[0] = set->bits[1] = set->bits[2] = set->bits[3] = 0;
#if !defined(UTF8_NO_KERNELS)
  {
    uint32_t seen[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    size_t count = 0;
    set->ascii_only = 1;
    set->by_table = 1;
    set->simple = 1;
    set->by_firsts = 1;
    while (*m != 0) {
      const utf8_int8_t *end = utf8_priv_continuation_step(m);
      unsigned b0 = utf8_priv_byte(m);
      size_t size = UTF8_PRIV_CAST(size_t, end - m);
      if (b0 >= 0x80 || size > 1) {
        set->ascii_only = 0;
      }
      if (b0 < 0x80) {
        if (size > 1) {
          set->by_table = 0;
          set->simple = 0;
        }
        set->bits[b0 >> 5] |= UINT32_C(1) << (b0 & 31);
      } else if (b0 >= 0xC2 && b0 < 0xE0 && size == 2) {
        unsigned index =
            (((b0 & 0x1F) << 6) | (utf8_priv_byte(m + 1) & 0x3F)) - 0x80;
        if (!set->two_used) {
          memset(set->two, 0, sizeof set->two);
          set->two_used = 1;
        }
        set->two[index >> 5] |= UINT32_C(1) << (index & 31);
      } else if (b0 < 0xE0) {
        set->simple = 0;
      } else if (b0 < 0xF0 && size == 3 && set->three_used < 192) {
        utf8_priv_three_insert(set, utf8_priv_three_key(m));
      } else {
        set->three_used = 255; /* searched member by member */
      }
      if (utf8_priv_is_continuation(b0)) {
        set->by_firsts = 0;
      } else if (((seen[b0 >> 5] >> (b0 & 31)) & 1) == 0) {
        seen[b0 >> 5] |= UINT32_C(1) << (b0 & 31);
        set->firsts[count++] = *m;
      }
      m = end;
    }
    set->firsts[count] = 0;
  }
#else
  (void)m;
#endif
}

/* The member of the simple set that stands at pos, found in its tables:
 * its length, or 0. */
UTF8_PRIV_INLINE size_t utf8_priv_table_match(const utf8_kern_set *set,
                                              const utf8_int8_t *pos) {
  unsigned b0 = utf8_priv_byte(pos);
  if (b0 < 0x80) {
    return (set->bits[b0 >> 5] >> (b0 & 31)) & 1;
  }
  if (b0 >= 0xE0) {
    if (set->three_used == 255) {
      return utf8_priv_set_match(pos, set->members);
    }
    if (set->three_used != 0 && b0 < 0xF0 &&
        utf8_priv_is_continuation(utf8_priv_byte(pos + 1)) &&
        utf8_priv_is_continuation(utf8_priv_byte(pos + 2))) {
      return utf8_priv_three_has(set, utf8_priv_three_key(pos)) ? 3 : 0;
    }
    return 0;
  }
  if (b0 >= 0xC2 && set->two_used) {
    unsigned b1 = utf8_priv_byte(pos + 1);
    if (utf8_priv_is_continuation(b1)) {
      unsigned index = (((b0 & 0x1F) << 6) | (b1 & 0x3F)) - 0x80;
      return UTF8_PRIV_CAST(size_t, (set->two[index >> 5] >> (index & 31)) & 1) * 2;
    }
  }
  return 0;
}

/* utf8_priv_set_match through the set's tables where it allows. Safe: reads
 * the bytes at pos that a member would match (a continuation byte only
 * after a lead byte, so never past the terminator). Faster: one lookup in
 * place of a walk through the set. */
UTF8_PRIV_INLINE size_t utf8_kern_set_match(const utf8_kern_set *set,
                                            const utf8_int8_t *pos) {
  unsigned b = utf8_priv_byte(pos);
  if (set->simple) {
    return utf8_priv_table_match(set, pos);
  }
  if (b < 0x80 && set->by_table) {
    return (set->bits[b >> 5] >> (b & 31)) & 1;
  }
  return utf8_priv_set_match(pos, set->members);
}

/* For utf8pbrk and utf8cspn: the bytes from p (where a character of the
 * continuation walk begins) to the next position at which a member may
 * stand, the first byte of a member or the terminator; the characters
 * passed are added to *chars. Safe: strcspn reads up to the terminator,
 * and the characters are counted among the bytes it passed. Faster: no
 * position is tested against the set whose byte begins no member. */
UTF8_PRIV_INLINE size_t utf8_kern_set_skip(const utf8_kern_set *set,
                                           const utf8_int8_t *p,
                                           size_t *chars) {
  size_t bytes = 0;
#if !defined(UTF8_NO_KERNELS)
  if (set->by_firsts) {
    bytes = strcspn(p, set->firsts);
    if (bytes != 0) {
      *chars += 1 + utf8_priv_count_starts(p + 1, bytes - 1);
    }
  }
#else
  (void)set;
  (void)p;
  (void)chars;
#endif
  return bytes;
}

/* For utf8spn: the bytes of the characters from p on that each match a
 * member of a simple set, found in its tables, counted into *chars. Safe:
 * reads a continuation byte only after a lead byte, and stops at the
 * terminator, which no table holds. Faster: the step to the next character
 * follows from its lead byte alone, so the table look-up is off the chain
 * of loads from one character to the next. */
UTF8_PRIV_INLINE size_t utf8_kern_set_span(const utf8_kern_set *set,
                                           const utf8_int8_t *p,
                                           size_t *chars) {
  size_t i = 0;
#if !defined(UTF8_NO_KERNELS)
  size_t count = 0;
  while (set->simple) {
    unsigned b0 = utf8_priv_byte(p + i);
    if (b0 < 0x80) {
      if (((set->bits[b0 >> 5] >> (b0 & 31)) & 1) == 0) {
        break; /* the terminator too */
      }
      i++;
    } else if (b0 >= 0xC2 && b0 < 0xE0 &&
               utf8_priv_is_continuation(utf8_priv_byte(p + i + 1))) {
      unsigned index =
          (((b0 & 0x1F) << 6) | (utf8_priv_byte(p + i + 1) & 0x3F)) - 0x80;
      if (!set->two_used || ((set->two[index >> 5] >> (index & 31)) & 1) == 0) {
        break;
      }
      i += 2;
    } else {
      size_t matched = utf8_priv_table_match(set, p + i);
      if (matched == 0) {
        break;
      }
      i += matched;
    }
    count++;
  }
  *chars += count;
#else
  (void)set;
  (void)p;
  (void)chars;
#endif
  return i;
}

/* utf8cspn for a set of ASCII bytes. For a set of one to four bytes on SSE2
 * and NEON: blocks of 64 bytes inside a window that strnlen bounds, each
 * tested for the set's bytes and its bytes that are no continuation byte
 * counted in the same pass (in byte lanes, added up every 63 blocks);
 * otherwise, and for the last bytes, strcspn finds the first byte of the
 * set and the walk visits src and every later byte before it that is no
 * continuation byte. Safe: blocks lie inside the window, words before the
 * byte strcspn found. Faster: one pass over the bytes. gcc 12, where the
 * function has internal linkage and src is a short array, takes the block
 * loads for reads past the array (-Warray-bounds), though they run only
 * once strnlen has found 64 bytes before the terminator: that warning is
 * silenced here alone. */
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#define UTF8_PRIV_POP_DIAGNOSTIC
#endif
UTF8_PRIV_INLINE size_t utf8_kern_cspn_ascii(const utf8_int8_t *src,
                                             const utf8_int8_t *reject) {
  size_t bytes = 0;
#if defined(UTF8_PRIV_SSE2) || defined(UTF8_PRIV_NEON)
  size_t count = 0;
  size_t members = 0, k;
  int fits = 1;
  utf8_int8_t set[4];
  while (reject[members] != 0) {
    if (members == 4) {
      fits = 0;
      break;
    }
    set[members] = reject[members];
    members++;
  }
  for (k = members; k < 4 && members > 0; k++) {
    set[k] = set[0]; /* the first again */
  }
  if (fits && members > 0) {
    size_t reach = 256, end = 0;
    size_t rounds = 0;
#if defined(UTF8_PRIV_SSE2)
    /* The set's bytes, the first repeated; continuation bytes are below
     * -64 read as signed. */
    __m128i m0 = _mm_set1_epi8(set[0]);
    __m128i m1 = _mm_set1_epi8(set[1]);
    __m128i m2 = _mm_set1_epi8(set[2]);
    __m128i m3 = _mm_set1_epi8(set[3]);
    __m128i low = _mm_set1_epi8(-64);
    __m128i lanes = _mm_setzero_si128();
#define UTF8_PRIV_HIT(v)                                                      \
  _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, m0), _mm_cmpeq_epi8(v, m1)),    \
               _mm_or_si128(_mm_cmpeq_epi8(v, m2), _mm_cmpeq_epi8(v, m3)))
#else
    uint8x16_t m0 = vdupq_n_u8(UTF8_PRIV_CAST(uint8_t, utf8_priv_byte(set)));
    uint8x16_t m1 = vdupq_n_u8(UTF8_PRIV_CAST(uint8_t, utf8_priv_byte(set + 1)));
    uint8x16_t m2 = vdupq_n_u8(UTF8_PRIV_CAST(uint8_t, utf8_priv_byte(set + 2)));
    uint8x16_t m3 = vdupq_n_u8(UTF8_PRIV_CAST(uint8_t, utf8_priv_byte(set + 3)));
    uint8x16_t lanes = vdupq_n_u8(0);
#define UTF8_PRIV_HIT(v)                                                      \
  vorrq_u8(vorrq_u8(vceqq_u8(v, m0), vceqq_u8(v, m1)),                        \
           vorrq_u8(vceqq_u8(v, m2), vceqq_u8(v, m3)))
#endif
    for (;;) {
      if (end < bytes + 64) {
        end = bytes + utf8_kern_strnlen(src + bytes, reach);
        reach = reach < 16384 ? 4 * reach : reach;
        if (end < bytes + 64) {
          break;
        }
      }
      {
#if defined(UTF8_PRIV_SSE2)
        __m128i v0 = utf8_priv_load16(src + bytes);
        __m128i v1 = utf8_priv_load16(src + bytes + 16);
        __m128i v2 = utf8_priv_load16(src + bytes + 32);
        __m128i v3 = utf8_priv_load16(src + bytes + 48);
        __m128i hit = _mm_or_si128(_mm_or_si128(UTF8_PRIV_HIT(v0), UTF8_PRIV_HIT(v1)),
                                   _mm_or_si128(UTF8_PRIV_HIT(v2), UTF8_PRIV_HIT(v3)));
        if (utf8_priv_mask16(hit) != 0) {
          break;
        }
        lanes = _mm_sub_epi8(lanes, _mm_cmplt_epi8(v0, low));
        lanes = _mm_sub_epi8(lanes, _mm_cmplt_epi8(v1, low));
        lanes = _mm_sub_epi8(lanes, _mm_cmplt_epi8(v2, low));
        lanes = _mm_sub_epi8(lanes, _mm_cmplt_epi8(v3, low));
        if (++rounds == 63) {
          lanes = _mm_sad_epu8(lanes, _mm_setzero_si128());
          count += 64 * rounds -
                   UTF8_PRIV_CAST(size_t, _mm_cvtsi128_si32(lanes)) -
                   UTF8_PRIV_CAST(size_t, _mm_cvtsi128_si32(_mm_srli_si128(lanes, 8)));
          lanes = _mm_setzero_si128();
          rounds = 0;
        }
#else
        uint8x16_t v0 = utf8_priv_load16(src + bytes);
        uint8x16_t v1 = utf8_priv_load16(src + bytes + 16);
        uint8x16_t v2 = utf8_priv_load16(src + bytes + 32);
        uint8x16_t v3 = utf8_priv_load16(src + bytes + 48);
        uint8x16_t hit = vorrq_u8(vorrq_u8(UTF8_PRIV_HIT(v0), UTF8_PRIV_HIT(v1)),
                                  vorrq_u8(UTF8_PRIV_HIT(v2), UTF8_PRIV_HIT(v3)));
        uint8x16_t top = vdupq_n_u8(0xC0), cont = vdupq_n_u8(0x80);
        if (vmaxvq_u8(hit) != 0) {
          break;
        }
        lanes = vsubq_u8(lanes, vceqq_u8(vandq_u8(v0, top), cont));
        lanes = vsubq_u8(lanes, vceqq_u8(vandq_u8(v1, top), cont));
        lanes = vsubq_u8(lanes, vceqq_u8(vandq_u8(v2, top), cont));
        lanes = vsubq_u8(lanes, vceqq_u8(vandq_u8(v3, top), cont));
        if (++rounds == 63) {
          count += 64 * rounds - UTF8_PRIV_CAST(size_t, vaddlvq_u8(lanes));
          lanes = vdupq_n_u8(0);
          rounds = 0;
        }
#endif
        bytes += 64;
      }
    }
#undef UTF8_PRIV_HIT
#if defined(UTF8_PRIV_SSE2)
    lanes = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += 64 * rounds - UTF8_PRIV_CAST(size_t, _mm_cvtsi128_si32(lanes)) -
             UTF8_PRIV_CAST(size_t, _mm_cvtsi128_si32(_mm_srli_si128(lanes, 8)));
#else
    count += 64 * rounds - UTF8_PRIV_CAST(size_t, vaddlvq_u8(lanes));
#endif
  }
  if (bytes != 0) {
    /* src begins a character even when it is a continuation byte; the
     * rest by strcspn. */
    size_t rest = strcspn(src + bytes, reject);
    return count + utf8_priv_count_starts(src + bytes, rest) +
           (utf8_priv_is_continuation(utf8_priv_byte(src)) ? 1u : 0u);
  }
#endif
  bytes = strcspn(src, reject);
  return bytes == 0 ? 0 : 1 + utf8_priv_count_starts(src + 1, bytes - 1);
}
#if defined(UTF8_PRIV_POP_DIAGNOSTIC)
#pragma GCC diagnostic pop
#undef UTF8_PRIV_POP_DIAGNOSTIC
#endif

/* stpncpy where the platform declares it. */
#if defined(__USE_XOPEN2K8) || defined(__APPLE__)
#define UTF8_PRIV_STPNCPY(dst, src, n) stpncpy(dst, src, n)
#elif defined(_POSIX_C_SOURCE) && !defined(_MSC_VER)
#if _POSIX_C_SOURCE >= 200809L
#define UTF8_PRIV_STPNCPY(dst, src, n) stpncpy(dst, src, n)
#endif
#endif

/* For utf8ncpy: copies the bytes of src before its terminator, at most n,
 * zero-fills the rest of the n bytes of dst, and returns how many it
 * copied. Safe: stpncpy (or strnlen) reads no byte past the terminator or
 * at n. Faster: one pass of the C library, a vector at a time, copies and
 * fills. gcc's -Wstringop-overread and -Wstringop-truncation take a bound
 * above a short source's size for an error, though the copy stops at its
 * terminator, and without stpncpy (Windows) -Wstringop-overflow takes the
 * fill of n - i bytes for one larger than any object: they are silenced here
 * alone. */
#if defined(__GNUC__) && !defined(__clang__)
#if __GNUC__ >= 11
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#pragma GCC diagnostic ignored "-Wstringop-truncation"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#define UTF8_PRIV_POP_DIAGNOSTIC
#endif
#endif
UTF8_PRIV_INLINE size_t utf8_kern_copy_fill(utf8_int8_t *dst,
                                            const utf8_int8_t *src,
                                            size_t n) {
  size_t i = 0;
#if !defined(UTF8_NO_KERNELS) && defined(UTF8_PRIV_STPNCPY)
  i = UTF8_PRIV_CAST(size_t, UTF8_PRIV_STPNCPY(dst, src, n) - dst);
#elif !defined(UTF8_NO_KERNELS)
  i = utf8_kern_strnlen(src, n);
  memcpy(dst, src, i);
  memset(dst + i, 0, n - i);
#else
  size_t k;
  for (; i < n && src[i] != 0; i++) {
    dst[i] = src[i];
  }
  for (k = i; k < n; k++) {
    dst[k] = 0;
  }
#endif
  return i;
}
#if defined(UTF8_PRIV_POP_DIAGNOSTIC)
#pragma GCC diagnostic pop
#undef UTF8_PRIV_POP_DIAGNOSTIC
#endif

#endif /* !UTF8_INTERFACE_ONLY */

#if defined(__cplusplus)
}
#endif

#undef UTF8_PRIV_API
#undef UTF8_PRIV_INLINE
#undef UTF8_PRIV_CAST
#undef UTF8_PRIV_NULL
#undef UTF8_PRIV_CASE_PAIRS
#undef UTF8_PRIV_HIGH_BITS
#undef UTF8_PRIV_LOW_BITS
#undef UTF8_PRIV_ONES
#undef UTF8_PRIV_STRNLEN
#undef UTF8_PRIV_STPNCPY
#undef UTF8_PRIV_SSE2
#undef UTF8_PRIV_NEON
#undef UTF8_PRIV_WORDS
#undef UTF8_PRIV_MASKS

#endif /* UTF8_H_INCLUDED */
