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
 * are utf8_int32_t. Malformed UTF-8 is never rejected except by the
 * validations; every other function treats it by fixed byte rules, told below.
 * Bounds: no function reads beyond a string's terminator, not even inside a
 * multi-byte sequence that the terminator cuts short, a function with a
 * byte limit n reads nothing at or beyond n bytes, and a counted form
 * nothing outside its size bytes. Callers pass valid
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
 *   UTF8_KERNELS     the form of the kernels (see Forms below): auto (the
 *                    default), plain, words, sse2, avx2, avx512 or neon; any
 *                    other value is an error, as is a form the target lacks.
 *                    The results are the same in every form, only the
 *                    speed differs.
 *   UTF8_NO_KERNELS  the same as UTF8_KERNELS=plain (kept from earlier
 *                    versions).
 *   UTF8_HEADER_FILE the name by which the header includes itself for its
 *                    kernels, "utf8.h" by default: a copy under another
 *                    name is included with it set to that name
 *                    (#define UTF8_HEADER_FILE "my_utf8.h"); without it
 *                    such a copy stops with an #error.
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
 * Forms. The kernels (the fast paths at the end of the header) come in one
 * form per unit, chosen by UTF8_KERNELS. Length, validation, the
 * case-insensitive comparisons, the spans and utf8casestr pass over blocks
 * of bytes; an input of which fewer than 256 bytes are known to lie before
 * its end takes blocks of 16 bytes, a longer one the form's widest blocks.
 * After the #include, UTF8_KERNELS_FORM is a string naming the form that
 * this unit compiled (the name in the second column):
 *
 *   UTF8_KERNELS   form      blocks           target
 *   auto           dispatch  16: SSE2; from   x86-64 or x86 with SSE2, GCC
 *                            256: AVX-512BW,  or Clang; the processor is
 *                            AVX2 or SSE2,    asked at the start of each long
 *                            the widest the   input (the compiler's CPU
 *                            processor has    builtin keeps its own state)
 *                  avx512    as avx512 below  the same, with -mavx512bw
 *                  neon      16: NEON         AArch64, GCC or Clang
 *                  words     16: two words    other little-endian targets,
 *                            of eight bytes   and MSVC
 *                  clib      none             big-endian targets: the C
 *                                             library's string functions
 *                                             alone
 *   plain          plain     none             any: byte loops only, not
 *                                             even the C library's
 *   words          words     as above         little-endian targets, MSVC
 *   sse2           sse2      16: SSE2         x86 with SSE2, GCC or Clang
 *   avx2           avx2      16: SSE2; from   the same; the processor must
 *                            256: AVX2        have AVX2 (not asked)
 *   avx512         avx512    16: SSE2; from   the same; the processor must
 *                            256: AVX-512BW   have AVX-512BW (not asked)
 *   neon           neon      as above         AArch64, GCC or Clang
 *
 * Three forms of a string. Most functions take a zero-terminated string.
 * Those with the n prefix (utf8nlen, utf8ncmp, ...) read at most n bytes
 * and still stop at a terminator. Those with the mem prefix (utf8memlen,
 * utf8memcmp, ..., after memchr and memcmp) take a pointer and a byte count
 * (size): all size bytes are readable, nothing after them is read, no
 * terminator is needed, and a zero byte among them is the character U+0000
 * (it cuts short a sequence whose lead byte announces more, as the
 * terminator does). On bytes without a zero byte, each mem form gives what
 * its terminated twin gives on the same bytes followed by a terminator; one
 * rule serves both.
 * Null pointers: a counted form takes a null pointer with a count of 0 (an
 * empty view) and no other; a null pointer with a count above 0, and a
 * null terminated string, are not allowed (some functions crash on them).
 * This holds for every function of the header.
 *   the text is                                          use
 *   a C string (zero-terminated)                         utf8len, utf8cmp
 *   a C string of which at most n bytes may be read      utf8nlen, utf8ncmp
 *   bytes and their count: a string_view, a read()       utf8memlen,
 *     buffer, a mapped file, a packet; zero bytes inside   utf8memcmp
 * A C++17 layer over the mem forms (std::string_view, code-point views) is
 * in utf8.hpp beside this header.
 *
 * Version: UTF8_VERSION_MAJOR, _MINOR and _PATCH, and UTF8_VERSION as one
 * number, MAJOR * 10000 + MINOR * 100 + PATCH (10200 for 1.2.0).
 *
 * The header has three parts: the interface (every function with its rule,
 * by family), the rule bodies (each function as its plain rule, in the same
 * order) and the kernels (the internal helpers that make some of the bodies
 * fast). The block kernels stand after the include guard, at the end: the
 * kernel part includes the header again, by the name UTF8_HEADER_FILE,
 * once per width of block. Names beginning with utf8_priv_ or utf8_kern_,
 * and macros beginning with UTF8_PRIV_, are internal.
 */
#ifndef UTF8_H_INCLUDED
#define UTF8_H_INCLUDED

#define UTF8_VERSION_MAJOR 1
#define UTF8_VERSION_MINOR 4
#define UTF8_VERSION_PATCH 0
#define UTF8_VERSION                                                           \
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
#if defined(UTF8_INTERFACE_ONLY)
#if defined(UTF8_STATIC)
/* clang-format off */
#error "utf8.h: UTF8_INTERFACE_ONLY and UTF8_STATIC exclude each other (a static function is defined in each unit that calls it)"
/* clang-format on */
#endif
#if defined(_WIN32) || defined(__CYGWIN__)
/* clang-format off */
#error "utf8.h: UTF8_INTERFACE_ONLY needs weak definitions that other object files find: on Windows (PE/COFF) GNU ld does not resolve them, and MSVC need not emit its __inline ones"
/* clang-format on */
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

/* As utf8codepoint on the size bytes at str: the end of the size bytes and
 * a zero byte (the character U+0000, never part of a longer one) cut a
 * sequence short as the terminator does. Reads at most 4 bytes and none at
 * or beyond size; size 0 stores 0 and returns str. */
UTF8_PRIV_API utf8_int8_t *utf8memcodepoint(const utf8_int8_t *str, size_t size,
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
 * first disagreeing code point of src1 minus that of src2. A decoded 0 ends
 * a string: the terminator, an overlong zero (C0 80), or a lead byte C0,
 * E0 or F0 that the terminator cuts short. Reads up to each terminator at
 * most. */
UTF8_PRIV_API int utf8casecmp(const utf8_int8_t *src1, const utf8_int8_t *src2);

/* As utf8casecmp on size1 bytes at src1 and size2 bytes at src2, decoded by
 * utf8memcodepoint. A string ends at its size, or at any decoded 0 that is
 * not a zero byte: an overlong zero (C0 80), or a lead byte C0, E0 or F0
 * that the size or a zero byte cuts short (C0 00 41 ends at C0). A zero
 * byte is the character U+0000; against the end of the other string it
 * orders after it: -1 when src1 ends where src2 has a zero byte, 1 the
 * other way round. Reads no byte at or beyond either size. */
UTF8_PRIV_API int utf8memcasecmp(const utf8_int8_t *src1, size_t size1,
                                 const utf8_int8_t *src2, size_t size2);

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
UTF8_PRIV_API utf8_int8_t *utf8catcodepoint(utf8_int8_t *str, utf8_int32_t chr,
                                            size_t n);

/* Decodes the character at str as utf8codepoint does, stores it in
 * *out_codepoint, and returns the start of the character BEFORE str: one
 * byte back, then back over continuation bytes. The step back has no limit:
 * str must lie after the first byte of a string that does not begin with a
 * continuation byte. */
UTF8_PRIV_API utf8_int8_t *utf8rcodepoint(const utf8_int8_t *str,
                                          utf8_int32_t *out_codepoint);

/* The last character of the size bytes at str and where it begins: from
 * str + size one byte back, then back over continuation bytes but never
 * before str (utf8rcodepoint's step back, bounded). Stores the code point
 * that utf8memcodepoint decodes from that character's bytes alone and
 * returns its first byte; size 0 stores 0 and returns str. Reads only the
 * size bytes. Stepping back from the end this way visits the characters of
 * the continuation walk (a byte and the continuation bytes after it). */
UTF8_PRIV_API utf8_int8_t *utf8memrcodepoint(const utf8_int8_t *str,
                                             size_t size,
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

/* As utf8lwr on the size bytes at str, decoded by utf8memcodepoint: a zero
 * byte is passed over; the walk stops at size or at a decoded 0 that is
 * not a zero byte (an overlong zero, or C0, E0 or F0 cut short by the size
 * or a zero byte: C0 00 61 stays as it is); a last character cut short by
 * size stays as it is. Reads and writes only
 * the size bytes. */
UTF8_PRIV_API void utf8memlwr(utf8_int8_t *str, size_t size);

/* As utf8memlwr, with the upper-case forms. */
UTF8_PRIV_API void utf8memupr(utf8_int8_t *str, size_t size);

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

/* As utf8cmp on size1 bytes at src1 and size2 bytes at src2: the end of the
 * shorter string orders as the terminator would (above 0x80-0xFF, below
 * 0x01-0x7F) and just below a zero byte. So a string orders before a longer
 * string it begins when the longer one goes on with a byte 0x00-0x7F, and
 * after it when it goes on with 0x80-0xFF: 41 against 41 80 gives 1. (The
 * C++ layer's utf8::compare orders as std::string does, a text before every
 * longer text it begins.) Returns -1, 0 or 1; reads no byte at or beyond
 * either size. */
UTF8_PRIV_API int utf8memcmp(const utf8_int8_t *src1, size_t size1,
                             const utf8_int8_t *src2, size_t size2);

/* As utf8casecmp within n bytes. When n ends inside the next character of
 * either string, the two lead bytes are compared by their class bits alone
 * (masked with 0xE0, 0xF0 or 0xF8, tested in that order). n counts down by
 * the encoded size of src1's code point, never by less than either string
 * advanced, and the comparison ends, equal so far, when it reaches 0; so no
 * byte at or beyond n is read, malformed input included. */
UTF8_PRIV_API int utf8ncasecmp(const utf8_int8_t *src1, const utf8_int8_t *src2,
                               size_t n);

/* ---- Searching --------------------------------------------------------- */
/* Two ways to step through a string: the lead step (as many bytes as the
 * lead byte announces, never past the terminator) and the continuation walk
 * (one byte and the continuation bytes right after it). A set (accept,
 * reject) is divided into members by the continuation walk; a member stands
 * at a position when its own bytes do. The searches read each string up to
 * its terminator at most and return positions inside the searched string.
 * Every search is linear in the lengths of its strings: where attempts keep
 * comparing most of the needle, the two-way method takes over. The set
 * searches index the set once per call (on the stack, about 28 KiB), so
 * that a character of the text costs the same whatever the set's size; a
 * set the index cannot hold (more than 2048 members of four bytes beyond
 * sixteen rows of first bytes, or of five or more bytes, or a member longer
 * than 16 bytes) is walked member by member at each character. */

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
UTF8_PRIV_API size_t utf8spn(const utf8_int8_t *src, const utf8_int8_t *accept);

/* The number of characters (by the continuation walk) at the start of src
 * before the first one at which a member of reject stands. */
UTF8_PRIV_API size_t utf8cspn(const utf8_int8_t *src,
                              const utf8_int8_t *reject);

/* Counted forms: the string (and the needle or set) is a pointer and a byte
 * count; every counted byte is readable, no terminator is needed or read,
 * and a zero byte is the character U+0000, which (like the terminator)
 * cuts short a sequence whose lead byte announces more. On bytes without a
 * zero byte each gives what its terminated twin gives on the same bytes
 * followed by a terminator. Each reads within its counts only, and returns
 * a position from the string's start to its end (start + size) or null. In
 * the continuation walk a zero byte is a character like any other, with the
 * continuation bytes right after it: utf8memcspn on 00 80 80 41 with the
 * reject set "A" gives 1. */

/* As utf8chr. chr 0 finds the first zero byte, or else src + size, where
 * the twin finds its terminator. */
UTF8_PRIV_API utf8_int8_t *utf8memchr(const utf8_int8_t *src, size_t size,
                                      utf8_int32_t chr);

/* As utf8rchr. chr 0 finds the last zero byte, or else src + size. */
UTF8_PRIV_API utf8_int8_t *utf8memrchr(const utf8_int8_t *src, size_t size,
                                       utf8_int32_t chr);

/* As utf8str; haystack when needle_size is 0. Zero bytes in the needle
 * match zero bytes in the haystack. */
UTF8_PRIV_API utf8_int8_t *utf8memstr(const utf8_int8_t *haystack,
                                      size_t haystack_size,
                                      const utf8_int8_t *needle,
                                      size_t needle_size);

/* As utf8casestr; haystack when needle_size is 0. U+0000 is a character
 * like any other; a decoded 0 that is not a zero byte (C0 80, or C0, E0
 * or F0 cut short) still ends its side. */
UTF8_PRIV_API utf8_int8_t *utf8memcasestr(const utf8_int8_t *haystack,
                                          size_t haystack_size,
                                          const utf8_int8_t *needle,
                                          size_t needle_size);

/* As utf8pbrk, with the set of accept_size bytes (a zero byte in it is a
 * member). */
UTF8_PRIV_API utf8_int8_t *utf8mempbrk(const utf8_int8_t *str, size_t size,
                                       const utf8_int8_t *accept,
                                       size_t accept_size);

/* As utf8spn, with the set of accept_size bytes. */
UTF8_PRIV_API size_t utf8memspn(const utf8_int8_t *src, size_t size,
                                const utf8_int8_t *accept, size_t accept_size);

/* As utf8cspn, with the set of reject_size bytes. */
UTF8_PRIV_API size_t utf8memcspn(const utf8_int8_t *src, size_t size,
                                 const utf8_int8_t *reject, size_t reject_size);

/* ---- Length, size, validation and repair ------------------------------- */

/* The number of characters in str: utf8nlen without a limit. */
UTF8_PRIV_API size_t utf8len(const utf8_int8_t *str);

/* The number of characters among the first n bytes of str. Each takes as
 * many bytes as its lead byte announces (1 for continuation bytes and
 * 0xF8-0xFF), whatever they hold; one whose announced length runs past n is
 * not counted; one cut short by the terminator counts. Reads no byte at or
 * beyond n, nor past the terminator. */
UTF8_PRIV_API size_t utf8nlen(const utf8_int8_t *str, size_t n);

/* The number of characters in the size bytes at str, by the rule of utf8len:
 * each takes as many bytes as its lead byte announces; one that the end or
 * a zero byte cuts short counts, and a zero byte is a character. Reads only
 * the size bytes. */
UTF8_PRIV_API size_t utf8memlen(const utf8_int8_t *str, size_t size);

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

/* As utf8nvalid with n = size, where a zero byte is the valid U+0000: null
 * when the size bytes at str are valid UTF-8, else the first byte of the
 * first invalid sequence. Reads only the size bytes. */
UTF8_PRIV_API utf8_int8_t *utf8memvalid(const utf8_int8_t *str, size_t size);

/* Validation by the Unicode definition of well-formed UTF-8, which is
 * stricter than utf8memvalid's rule: a sequence is well-formed when it is
 * 00-7F; C2-DF then 80-BF; E0 then A0-BF, E1-EC or EE-EF then 80-BF, or ED
 * then 80-9F (no surrogate), each then 80-BF; F0 then 90-BF, F1-F3 then
 * 80-BF, or F4 then 80-8F (nothing above U+10FFFF), each then two of
 * 80-BF. So no overlong form, no surrogate, no value above U+10FFFF, no
 * sequence cut short by the end, no stray continuation byte and no byte
 * C0, C1 or F5-FF is well-formed. A zero byte is the well-formed U+0000.
 * Null when the size bytes at str are well-formed, else the first byte of
 * the first ill-formed sequence. Reads only the size bytes. */
UTF8_PRIV_API utf8_int8_t *utf8memstrictvalid(const utf8_int8_t *str,
                                              size_t size);

/* Decodes the character at str by the rule of utf8memstrictvalid: when the
 * size bytes at str begin with a well-formed sequence, stores its code
 * point and returns the position after it; else stores -1 and returns the
 * position after the maximal subpart of the ill-formed sequence, the
 * longest run of bytes at str that begins some well-formed sequence, or
 * the one byte at str where there is none (so 1-3 bytes: E0 A0 41 gives 2,
 * E0 80 gives 1, F4 90 gives 1, C0 AF gives 1). Each maximal subpart is
 * what a decoder replaces with one U+FFFD. Size 0 stores 0 and returns
 * str. Reads at most 4 bytes and none at or beyond size. */
UTF8_PRIV_API utf8_int8_t *utf8memstrictcodepoint(const utf8_int8_t *str,
                                                  size_t size,
                                                  utf8_int32_t *out_codepoint);

/* Repairs str in place in one pass: each byte of a broken sequence (a lead
 * byte without all its continuation bytes, a stray continuation byte, a byte
 * 0xF8-0xFF) becomes the low eight bits of replacement; complete sequences
 * are rewritten in their shortest form (an overlong zero ends the string).
 * The string never grows. Returns 0, or -1 with str untouched when
 * replacement is negative or greater than 127 (no byte outside ASCII can
 * stand alone in valid UTF-8). */
UTF8_PRIV_API int utf8makevalid(utf8_int8_t *str,
                                const utf8_int32_t replacement);

/* Repairs the size bytes at str in place by the rules of utf8makevalid (a
 * zero byte stays; an overlong zero becomes one and the repair goes on) and
 * returns the end of the repaired bytes, at most str + size: the repaired
 * string has (end - str) bytes, the same bytes utf8makevalid writes before
 * its terminator. Writes no terminator; the bytes from end to str + size
 * keep what they held. Returns null, with str untouched, for a replacement
 * outside 0-127; that is its only error, known from the replacement before
 * the call. An empty view gives str back, which for a null str (size 0) is
 * null as well: with a replacement in 0-127 a null result means 0 bytes,
 * never an error. Reads and writes only the size bytes. */
UTF8_PRIV_API utf8_int8_t *utf8memmakevalid(utf8_int8_t *str, size_t size,
                                            utf8_int32_t replacement);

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

/* A new buffer from malloc of size + 1 bytes: the size bytes at src (zero
 * bytes included) and a terminator, so that it serves as a counted and,
 * without zero bytes inside, as a terminated string; null when malloc gives
 * null. Reads only the size bytes. A counted string has no counted copy or
 * concatenation: with both sizes known, memcpy does it. */
UTF8_PRIV_API utf8_int8_t *utf8memdup(const utf8_int8_t *src, size_t size);

/* As utf8memdup, allocated as utf8dup_ex allocates (size + 1 bytes). */
UTF8_PRIV_API utf8_int8_t *
utf8memdup_ex(const utf8_int8_t *src, size_t size,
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

/* The end of a string for the rule bodies that serve both forms: a
 * terminated string ends at its zero byte (end is NULL); a counted one ends
 * at end, and a zero byte inside it is the character U+0000. */
UTF8_PRIV_INLINE int utf8_priv_at_end(const utf8_int8_t *p,
                                      const utf8_int8_t *end) {
  return end ? p >= end : *p == '\0';
}

/* A rule body that serves both forms, inlined whole into each so that the
 * terminated form's end tests fold to the plain zero test. */
#if defined(__GNUC__)
#define UTF8_PRIV_SHARED UTF8_PRIV_INLINE __attribute__((always_inline))
#else
#define UTF8_PRIV_SHARED UTF8_PRIV_INLINE
#endif

/* 1 where a sequence at p is cut short before its byte i: where avail
 * bytes (SIZE_MAX for a terminated string) end, or at a zero byte (the
 * terminator, or a U+0000 of its own in a counted string). */
UTF8_PRIV_INLINE int utf8_priv_cut(const utf8_int8_t *p, size_t i,
                                   size_t avail) {
  return i >= avail || p[i] == '\0';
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

/* ---- Kernels: the entry points of the rule bodies and their state ----- */
/* Defined in the kernel section at the end; their state is defined here,
 * since the rule bodies hold it. */

typedef struct utf8_kern_window utf8_kern_window;
typedef struct utf8_kern_casestr utf8_kern_casestr;
typedef struct utf8_kern_search utf8_kern_search;
typedef struct utf8_kern_set utf8_kern_set;
typedef struct utf8_kern_index utf8_kern_index;
UTF8_PRIV_INLINE size_t utf8_kern_strnlen(const utf8_int8_t *str, size_t n);
UTF8_PRIV_INLINE size_t utf8_kern_agree(const utf8_int8_t *src1,
                                        const utf8_int8_t *src2, size_t n,
                                        utf8_kern_window *window);
UTF8_PRIV_INLINE size_t utf8_kern_agree_by(const utf8_int8_t *src1,
                                           const utf8_int8_t *src2, size_t n,
                                           int sized, utf8_kern_window *window);
UTF8_PRIV_INLINE size_t utf8_kern_ascii_case_run(utf8_int8_t *str,
                                                 const utf8_int8_t *end,
                                                 int to_upper);
UTF8_PRIV_INLINE size_t utf8_kern_equal_prefix(const utf8_int8_t *src1,
                                               const utf8_int8_t *src2,
                                               size_t n);
UTF8_PRIV_INLINE size_t utf8_kern_first_diff(const utf8_int8_t *a,
                                             const utf8_int8_t *b, size_t n);
/* The searches' kernels: the haystack p to end, the needle to its end (a
 * terminated string's end is its terminator). */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_next_attempt(const utf8_int8_t *p, const utf8_int8_t *end,
                       const utf8_int8_t *needle, const utf8_int8_t *needle_end,
                       utf8_kern_search *search);
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_find_bytes(const utf8_int8_t *p, const utf8_int8_t *end,
                     const utf8_int8_t *needle, const utf8_int8_t *needle_end);
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_first_bytes(const utf8_int8_t *haystack, const utf8_int8_t *needle,
                      size_t m);
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_first_candidate(const utf8_int8_t *p, const utf8_int8_t *end,
                          const utf8_int8_t *needle, size_t m);
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_reached_before(const utf8_int8_t *from, const utf8_int8_t *to);
UTF8_PRIV_INLINE int utf8_kern_found_at(const utf8_int8_t *from,
                                        const utf8_int8_t *first,
                                        const utf8_int8_t *end,
                                        const utf8_int8_t *needle, size_t m);
UTF8_PRIV_INLINE void utf8_kern_casestr_init(utf8_kern_casestr *search,
                                             const utf8_int8_t *needle,
                                             const utf8_int8_t *needle_end,
                                             const utf8_int8_t *haystack);
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_casestr_next(const utf8_int8_t *p, const utf8_int8_t *end,
                       utf8_kern_casestr *search);
UTF8_PRIV_INLINE int utf8_kern_rchr_byte(const utf8_int8_t *src,
                                         const utf8_int8_t *end,
                                         utf8_int8_t key,
                                         const utf8_int8_t **last);
UTF8_PRIV_INLINE void utf8_kern_set_init(utf8_kern_set *set,
                                         const utf8_int8_t *members,
                                         const utf8_int8_t *members_end,
                                         int terminated);
UTF8_PRIV_INLINE size_t utf8_kern_set_find(const utf8_kern_set *set,
                                           const utf8_int8_t *p, size_t avail,
                                           int terminated, size_t *chars);
UTF8_PRIV_INLINE size_t utf8_kern_set_span(const utf8_kern_set *set,
                                           const utf8_int8_t *p, size_t avail,
                                           size_t *chars);
UTF8_PRIV_INLINE size_t utf8_kern_cspn_ascii(const utf8_int8_t *src,
                                             const utf8_kern_set *set);
UTF8_PRIV_INLINE size_t utf8_kern_spn_ascii(const utf8_int8_t *src,
                                            const utf8_kern_set *set);
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_pbrk_ascii(const utf8_int8_t *str, const utf8_kern_set *set);
UTF8_PRIV_INLINE size_t utf8_kern_lead_run(const utf8_int8_t *p,
                                           const utf8_int8_t *end,
                                           utf8_kern_window *window, int check,
                                           size_t *chars);
UTF8_PRIV_INLINE size_t utf8_kern_short_run(const utf8_int8_t *p,
                                            const utf8_int8_t *end,
                                            utf8_kern_window *window, int check,
                                            size_t *chars);
UTF8_PRIV_INLINE size_t utf8_kern_strict_valid_run(const utf8_int8_t *p,
                                                   const utf8_int8_t *end);
UTF8_PRIV_INLINE size_t utf8_kern_copy_fill(utf8_int8_t *dst,
                                            const utf8_int8_t *src, size_t n);
/* The same steps over counted strings: p (or str) to end, the needle or
 * set to its own end; a zero byte is a byte like any other. */
UTF8_PRIV_INLINE int utf8_kern_ascii_set_mem(uint32_t bits[4],
                                             utf8_int8_t bytes[4],
                                             const utf8_int8_t *set,
                                             const utf8_int8_t *set_end);
UTF8_PRIV_INLINE size_t utf8_kern_cspn_ascii_mem(const utf8_int8_t *src,
                                                 const utf8_int8_t *end,
                                                 const uint32_t bits[4],
                                                 const utf8_int8_t bytes[4],
                                                 int members, size_t *chars);
UTF8_PRIV_INLINE size_t utf8_kern_spn_ascii_mem(const utf8_int8_t *src,
                                                const utf8_int8_t *end,
                                                const uint32_t bits[4]);


/* The state of a block kernel over one string (or, for the comparisons, two
 * strings at the same offsets): see "The window" in the kernel section.
 * A rule body starts it by one of the two constructors below. */
struct utf8_kern_window {
  const utf8_int8_t *start;
  size_t end;
  size_t reach;
  size_t retry;
  size_t gap;
};

/* The window over a terminated string from str: nothing known yet, the
 * first bound 64 bytes ahead, no block before 16 bytes. */
UTF8_PRIV_INLINE utf8_kern_window
utf8_kern_window_terminated(const utf8_int8_t *str) {
  utf8_kern_window window;
  window.start = str;
  window.end = 0;
  window.reach = 64;
  window.retry = 16;
  window.gap = 0;
  return window;
}

/* The window over the size bytes of a counted string from str: all known,
 * never bounded, blocks from where the three bytes before them lie inside
 * the string (the plain form's kernel puts them out of reach at once). */
UTF8_PRIV_INLINE utf8_kern_window
utf8_kern_window_counted(const utf8_int8_t *str, size_t size) {
  utf8_kern_window window;
  window.start = str;
  window.end = size;
  window.reach = 0;
  window.retry = 3;
  window.gap = 0;
  return window;
}
/* The back-off of a search for attempts: where a run of blocks found a
 * candidate at once, the attempts up to plain_until are left to the rule
 * body (gap bytes, doubled at each such run, 0 after a run that passed a
 * block), so that text full of false candidates costs the plain loop and
 * little more; on is 0 where the needle gets no kernel at all. */
struct utf8_kern_search {
  const utf8_int8_t *plain_until;
  size_t gap;
  unsigned streak; /* runs in a row that found a candidate at once */
  int on;
};

/* What utf8casestr's search for attempts learnt from the needle (see
 * utf8_kern_casestr_init), and its back-off. */
struct utf8_kern_casestr {
  utf8_int32_t first;
  utf8_int8_t bytes[8];
  utf8_kern_search back_off;
  utf8_int8_t lead[3], mask[3], value[3];
  utf8_int8_t next, next_fold;
};

/* A set string with what the kernels learnt about it. */
/* The index of a set: see utf8_kern_index_init in the kernel section. */
struct utf8_kern_index {
  const utf8_int8_t *set;   /* the members, for the bytes of long keys */
  uint32_t one[8];          /* the members of one byte, by byte */
  uint32_t alone[8];        /* of those, the bytes that begin no longer kept
                             member */
  uint32_t firsts[8];       /* the first bytes of the kept members */
  uint32_t lengths_of[256]; /* bit n: a kept member of n bytes begins with
                               the byte (set where firsts has it) */
  size_t first_count;       /* those bytes, in first_list */
  utf8_int8_t first_list[257];
  uint32_t two_rows[8];    /* the first bytes whose row in two is in use */
  uint64_t two[256];       /* the members of two bytes, a row per first byte */
  unsigned rows;           /* the rows in use */
  uint32_t row_tag[16];    /* the length and first byte(s) of each row */
  unsigned char row3[256]; /* the row of three bytes by first byte, plus 1
                              (set where firsts has it) */
  uint64_t row_words[16];  /* bit n: word n of the row is in use */
  uint64_t row[16][64];    /* members of three or four bytes, 4096 bits a row
                             (a word cleared when first used) */
  size_t keys;             /* the keys in use */
  uint64_t key[2048];      /* other members, sorted: four bytes, length (5
                             bits) and the member's offset in the set (27) */
};

struct utf8_kern_set {
  const utf8_int8_t *members;
  int ascii_only;   /* a terminated set whose every byte is below 0x80 */
  int indexed;      /* index holds the set */
  int by_firsts;    /* a terminated indexed set, no member starting with a
                     continuation byte */
  uint32_t bits[4]; /* the bytes of an ASCII set */
  utf8_kern_index index;
};

/* ---- Decoding, case mapping and case-insensitive comparison ------------ */

/* The decoding of utf8codepoint and utf8memcodepoint: a sequence ends early
 * where utf8_priv_cut says; str lies before the end. */
UTF8_PRIV_SHARED const utf8_int8_t *
utf8_priv_decode(const utf8_int8_t *str, const utf8_int8_t *end,
                 utf8_int32_t *out_codepoint) {
  unsigned b0 = utf8_priv_byte(str);
  size_t size, avail;
  utf8_int32_t cp;
  size_t i;

  if (b0 < 0x80) {
    *out_codepoint = UTF8_PRIV_CAST(utf8_int32_t, b0);
    return str + 1;
  }
  size = utf8_priv_lead_size(b0);
  if (size == 1) {
    *out_codepoint = utf8_priv_sbyte(str); /* a byte that begins nothing */
    return str + 1;
  }
  /* Lead payload: 5, 4 or 3 bits for two, three or four bytes. */
  cp = UTF8_PRIV_CAST(utf8_int32_t, b0 & (0x7Fu >> size));
  avail = end != UTF8_PRIV_NULL ? UTF8_PRIV_CAST(size_t, end - str) : SIZE_MAX;
  for (i = 1; i < size; i++) {
    if (utf8_priv_cut(str, i, avail)) {
      *out_codepoint = cp << (6 * (size - i)); /* cut short: zero bits */
      return str + i;
    }
    cp = (cp << 6) |
         UTF8_PRIV_CAST(utf8_int32_t, utf8_priv_byte(str + i) & 0x3F);
  }
  *out_codepoint = cp;
  return str + size;
}

UTF8_PRIV_API utf8_int8_t *utf8codepoint(const utf8_int8_t *str,
                                         utf8_int32_t *out_codepoint) {
  return utf8_priv_unconst(
      utf8_priv_decode(str, UTF8_PRIV_NULL, out_codepoint));
}

UTF8_PRIV_API utf8_int8_t *utf8memcodepoint(const utf8_int8_t *str, size_t size,
                                            utf8_int32_t *out_codepoint) {
  if (size == 0) {
    *out_codepoint = 0;
    return utf8_priv_unconst(str);
  }
  return utf8_priv_unconst(utf8_priv_decode(str, str + size, out_codepoint));
}

/* Single case pairs that no range rule covers: capital, small. The lower-case
 * mapping reads them right to left, the upper-case mapping left to right.
 * The two theta pairs hold only in one direction: UTF8_PRIV_ONE_WAY_TO_SMALL
 * and UTF8_PRIV_ONE_WAY_TO_CAPITAL. */
/* clang-format off */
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
/* clang-format on */
#define UTF8_PRIV_ONE_WAY_TO_SMALL(X) X(0x03F4, 0x03B8)
#define UTF8_PRIV_ONE_WAY_TO_CAPITAL(X) X(0x0398, 0x03D1)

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
#define UTF8_PRIV_TO_SMALL(capital, small)                                     \
  case capital:                                                                \
    return small;
    UTF8_PRIV_CASE_PAIRS(UTF8_PRIV_TO_SMALL)
    UTF8_PRIV_ONE_WAY_TO_SMALL(UTF8_PRIV_TO_SMALL)
#undef UTF8_PRIV_TO_SMALL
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
#define UTF8_PRIV_TO_CAPITAL(capital, small)                                   \
  case small:                                                                  \
    return capital;
    UTF8_PRIV_CASE_PAIRS(UTF8_PRIV_TO_CAPITAL)
    UTF8_PRIV_ONE_WAY_TO_CAPITAL(UTF8_PRIV_TO_CAPITAL)
#undef UTF8_PRIV_TO_CAPITAL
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

/* The character at src of utf8casecmp and utf8memcasecmp: stores its code
 * point in *cp (0 at the end) and returns where the next one begins, null
 * where the string ends: at the end, or at a decoded 0 other than a zero
 * byte inside a counted string. */
UTF8_PRIV_SHARED const utf8_int8_t *utf8_priv_case_next(const utf8_int8_t *src,
                                                        const utf8_int8_t *end,
                                                        utf8_int32_t *cp) {
  const utf8_int8_t *next;
  if (utf8_priv_at_end(src, end)) {
    *cp = 0;
    return UTF8_PRIV_NULL;
  }
  next = utf8_priv_decode(src, end, cp);
  return *cp == 0 && (end == UTF8_PRIV_NULL || *src != 0) ? UTF8_PRIV_NULL
                                                          : next;
}

/* The comparison of utf8casecmp (ends null) and utf8memcasecmp. */
UTF8_PRIV_SHARED int utf8_priv_casecmp(const utf8_int8_t *src1,
                                       const utf8_int8_t *end1,
                                       const utf8_int8_t *src2,
                                       const utf8_int8_t *end2) {
  /* A counted pair's window knows the common bytes from the start (reach 0:
   * never bounded, so a zero byte inside does not stop the blocks). */
  utf8_kern_window window = utf8_kern_window_terminated(src1);
  if (end1 != UTF8_PRIV_NULL) {
    size_t size1 = UTF8_PRIV_CAST(size_t, end1 - src1);
    size_t size2 = UTF8_PRIV_CAST(size_t, end2 - src2);
    window.end = size1 < size2 ? size1 : size2;
    window.reach = 0;
    window.retry = 3;
  }
  for (;;) {
    utf8_int32_t cp1, cp2;
    const utf8_int8_t *next1, *next2;
    int diff;
    size_t limit = SIZE_MAX, skip;
    if (end1 != UTF8_PRIV_NULL) {
      size_t left1 = UTF8_PRIV_CAST(size_t, end1 - src1);
      size_t left2 = UTF8_PRIV_CAST(size_t, end2 - src2);
      limit = left1 < left2 ? left1 : left2;
    }
    /* KERNEL: pass over the bytes at which the two agree. */
    skip = utf8_kern_agree_by(src1, src2, limit, 0, &window);
    next1 = utf8_priv_case_next(src1 + skip, end1, &cp1);
    next2 = utf8_priv_case_next(src2 + skip, end2, &cp2);
    if (next1 == UTF8_PRIV_NULL && next2 == UTF8_PRIV_NULL) {
      return 0;
    }
    /* The end against a U+0000 inside a counted string: the shorter first. */
    if (next1 == UTF8_PRIV_NULL && cp2 == 0) {
      return -1;
    }
    if (next2 == UTF8_PRIV_NULL && cp1 == 0) {
      return 1;
    }
    diff = utf8_priv_case_diff(cp1, cp2);
    if (diff != 0 || next1 == UTF8_PRIV_NULL || next2 == UTF8_PRIV_NULL) {
      return diff;
    }
    if (next1 - src1 != next2 - src2) {
      window.end = 0; /* the offsets part: what the window knew is void */
    }
    src1 = next1;
    src2 = next2;
  }
}

UTF8_PRIV_API int utf8casecmp(const utf8_int8_t *src1,
                              const utf8_int8_t *src2) {
  return utf8_priv_casecmp(src1, UTF8_PRIV_NULL, src2, UTF8_PRIV_NULL);
}

UTF8_PRIV_API int utf8memcasecmp(const utf8_int8_t *src1, size_t size1,
                                 const utf8_int8_t *src2, size_t size2) {
  /* An empty string may be a null pointer: none of its bytes is read. */
  size1 = src1 != UTF8_PRIV_NULL ? size1 : 0;
  size2 = src2 != UTF8_PRIV_NULL ? size2 : 0;
  src1 = size1 != 0 ? src1 : "";
  src2 = size2 != 0 ? src2 : "";
  return utf8_priv_casecmp(src1, src1 + size1, src2, src2 + size2);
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

UTF8_PRIV_API utf8_int8_t *utf8catcodepoint(utf8_int8_t *str, utf8_int32_t chr,
                                            size_t n) {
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

/* The step back of utf8rcodepoint and utf8memrcodepoint from p: one byte
 * back, then back over continuation bytes, but not before start (null: no
 * limit). */
UTF8_PRIV_SHARED const utf8_int8_t *
utf8_priv_step_back(const utf8_int8_t *p, const utf8_int8_t *start) {
  const utf8_int8_t *s = p - 1;
  while ((start == UTF8_PRIV_NULL || s > start) &&
         utf8_priv_is_continuation(utf8_priv_byte(s))) {
    s--;
  }
  return s;
}

UTF8_PRIV_API utf8_int8_t *utf8rcodepoint(const utf8_int8_t *str,
                                          utf8_int32_t *out_codepoint) {
  (void)utf8codepoint(str, out_codepoint);
  return utf8_priv_unconst(utf8_priv_step_back(str, UTF8_PRIV_NULL));
}

UTF8_PRIV_API utf8_int8_t *utf8memrcodepoint(const utf8_int8_t *str,
                                             size_t size,
                                             utf8_int32_t *out_codepoint) {
  const utf8_int8_t *end = str + size;
  const utf8_int8_t *start;
  if (size == 0) {
    *out_codepoint = 0;
    return utf8_priv_unconst(str);
  }
  start = utf8_priv_step_back(end, str);
  (void)utf8_priv_decode(start, end, out_codepoint);
  return utf8_priv_unconst(start);
}

/* ---- In-place case conversion and case predicates ---------------------- */

/* The walk of utf8lwr and utf8upr (to the terminator, which the front
 * bounds, so that the bytes before end hold no zero byte) and of utf8memlwr
 * and utf8memupr, in which a zero byte is U+0000. */
UTF8_PRIV_INLINE void
utf8_priv_convert_case(utf8_int8_t *str, const utf8_int8_t *end, int to_upper) {
  while (str < end) {
    utf8_int32_t cp, mapped;
    utf8_int8_t *next;

    if (utf8_priv_byte(str) < 0x80) {
      /* KERNEL: the ASCII run before the end */
      str += utf8_kern_ascii_case_run(str, end, to_upper);
    }
    /* ASCII maps within its byte: no decoding or encoding. */
    while (str < end && utf8_priv_byte(str) < 0x80) {
      utf8_int32_t b = UTF8_PRIV_CAST(utf8_int32_t, utf8_priv_byte(str));
      utf8_int32_t mapped_byte =
          to_upper ? utf8_priv_ascii_upper(b) : utf8_priv_ascii_lower(b);
      if (mapped_byte != b) {
        *str = UTF8_PRIV_CAST(utf8_int8_t, mapped_byte);
      }
      str++;
    }
    if (str >= end) {
      return;
    }
    next = str + (utf8_priv_decode(str, end, &cp) - str);
    if (cp == 0) {
      return; /* an overlong zero */
    }
    mapped = to_upper ? utf8uprcodepoint(cp) : utf8lwrcodepoint(cp);
    /* A character that the end cuts short stays as it is, so the
     * terminator is never written; an overlong form is rewritten over its
     * first bytes. */
    if (mapped != cp && UTF8_PRIV_CAST(size_t, next - str) ==
                            utf8_priv_lead_size(utf8_priv_byte(str))) {
      (void)utf8catcodepoint(str, mapped, utf8codepointsize(mapped));
    }
    str = next;
  }
}

UTF8_PRIV_API void utf8lwr(utf8_int8_t *str) {
  /* KERNEL: the one bound of the terminator */
  utf8_priv_convert_case(str, str + utf8_kern_strnlen(str, SIZE_MAX), 0);
}

UTF8_PRIV_API void utf8upr(utf8_int8_t *str) {
  /* KERNEL: the one bound of the terminator */
  utf8_priv_convert_case(str, str + utf8_kern_strnlen(str, SIZE_MAX), 1);
}

UTF8_PRIV_API void utf8memlwr(utf8_int8_t *str, size_t size) {
  if (str != UTF8_PRIV_NULL) {
    utf8_priv_convert_case(str, str + size, 0);
  }
}

UTF8_PRIV_API void utf8memupr(utf8_int8_t *str, size_t size) {
  if (str != UTF8_PRIV_NULL) {
    utf8_priv_convert_case(str, str + size, 1);
  }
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

/* The byte order of utf8ncmp (ends null) and utf8memcmp from offset i to n.
 * The end of one string orders as a zero byte would, and just below a zero
 * byte inside a counted string. */
UTF8_PRIV_SHARED int utf8_priv_cmp(const utf8_int8_t *src1,
                                   const utf8_int8_t *end1,
                                   const utf8_int8_t *src2,
                                   const utf8_int8_t *end2, size_t i,
                                   size_t n) {
  for (; i < n; i++) {
    int ended1 = utf8_priv_at_end(src1 + i, end1);
    int ended2 = utf8_priv_at_end(src2 + i, end2);
    int b1, b2;
    if (ended1 || ended2) {
      if (ended1 && ended2) {
        return 0;
      }
      b1 = ended1 ? -1 : utf8_priv_sbyte(src1 + i) < 0 ? -2 : 1;
      b2 = ended2 ? -1 : utf8_priv_sbyte(src2 + i) < 0 ? -2 : 1;
      return b1 < b2 ? -1 : 1;
    }
    b1 = utf8_priv_sbyte(src1 + i);
    b2 = utf8_priv_sbyte(src2 + i);
    if (b1 != b2) {
      return b1 < b2 ? -1 : 1;
    }
  }
  return 0;
}

UTF8_PRIV_API int utf8ncmp(const utf8_int8_t *src1, const utf8_int8_t *src2,
                           size_t n) {
  /* KERNEL: pass over the equal bytes before the first difference. */
  size_t i = utf8_kern_equal_prefix(src1, src2, n);
  return utf8_priv_cmp(src1, UTF8_PRIV_NULL, src2, UTF8_PRIV_NULL, i, n);
}

UTF8_PRIV_API int utf8memcmp(const utf8_int8_t *src1, size_t size1,
                             const utf8_int8_t *src2, size_t size2) {
  size_t common, i;
  /* An empty string may be a null pointer: none of its bytes is read. */
  size1 = src1 != UTF8_PRIV_NULL ? size1 : 0;
  size2 = src2 != UTF8_PRIV_NULL ? size2 : 0;
  src1 = size1 != 0 ? src1 : "";
  src2 = size2 != 0 ? src2 : "";
  common = size1 < size2 ? size1 : size2;
  /* KERNEL: pass over the equal common bytes. */
  i = utf8_kern_first_diff(src1, src2, common);
  return utf8_priv_cmp(src1, src1 + size1, src2, src2 + size2, i, SIZE_MAX);
}

/* The lead bytes b1 and b2 compared by the class bits that mask keeps. */
UTF8_PRIV_INLINE int utf8_priv_class_diff(unsigned b1, unsigned b2,
                                          unsigned mask) {
  return UTF8_PRIV_CAST(int, b1 &mask) - UTF8_PRIV_CAST(int, b2 &mask);
}

/* For utf8ncasecmp: 1 when the limit n ends inside the next character of
 * either string (its lead byte b1 or b2 announces more than n bytes), the
 * two lead bytes' class bits compared in *diff; the shortest class first. */
UTF8_PRIV_INLINE int utf8_priv_limit_cuts(unsigned b1, unsigned b2, size_t n,
                                          int *diff) {
  if (n == 1 && ((b1 & 0xE0) == 0xC0 || (b2 & 0xE0) == 0xC0)) {
    *diff = utf8_priv_class_diff(b1, b2, 0xE0);
    return 1;
  }
  if (n <= 2 && ((b1 & 0xF0) == 0xE0 || (b2 & 0xF0) == 0xE0)) {
    *diff = utf8_priv_class_diff(b1, b2, 0xF0);
    return 1;
  }
  if (n <= 3 && ((b1 & 0xF8) == 0xF0 || (b2 & 0xF8) == 0xF0)) {
    *diff = utf8_priv_class_diff(b1, b2, 0xF8);
    return 1;
  }
  return 0;
}

UTF8_PRIV_API int utf8ncasecmp(const utf8_int8_t *src1, const utf8_int8_t *src2,
                               size_t n) {
  utf8_kern_window window = utf8_kern_window_terminated(src1);
  for (;;) {
    const utf8_int8_t *next1, *next2;
    utf8_int32_t cp1, cp2;
    size_t used;
    int diff;
    /* KERNEL: pass over the bytes at which the two agree. */
    size_t skip = utf8_kern_agree(src1, src2, n, &window);

    src1 += skip;
    src2 += skip;
    n -= skip;
    if (n == 0) {
      return 0;
    }
    /* The limit ends inside the next character of either string. */
    if (utf8_priv_limit_cuts(utf8_priv_byte(src1), utf8_priv_byte(src2), n,
                             &diff)) {
      return diff;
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
    if (next1 - src1 != next2 - src2) {
      window.end = 0; /* the offsets part: what the window knew is void */
    }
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
/* Each search has one body that serves both forms. utf8chr, utf8rchr,
 * utf8str and utf8casestr and their counted forms take each string as
 * (start, end), a terminated string ending at its terminator (found once by
 * its front), and their kernels likewise; a zero byte inside a counted
 * string is the character U+0000. The set searches take end NULL for a
 * terminated string (it ends at its zero byte). A zero byte, like the
 * terminator, cuts short a sequence whose lead byte announces more. The
 * bodies are inlined into each form, so that the terminated form's loops
 * see end NULL as a constant and keep their shape. */
#if defined(__GNUC__)
#define UTF8_PRIV_FORM_INLINE UTF8_PRIV_INLINE __attribute__((always_inline))
#else
#define UTF8_PRIV_FORM_INLINE UTF8_PRIV_INLINE
#endif

/* Whether the byte at p may be compared with a byte that is not zero: in a
 * terminated string always (its terminator compares unequal, which ends
 * the comparison), in a counted one before end. */
UTF8_PRIV_INLINE int utf8_priv_readable(const utf8_int8_t *p,
                                        const utf8_int8_t *end) {
  return end == UTF8_PRIV_NULL || p < end;
}

/* The position one character after p by the lead step, p not at the end:
 * never past the end, nor past a zero byte. */
UTF8_PRIV_FORM_INLINE const utf8_int8_t *
utf8_priv_lead_step_to(const utf8_int8_t *p, const utf8_int8_t *end) {
  size_t size = utf8_priv_lead_size(utf8_priv_byte(p));
  size_t i;
  for (i = 1; i < size && utf8_priv_readable(p + i, end) && p[i] != 0; i++) {
  }
  return p + i;
}

/* The position one character after p by the continuation walk, p not at the
 * end. */
UTF8_PRIV_FORM_INLINE const utf8_int8_t *
utf8_priv_continuation_step_to(const utf8_int8_t *p, const utf8_int8_t *end) {
  p++;
  while (utf8_priv_readable(p, end) &&
         utf8_priv_is_continuation(utf8_priv_byte(p))) {
    p++;
  }
  return p;
}

/* Whether the target stores the low byte of a word first. */
#if defined(_MSC_VER)
#define UTF8_PRIV_LITTLE_ENDIAN 1
#elif defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define UTF8_PRIV_LITTLE_ENDIAN 1
#endif
#endif
#if !defined(UTF8_PRIV_LITTLE_ENDIAN)
#define UTF8_PRIV_LITTLE_ENDIAN 0
#endif

/* Writes the search key of utf8chr and utf8rchr for a code point other than
 * 0 into key (5 bytes, zero-terminated) and returns its length: the form of
 * utf8catcodepoint, except that the four-byte lead byte keeps bits 18-21.
 * On a little-endian target the first four bytes go in one store, which a
 * load of the key's first bytes then reads back at once. */
UTF8_PRIV_INLINE size_t utf8_priv_search_key(utf8_int8_t key[5],
                                             utf8_int32_t chr) {
  uint32_t c = UTF8_PRIV_CAST(uint32_t, chr);
  uint32_t bytes[4] = {0, 0, 0, 0};
  size_t size;
  if (c < 0x80) {
    size = 1;
    bytes[0] = c;
  } else if (c < 0x800) {
    size = 2;
    bytes[0] = 0xC0 | (c >> 6);
    bytes[1] = 0x80 | (c & 0x3F);
  } else if (c < 0x10000) {
    size = 3;
    bytes[0] = 0xE0 | (c >> 12);
    bytes[1] = 0x80 | ((c >> 6) & 0x3F);
    bytes[2] = 0x80 | (c & 0x3F);
  } else {
    size = 4;
    bytes[0] = 0xF0 | ((c >> 18) & 0x0F);
    bytes[1] = 0x80 | ((c >> 12) & 0x3F);
    bytes[2] = 0x80 | ((c >> 6) & 0x3F);
    bytes[3] = 0x80 | (c & 0x3F);
  }
#if UTF8_PRIV_LITTLE_ENDIAN
  {
    uint32_t word = (bytes[0] & 0xFF) | (bytes[1] & 0xFF) << 8 |
                    (bytes[2] & 0xFF) << 16 | (bytes[3] & 0xFF) << 24;
    memcpy(key, &word, 4);
  }
#else
  {
    size_t i;
    for (i = 0; i < 4; i++) {
      key[i] = UTF8_PRIV_CAST(utf8_int8_t, bytes[i]);
    }
  }
#endif
  key[4] = 0;
  return size;
}

/* The number of bytes of the first member of the set from set to set_end
 * that stands at pos (in the string ending at end), 0 when none does. */
UTF8_PRIV_FORM_INLINE size_t
utf8_priv_set_match_to(const utf8_int8_t *pos, const utf8_int8_t *end,
                       const utf8_int8_t *set, const utf8_int8_t *set_end) {
  size_t count = 0;
  while (!utf8_priv_at_end(set, set_end)) {
    if (count != 0 && !utf8_priv_is_continuation(utf8_priv_byte(set))) {
      return count; /* the member before this byte matched in full */
    }
    if (utf8_priv_readable(pos + count, end) && *set == pos[count]) {
      count++;
      set++;
    } else {
      set = utf8_priv_continuation_step_to(set, set_end);
      count = 0;
    }
  }
  return count;
}

/* utf8codepoint on a string ending at end: a sequence that end cuts short
 * decodes as if a terminator stood at end (the decoding of utf8memcodepoint,
 * inlined here). */
UTF8_PRIV_FORM_INLINE const utf8_int8_t *
utf8_priv_decode_to(const utf8_int8_t *p, const utf8_int8_t *end,
                    utf8_int32_t *cp) {
  if (end == UTF8_PRIV_NULL) {
    return utf8codepoint(p, cp);
  }
  return utf8_priv_decode(p, end, cp);
}

/* One character of utf8casestr at p: its lower-case form goes to *folded
 * and the position after it is returned; null where the side ends, at its
 * end or at a character that decodes to 0 from a byte other than zero (an
 * overlong zero ends a side in both forms, the zero byte of a counted
 * string is U+0000). */
UTF8_PRIV_FORM_INLINE const utf8_int8_t *
utf8_priv_fold_next(const utf8_int8_t *p, const utf8_int8_t *end,
                    utf8_int32_t *folded) {
  utf8_int32_t cp;
  const utf8_int8_t *next;
  if (utf8_priv_at_end(p, end)) {
    return UTF8_PRIV_NULL;
  }
  next = utf8_priv_decode_to(p, end, &cp);
  if (cp == 0 && *p != 0) {
    return UTF8_PRIV_NULL;
  }
  *folded = utf8lwrcodepoint(cp);
  return next;
}

/* The two-way method below compares symbols: the bytes of utf8str, or the
 * lower-case code points of utf8casestr's characters (fold). One symbol at
 * p goes to *symbol and the position after it is returned; null at the end
 * of the side. */
UTF8_PRIV_INLINE const utf8_int8_t *utf8_priv_symbol(const utf8_int8_t *p,
                                                     const utf8_int8_t *end,
                                                     int fold,
                                                     utf8_int32_t *symbol) {
  if (fold) {
    return utf8_priv_fold_next(p, end, symbol);
  }
  if (utf8_priv_at_end(p, end)) {
    return UTF8_PRIV_NULL;
  }
  *symbol = UTF8_PRIV_CAST(utf8_int32_t, utf8_priv_byte(p));
  return p + 1;
}

/* The maximal suffix of the needle (of at least one symbol) under the order
 * of the symbols, or the reverse order: its start is returned, its index
 * stored in *index and its period in *period. One forward pass, with four
 * positions that only move on: j + 1, j + k, the suffix's start and start
 * + k, where j is the candidate's start and k the offset compared. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_priv_max_suffix(const utf8_int8_t *needle, const utf8_int8_t *needle_end,
                     int fold, int reverse, size_t *index, size_t *period) {
  const utf8_int8_t *start = needle, *b = needle, *j1, *a;
  size_t start_index = 0, j = 0, k = 1, p = 1;
  utf8_int32_t sa = 0, sb = 0;
  j1 = a = utf8_priv_symbol(needle, needle_end, fold, &sb);
  for (;;) {
    const utf8_int8_t *a_next = utf8_priv_symbol(a, needle_end, fold, &sa);
    const utf8_int8_t *b_next;
    if (a_next == UTF8_PRIV_NULL) {
      break;
    }
    b_next = utf8_priv_symbol(b, needle_end, fold, &sb);
    if (reverse ? sa > sb : sa < sb) {
      /* The suffix is smaller: the period is all of it so far. */
      j += k;
      k = 1;
      p = j + 1 - start_index;
      j1 = a = a_next;
      b = start;
    } else if (sa == sb) {
      if (k != p) {
        k++;
        a = a_next;
        b = b_next;
      } else {
        j += p;
        k = 1;
        j1 = a = a_next;
        b = start;
      }
    } else {
      /* The suffix is larger: it starts again at j + 1. */
      start = j1;
      start_index = j + 1;
      j++;
      k = p = 1;
      j1 = a = utf8_priv_symbol(j1, needle_end, fold, &sb);
      b = start;
    }
  }
  *index = start_index;
  *period = p;
  return start;
}

/* The first position from haystack (a character start) at which the needle
 * (at least one symbol) stands, by the two-way method: linear in the
 * lengths of both, and no memory beyond a few positions. The needle is cut
 * at a critical point; each window compares the right part first, then the
 * left part, and moves on by what the mismatch allows. The haystack is read
 * only forward: one position follows the right part's comparisons, another
 * (w) the window's start, moved on only when a left part is compared. For
 * bytes (utf8str) a match counts only at a position that the lead step
 * reaches from haystack; the others are passed over as mismatches. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_priv_two_way(const utf8_int8_t *haystack, const utf8_int8_t *end,
                  const utf8_int8_t *needle, const utf8_int8_t *needle_end,
                  int fold) {
  size_t m = 0, cut, cut_rev, period, period_rev, j = 0, w_index = 0;
  size_t memory = 0, k;
  const utf8_int8_t *cut_at, *cut_rev_at, *memory_at = needle, *np, *r;
  const utf8_int8_t *w = haystack, *chain = haystack;
  utf8_int32_t sh = 0, sn = 0;
  int periodic;

  for (np = needle;
       (np = utf8_priv_symbol(np, needle_end, fold, &sn)) != UTF8_PRIV_NULL;) {
    m++;
  }
  cut_at = utf8_priv_max_suffix(needle, needle_end, fold, 0, &cut, &period);
  cut_rev_at =
      utf8_priv_max_suffix(needle, needle_end, fold, 1, &cut_rev, &period_rev);
  if (cut_rev >= cut) {
    cut_at = cut_rev_at;
    cut = cut_rev;
    period = period_rev;
  }
  /* Periodic when the left part recurs one period later. */
  {
    const utf8_int8_t *x = needle;
    for (k = 0; k < period; k++) {
      memory_at = utf8_priv_symbol(memory_at, needle_end, fold, &sn);
    }
    np = memory_at;
    for (k = 0; k < cut; k++) {
      x = utf8_priv_symbol(x, needle_end, fold, &sh);
      np = utf8_priv_symbol(np, needle_end, fold, &sn);
      if (sh != sn) {
        break;
      }
    }
    periodic = k == cut;
    if (periodic) {
      /* the needle at m - period, where a window after a shift by the
       * period resumes */
      memory_at = needle;
      for (k = 0; k < m - period; k++) {
        memory_at = utf8_priv_symbol(memory_at, needle_end, fold, &sn);
      }
    } else {
      period = (cut > m - cut ? cut : m - cut) + 1;
    }
  }
  /* r stands at j + max(cut, memory). */
  for (r = haystack, k = 0; k < cut; k++) {
    if ((r = utf8_priv_symbol(r, end, fold, &sh)) == UTF8_PRIV_NULL) {
      return UTF8_PRIV_NULL;
    }
  }
  for (;;) {
    size_t i = memory > cut ? memory : cut;
    const utf8_int8_t *hn = r;
    np = memory > cut ? memory_at : cut_at;
    while (i < m) {
      if ((hn = utf8_priv_symbol(r, end, fold, &sh)) == UTF8_PRIV_NULL) {
        return UTF8_PRIV_NULL; /* the haystack ends inside the window */
      }
      np = utf8_priv_symbol(np, needle_end, fold, &sn);
      if (sh != sn) {
        break;
      }
      r = hn;
      i++;
    }
    if (i < m) {
      j += i - cut + 1; /* the right part fails at i */
      memory = 0;
      r = hn;
      continue;
    }
    /* The right part stands; the left part (memory is then 0 or past it). */
    while (w_index < j) {
      w = utf8_priv_symbol(w, end, fold, &sh);
      w_index++;
    }
    {
      const utf8_int8_t *x = w;
      np = needle;
      for (k = memory; k < cut; k++) {
        x = utf8_priv_symbol(x, end, fold, &sh);
        np = utf8_priv_symbol(np, needle_end, fold, &sn);
        if (sh != sn) {
          break;
        }
      }
    }
    if (k >= cut) {
      if (fold) {
        return w;
      }
      while (chain < w) {
        chain = utf8_priv_lead_step_to(chain, end);
      }
      if (chain == w) {
        return w;
      }
    }
    j += period;
    if (periodic) {
      memory = m - period; /* r stands at j + memory */
    } else {
      memory = 0;
      for (k = m; k < period + cut; k++) { /* on to j + cut */
        if ((r = utf8_priv_symbol(r, end, fold, &sh)) == UTF8_PRIV_NULL) {
          return UTF8_PRIV_NULL;
        }
      }
    }
  }
}

/* Whether a search whose failed attempts have compared work symbols beyond
 * their first, passed bytes into the haystack, goes on by the two-way
 * method. In typical text attempts fail early and never come near; against
 * a needle that recurs in the haystack nearly whole, each attempt compares
 * it again, and the two-way method takes over. */
UTF8_PRIV_INLINE int utf8_priv_attempts_too_long(size_t work, size_t passed) {
  return work > 256 + 4 * passed;
}

/* The search bodies take both strings as (start, end): a terminated
 * string's end is its terminator, found once by its front, so that no zero
 * byte lies inside and the counted rules give the terminated results. */
UTF8_PRIV_FORM_INLINE const utf8_int8_t *
utf8_priv_str(const utf8_int8_t *haystack, const utf8_int8_t *end,
              const utf8_int8_t *needle, const utf8_int8_t *needle_end) {
  const utf8_int8_t *p = haystack;
  size_t work = 0;
  utf8_kern_search search; /* kernel state */
  if (needle >= needle_end) {
    return haystack;
  }
  /* Not for a needle that starts with a continuation byte: in valid text it
   * stands only inside characters, where the kernel would confirm every
   * false candidate in turn. */
  search.on = !utf8_priv_is_continuation(utf8_priv_byte(needle));
  search.plain_until = haystack;
  search.gap = 0;
  search.streak = 0;
  for (;;) {
    size_t i = 0;
    if (!search.on || p < search.plain_until) {
      if (p >= end) {
        return UTF8_PRIV_NULL;
      }
    } else if ((p = utf8_kern_next_attempt(p, end, needle, needle_end,
                                           &search)) == UTF8_PRIV_NULL) {
      /* KERNEL: go straight to the next attempt at which the needle may
       * stand. */
      return UTF8_PRIV_NULL;
    }
    while (needle + i < needle_end && p + i < end && p[i] == needle[i]) {
      i++;
    }
    if (needle + i >= needle_end) {
      return p;
    }
    if (p + i >= end) {
      return UTF8_PRIV_NULL; /* no later attempt has room for the needle */
    }
    work += i;
    if (utf8_priv_attempts_too_long(work,
                                    UTF8_PRIV_CAST(size_t, p - haystack))) {
      if (search.on) {
        /* KERNEL: where the needle's bytes first stand, at a character
         * start or not; the two-way method starts at the last character
         * before. */
        const utf8_int8_t *first =
            utf8_kern_find_bytes(p, end, needle, needle_end);
        const utf8_int8_t *next;
        if (first == UTF8_PRIV_NULL) {
          return UTF8_PRIV_NULL;
        }
        while ((next = utf8_priv_lead_step_to(p, end)) <= first) {
          p = next;
        }
      }
      return utf8_priv_two_way(p, end, needle, needle_end, 0);
    }
    p = utf8_priv_lead_step_to(p, end);
  }
}

UTF8_PRIV_FORM_INLINE const utf8_int8_t *
utf8_priv_casestr(const utf8_int8_t *haystack, const utf8_int8_t *end,
                  const utf8_int8_t *needle, const utf8_int8_t *needle_end) {
  const utf8_int8_t *attempt = haystack;
  utf8_kern_casestr search; /* kernel state */
  size_t work = 0;
  if (needle >= needle_end) {
    return haystack;
  }
  utf8_kern_casestr_init(&search, needle, needle_end, haystack);
  for (;;) {
    utf8_int32_t h = 0, n = 0;
    const utf8_int8_t *next_attempt, *hp, *np;
    /* KERNEL: pass over the attempts that fail at the first pair. */
    if (search.back_off.on && attempt >= search.back_off.plain_until) {
      attempt = utf8_kern_casestr_next(attempt, end, &search);
    }
    hp = next_attempt = utf8_priv_fold_next(attempt, end, &h);
    np = utf8_priv_fold_next(needle, needle_end, &n);
    while (hp != UTF8_PRIV_NULL && np != UTF8_PRIV_NULL && h == n) {
      hp = utf8_priv_fold_next(hp, end, &h);
      np = utf8_priv_fold_next(np, needle_end, &n);
      work++;
    }
    if (np == UTF8_PRIV_NULL) {
      return attempt; /* the needle is used up */
    }
    if (hp == UTF8_PRIV_NULL) {
      return UTF8_PRIV_NULL; /* the haystack ran out first */
    }
    if (utf8_priv_attempts_too_long(
            work, UTF8_PRIV_CAST(size_t, attempt - haystack))) {
      return utf8_priv_two_way(attempt, end, needle, needle_end, 1);
    }
    attempt = next_attempt;
  }
}

/* In a counted string U+0000 is the (first or last) zero byte, or else the
 * end; a terminated string's front passes its terminator as the end. */
/* The part of a search past its first candidate, first, at which or after
 * which any match stands: the body from a position reached at most three
 * bytes before it. Out of line, so that a search that finds no candidate
 * returns at once. */
#if defined(__GNUC__) && defined(__cplusplus)
#define UTF8_PRIV_COLD UTF8_PRIV_INLINE __attribute__((noinline))
#elif defined(__GNUC__)
#define UTF8_PRIV_COLD static __attribute__((noinline))
#else
#define UTF8_PRIV_COLD UTF8_PRIV_INLINE
#endif
UTF8_PRIV_COLD const utf8_int8_t *
utf8_priv_str_from(const utf8_int8_t *haystack, const utf8_int8_t *first,
                   const utf8_int8_t *end, const utf8_int8_t *needle,
                   const utf8_int8_t *needle_end) {
  /* KERNEL: the needle at first, a position reached. */
  if (utf8_kern_found_at(haystack, first, end, needle,
                         UTF8_PRIV_CAST(size_t, needle_end - needle))) {
    return first;
  }
  return utf8_priv_str(utf8_kern_reached_before(haystack, first), end, needle,
                       needle_end);
}

/* utf8memstr and utf8memchr: a needle of at least one byte. */
UTF8_PRIV_FORM_INLINE const utf8_int8_t *
utf8_priv_str_counted(const utf8_int8_t *haystack, const utf8_int8_t *end,
                      const utf8_int8_t *needle,
                      const utf8_int8_t *needle_end) {
  /* KERNEL: the first candidate, null for none (haystack itself in the
   * plain build). */
  const utf8_int8_t *first = utf8_kern_first_candidate(
      haystack, end, needle, UTF8_PRIV_CAST(size_t, needle_end - needle));
  if (first == UTF8_PRIV_NULL) {
    return UTF8_PRIV_NULL;
  }
  return utf8_priv_str_from(haystack, first, end, needle, needle_end);
}

UTF8_PRIV_FORM_INLINE const utf8_int8_t *utf8_priv_chr(const utf8_int8_t *src,
                                                       const utf8_int8_t *end,
                                                       utf8_int32_t chr) {
  utf8_int8_t key[5] = {0, 0, 0, 0, 0};
  const utf8_int8_t *found;
  size_t key_size = chr == 0 ? 1 : utf8_priv_search_key(key, chr);
  found = utf8_priv_str_counted(src, end, key, key + key_size);
  return found == UTF8_PRIV_NULL && chr == 0 ? end : found;
}

/* utf8rchr's scan by its rule, out of line (see utf8_priv_str_from). */
UTF8_PRIV_COLD const utf8_int8_t *utf8_priv_rchr_scan(const utf8_int8_t *s,
                                                      const utf8_int8_t *end,
                                                      const utf8_int8_t *key,
                                                      size_t key_size) {
  const utf8_int8_t *last = UTF8_PRIV_NULL;
  while (s < end) {
    size_t i = 0;
    while (i < key_size && s + i < end && s[i] == key[i]) {
      i++;
    }
    if (i == key_size) {
      last = s;
      s += key_size;
    } else {
      s += i;
      if (s < end) {
        s = utf8_priv_continuation_step_to(s, end);
      }
    }
  }
  return last;
}

UTF8_PRIV_FORM_INLINE const utf8_int8_t *utf8_priv_rchr(const utf8_int8_t *src,
                                                        const utf8_int8_t *end,
                                                        utf8_int32_t chr) {
  utf8_int8_t key[5] = {0, 0, 0, 0, 0};
  const utf8_int8_t *last = UTF8_PRIV_NULL;
  size_t key_size = chr == 0 ? 1 : utf8_priv_search_key(key, chr);
  /* KERNEL: a one-byte key searched back from the end. */
  if (key_size != 1 || !utf8_kern_rchr_byte(src, end, key[0], &last)) {
    last = utf8_priv_rchr_scan(src, end, key, key_size);
  }
  return last == UTF8_PRIV_NULL && chr == 0 ? end : last;
}

/* The set searches take the set's kernel state, learnt from the set once
 * per call: the index of the set (or, for a terminated set of ASCII bytes,
 * its table of bytes), or nothing in the plain form, where the set is
 * walked member by member at each position. */

/* The bytes that may be read from p: to end, or any number up to the
 * terminator. */
UTF8_PRIV_FORM_INLINE size_t utf8_priv_avail(const utf8_int8_t *p,
                                             const utf8_int8_t *end) {
  return end != UTF8_PRIV_NULL ? UTF8_PRIV_CAST(size_t, end - p) : SIZE_MAX;
}

UTF8_PRIV_FORM_INLINE const utf8_int8_t *
utf8_priv_pbrk(const utf8_int8_t *str, const utf8_int8_t *end,
               const utf8_int8_t *accept, const utf8_int8_t *accept_end,
               const utf8_kern_set *set) {
  if (set->ascii_only) {
    return utf8_kern_pbrk_ascii(str, set); /* KERNEL */
  }
  if (end != UTF8_PRIV_NULL) {
    uint32_t bits[4];
    utf8_int8_t bytes[4];
    int members = utf8_kern_ascii_set_mem(bits, bytes, accept, accept_end);
    if (members != 0) {
      /* KERNEL: a counted set of ASCII bytes */
      size_t chars = 0;
      const utf8_int8_t *at = str + utf8_kern_cspn_ascii_mem(
                                        str, end, bits, bytes, members, &chars);
      return at < end ? at : UTF8_PRIV_NULL;
    }
  }
  if (set->indexed) {
    /* KERNEL: the set's index */
    size_t chars = 0;
    str += utf8_kern_set_find(set, str, utf8_priv_avail(str, end),
                              end == UTF8_PRIV_NULL, &chars);
    return utf8_priv_at_end(str, end) ? UTF8_PRIV_NULL : str;
  }
  for (; !utf8_priv_at_end(str, end);
       str = utf8_priv_continuation_step_to(str, end)) {
    if (utf8_priv_set_match_to(str, end, accept, accept_end) != 0) {
      return str;
    }
  }
  return UTF8_PRIV_NULL;
}

UTF8_PRIV_FORM_INLINE size_t utf8_priv_spn(const utf8_int8_t *src,
                                           const utf8_int8_t *end,
                                           const utf8_int8_t *accept,
                                           const utf8_int8_t *accept_end,
                                           const utf8_kern_set *set) {
  size_t chars = 0;
  if (set->ascii_only) {
    return utf8_kern_spn_ascii(src, set); /* KERNEL: one byte a character */
  }
  if (end != UTF8_PRIV_NULL) {
    uint32_t bits[4];
    utf8_int8_t bytes[4];
    if (utf8_kern_ascii_set_mem(bits, bytes, accept, accept_end) != 0) {
      return utf8_kern_spn_ascii_mem(src, end, bits); /* KERNEL */
    }
  }
  if (set->indexed) {
    /* KERNEL: the set's index */
    (void)utf8_kern_set_span(set, src, utf8_priv_avail(src, end), &chars);
    return chars;
  }
  for (;;) {
    size_t matched;
    if (utf8_priv_at_end(src, end) ||
        (matched = utf8_priv_set_match_to(src, end, accept, accept_end)) == 0) {
      return chars;
    }
    chars++;
    src += matched;
  }
}

UTF8_PRIV_FORM_INLINE size_t utf8_priv_cspn(const utf8_int8_t *src,
                                            const utf8_int8_t *end,
                                            const utf8_int8_t *reject,
                                            const utf8_int8_t *reject_end,
                                            const utf8_kern_set *set) {
  size_t chars = 0;
  if (set->ascii_only) {
    return utf8_kern_cspn_ascii(src, set); /* KERNEL: C library */
  }
  if (end != UTF8_PRIV_NULL) {
    uint32_t bits[4];
    utf8_int8_t bytes[4];
    int members = utf8_kern_ascii_set_mem(bits, bytes, reject, reject_end);
    if (members != 0) {
      /* KERNEL: a counted set of ASCII bytes */
      (void)utf8_kern_cspn_ascii_mem(src, end, bits, bytes, members, &chars);
      return chars;
    }
  }
  if (set->indexed) {
    /* KERNEL: the set's index */
    (void)utf8_kern_set_find(set, src, utf8_priv_avail(src, end),
                             end == UTF8_PRIV_NULL, &chars);
    return chars;
  }
  for (;; src = utf8_priv_continuation_step_to(src, end)) {
    if (utf8_priv_at_end(src, end) ||
        utf8_priv_set_match_to(src, end, reject, reject_end) != 0) {
      return chars;
    }
    chars++;
  }
}

/* The end of a counted string of size bytes at str. The compiler is told
 * that it is not null, so that in a counted form the tests of end == NULL
 * fold away with the terminated form's code. */
UTF8_PRIV_FORM_INLINE const utf8_int8_t *utf8_priv_end(const utf8_int8_t *str,
                                                       size_t size) {
  const utf8_int8_t *end = str + size;
#if defined(__GNUC__)
  if (end == UTF8_PRIV_NULL) {
    __builtin_unreachable();
  }
#endif
  return end;
}

/* The search of a terminated haystack for a needle of m bytes (at least
 * one) past first, where its bytes first stand (no terminator before it),
 * from start, a position reached before first. The haystack is bounded
 * from first on, 256 bytes and the needle's length at first, four times
 * more at each round, so that a search that finds its match early does not
 * bound a long haystack: within a bound, the counted body finds the first
 * match or that none starts a needle's length or more before the bound (an
 * attempt that runs into the bound ends it); the next round starts where
 * the needle's bytes next stand after that. */
UTF8_PRIV_COLD const utf8_int8_t *
utf8_priv_str_bounded(const utf8_int8_t *start, const utf8_int8_t *first,
                      const utf8_int8_t *needle, size_t m) {
  size_t reach = 256;
  /* KERNEL: the needle at first, a position reached. */
  if (utf8_kern_found_at(start, first, first + m, needle, m)) {
    return first;
  }
  for (;;) {
    const utf8_int8_t *end = first + utf8_kern_strnlen(first, reach + m);
    const utf8_int8_t *found;
    start = utf8_kern_reached_before(start, first);
    found = utf8_priv_str(start, utf8_priv_end(end, 0), needle,
                          utf8_priv_end(needle, m));
    if (found != UTF8_PRIV_NULL || *end == 0) {
      return found;
    }
    /* KERNEL: where the needle's bytes next stand. */
    first = utf8_kern_first_bytes(end - m + 1, needle, m);
    if (first == UTF8_PRIV_NULL) {
      return UTF8_PRIV_NULL;
    }
    reach = reach < (SIZE_MAX >> 3) ? 4 * reach : reach;
  }
}

/* The search of a terminated haystack: the C library's one pass finds
 * where the needle's bytes first stand, or that they stand nowhere, with
 * no terminator before; the rest is out of line. */
UTF8_PRIV_FORM_INLINE const utf8_int8_t *
utf8_priv_str_terminated(const utf8_int8_t *haystack, const utf8_int8_t *needle,
                         size_t m) {
  /* KERNEL: the first bytes of the needle, null for none (haystack itself in
   * the plain build). */
  const utf8_int8_t *first = utf8_kern_first_bytes(haystack, needle, m);
  if (first == UTF8_PRIV_NULL) {
    return UTF8_PRIV_NULL;
  }
  return utf8_priv_str_bounded(haystack, first, needle, m);
}

UTF8_PRIV_API utf8_int8_t *utf8chr(const utf8_int8_t *src, utf8_int32_t chr) {
  utf8_int8_t key[5] = {0, 0, 0, 0, 0};
  if (chr == 0) {
    return utf8_priv_unconst(src + strlen(src));
  }
  return utf8_priv_unconst(
      utf8_priv_str_terminated(src, key, utf8_priv_search_key(key, chr)));
}

UTF8_PRIV_API utf8_int8_t *utf8memchr(const utf8_int8_t *src, size_t size,
                                      utf8_int32_t chr) {
  if (src == UTF8_PRIV_NULL) {
    return UTF8_PRIV_NULL;
  }
  return utf8_priv_unconst(utf8_priv_chr(src, utf8_priv_end(src, size), chr));
}

UTF8_PRIV_API utf8_int8_t *utf8rchr(const utf8_int8_t *src, int chr) {
  const utf8_int8_t *from = src, *end;
  size_t known = utf8_kern_strnlen(src, 256);
  if (known < 256) {
    end = src + known;
  } else {
    if (chr > 0 && chr < 0x80) {
      /* KERNEL: in a longer string, an ASCII key's first occurrence, null
       * for none (src itself in the plain build); the last lies at or
       * after it. */
      utf8_int8_t key = UTF8_PRIV_CAST(utf8_int8_t, chr);
      from = utf8_kern_first_bytes(src, &key, 1);
      if (from == UTF8_PRIV_NULL) {
        return UTF8_PRIV_NULL;
      }
    }
    end = from + strlen(from);
  }
  return utf8_priv_unconst(utf8_priv_rchr(from, utf8_priv_end(end, 0), chr));
}

UTF8_PRIV_API utf8_int8_t *utf8memrchr(const utf8_int8_t *src, size_t size,
                                       utf8_int32_t chr) {
  if (src == UTF8_PRIV_NULL) {
    return UTF8_PRIV_NULL;
  }
  return utf8_priv_unconst(utf8_priv_rchr(src, utf8_priv_end(src, size), chr));
}

UTF8_PRIV_API utf8_int8_t *utf8str(const utf8_int8_t *haystack,
                                   const utf8_int8_t *needle) {
  size_t m = strlen(needle);
  if (m == 0) {
    return utf8_priv_unconst(haystack);
  }
  return utf8_priv_unconst(utf8_priv_str_terminated(haystack, needle, m));
}

UTF8_PRIV_API utf8_int8_t *utf8memstr(const utf8_int8_t *haystack,
                                      size_t haystack_size,
                                      const utf8_int8_t *needle,
                                      size_t needle_size) {
  if (haystack == UTF8_PRIV_NULL || needle_size == 0) {
    return utf8_priv_unconst(haystack);
  }
  return utf8_priv_unconst(
      utf8_priv_str_counted(haystack, utf8_priv_end(haystack, haystack_size),
                            needle, utf8_priv_end(needle, needle_size)));
}

/* 1 where a byte C0, E0 or F0 stands right before a byte 0x80 in p to end:
 * the only bytes at which a character may decode to 0 (an overlong zero),
 * which ends utf8casestr's haystack. */
UTF8_PRIV_INLINE int utf8_priv_zero_form(const utf8_int8_t *p,
                                         const utf8_int8_t *end) {
  const utf8_int8_t *q = p + 1;
  while (q < end) {
    const void *hit = memchr(q, 0x80, UTF8_PRIV_CAST(size_t, end - q));
    unsigned before;
    if (hit == UTF8_PRIV_NULL) {
      return 0;
    }
    q = UTF8_PRIV_CAST(const utf8_int8_t *, hit);
    before = utf8_priv_byte(q - 1);
    if (before == 0xC0 || before == 0xE0 || before == 0xF0) {
      return 1;
    }
    q++;
  }
  return 0;
}

/* utf8casestr bounds its haystack as utf8_priv_str_bounded does, 256 bytes
 * and eight times the needle's length at first, four times more at each
 * round, each bound pulled back to a position that the lead step reaches
 * (no character is cut short there). Within it the counted body finds the
 * first match, or that none starts four times the needle's length (the
 * most bytes a match can take) or more before the bound; the next round
 * starts at a position reached before that. Where the bound cannot be
 * pulled back (a run of lead bytes) or a character may decode to 0 (which
 * ends the haystack), the rest of the haystack is bounded at once. */
UTF8_PRIV_COLD const utf8_int8_t *
utf8_priv_casestr_terminated(const utf8_int8_t *haystack,
                             const utf8_int8_t *needle,
                             const utf8_int8_t *needle_end) {
  size_t m = UTF8_PRIV_CAST(size_t, needle_end - needle), reach = 256;
  const utf8_int8_t *start = haystack;
  for (;;) {
    const utf8_int8_t *end = start + utf8_kern_strnlen(start, reach + 8 * m);
    const utf8_int8_t *cut, *found;
    if (*end == 0) {
      return utf8_priv_casestr(start, utf8_priv_end(end, 0), needle,
                               needle_end);
    }
    cut = utf8_kern_reached_before(start, end);
    if (UTF8_PRIV_CAST(size_t, cut - start) <= 4 * m ||
        utf8_priv_zero_form(start, cut)) {
      return utf8_priv_casestr(start, utf8_priv_end(end, strlen(end)), needle,
                               needle_end);
    }
    found = utf8_priv_casestr(start, utf8_priv_end(cut, 0), needle, needle_end);
    if (found != UTF8_PRIV_NULL) {
      return found;
    }
    start = utf8_kern_reached_before(start, cut - 4 * m);
    reach = reach < (SIZE_MAX >> 4) ? 4 * reach : reach;
  }
}

UTF8_PRIV_API utf8_int8_t *utf8casestr(const utf8_int8_t *haystack,
                                       const utf8_int8_t *needle) {
  size_t m = strlen(needle);
  if (m == 0) {
    return utf8_priv_unconst(haystack);
  }
  return utf8_priv_unconst(
      utf8_priv_casestr_terminated(haystack, needle, utf8_priv_end(needle, m)));
}

UTF8_PRIV_API utf8_int8_t *utf8memcasestr(const utf8_int8_t *haystack,
                                          size_t haystack_size,
                                          const utf8_int8_t *needle,
                                          size_t needle_size) {
  if (haystack == UTF8_PRIV_NULL || needle_size == 0) {
    return utf8_priv_unconst(haystack);
  }
  return utf8_priv_unconst(
      utf8_priv_casestr(haystack, utf8_priv_end(haystack, haystack_size),
                        needle, utf8_priv_end(needle, needle_size)));
}

UTF8_PRIV_API utf8_int8_t *utf8pbrk(const utf8_int8_t *str,
                                    const utf8_int8_t *accept) {
  utf8_kern_set set;
  utf8_kern_set_init(&set, accept, accept + strlen(accept), 1);
  return utf8_priv_unconst(
      utf8_priv_pbrk(str, UTF8_PRIV_NULL, accept, UTF8_PRIV_NULL, &set));
}

UTF8_PRIV_API utf8_int8_t *utf8mempbrk(const utf8_int8_t *str, size_t size,
                                       const utf8_int8_t *accept,
                                       size_t accept_size) {
  utf8_kern_set set;
  if (str == UTF8_PRIV_NULL || accept_size == 0) {
    return UTF8_PRIV_NULL;
  }
  utf8_kern_set_init(&set, accept, utf8_priv_end(accept, accept_size), 0);
  return utf8_priv_unconst(utf8_priv_pbrk(str, utf8_priv_end(str, size), accept,
                                          utf8_priv_end(accept, accept_size),
                                          &set));
}

UTF8_PRIV_API size_t utf8spn(const utf8_int8_t *src,
                             const utf8_int8_t *accept) {
  utf8_kern_set set;
  utf8_kern_set_init(&set, accept, accept + strlen(accept), 1);
  return utf8_priv_spn(src, UTF8_PRIV_NULL, accept, UTF8_PRIV_NULL, &set);
}

UTF8_PRIV_API size_t utf8memspn(const utf8_int8_t *src, size_t size,
                                const utf8_int8_t *accept, size_t accept_size) {
  utf8_kern_set set;
  if (src == UTF8_PRIV_NULL || accept_size == 0) {
    return 0;
  }
  utf8_kern_set_init(&set, accept, utf8_priv_end(accept, accept_size), 0);
  return utf8_priv_spn(src, utf8_priv_end(src, size), accept,
                       utf8_priv_end(accept, accept_size), &set);
}

UTF8_PRIV_API size_t utf8cspn(const utf8_int8_t *src,
                              const utf8_int8_t *reject) {
  utf8_kern_set set;
  utf8_kern_set_init(&set, reject, reject + strlen(reject), 1);
  return utf8_priv_cspn(src, UTF8_PRIV_NULL, reject, UTF8_PRIV_NULL, &set);
}

UTF8_PRIV_API size_t utf8memcspn(const utf8_int8_t *src, size_t size,
                                 const utf8_int8_t *reject,
                                 size_t reject_size) {
  utf8_kern_set set;
  if (src == UTF8_PRIV_NULL) {
    return 0;
  }
  if (reject_size == 0) {
    reject = src; /* any pointer will do for the empty set */
  }
  utf8_kern_set_init(&set, reject, utf8_priv_end(reject, reject_size), 0);
  return utf8_priv_cspn(src, utf8_priv_end(src, size), reject,
                        utf8_priv_end(reject, reject_size), &set);
}

/* ---- Length, size, validation and repair ------------------------------- */

UTF8_PRIV_API size_t utf8len(const utf8_int8_t *str) {
  return utf8nlen(str, SIZE_MAX);
}

/* The count of utf8nlen and utf8memlen over the bytes from str to end: a
 * sequence cut short by end or by a zero byte counts, except that the last
 * character does not count where the length its lead byte announces
 * carries it beyond limit bytes from str (utf8nlen's limit; utf8memlen
 * gives SIZE_MAX). The blocks are asked for where the window allows, and
 * between them the loop takes one character a step. */
UTF8_PRIV_SHARED size_t utf8_priv_len(const utf8_int8_t *str,
                                      const utf8_int8_t *end, size_t limit) {
  const size_t n = UTF8_PRIV_CAST(size_t, end - str);
  utf8_kern_window window = utf8_kern_window_counted(str, n);
  size_t length = 0, last = 0;
  /* KERNEL: a short string in a few blocks, up to its last character. */
  size_t i = utf8_kern_short_run(str, end, &window, 0, &length);
  while (i < n) {
    const size_t stop = window.retry < n ? window.retry : n;
    size_t counted = 0; /* not length, whose address the kernel takes */
    while (i < stop) {
      size_t size = utf8_priv_lead_size(utf8_priv_byte(str + i));
      size_t k = 1;
      last = i + size;
      counted++;
      while (k < size && i + k < n && str[i + k] != 0) {
        k++;
      }
      i += k;
    }
    length += counted;
    /* KERNEL: count the whole characters of blocks before the end; it
     * stops at a character start that lies before the end. */
    if (i < n) {
      i += utf8_kern_lead_run(str + i, end, &window, 0, &length);
    }
  }
  return last > limit ? length - 1 : length; /* the last runs past limit */
}

UTF8_PRIV_API size_t utf8nlen(const utf8_int8_t *str, size_t n) {
  /* KERNEL: the one terminator bound */
  return utf8_priv_len(str, str + utf8_kern_strnlen(str, n), n);
}

UTF8_PRIV_API size_t utf8memlen(const utf8_int8_t *str, size_t size) {
  return str != UTF8_PRIV_NULL && size != 0
             ? utf8_priv_len(str, str + size, SIZE_MAX)
             : 0;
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
UTF8_PRIV_INLINE int utf8_priv_overlong(unsigned b0, unsigned b1, size_t size) {
  return (size == 2 && (b0 & 0x1E) == 0) ||
         (size == 3 && (b0 & 0x0F) == 0 && (b1 & 0x20) == 0) ||
         (size == 4 && (b0 & 0x07) == 0 && (b1 & 0x30) == 0);
}

/* The check of utf8nvalid and utf8memvalid over the bytes from str to end
 * (a zero byte is an ASCII character there); the blocks as in
 * utf8_priv_len. */
UTF8_PRIV_SHARED utf8_int8_t *utf8_priv_valid(const utf8_int8_t *str,
                                              const utf8_int8_t *end) {
  const size_t n = UTF8_PRIV_CAST(size_t, end - str);
  utf8_kern_window window = utf8_kern_window_counted(str, n);
  /* KERNEL: a short string in a few blocks, up to its last character. */
  size_t consumed = utf8_kern_short_run(str, end, &window, 1, UTF8_PRIV_NULL);
  while (consumed < n) {
    const size_t stop = window.retry < n ? window.retry : n;
    while (consumed < stop) {
      const utf8_int8_t *s = str + consumed;
      const size_t remaining = n - consumed;
      const unsigned b0 = utf8_priv_byte(s);
      const size_t size = utf8_priv_lead_size(b0);
      size_t k;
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
    /* KERNEL: pass over the blocks of valid sequences that follow. */
    if (consumed < n) {
      consumed +=
          utf8_kern_lead_run(str + consumed, end, &window, 1, UTF8_PRIV_NULL);
    }
  }
  return UTF8_PRIV_NULL;
}

/* utf8nvalid bounds the terminator a piece at a time (256 bytes, 4 KiB,
 * then 64 KiB each), so that a string found invalid early
 * is not read to its end, and checks each piece as a counted string from a
 * character start. A piece with no terminator ends where the string does
 * not: the next piece starts again at its last character (whose byte after
 * lies in the next piece), or at an invalid sequence that runs past it. */
UTF8_PRIV_API utf8_int8_t *utf8nvalid(const utf8_int8_t *str, size_t n) {
  size_t done = 0, piece = 256;
  for (;;) {
    const size_t want = n - done < piece ? n - done : piece;
    /* KERNEL: the terminator bound of this piece */
    const size_t got = utf8_kern_strnlen(str + done, want);
    const utf8_int8_t *end = str + done + got;
    utf8_int8_t *invalid = utf8_priv_valid(str + done, end);
    size_t last;
    if (got < want || got == n - done) {
      return invalid; /* the string's own end */
    }
    if (invalid != UTF8_PRIV_NULL) {
      if (utf8_priv_lead_size(utf8_priv_byte(invalid)) <=
          UTF8_PRIV_CAST(size_t, end - invalid)) {
        return invalid; /* whatever follows the piece */
      }
      last = UTF8_PRIV_CAST(size_t, invalid - str);
    } else {
      last = done + got - 1;
      while (utf8_priv_is_continuation(utf8_priv_byte(str + last))) {
        last--; /* at most three: the piece is valid */
      }
    }
    done = last;
    piece = piece < 65536 ? 16 * piece : piece;
  }
}

UTF8_PRIV_API utf8_int8_t *utf8memvalid(const utf8_int8_t *str, size_t size) {
  return str != UTF8_PRIV_NULL && size != 0 ? utf8_priv_valid(str, str + size)
                                            : UTF8_PRIV_NULL;
}

/* The repair of utf8makevalid (end null) and utf8memmakevalid: returns the
 * end of the repaired bytes, or null when replacement is out of range. */
UTF8_PRIV_SHARED utf8_int8_t *utf8_priv_makevalid(utf8_int8_t *str,
                                                  const utf8_int8_t *end,
                                                  utf8_int32_t replacement) {
  utf8_int8_t *read = str;
  utf8_int8_t *write = str;
  const utf8_int8_t replacement_byte =
      UTF8_PRIV_CAST(utf8_int8_t, replacement & 0xFF);

  if (replacement < 0 || replacement > 127) {
    return UTF8_PRIV_NULL;
  }
  while (!utf8_priv_at_end(read, end)) {
    unsigned b0 = utf8_priv_byte(read);
    size_t size = utf8_priv_lead_size(b0);
    size_t k = 1;
    utf8_int32_t cp;

    if (b0 >= 0x80 && size == 1) {
      *write++ = replacement_byte; /* continuation byte or 0xF8-0xFF */
      read++;
      continue;
    }
    while (k < size && !utf8_priv_at_end(read + k, end) &&
           utf8_priv_is_continuation(utf8_priv_byte(read + k))) {
      k++;
    }
    if (k < size) {
      *write++ = replacement_byte; /* incomplete sequence */
      read++;
      continue;
    }
    read += utf8_priv_decode(read, end, &cp) - read;
    write = utf8catcodepoint(write, cp, size);
  }
  return write;
}

UTF8_PRIV_API int utf8makevalid(utf8_int8_t *str,
                                const utf8_int32_t replacement) {
  utf8_int8_t *end = utf8_priv_makevalid(str, UTF8_PRIV_NULL, replacement);
  if (end == UTF8_PRIV_NULL) {
    return -1;
  }
  *end = 0;
  return 0;
}

UTF8_PRIV_API utf8_int8_t *utf8memmakevalid(utf8_int8_t *str, size_t size,
                                            utf8_int32_t replacement) {
  static utf8_int8_t none; /* an empty string's stand-in, for a null str;
                             never written */
  utf8_int8_t *start, *end;
  size = str != UTF8_PRIV_NULL ? size : 0;
  start = size != 0 ? str : &none;
  end = utf8_priv_makevalid(start, start + size, replacement);
  return end == UTF8_PRIV_NULL || size != 0 ? end : str;
}

/* The size (1-4) of the well-formed sequence (by the rule of
 * utf8memstrictvalid) with which the avail bytes at s begin; 0 when they
 * begin none, with the size of the maximal subpart (1-3) in *subpart. */
UTF8_PRIV_INLINE size_t utf8_priv_strict_size(const utf8_int8_t *s,
                                              size_t avail, size_t *subpart) {
  unsigned b0 = utf8_priv_byte(s);
  unsigned low = 0x80, high = 0xBF; /* the range of the second byte */
  size_t size, k;
  if (b0 < 0x80) {
    return 1;
  }
  if (b0 < 0xC2 || b0 > 0xF4) {
    *subpart = 1; /* a continuation byte, C0, C1 or F5-FF */
    return 0;
  }
  size = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  if (b0 == 0xE0) {
    low = 0xA0; /* no overlong form */
  } else if (b0 == 0xED) {
    high = 0x9F; /* no surrogate */
  } else if (b0 == 0xF0) {
    low = 0x90; /* no overlong form */
  } else if (b0 == 0xF4) {
    high = 0x8F; /* nothing above U+10FFFF */
  }
  for (k = 1; k < size && k < avail; k++) {
    unsigned b = utf8_priv_byte(s + k);
    if (b < low || b > high) {
      break;
    }
    low = 0x80;
    high = 0xBF;
  }
  if (k == size) {
    return size;
  }
  *subpart = k;
  return 0;
}

UTF8_PRIV_API utf8_int8_t *utf8memstrictvalid(const utf8_int8_t *str,
                                              size_t size) {
  const utf8_int8_t *p = str;
  const utf8_int8_t *end;
  if (str == UTF8_PRIV_NULL) {
    return UTF8_PRIV_NULL;
  }
  end = str + size;
  while (p != end) {
    size_t here, subpart;
    /* KERNEL: pass over the blocks of well-formed sequences that follow */
    p += utf8_kern_strict_valid_run(p, end);
    if (p == end) {
      break;
    }
    here = utf8_priv_strict_size(p, UTF8_PRIV_CAST(size_t, end - p), &subpart);
    if (here == 0) {
      return utf8_priv_unconst(p);
    }
    p += here;
  }
  return UTF8_PRIV_NULL;
}

UTF8_PRIV_API utf8_int8_t *utf8memstrictcodepoint(const utf8_int8_t *str,
                                                  size_t size,
                                                  utf8_int32_t *out_codepoint) {
  size_t here, subpart = 0;
  if (str == UTF8_PRIV_NULL || size == 0) {
    *out_codepoint = 0;
    return utf8_priv_unconst(str);
  }
  here = utf8_priv_strict_size(str, size, &subpart);
  if (here == 0) {
    *out_codepoint = -1;
    return utf8_priv_unconst(str + subpart);
  }
  return utf8memcodepoint(str, here, out_codepoint);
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
  if (index != copied) {
    memset(dst + index, 0, copied - index); /* the dropped partial character */
  }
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
  size_t bytes =
      utf8nsize_lazy(src, n); /* the bytes before src's end, at most n */
  memcpy(end, src, bytes);
  end[bytes] = 0;
  return dst;
}

UTF8_PRIV_API utf8_int8_t *utf8dup(const utf8_int8_t *src) {
  return utf8dup_ex(src, UTF8_PRIV_NULL, UTF8_PRIV_NULL);
}

/* The copy of the duplications: bytes bytes of src and a terminator, in a
 * buffer from alloc_func_ptr or malloc. */
UTF8_PRIV_INLINE utf8_int8_t *
utf8_priv_dup(const utf8_int8_t *src, size_t bytes,
              utf8_int8_t *(*alloc_func_ptr)(utf8_int8_t *, size_t),
              utf8_int8_t *user_data) {
  utf8_int8_t *copy = alloc_func_ptr != UTF8_PRIV_NULL
                          ? alloc_func_ptr(user_data, bytes + 1)
                          : UTF8_PRIV_CAST(utf8_int8_t *, malloc(bytes + 1));
  if (copy == UTF8_PRIV_NULL) {
    return UTF8_PRIV_NULL;
  }
  if (bytes != 0) {
    memcpy(copy, src, bytes);
  }
  copy[bytes] = 0;
  return copy;
}

UTF8_PRIV_API utf8_int8_t *
utf8dup_ex(const utf8_int8_t *src,
           utf8_int8_t *(*alloc_func_ptr)(utf8_int8_t *, size_t),
           utf8_int8_t *user_data) {
  return utf8ndup_ex(src, SIZE_MAX, alloc_func_ptr, user_data);
}

UTF8_PRIV_API utf8_int8_t *utf8ndup(const utf8_int8_t *src, size_t n) {
  return utf8ndup_ex(src, n, UTF8_PRIV_NULL, UTF8_PRIV_NULL);
}

UTF8_PRIV_API utf8_int8_t *
utf8ndup_ex(const utf8_int8_t *src, size_t n,
            utf8_int8_t *(*alloc_func_ptr)(utf8_int8_t *, size_t),
            utf8_int8_t *user_data) {
  return utf8_priv_dup(src, utf8nsize_lazy(src, n), alloc_func_ptr, user_data);
}

UTF8_PRIV_API utf8_int8_t *utf8memdup(const utf8_int8_t *src, size_t size) {
  return utf8_priv_dup(src, size, UTF8_PRIV_NULL, UTF8_PRIV_NULL);
}

UTF8_PRIV_API utf8_int8_t *
utf8memdup_ex(const utf8_int8_t *src, size_t size,
              utf8_int8_t *(*alloc_func_ptr)(utf8_int8_t *, size_t),
              utf8_int8_t *user_data) {
  return utf8_priv_dup(src, size, alloc_func_ptr, user_data);
}

#undef UTF8_PRIV_SHARED

/* ======================================================================== */
/* Kernels                                                                  */
/* ======================================================================== */
/* utf8_kern_<what> carries the speed of one step of a rule body; its comment
 * says what it computes, why it is safe and why it is faster. The section
 * reads in this order:
 *   Platform         which form this unit compiles (UTF8_KERNELS, the table
 *                    of forms at the top) and what the C library offers;
 *   Vector layer     the few operations the block kernels need, per form;
 *   Nibble check     the table check of a block, where the form has a byte
 *                    shuffle;
 *   Dispatch         the width of blocks an input takes (the threshold is
 *                    named there alone);
 *   The window       the bound-and-grow window every block kernel loads in;
 *   Kernels of the C library   the terminator's bound;
 *   Block kernels    written once after the include guard, at the end of
 *                    the file, and included here once per width;
 *   then one part per family, each with its one dispatch front: length and
 *   validation, case-insensitive comparison, spans and sets, case-insensitive
 *   search, the byte searches, copying.
 * Every kernel has a plain form, taken in the plain form (or, for the block
 * kernels, where no block form exists): a byte loop, or for a kernel that
 * passes over bytes, passing over none, so that the rule body does all the
 * work. The forms are chosen by constant conditions (UTF8_PRIV_ON,
 * UTF8_PRIV_BLOCKS), so that every form compiles everywhere. Every form
 * gives the same result.
 *
 * A block kernel works on a span: p and avail bytes from p that may be read,
 * in which a zero byte is a byte like any other (an ASCII character to
 * length and validation, a byte to compare to the comparison). The fronts
 * of the terminated functions bound the terminator (the window) and hand the
 * kernels spans without one; a caller that knows its count hands it whole.
 * The kernels of length, validation and comparison also read the three
 * bytes before p. */

/* ---- Platform ------------------------------------------------------------
 * UTF8_KERNELS (or UTF8_NO_KERNELS) asks for a form; the form compiled is
 * UTF8_PRIV_FORM, one of the numbers below, and UTF8_KERNELS_FORM names it.
 * A new form takes a number and a name here, its vector layer and its
 * branch of utf8_kern_width. */
#define UTF8_PRIV_FORM_auto 1
#define UTF8_PRIV_FORM_plain 2
#define UTF8_PRIV_FORM_words 3
#define UTF8_PRIV_FORM_sse2 4
#define UTF8_PRIV_FORM_avx2 5
#define UTF8_PRIV_FORM_avx512 6
#define UTF8_PRIV_FORM_neon 7
#define UTF8_PRIV_FORM_dispatch 8
#define UTF8_PRIV_FORM_clib 9
#define UTF8_PRIV_PASTE(a, b) UTF8_PRIV_PASTE2(a, b)
#define UTF8_PRIV_PASTE2(a, b) a##b

#if defined(UTF8_WORD_KERNELS) || defined(UTF8_NO_DISPATCH)
/* clang-format off */
#error "utf8.h: UTF8_WORD_KERNELS and UTF8_NO_DISPATCH are gone: define UTF8_KERNELS=words or UTF8_KERNELS=sse2"
/* clang-format on */
#endif
#if defined(UTF8_KERNELS) && defined(UTF8_NO_KERNELS)
#error "utf8.h: UTF8_NO_KERNELS is UTF8_KERNELS=plain: define one of them"
#elif defined(UTF8_KERNELS)
#define UTF8_PRIV_ASKED UTF8_PRIV_PASTE(UTF8_PRIV_FORM_, UTF8_KERNELS)
#elif defined(UTF8_NO_KERNELS)
#define UTF8_PRIV_ASKED UTF8_PRIV_FORM_plain
#else
#define UTF8_PRIV_ASKED UTF8_PRIV_FORM_auto
#endif

/* What the target has: x86 vectors, NEON, and the byte order the word form
 * needs (byte i of a block is byte i % 8 of word i / 8). */
#if defined(__GNUC__) && defined(__SSE2__) &&                                  \
    (defined(__x86_64__) || defined(__i386__))
#define UTF8_PRIV_HAS_X86 1
#else
#define UTF8_PRIV_HAS_X86 0
#endif
#if defined(__GNUC__) && defined(__aarch64__) && defined(__ARM_NEON)
#define UTF8_PRIV_HAS_NEON 1
#else
#define UTF8_PRIV_HAS_NEON 0
#endif
#if defined(_MSC_VER)
#define UTF8_PRIV_HAS_WORDS 1
#elif defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define UTF8_PRIV_HAS_WORDS 1
#endif
#endif
#if !defined(UTF8_PRIV_HAS_WORDS)
#define UTF8_PRIV_HAS_WORDS 0
#endif

#if UTF8_PRIV_ASKED == UTF8_PRIV_FORM_auto
#if UTF8_PRIV_HAS_X86 && defined(__AVX512BW__)
#define UTF8_PRIV_FORM UTF8_PRIV_FORM_avx512
#elif UTF8_PRIV_HAS_X86
#define UTF8_PRIV_FORM UTF8_PRIV_FORM_dispatch
#elif UTF8_PRIV_HAS_NEON
#define UTF8_PRIV_FORM UTF8_PRIV_FORM_neon
#elif UTF8_PRIV_HAS_WORDS
#define UTF8_PRIV_FORM UTF8_PRIV_FORM_words
#else
#define UTF8_PRIV_FORM UTF8_PRIV_FORM_clib
#endif
#elif UTF8_PRIV_ASKED == UTF8_PRIV_FORM_plain
#define UTF8_PRIV_FORM UTF8_PRIV_FORM_plain
#elif UTF8_PRIV_ASKED == UTF8_PRIV_FORM_words
#if !UTF8_PRIV_HAS_WORDS
#error "utf8.h: UTF8_KERNELS=words needs a little-endian target"
#endif
#define UTF8_PRIV_FORM UTF8_PRIV_FORM_words
#elif UTF8_PRIV_ASKED == UTF8_PRIV_FORM_sse2 ||                                \
    UTF8_PRIV_ASKED == UTF8_PRIV_FORM_avx2 ||                                  \
    UTF8_PRIV_ASKED == UTF8_PRIV_FORM_avx512
#if !UTF8_PRIV_HAS_X86
/* clang-format off */
#error "utf8.h: UTF8_KERNELS=sse2, avx2 and avx512 need x86 with SSE2 and GCC or Clang"
/* clang-format on */
#endif
#define UTF8_PRIV_FORM UTF8_PRIV_ASKED
#elif UTF8_PRIV_ASKED == UTF8_PRIV_FORM_neon
#if !UTF8_PRIV_HAS_NEON
#error "utf8.h: UTF8_KERNELS=neon needs AArch64 and GCC or Clang"
#endif
#define UTF8_PRIV_FORM UTF8_PRIV_FORM_neon
#else
/* clang-format off */
#error "utf8.h: UTF8_KERNELS must be auto, plain, words, sse2, avx2, avx512 or neon"
/* clang-format on */
#endif

#if UTF8_PRIV_FORM == UTF8_PRIV_FORM_plain
#define UTF8_KERNELS_FORM "plain"
#elif UTF8_PRIV_FORM == UTF8_PRIV_FORM_words
#define UTF8_KERNELS_FORM "words"
#elif UTF8_PRIV_FORM == UTF8_PRIV_FORM_sse2
#define UTF8_KERNELS_FORM "sse2"
#elif UTF8_PRIV_FORM == UTF8_PRIV_FORM_avx2
#define UTF8_KERNELS_FORM "avx2"
#elif UTF8_PRIV_FORM == UTF8_PRIV_FORM_avx512
#define UTF8_KERNELS_FORM "avx512"
#elif UTF8_PRIV_FORM == UTF8_PRIV_FORM_neon
#define UTF8_KERNELS_FORM "neon"
#elif UTF8_PRIV_FORM == UTF8_PRIV_FORM_dispatch
#define UTF8_KERNELS_FORM "dispatch"
#else
#define UTF8_KERNELS_FORM "clib"
#endif

/* UTF8_PRIV_ON: any kernel at all. UTF8_PRIV_BLOCKS: the block kernels.
 * UTF8_PRIV_VECTORS: the vector layer is the compiler's vectors (x86, NEON)
 * rather than words. UTF8_PRIV_HAS_32 and _64: blocks of 32 and 64 bytes
 * are compiled; UTF8_PRIV_DISPATCH: the processor is asked for them. */
#define UTF8_PRIV_ON (UTF8_PRIV_FORM != UTF8_PRIV_FORM_plain)
#define UTF8_PRIV_BLOCKS                                                       \
  (UTF8_PRIV_FORM != UTF8_PRIV_FORM_plain &&                                   \
   UTF8_PRIV_FORM != UTF8_PRIV_FORM_clib)
#if UTF8_PRIV_FORM == UTF8_PRIV_FORM_words ||                                  \
    UTF8_PRIV_FORM == UTF8_PRIV_FORM_plain ||                                  \
    UTF8_PRIV_FORM == UTF8_PRIV_FORM_clib
#define UTF8_PRIV_VECTORS 0
#else
#define UTF8_PRIV_VECTORS 1
#endif
#define UTF8_PRIV_DISPATCH (UTF8_PRIV_FORM == UTF8_PRIV_FORM_dispatch)
#define UTF8_PRIV_HAS_32                                                       \
  (UTF8_PRIV_FORM == UTF8_PRIV_FORM_dispatch ||                                \
   UTF8_PRIV_FORM == UTF8_PRIV_FORM_avx2)
#define UTF8_PRIV_HAS_64                                                       \
  (UTF8_PRIV_FORM == UTF8_PRIV_FORM_dispatch ||                                \
   UTF8_PRIV_FORM == UTF8_PRIV_FORM_avx512)

/* The attributes of the kernels of 32 and 64 bytes: their instructions for
 * them alone where the unit is compiled without them. */
#if UTF8_PRIV_HAS_32 && !defined(__AVX2__)
#define UTF8_PRIV_TARGET_32 __attribute__((target("avx2")))
#else
#define UTF8_PRIV_TARGET_32
#endif
#if UTF8_PRIV_HAS_64 && !defined(__AVX512BW__)
#define UTF8_PRIV_TARGET_64 __attribute__((target("avx512bw")))
#else
#define UTF8_PRIV_TARGET_64
#endif

/* A block kernel's helper, inlined whole into the kernel, so that under
 * the target attribute all of its loop runs in that form. */
#if defined(__GNUC__)
#define UTF8_PRIV_BODY UTF8_PRIV_INLINE __attribute__((always_inline))
#else
#define UTF8_PRIV_BODY UTF8_PRIV_INLINE
#endif

/* A kernel kept out of its caller, so that the caller's loop per
 * character stays small (saves no registers for the blocks). */
#if defined(__GNUC__)
#define UTF8_PRIV_OUTLINE UTF8_PRIV_INLINE __attribute__((noinline))
#else
#define UTF8_PRIV_OUTLINE UTF8_PRIV_INLINE
#endif

/* strnlen where the platform declares it. */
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

/* memmem and memrchr where the C library declares them (glibc with
 * _GNU_SOURCE, which C++ compilers define). */
#if defined(__USE_GNU)
#define UTF8_PRIV_MEMMEM 1
#else
#define UTF8_PRIV_MEMMEM 0
#endif

/* stpncpy where the platform declares it. */
#if defined(__USE_XOPEN2K8) || defined(__APPLE__)
#define UTF8_PRIV_STPNCPY(dst, src, n) stpncpy(dst, src, n)
#elif defined(_POSIX_C_SOURCE) && !defined(_MSC_VER)
#if _POSIX_C_SOURCE >= 200809L
#define UTF8_PRIV_STPNCPY(dst, src, n) stpncpy(dst, src, n)
#endif
#endif

/* gcc cannot see that a kernel's loads and the C library's bounded reads
 * stop at the terminator, and once a short literal is propagated into a
 * kernel (UTF8_STATIC) it takes them for reads past it (-Warray-bounds,
 * -Wstringop-overread), a bound above a short source's size for an error
 * (-Wstringop-truncation), and without stpncpy (Windows) the fill of
 * utf8_kern_copy_fill for one larger than any object (-Wstringop-overflow);
 * and it warns of a kernel kept out of line (UTF8_PRIV_OUTLINE) that it is
 * inline as well (-Wattributes). UTF8_PRIV_QUIET_BEGIN and _END silence
 * those around the kernels that need it, and nowhere else. */
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 11
#define UTF8_PRIV_QUIET_BEGIN                                                  \
  _Pragma("GCC diagnostic push")                                               \
      _Pragma("GCC diagnostic ignored \"-Wattributes\"")                       \
          _Pragma("GCC diagnostic ignored \"-Warray-bounds\"") _Pragma(        \
              "GCC diagnostic ignored \"-Wstringop-overread\"")                \
              _Pragma("GCC diagnostic ignored \"-Wstringop-truncation\"")      \
                  _Pragma("GCC diagnostic ignored \"-Wstringop-overflow\"")
#define UTF8_PRIV_QUIET_END _Pragma("GCC diagnostic pop")
#elif defined(__GNUC__) && !defined(__clang__)
#define UTF8_PRIV_QUIET_BEGIN                                                  \
  _Pragma("GCC diagnostic push")                                               \
      _Pragma("GCC diagnostic ignored \"-Wattributes\"")                       \
          _Pragma("GCC diagnostic ignored \"-Warray-bounds\"")
#define UTF8_PRIV_QUIET_END _Pragma("GCC diagnostic pop")
#else
#define UTF8_PRIV_QUIET_BEGIN
#define UTF8_PRIV_QUIET_END
#endif

/* ---- Vector layer --------------------------------------------------------
 * Vectors of 16 bytes (utf8_kern_v16) and, where the form has them, of 32
 * and 64 (utf8_kern_v32, _v64), and the few operations the block kernels
 * need, which take any width: UTF8_PRIV_LOAD(v, p) loads a vector from p;
 * EQC, GTC and LTC compare with a byte constant c (bytes read as signed, so
 * 0xC0 is -64) and give bytes 0xFF where true and 0 elsewhere; AND, ANDC,
 * OR, ORC, XOR, XORC, ANDNOT (a and not b), SUB (byte lanes, modulo 256)
 * and GEU (unsigned at least c, built on them); UTF8_PRIV_ZERO(v) clears v.
 * The two that need each platform's own instructions are per width:
 * utf8_kern_mask_16, _32 and _64 give bit i from the top bit of byte i,
 * utf8_kern_sum_16, _32 and _64 the sum of the bytes read as unsigned.
 * SSE2, NEON, AVX2 and AVX-512 are the compiler's vectors, so that the
 * operations are the language's own; the word form is two words of eight
 * bytes with the operations in word arithmetic. */
#if defined(__cplusplus)
}
#endif
#if UTF8_PRIV_HAS_32 || UTF8_PRIV_HAS_64
#include <immintrin.h>
#elif UTF8_PRIV_VECTORS && UTF8_PRIV_HAS_X86 && defined(__SSSE3__)
#include <tmmintrin.h>
#elif UTF8_PRIV_VECTORS && UTF8_PRIV_HAS_X86
#include <emmintrin.h>
#elif UTF8_PRIV_VECTORS
#include <arm_neon.h>
#endif
#if defined(__cplusplus)
extern "C" {
#endif

#define UTF8_PRIV_SC(c) UTF8_PRIV_CAST(signed char, c)
#define UTF8_PRIV_LOAD(v, p) memcpy(&(v), (p), sizeof(v))
/* The blocks a kernel sums in byte lanes before it adds the lanes up: a
 * lane is a signed byte, and its overflow past 127 would be undefined. */
#define UTF8_PRIV_ROUNDS 127
/* The bits of a mask of w lanes. */
#define UTF8_PRIV_LANES(w) (~UINT64_C(0) >> (64 - (w)))

#if UTF8_PRIV_VECTORS

typedef signed char utf8_kern_v16 __attribute__((vector_size(16)));
#if UTF8_PRIV_HAS_32
typedef signed char utf8_kern_v32 __attribute__((vector_size(32)));
#endif
#if UTF8_PRIV_HAS_64
typedef signed char utf8_kern_v64 __attribute__((vector_size(64)));
#endif
/* A comparison's result as a's type (C++ gives it already). */
#if defined(__cplusplus)
#define UTF8_PRIV_AS(a, x) (x)
/* decltype of a prvalue is the vector type itself, not a reference. */
#define UTF8_PRIV_ZERO(v) ((v) = decltype(+(v))())
#else
#define UTF8_PRIV_AS(a, x) ((__typeof__(a))(x))
#define UTF8_PRIV_ZERO(v) ((v) = (__typeof__(v)){0})
#endif
#define UTF8_PRIV_EQC(a, c) UTF8_PRIV_AS(a, (a) == UTF8_PRIV_SC(c))
#define UTF8_PRIV_GTC(a, c) UTF8_PRIV_AS(a, (a) > UTF8_PRIV_SC(c))
#define UTF8_PRIV_LTC(a, c) UTF8_PRIV_AS(a, (a) < UTF8_PRIV_SC(c))
#define UTF8_PRIV_AND(a, b) ((a) & (b))
#define UTF8_PRIV_ANDC(a, c) ((a)&UTF8_PRIV_SC(c))
#define UTF8_PRIV_OR(a, b) ((a) | (b))
#define UTF8_PRIV_ORC(a, c) ((a) | UTF8_PRIV_SC(c))
#define UTF8_PRIV_XOR(a, b) ((a) ^ (b))
#define UTF8_PRIV_XORC(a, c) ((a) ^ UTF8_PRIV_SC(c))
#define UTF8_PRIV_ANDNOT(a, b) ((a) & ~(b))
#define UTF8_PRIV_SUB(a, b) ((a) - (b))

#if UTF8_PRIV_HAS_X86
UTF8_PRIV_BODY uint64_t utf8_kern_mask_16(utf8_kern_v16 v) {
  __m128i x;
  memcpy(&x, &v, 16);
  return UTF8_PRIV_CAST(uint32_t, _mm_movemask_epi8(x));
}
UTF8_PRIV_BODY size_t utf8_kern_sum_16(utf8_kern_v16 v) {
  __m128i x, s;
  memcpy(&x, &v, 16);
  s = _mm_sad_epu8(x, _mm_setzero_si128());
  return UTF8_PRIV_CAST(size_t, _mm_cvtsi128_si32(s)) +
         UTF8_PRIV_CAST(size_t, _mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
}
#else /* NEON */
UTF8_PRIV_BODY uint64_t utf8_kern_mask_16(utf8_kern_v16 v) {
  static const uint8_t weights[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                      1, 2, 4, 8, 16, 32, 64, 128};
  uint8x16_t x, bits;
  memcpy(&x, &v, 16);
  bits = vmulq_u8(vshrq_n_u8(x, 7), vld1q_u8(weights));
  return UTF8_PRIV_CAST(uint64_t, vaddv_u8(vget_low_u8(bits))) |
         (UTF8_PRIV_CAST(uint64_t, vaddv_u8(vget_high_u8(bits))) << 8);
}
UTF8_PRIV_BODY size_t utf8_kern_sum_16(utf8_kern_v16 v) {
  uint8x16_t x;
  memcpy(&x, &v, 16);
  return UTF8_PRIV_CAST(size_t, vaddlvq_u8(x));
}
#endif

#if UTF8_PRIV_HAS_32
UTF8_PRIV_TARGET_32 UTF8_PRIV_BODY uint64_t utf8_kern_mask_32(utf8_kern_v32 v) {
  __m256i x;
  memcpy(&x, &v, 32);
  return UTF8_PRIV_CAST(uint32_t, _mm256_movemask_epi8(x));
}
UTF8_PRIV_TARGET_32 UTF8_PRIV_BODY size_t utf8_kern_sum_32(utf8_kern_v32 v) {
  __m256i x, s;
  __m128i t;
  memcpy(&x, &v, 32);
  s = _mm256_sad_epu8(x, _mm256_setzero_si256());
  t = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
  return UTF8_PRIV_CAST(size_t, _mm_cvtsi128_si32(t)) +
         UTF8_PRIV_CAST(size_t, _mm_cvtsi128_si32(_mm_srli_si128(t, 8)));
}
#endif

#if UTF8_PRIV_HAS_64
UTF8_PRIV_TARGET_64 UTF8_PRIV_BODY uint64_t utf8_kern_mask_64(utf8_kern_v64 v) {
  __m512i x;
  memcpy(&x, &v, 64);
  return UTF8_PRIV_CAST(uint64_t, _mm512_movepi8_mask(x));
}
UTF8_PRIV_TARGET_64 UTF8_PRIV_BODY size_t utf8_kern_sum_64(utf8_kern_v64 v) {
  __m512i x;
  uint32_t sums[16]; /* eight sums below 2048, each with a zero high half */
  uint32_t total = 0;
  size_t k;
  memcpy(&x, &v, 64);
  x = _mm512_sad_epu8(x, _mm512_setzero_si512());
  memcpy(sums, &x, 64);
  for (k = 0; k < 16; k += 2) {
    total += sums[k];
  }
  return UTF8_PRIV_CAST(size_t, total);
}
#endif

/* The operations of the nibble check, per width: utf8_kern_lookup_W(t, i)
 * byte t[i & 15] in each lane of 16 bytes (SSSE3's shuffle and its wider
 * forms, NEON's table lookup; SSE2 alone has none, and takes the bytes one
 * by one: UTF8_PRIV_FAST_LOOKUP_16 is 0 there), utf8_kern_high_W(v) each
 * byte's high nibble, utf8_kern_subs_W(a, b) the unsigned difference of
 * bytes, 0 where b is larger, utf8_kern_table_W(t) a table of 16 bytes in
 * every lane of 16 bytes (t holds it four times over), and utf8_kern_prev_16(v, k) (k 1 to 3) v's bytes
 * moved up by k lanes, zeros moved in. */
#if UTF8_PRIV_HAS_NEON || defined(__SSSE3__)
#define UTF8_PRIV_FAST_LOOKUP_16 1
#else
#define UTF8_PRIV_FAST_LOOKUP_16 0
#endif
#if UTF8_PRIV_HAS_X86
UTF8_PRIV_BODY utf8_kern_v16 utf8_kern_lookup_16(utf8_kern_v16 t,
                                                 utf8_kern_v16 i) {
#if UTF8_PRIV_FAST_LOOKUP_16
  __m128i x, y;
  memcpy(&x, &t, 16);
  memcpy(&y, &i, 16);
  x = _mm_shuffle_epi8(x, _mm_and_si128(y, _mm_set1_epi8(0x0F)));
  memcpy(&t, &x, 16);
  return t;
#else
  signed char table[16], index[16], out[16];
  unsigned k;
  memcpy(table, &t, 16);
  memcpy(index, &i, 16);
  for (k = 0; k < 16; k++) {
    out[k] = table[index[k] & 15];
  }
  memcpy(&t, out, 16);
  return t;
#endif
}
UTF8_PRIV_BODY utf8_kern_v16 utf8_kern_high_16(utf8_kern_v16 v) {
  __m128i x;
  memcpy(&x, &v, 16);
  x = _mm_and_si128(_mm_srli_epi16(x, 4), _mm_set1_epi8(0x0F));
  memcpy(&v, &x, 16);
  return v;
}
UTF8_PRIV_BODY utf8_kern_v16 utf8_kern_subs_16(utf8_kern_v16 a,
                                               utf8_kern_v16 b) {
  __m128i x, y;
  memcpy(&x, &a, 16);
  memcpy(&y, &b, 16);
  x = _mm_subs_epu8(x, y);
  memcpy(&a, &x, 16);
  return a;
}
UTF8_PRIV_BODY utf8_kern_v16 utf8_kern_prev_16(utf8_kern_v16 v, int k) {
  __m128i x;
  memcpy(&x, &v, 16);
  x = k == 1   ? _mm_slli_si128(x, 1)
      : k == 2 ? _mm_slli_si128(x, 2)
               : _mm_slli_si128(x, 3);
  memcpy(&v, &x, 16);
  return v;
}
#else /* NEON */
UTF8_PRIV_BODY utf8_kern_v16 utf8_kern_lookup_16(utf8_kern_v16 t,
                                                 utf8_kern_v16 i) {
  uint8x16_t x, y;
  memcpy(&x, &t, 16);
  memcpy(&y, &i, 16);
  x = vqtbl1q_u8(x, vandq_u8(y, vdupq_n_u8(0x0F)));
  memcpy(&t, &x, 16);
  return t;
}
UTF8_PRIV_BODY utf8_kern_v16 utf8_kern_high_16(utf8_kern_v16 v) {
  uint8x16_t x;
  memcpy(&x, &v, 16);
  x = vshrq_n_u8(x, 4);
  memcpy(&v, &x, 16);
  return v;
}
UTF8_PRIV_BODY utf8_kern_v16 utf8_kern_subs_16(utf8_kern_v16 a,
                                               utf8_kern_v16 b) {
  uint8x16_t x, y;
  memcpy(&x, &a, 16);
  memcpy(&y, &b, 16);
  x = vqsubq_u8(x, y);
  memcpy(&a, &x, 16);
  return a;
}
UTF8_PRIV_BODY utf8_kern_v16 utf8_kern_prev_16(utf8_kern_v16 v, int k) {
  uint8x16_t x, zero = vdupq_n_u8(0);
  memcpy(&x, &v, 16);
  x = k == 1   ? vextq_u8(zero, x, 15)
      : k == 2 ? vextq_u8(zero, x, 14)
               : vextq_u8(zero, x, 13);
  memcpy(&v, &x, 16);
  return v;
}
#endif
UTF8_PRIV_BODY utf8_kern_v16 utf8_kern_table_16(const unsigned char *t) {
  utf8_kern_v16 v;
  memcpy(&v, t, 16);
  return v;
}

#if UTF8_PRIV_HAS_32
UTF8_PRIV_TARGET_32 UTF8_PRIV_BODY utf8_kern_v32
utf8_kern_lookup_32(utf8_kern_v32 t, utf8_kern_v32 i) {
  __m256i x, y;
  memcpy(&x, &t, 32);
  memcpy(&y, &i, 32);
  x = _mm256_shuffle_epi8(x, _mm256_and_si256(y, _mm256_set1_epi8(0x0F)));
  memcpy(&t, &x, 32);
  return t;
}
UTF8_PRIV_TARGET_32 UTF8_PRIV_BODY utf8_kern_v32
utf8_kern_high_32(utf8_kern_v32 v) {
  __m256i x;
  memcpy(&x, &v, 32);
  x = _mm256_and_si256(_mm256_srli_epi16(x, 4), _mm256_set1_epi8(0x0F));
  memcpy(&v, &x, 32);
  return v;
}
UTF8_PRIV_TARGET_32 UTF8_PRIV_BODY utf8_kern_v32
utf8_kern_subs_32(utf8_kern_v32 a, utf8_kern_v32 b) {
  __m256i x, y;
  memcpy(&x, &a, 32);
  memcpy(&y, &b, 32);
  x = _mm256_subs_epu8(x, y);
  memcpy(&a, &x, 32);
  return a;
}
UTF8_PRIV_TARGET_32 UTF8_PRIV_BODY utf8_kern_v32
utf8_kern_table_32(const unsigned char *t) {
  utf8_kern_v32 v;
  memcpy(&v, t, 32);
  return v;
}
#endif

#if UTF8_PRIV_HAS_64
UTF8_PRIV_TARGET_64 UTF8_PRIV_BODY utf8_kern_v64
utf8_kern_lookup_64(utf8_kern_v64 t, utf8_kern_v64 i) {
  __m512i x, y;
  memcpy(&x, &t, 64);
  memcpy(&y, &i, 64);
  x = _mm512_shuffle_epi8(x, _mm512_and_si512(y, _mm512_set1_epi8(0x0F)));
  memcpy(&t, &x, 64);
  return t;
}
UTF8_PRIV_TARGET_64 UTF8_PRIV_BODY utf8_kern_v64
utf8_kern_high_64(utf8_kern_v64 v) {
  __m512i x;
  memcpy(&x, &v, 64);
  x = _mm512_and_si512(_mm512_srli_epi16(x, 4), _mm512_set1_epi8(0x0F));
  memcpy(&v, &x, 64);
  return v;
}
UTF8_PRIV_TARGET_64 UTF8_PRIV_BODY utf8_kern_v64
utf8_kern_subs_64(utf8_kern_v64 a, utf8_kern_v64 b) {
  __m512i x, y;
  memcpy(&x, &a, 64);
  memcpy(&y, &b, 64);
  x = _mm512_subs_epu8(x, y);
  memcpy(&a, &x, 64);
  return a;
}
UTF8_PRIV_TARGET_64 UTF8_PRIV_BODY utf8_kern_v64
utf8_kern_table_64(const unsigned char *t) {
  utf8_kern_v64 v;
  memcpy(&v, t, 64);
  return v;
}
#endif

#else /* the word form: two words of eight bytes, bytes in lanes */

typedef struct {
  uint64_t w[2];
} utf8_kern_v16;

#define UTF8_PRIV_HIGH_BITS UINT64_C(0x8080808080808080)
#define UTF8_PRIV_LOW_BITS UINT64_C(0x7F7F7F7F7F7F7F7F)
#define UTF8_PRIV_ONES UINT64_C(0x0101010101010101)

/* Bit 7 of each byte of x made the whole byte. */
UTF8_PRIV_INLINE uint64_t utf8_kern_w_fill(uint64_t x) {
  return ((x & UTF8_PRIV_HIGH_BITS) >> 7) * 0xFF;
}
/* Bytes of a and b: equal; a above b, both signed (a borrow of b - a out
 * of the byte, found from bit 7 and from the low seven bits, which are
 * subtracted with bit 7 set so that no borrow crosses a byte); a - b. */
UTF8_PRIV_INLINE uint64_t utf8_kern_w_eq(uint64_t a, uint64_t b) {
  uint64_t x = a ^ b;
  return utf8_kern_w_fill(
      ~(((x & UTF8_PRIV_LOW_BITS) + UTF8_PRIV_LOW_BITS) | x));
}
UTF8_PRIV_INLINE uint64_t utf8_kern_w_gt(uint64_t a, uint64_t b) {
  uint64_t x = a ^ UTF8_PRIV_HIGH_BITS, y = b ^ UTF8_PRIV_HIGH_BITS;
  uint64_t t = (y | UTF8_PRIV_HIGH_BITS) - (x & UTF8_PRIV_LOW_BITS);
  return utf8_kern_w_fill((~y & x) | (~(x ^ y) & ~t));
}
UTF8_PRIV_INLINE uint64_t utf8_kern_w_sub(uint64_t a, uint64_t b) {
  return ((a | UTF8_PRIV_HIGH_BITS) - (b & UTF8_PRIV_LOW_BITS)) ^
         ((a ^ ~b) & UTF8_PRIV_HIGH_BITS);
}

/* op 0 eq, 1 gt, 2 and, 3 or, 4 xor, 5 and-not, 6 sub. */
UTF8_PRIV_INLINE utf8_kern_v16 utf8_kern_w_op(utf8_kern_v16 a, utf8_kern_v16 b,
                                              int op) {
  size_t k;
  for (k = 0; k < 2; k++) {
    uint64_t x = a.w[k], y = b.w[k];
    a.w[k] = op == 0 ? utf8_kern_w_eq(x, y)
             : op == 1 ? utf8_kern_w_gt(x, y)
             : op == 2 ? x & y
             : op == 3 ? x | y
             : op == 4 ? x ^ y
             : op == 5 ? x & ~y
                       : utf8_kern_w_sub(x, y);
  }
  return a;
}
UTF8_PRIV_INLINE utf8_kern_v16 utf8_kern_w_const(int c) {
  utf8_kern_v16 v;
  v.w[0] = v.w[1] = UTF8_PRIV_CAST(uint64_t, UTF8_PRIV_CAST(unsigned char, c)) *
                    UTF8_PRIV_ONES;
  return v;
}
UTF8_PRIV_INLINE uint64_t utf8_kern_mask_16(utf8_kern_v16 v) {
  uint64_t mask = 0;
  size_t k;
  for (k = 0; k < 2; k++) {
    /* Bit 7 of each byte gathered into bits 0-7 (the products do not
     * overlap, so no carry disturbs them). */
    mask |= ((((v.w[k] & UTF8_PRIV_HIGH_BITS) >> 7) *
              UINT64_C(0x0102040810204080)) >>
             56)
            << (8 * k);
  }
  return mask;
}
UTF8_PRIV_INLINE size_t utf8_kern_sum_16(utf8_kern_v16 v) {
  size_t sum = 0;
  size_t k;
  for (k = 0; k < 2; k++) {
    uint64_t pairs = (v.w[k] & UINT64_C(0x00FF00FF00FF00FF)) +
                     ((v.w[k] >> 8) & UINT64_C(0x00FF00FF00FF00FF));
    sum +=
        UTF8_PRIV_CAST(unsigned, (pairs * UINT64_C(0x0001000100010001)) >> 48);
  }
  return sum;
}

#define UTF8_PRIV_EQC(a, c) utf8_kern_w_op(a, utf8_kern_w_const(c), 0)
#define UTF8_PRIV_GTC(a, c) utf8_kern_w_op(a, utf8_kern_w_const(c), 1)
#define UTF8_PRIV_LTC(a, c) utf8_kern_w_op(utf8_kern_w_const(c), a, 1)
#define UTF8_PRIV_AND(a, b) utf8_kern_w_op(a, b, 2)
#define UTF8_PRIV_ANDC(a, c) utf8_kern_w_op(a, utf8_kern_w_const(c), 2)
#define UTF8_PRIV_OR(a, b) utf8_kern_w_op(a, b, 3)
#define UTF8_PRIV_ORC(a, c) utf8_kern_w_op(a, utf8_kern_w_const(c), 3)
#define UTF8_PRIV_XOR(a, b) utf8_kern_w_op(a, b, 4)
#define UTF8_PRIV_XORC(a, c) utf8_kern_w_op(a, utf8_kern_w_const(c), 4)
#define UTF8_PRIV_ANDNOT(a, b) utf8_kern_w_op(a, b, 5)
#define UTF8_PRIV_SUB(a, b) utf8_kern_w_op(a, b, 6)
#define UTF8_PRIV_ZERO(v) ((v) = utf8_kern_w_const(0))

/* The nibble check's operations (see the vector forms) in words: the
 * lookup a byte at a time, the rest in word arithmetic. */
#define UTF8_PRIV_FAST_LOOKUP_16 0
UTF8_PRIV_INLINE utf8_kern_v16 utf8_kern_lookup_16(utf8_kern_v16 t,
                                                   utf8_kern_v16 i) {
  unsigned char table[16], index[16], out[16];
  unsigned k;
  memcpy(table, &t, 16);
  memcpy(index, &i, 16);
  for (k = 0; k < 16; k++) {
    out[k] = table[index[k] & 15];
  }
  memcpy(&t, out, 16);
  return t;
}
UTF8_PRIV_INLINE utf8_kern_v16 utf8_kern_high_16(utf8_kern_v16 v) {
  v.w[0] = (v.w[0] >> 4) & UINT64_C(0x0F0F0F0F0F0F0F0F);
  v.w[1] = (v.w[1] >> 4) & UINT64_C(0x0F0F0F0F0F0F0F0F);
  return v;
}
/* a - b where a is at least b (unsigned, bit 7 flipped to compare them as
 * signed), else 0. */
UTF8_PRIV_INLINE utf8_kern_v16 utf8_kern_subs_16(utf8_kern_v16 a,
                                                 utf8_kern_v16 b) {
  utf8_kern_v16 below =
      utf8_kern_w_op(UTF8_PRIV_XORC(b, -128), UTF8_PRIV_XORC(a, -128), 1);
  return UTF8_PRIV_ANDNOT(UTF8_PRIV_SUB(a, b), below);
}
UTF8_PRIV_INLINE utf8_kern_v16 utf8_kern_prev_16(utf8_kern_v16 v, int k) {
  unsigned bits = 8u * UTF8_PRIV_CAST(unsigned, k);
  v.w[1] = (v.w[1] << bits) | (v.w[0] >> (64 - bits));
  v.w[0] <<= bits;
  return v;
}
UTF8_PRIV_INLINE utf8_kern_v16 utf8_kern_table_16(const unsigned char *t) {
  utf8_kern_v16 v;
  memcpy(&v, t, 16);
  return v;
}

#endif /* forms of the vector layer */

/* Bytes of a that are c (0x80-0xFF) or above, read as unsigned: with bit 7
 * flipped, unsigned order is signed order. */
#define UTF8_PRIV_GEU(a, c) UTF8_PRIV_GTC(UTF8_PRIV_XORC(a, -128), (c)-129)

/* The index of the lowest and of the highest bit set in x (x is not 0). */
UTF8_PRIV_INLINE unsigned utf8_kern_lowest(uint64_t x) {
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

UTF8_PRIV_INLINE unsigned utf8_kern_highest(uint64_t x) {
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

/* ---- Nibble check --------------------------------------------------------
 * The table check of a block (the published vector validation, three
 * lookups a block): each pair of bytes (prev, cur) is looked up by prev's
 * high nibble, prev's low nibble and cur's high nibble in three tables of
 * 16 bytes, and an error is a bit all three share. The check is written
 * once, over the vector layer, in the block kernels (utf8_kern_nibble_W);
 * a width takes it where its lookup is fast (UTF8_PRIV_FAST_LOOKUP_W: AVX2,
 * AVX-512, NEON and SSSE3; SSE2 and the word form check by comparisons,
 * which cost fewer steps than a lookup a byte at a time). This library's
 * rules (utf8nvalid) have a table, and the Unicode definition another:
 *   TOO_SHORT   a lead byte before a byte that is no continuation byte;
 *   TOO_LONG    a continuation byte after an ASCII byte;
 *   OVERLONG_2  C0 or C1 before a continuation byte;
 *   OVERLONG_3  E0 before 80-9F;
 *   OVERLONG_4  F0 before 80-8F;
 *   TWO_CONTS   a continuation byte after a continuation byte, which is
 *               right exactly where a lead two or three bytes before
 *               announces it (the one "must be a continuation" expression,
 *               utf8_kern_far_lead_W, flips this bit there);
 *   NO_FORM     F8-FF before anything (this library's rules);
 *   SURROGATE   ED before A0-BF, TOO_LARGE F4 before 90-BF or F5-FF before
 *               a continuation byte, TOO_LARGE_1000 F5-FF before 80-8F (the
 *               Unicode definition; TOO_LARGE_1000 shares its bit with
 *               OVERLONG_4, which only F0 sets).
 * So under this library's table surrogates and F4-F7 pass, as its rules
 * want. A fault at the block's last byte shows in the next block, and the
 * kernels go on from the last character start they passed, so the rule
 * body sees it. */
#define UTF8_PRIV_TOO_SHORT 0x01
#define UTF8_PRIV_TOO_LONG 0x02
#define UTF8_PRIV_OVERLONG_3 0x04
#define UTF8_PRIV_NO_FORM 0x08
#define UTF8_PRIV_TOO_LARGE 0x08
#define UTF8_PRIV_SURROGATE 0x10
#define UTF8_PRIV_OVERLONG_2 0x20
#define UTF8_PRIV_OVERLONG_4 0x40
#define UTF8_PRIV_TOO_LARGE_1000 0x40
#define UTF8_PRIV_TWO_CONTS 0x80
#define UTF8_PRIV_CARRY                                                        \
  (UTF8_PRIV_TOO_SHORT | UTF8_PRIV_TOO_LONG | UTF8_PRIV_TWO_CONTS)

/* The three tables (prev's high nibble, prev's low nibble, cur's high
 * nibble) of this library's rules (strict 0) or of the Unicode definition
 * (strict 1), each of 16 bytes written four times, so that a vector of any
 * width loads it in every lane (utf8_kern_table_W). */
#define UTF8_PRIV_X4(b) b, b, b, b
#define UTF8_PRIV_X8(b) UTF8_PRIV_X4(b), UTF8_PRIV_X4(b)
#define UTF8_PRIV_LAX_PREV_HIGH                                                \
  UTF8_PRIV_X8(UTF8_PRIV_TOO_LONG), UTF8_PRIV_X4(UTF8_PRIV_TWO_CONTS),         \
      UTF8_PRIV_TOO_SHORT | UTF8_PRIV_OVERLONG_2, UTF8_PRIV_TOO_SHORT,         \
      UTF8_PRIV_TOO_SHORT | UTF8_PRIV_OVERLONG_3,                              \
      UTF8_PRIV_TOO_SHORT | UTF8_PRIV_NO_FORM | UTF8_PRIV_OVERLONG_4
#define UTF8_PRIV_LAX_PREV_LOW                                                 \
  UTF8_PRIV_CARRY | UTF8_PRIV_OVERLONG_2 | UTF8_PRIV_OVERLONG_3 |              \
      UTF8_PRIV_OVERLONG_4,                                                    \
      UTF8_PRIV_CARRY | UTF8_PRIV_OVERLONG_2, UTF8_PRIV_CARRY,                 \
      UTF8_PRIV_CARRY, UTF8_PRIV_X4(UTF8_PRIV_CARRY),                          \
      UTF8_PRIV_X8(UTF8_PRIV_CARRY | UTF8_PRIV_NO_FORM)
#define UTF8_PRIV_LAX_CUR_HIGH                                                 \
  UTF8_PRIV_X8(UTF8_PRIV_TOO_SHORT | UTF8_PRIV_NO_FORM),                       \
      UTF8_PRIV_TOO_LONG | UTF8_PRIV_OVERLONG_2 | UTF8_PRIV_TWO_CONTS |        \
          UTF8_PRIV_OVERLONG_3 | UTF8_PRIV_OVERLONG_4 | UTF8_PRIV_NO_FORM,     \
      UTF8_PRIV_TOO_LONG | UTF8_PRIV_OVERLONG_2 | UTF8_PRIV_TWO_CONTS |        \
          UTF8_PRIV_OVERLONG_3 | UTF8_PRIV_NO_FORM,                            \
      UTF8_PRIV_TOO_LONG | UTF8_PRIV_OVERLONG_2 | UTF8_PRIV_TWO_CONTS |        \
          UTF8_PRIV_NO_FORM,                                                   \
      UTF8_PRIV_TOO_LONG | UTF8_PRIV_OVERLONG_2 | UTF8_PRIV_TWO_CONTS |        \
          UTF8_PRIV_NO_FORM,                                                   \
      UTF8_PRIV_X4(UTF8_PRIV_TOO_SHORT | UTF8_PRIV_NO_FORM)
#define UTF8_PRIV_STRICT_PREV_HIGH                                             \
  UTF8_PRIV_X8(UTF8_PRIV_TOO_LONG), UTF8_PRIV_X4(UTF8_PRIV_TWO_CONTS),         \
      UTF8_PRIV_TOO_SHORT | UTF8_PRIV_OVERLONG_2, UTF8_PRIV_TOO_SHORT,         \
      UTF8_PRIV_TOO_SHORT | UTF8_PRIV_OVERLONG_3 | UTF8_PRIV_SURROGATE,        \
      UTF8_PRIV_TOO_SHORT | UTF8_PRIV_TOO_LARGE | UTF8_PRIV_TOO_LARGE_1000 |   \
          UTF8_PRIV_OVERLONG_4
#define UTF8_PRIV_STRICT_PREV_LOW                                              \
  UTF8_PRIV_CARRY | UTF8_PRIV_OVERLONG_3 | UTF8_PRIV_OVERLONG_2 |              \
      UTF8_PRIV_OVERLONG_4,                                                    \
      UTF8_PRIV_CARRY | UTF8_PRIV_OVERLONG_2, UTF8_PRIV_CARRY,                 \
      UTF8_PRIV_CARRY, UTF8_PRIV_CARRY | UTF8_PRIV_TOO_LARGE,                  \
      UTF8_PRIV_CARRY | UTF8_PRIV_TOO_LARGE | UTF8_PRIV_TOO_LARGE_1000,        \
      UTF8_PRIV_CARRY | UTF8_PRIV_TOO_LARGE | UTF8_PRIV_TOO_LARGE_1000,        \
      UTF8_PRIV_CARRY | UTF8_PRIV_TOO_LARGE | UTF8_PRIV_TOO_LARGE_1000,        \
      UTF8_PRIV_X4(UTF8_PRIV_CARRY | UTF8_PRIV_TOO_LARGE |                     \
                   UTF8_PRIV_TOO_LARGE_1000),                                  \
      UTF8_PRIV_CARRY | UTF8_PRIV_TOO_LARGE | UTF8_PRIV_TOO_LARGE_1000,        \
      UTF8_PRIV_CARRY | UTF8_PRIV_TOO_LARGE | UTF8_PRIV_TOO_LARGE_1000 |       \
          UTF8_PRIV_SURROGATE,                                                 \
      UTF8_PRIV_CARRY | UTF8_PRIV_TOO_LARGE | UTF8_PRIV_TOO_LARGE_1000,        \
      UTF8_PRIV_CARRY | UTF8_PRIV_TOO_LARGE | UTF8_PRIV_TOO_LARGE_1000
#define UTF8_PRIV_STRICT_CUR_HIGH                                              \
  UTF8_PRIV_X8(UTF8_PRIV_TOO_SHORT),                                           \
      UTF8_PRIV_TOO_LONG | UTF8_PRIV_OVERLONG_2 | UTF8_PRIV_TWO_CONTS |        \
          UTF8_PRIV_OVERLONG_3 | UTF8_PRIV_TOO_LARGE_1000 |                    \
          UTF8_PRIV_OVERLONG_4,                                                \
      UTF8_PRIV_TOO_LONG | UTF8_PRIV_OVERLONG_2 | UTF8_PRIV_TWO_CONTS |        \
          UTF8_PRIV_OVERLONG_3 | UTF8_PRIV_TOO_LARGE,                          \
      UTF8_PRIV_TOO_LONG | UTF8_PRIV_OVERLONG_2 | UTF8_PRIV_TWO_CONTS |        \
          UTF8_PRIV_SURROGATE | UTF8_PRIV_TOO_LARGE,                           \
      UTF8_PRIV_TOO_LONG | UTF8_PRIV_OVERLONG_2 | UTF8_PRIV_TWO_CONTS |        \
          UTF8_PRIV_SURROGATE | UTF8_PRIV_TOO_LARGE,                           \
      UTF8_PRIV_X4(UTF8_PRIV_TOO_SHORT)
#define UTF8_PRIV_ROW(t)                                                       \
  { UTF8_PRIV_##t, UTF8_PRIV_##t, UTF8_PRIV_##t, UTF8_PRIV_##t }
UTF8_PRIV_INLINE const unsigned char (*utf8_kern_nibble_tables(int strict))[64] {
  static const unsigned char tables[2][3][64] = {
      {UTF8_PRIV_ROW(LAX_PREV_HIGH), UTF8_PRIV_ROW(LAX_PREV_LOW),
       UTF8_PRIV_ROW(LAX_CUR_HIGH)},
      {UTF8_PRIV_ROW(STRICT_PREV_HIGH), UTF8_PRIV_ROW(STRICT_PREV_LOW),
       UTF8_PRIV_ROW(STRICT_CUR_HIGH)}};
  return tables[strict];
}
#undef UTF8_PRIV_ROW
#undef UTF8_PRIV_LAX_PREV_HIGH
#undef UTF8_PRIV_LAX_PREV_LOW
#undef UTF8_PRIV_LAX_CUR_HIGH
#undef UTF8_PRIV_STRICT_PREV_HIGH
#undef UTF8_PRIV_STRICT_PREV_LOW
#undef UTF8_PRIV_STRICT_CUR_HIGH
#undef UTF8_PRIV_X4
#undef UTF8_PRIV_X8

/* ---- Dispatch ------------------------------------------------------------
 * The width of blocks an input takes, asked by each family's front where a
 * run of blocks starts: 16 bytes below UTF8_PRIV_WIDE_FROM bytes known to
 * lie before the end (so that short strings take the short blocks and ask
 * nothing), else the form's widest, in the dispatch form the widest the
 * processor has (the builtin's own state is set up first, which a caller
 * in a constructor would otherwise miss; the library keeps none). */
#define UTF8_PRIV_WIDE_FROM 256
#if UTF8_PRIV_HAS_64
#define UTF8_PRIV_WIDEST 64
#elif UTF8_PRIV_HAS_32
#define UTF8_PRIV_WIDEST 32
#else
#define UTF8_PRIV_WIDEST 16
#endif
UTF8_PRIV_INLINE unsigned utf8_kern_width(size_t avail) {
  if (UTF8_PRIV_WIDEST == 16 || avail < UTF8_PRIV_WIDE_FROM) {
    return 16;
  }
#if UTF8_PRIV_DISPATCH
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw")) {
    return 64;
  }
#if defined(__AVX2__)
  return 32;
#else
  return __builtin_cpu_supports("avx2") ? 32 : 16;
#endif
#else
  return UTF8_PRIV_WIDEST;
#endif
}

/* name_16, _32 or _64 called with args by width (from utf8_kern_width). */
#if UTF8_PRIV_HAS_32
#define UTF8_PRIV_CALL_32(name, args) name##_32 args
#else
#define UTF8_PRIV_CALL_32(name, args) name##_16 args
#endif
#if UTF8_PRIV_HAS_64
#define UTF8_PRIV_CALL_64(name, args) name##_64 args
#else
#define UTF8_PRIV_CALL_64(name, args) name##_16 args
#endif
#define UTF8_PRIV_BY_WIDTH(width, name, args)                                  \
  ((width) == 64   ? UTF8_PRIV_CALL_64(name, args)                             \
   : (width) == 32 ? UTF8_PRIV_CALL_32(name, args)                             \
                   : name##_16 args)

/* ---- The window ----------------------------------------------------------
 * A block kernel loads only bytes known to lie before the terminator and
 * the limit. The window holds how far that is known from start (end), how
 * far the next bound looks (reach: from 64 bytes, four times more each
 * time, up to 16 KiB, so that a function that stops early does not bound a
 * long string it never reads; length and validation, which read to the
 * end, take their end from one bound and a counted window), the offset
 * before which the kernel does not try again (retry: first after 16 bytes,
 * so that short strings never pay; SIZE_MAX once the end is too near), and
 * how far to stay away after a block that failed at once (gap: longer at
 * each such block, 0
 * after a block passed, so that text in which every character differs in
 * more than ASCII case costs the plain loop and little more). A counted
 * string's window starts with end at its size and reach 0: its bytes are
 * known, so it is never bounded (a bound of 0 bytes reads nothing), a zero
 * byte in it stops no block, and retry starts at 3, where the three bytes
 * the kernels read before p lie inside the string. The state structs stand
 * before the rule bodies, which hold them. */

/* The bytes from a on, at most limit and at most reach, that hold no
 * terminator, nor one in b from b on when b is not null; the reach grows.
 * Safe: strnlen reads no byte past a terminator or at the bound. */
UTF8_PRIV_INLINE size_t utf8_kern_bound(utf8_kern_window *w,
                                        const utf8_int8_t *a,
                                        const utf8_int8_t *b, size_t limit) {
  size_t found = utf8_kern_strnlen(a, limit < w->reach ? limit : w->reach);
  if (b != UTF8_PRIV_NULL) {
    found = utf8_kern_strnlen(b, found);
  }
  w->reach = w->reach < 16384 ? 4 * w->reach : w->reach;
  return found;
}

/* The bytes from p on (and from q on, the same offset in a second string,
 * when q is not null), limit of them at most, known to hold no terminator,
 * bounded anew when fewer than want are known; 0, and retry out of reach,
 * when the terminator or the limit is nearer than want. */
UTF8_PRIV_INLINE size_t utf8_kern_window_left(utf8_kern_window *w,
                                              const utf8_int8_t *p,
                                              const utf8_int8_t *q,
                                              size_t limit, size_t want) {
  size_t at = UTF8_PRIV_CAST(size_t, p - w->start);
  if (w->end < at + want) {
    size_t found = utf8_kern_bound(w, p, q, limit);
    w->end = at + found;
    if (found < want) {
      w->retry = SIZE_MAX;
      return 0;
    }
  }
  return w->end - at < limit ? w->end - at : limit;
}

/* ---- Kernels of the C library ------------------------------------------- */

/* The number of bytes before the terminator, at most n. Safe: strlen and
 * strnlen read no byte past the terminator, and strnlen none at or beyond
 * n; where no strnlen is declared (C99 under Clang), memchr for the zero
 * byte, which behaves as if it read the bytes in order and stopped at the
 * first one found, so that it too reads no byte past the terminator. Faster:
 * the C library scans a vector at a time. */
UTF8_PRIV_QUIET_BEGIN
UTF8_PRIV_INLINE size_t utf8_kern_strnlen(const utf8_int8_t *str, size_t n) {
  size_t i = 0;
  if (UTF8_PRIV_ON && n == SIZE_MAX) {
    return strlen(str);
  }
#if defined(UTF8_PRIV_STRNLEN)
  if (UTF8_PRIV_ON) {
    return UTF8_PRIV_STRNLEN(str, n);
  }
#else
  if (UTF8_PRIV_ON) {
    const void *zero = memchr(str, 0, n);
    return zero != UTF8_PRIV_NULL
               ? UTF8_PRIV_CAST(size_t,
                                UTF8_PRIV_CAST(const utf8_int8_t *, zero) - str)
               : n;
  }
#endif
  while (i < n && str[i] != 0) { /* plain */
    i++;
  }
  return i;
}
UTF8_PRIV_QUIET_END

/* ---- Block kernels -------------------------------------------------------
 * Each block kernel is written once, at the end of the file after the
 * include guard, over the vector layer, and compiled below for each width
 * the form has by including the header again with UTF8_PRIV_W set: the
 * kernel of blocks of W bytes is utf8_kern_<what>_W, and each family's front
 * picks the width by utf8_kern_width where a run of blocks starts. The
 * kernels of length, validation and comparison read the three bytes before
 * p and check the lead structure of a block in one pass: byte i must be a
 * continuation byte exactly when a lead byte among the three before it
 * announces it (0xC0 and above one byte on, 0xE0 and above two, 0xF0 and
 * above three), with this library's rules: surrogates and four-byte values
 * up to 0x1FFFFF pass, overlong forms and 0xF8-0xFF do not. AVX2, AVX-512
 * and NEON check length and validation by the nibble check; SSE2 and the
 * word form, which have no byte shuffle, by comparisons. Where a block
 * fails, the rule body finds the exact position. */

/* 1 when one of the three bytes before p announces a byte at p or later;
 * a block kernel then passes over nothing, since the structure check would
 * take p for inside that character while the rule body starts one there. */
UTF8_PRIV_INLINE int utf8_kern_announces(const utf8_int8_t *p) {
  return utf8_priv_byte(p - 1) >= 0xC0 || utf8_priv_byte(p - 2) >= 0xE0 ||
         utf8_priv_byte(p - 3) >= 0xF0;
}

/* Every block load lies inside a span the front bounded (see "The window");
 * gcc's warnings that cannot see that bound are silenced in the kernels
 * alone. The header includes itself by the name UTF8_HEADER_FILE, "utf8.h"
 * unless the unit defines it: a copy under another name is included with
 * that name defined first (#define UTF8_HEADER_FILE "my_utf8.h"). The
 * directory of the including file is searched first, so another utf8.h on
 * the include path is not taken; a copy under another name without the
 * macro stops with the error below. utfcpp's utf8.h, which would be taken
 * then, is C++ that compiles neither in C nor in an extern "C" block: its
 * include guard is set around the includes, so that such a copy reports the
 * error below rather than utfcpp's. */
#if !defined(UTF8_HEADER_FILE)
#define UTF8_HEADER_FILE "utf8.h"
#endif
#define UTF8_PRIV_SELF_FOUND 1
#if defined(__has_include)
#if !__has_include(UTF8_HEADER_FILE)
#undef UTF8_PRIV_SELF_FOUND
#define UTF8_PRIV_SELF_FOUND 0
#endif
#endif
#if !defined(UTF8_FOR_CPP_2675DCD0_9480_4c0c_B92A_CC14C027B731)
#define UTF8_FOR_CPP_2675DCD0_9480_4c0c_B92A_CC14C027B731
#define UTF8_PRIV_HID_UTFCPP
#endif
UTF8_PRIV_QUIET_BEGIN
#if UTF8_PRIV_SELF_FOUND
#define UTF8_PRIV_W 16
#include UTF8_HEADER_FILE /* IWYU pragma: keep */
#undef UTF8_PRIV_W
#if UTF8_PRIV_HAS_32
#define UTF8_PRIV_W 32
#include UTF8_HEADER_FILE /* IWYU pragma: keep */
#undef UTF8_PRIV_W
#endif
#if UTF8_PRIV_HAS_64
#define UTF8_PRIV_W 64
#include UTF8_HEADER_FILE /* IWYU pragma: keep */
#undef UTF8_PRIV_W
#endif
#endif
UTF8_PRIV_QUIET_END
#if defined(UTF8_PRIV_HID_UTFCPP)
#undef UTF8_FOR_CPP_2675DCD0_9480_4c0c_B92A_CC14C027B731
#undef UTF8_PRIV_HID_UTFCPP
#endif
#undef UTF8_PRIV_SELF_FOUND
#if !defined(UTF8_PRIV_DONE_16)
/* clang-format off */
/* cppcheck-suppress preprocessorErrorDirective ; it cannot follow an include by a macro */
#error "utf8.h includes itself by the name UTF8_HEADER_FILE (\"utf8.h\") for its block kernels: a copy under another name needs #define UTF8_HEADER_FILE \"its_name.h\" before the #include"
/* clang-format on */
#endif

/* ---- Length and validation ----------------------------------------------- */

/* For utf8nlen (check 0) and utf8nvalid (check 1) over a counted window:
 * the bytes from p on (a position the lead step reaches, before end) that
 * the blocks pass over, ending at a character start; for utf8nlen the
 * characters before it are added to *chars (chars is null for
 * utf8nvalid). A block in which the check finds anything leaves the exact
 * position to the rule body. Safe: the blocks and the three bytes before
 * them lie inside the window. Faster: a block is counted and checked in a
 * few vector steps, with no step per character. */
UTF8_PRIV_INLINE size_t utf8_kern_lead_run(const utf8_int8_t *p,
                                           const utf8_int8_t *end,
                                           utf8_kern_window *window, int check,
                                           size_t *chars) {
  size_t at = UTF8_PRIV_CAST(size_t, p - window->start);
  size_t left, passed, counted; /* not *chars: the caller's count stays in a
                                   register */
  if (!UTF8_PRIV_BLOCKS || end - p < 16) {
    window->retry = SIZE_MAX; /* the plain form, or no block left */
    return 0;
  }
  if (at < window->retry || (left = utf8_kern_window_left(
                                 window, p, UTF8_PRIV_NULL,
                                 UTF8_PRIV_CAST(size_t, end - p), 16)) == 0) {
    return 0;
  }
  counted = 0; /* set here, not above: a store through its address before
                  the test would make the caller reload its byte (a char
                  store may alias it) on every character */
  passed = UTF8_PRIV_BY_WIDTH(utf8_kern_width(left), utf8_kern_lead,
                              (p, left, check, &counted));
  if (chars != UTF8_PRIV_NULL) {
    *chars += counted;
  }
  /* A run that passed less than a block keeps the blocks away for the
   * window's gap, four times longer at each such run (text in which every
   * block fails costs the plain loop and little more). */
  window->gap = passed >= 16         ? 0
                : window->gap < 4096 ? 4 * window->gap + 64
                                     : window->gap;
  window->retry = at + passed + window->gap;
  return passed;
}

/* The short path of length and validation: for a counted string of 16 to
 * UTF8_PRIV_SHORT_TO bytes from p (the string's first byte) to end, what
 * utf8_kern_lead_run does, in a few blocks of 16 bytes that cover the
 * string (utf8_kern_short_lead), with no choice of width and no window
 * bound. The window's blocks are then out of reach: what is left is the
 * last character, or, where a block failed, a string the rule body's loop
 * walks as fast as the blocks would. Below 19 bytes (where the last
 * block's three bytes before it would lie before p) the loop alone runs. */
#define UTF8_PRIV_SHORT_TO 256
UTF8_PRIV_INLINE size_t utf8_kern_short_run(const utf8_int8_t *p,
                                            const utf8_int8_t *end,
                                            utf8_kern_window *window, int check,
                                            size_t *chars) {
  size_t n = UTF8_PRIV_CAST(size_t, end - p);
  if (!UTF8_PRIV_BLOCKS || n > UTF8_PRIV_SHORT_TO) {
    return 0;
  }
  window->retry = SIZE_MAX;
  if (n < 19) {
    return 0;
  }
  return utf8_kern_short_lead(p, end, check, chars);
}

/* For the validation by the Unicode definition (no surrogates, nothing
 * above U+10FFFF, no overlong form, no cut or stray byte): k, at most end -
 * p, such that the bytes [p, p + k) are well-formed and p + k begins a
 * character (0 in the plain form and below 16 bytes). The first block
 * takes the bytes before p for ASCII (shifted in, not loaded), so a
 * continuation byte at p fails it; the blocks after it are of the width the
 * length allows, the last one ending at end. Where all pass, k is end - p
 * unless the last character is cut; else k is the last character start
 * before the first block that failed. Safe: every load lies in [p, end). */
UTF8_PRIV_INLINE size_t utf8_kern_strict_valid_run(const utf8_int8_t *p,
                                                   const utf8_int8_t *end) {
  size_t n = UTF8_PRIV_CAST(size_t, end - p), done;
  utf8_kern_v16 cur, tables[3];
  if (!UTF8_PRIV_BLOCKS || n < 16) {
    return 0;
  }
  utf8_kern_tables_16(1, tables);
  UTF8_PRIV_LOAD(cur, p);
  if (utf8_kern_mask_16(utf8_kern_strict_bad_16(
          cur, utf8_kern_prev_16(cur, 1), utf8_kern_prev_16(cur, 2),
          utf8_kern_prev_16(cur, 3), tables)) != 0) {
    return 0;
  }
  done = UTF8_PRIV_BY_WIDTH(utf8_kern_width(n), utf8_kern_strict, (p, 16, n));
  if (done == n && utf8_priv_byte(end - 1) < 0xC0 &&
      utf8_priv_byte(end - 2) < 0xE0 && utf8_priv_byte(end - 3) < 0xF0) {
    return n; /* the last character ends at end */
  }
  while (utf8_priv_is_continuation(utf8_priv_byte(p + done - 1))) {
    done--; /* at most three, all inside the checked bytes */
  }
  return done - 1;
}

/* ---- Case-insensitive comparison ----------------------------------------- */

UTF8_PRIV_QUIET_BEGIN
/* Comparisons of short strings take a short path before any window is set
 * up: up to UTF8_PRIV_SHORT_UPTO bytes known to lie before both ends are
 * compared in words of eight bytes and blocks of 16, with no dispatch. */
#define UTF8_PRIV_SHORT_UPTO 256

/* The bytes of the word at src (at most 8, the rest 0): loads of eight,
 * four or single bytes that stay inside the bytes bytes at src. */
UTF8_PRIV_BODY uint64_t utf8_kern_word_of(const utf8_int8_t *src,
                                          size_t bytes) {
  uint64_t w = 0;
  uint32_t lo, hi;
  if (bytes >= 8) {
    memcpy(&w, src, 8);
  } else if (bytes >= 4) {
    memcpy(&lo, src, 4);
    memcpy(&hi, src + bytes - 4, 4); /* overlaps lo by the same bytes */
    w = lo | (UTF8_PRIV_CAST(uint64_t, hi) << (8 * (bytes - 4)));
  } else if (bytes != 0) {
    w = utf8_priv_byte(src) |
        (UTF8_PRIV_CAST(uint64_t, utf8_priv_byte(src + bytes / 2))
         << (8 * (bytes / 2))) |
        (UTF8_PRIV_CAST(uint64_t, utf8_priv_byte(src + bytes - 1))
         << (8 * (bytes - 1)));
  }
  return w;
}

/* Bit 7 of each byte of w that is 0, exactly. */
UTF8_PRIV_BODY uint64_t utf8_kern_word_zero(uint64_t w) {
  const uint64_t low7 = UINT64_C(0x7F7F7F7F7F7F7F7F);
  return ~(((w & low7) + low7) | w) & ~low7;
}

/* Bit 7 of each byte of w from 0xC0 (two top bits set), 0xE0, 0xF0 and
 * 0xF8 on. */
#define UTF8_PRIV_TOP2(w) ((w) & ((w) << 1) & UINT64_C(0x8080808080808080))
#define UTF8_PRIV_TOP3(w) (UTF8_PRIV_TOP2(w) & ((w) << 2))
#define UTF8_PRIV_TOP4(w) (UTF8_PRIV_TOP3(w) & ((w) << 3))
#define UTF8_PRIV_TOP5(w) (UTF8_PRIV_TOP4(w) & ((w) << 4))

/* The block rule of utf8_kern_agree_16 on one word: bit 7 of each byte of
 * a (wa) against b (wb) that does not agree. before holds the three bytes
 * before the word in its top bytes (0 where there are none). */
UTF8_PRIV_BODY uint64_t utf8_kern_word_refused(uint64_t wa, uint64_t wb,
                                               uint64_t before, int sized,
                                               uint64_t *must) {
  const uint64_t ones = UINT64_C(0x0101010101010101);
  const uint64_t high = UINT64_C(0x8080808080808080);
  uint64_t x = wa ^ wb;
  uint64_t folded = (wa | 0x20 * ones) & ~high;
  uint64_t letter = ((folded + 0x1F * ones) ^ (folded + 0x05 * ones)) & ~wa &
                    high; /* a to z, with bit 5 set */
  uint64_t equal = utf8_kern_word_zero(x);
  uint64_t pair = utf8_kern_word_zero(x ^ 0x20 * ones) & letter;
  uint64_t p1 = (wa << 8) | (before >> 56);
  uint64_t p2 = (wa << 16) | (before >> 48);
  uint64_t p3 = (wa << 24) | (before >> 40);
  uint64_t zero = utf8_kern_word_zero((p1 & 0xCF * ones) ^ 0xC0 * ones) &
                  utf8_kern_word_zero(wa & 0x3F * ones);
  uint64_t refused;
  *must = UTF8_PRIV_TOP2(p1) | UTF8_PRIV_TOP3(p2) | UTF8_PRIV_TOP4(p3);
  refused = (~(equal | pair) & high) | zero | (pair & *must);
  if (sized) {
    uint64_t cont = wa & ~(wa << 1) & high;
    refused |= (cont ^ *must) | UTF8_PRIV_TOP5(wa);
  }
  return refused;
}

/* 1 when a lead byte among the three before offset i of a announces it. */
UTF8_PRIV_BODY int utf8_kern_announced_at(const utf8_int8_t *a, size_t i) {
  return (i >= 1 && utf8_priv_byte(a + i - 1) >= 0xC0) ||
         (i >= 2 && utf8_priv_byte(a + i - 2) >= 0xE0) ||
         (i >= 3 && utf8_priv_byte(a + i - 3) >= 0xF0);
}

/* The short path of the comparisons without regard to case: as
 * utf8_kern_agree_16 on the known bytes of a and b from from (a character
 * start in both; 0, or 8 or more), with nothing before a: words of eight
 * bytes for the first 16 and the last bytes, blocks of 16 between. Returns the bytes passed, which
 * end where characters begin in both; *stop is the first byte not passed,
 * or known. Safe: every load lies inside the known bytes (the last word
 * overlaps the one before it). Faster: no window, no dispatch, a word's
 * rule in a few steps. */
UTF8_PRIV_INLINE size_t utf8_kern_agree_short(const utf8_int8_t *a,
                                              const utf8_int8_t *b, size_t from,
                                              size_t known, int sized,
                                              size_t *stop) {
  size_t o = from;
  int blocks = 1;
  uint64_t first = from != 0 ? utf8_kern_word_of(a, 8) : 0;
  if (sized && utf8_kern_announced_at(a, from)) {
    *stop = from; /* the structure check would take from for inside a
                     character that an earlier lead took */
    return from;
  }
  while (o < known) {
    size_t at = o, bytes = known - o;
    uint64_t wa, before, refused, must;
    if (blocks && o >= 8 && known - o >= 16) {
      size_t begin = o, block_stop;
      while (begin > 3 && utf8_kern_announced_at(a, begin)) {
        begin--; /* the blocks start where a character begins */
      }
      block_stop = known - begin;
      o = begin + utf8_kern_agree_16(a + begin, b + begin, known - begin, sized,
                                     &block_stop);
      blocks = 0;
      if (block_stop != known - begin) {
        *stop = begin + block_stop;
        break;
      }
      continue;
    }
    if (bytes > 8) {
      bytes = 8;
    } else if (o != 0) {
      at = known - 8; /* the last word, over bytes already passed */
      bytes = 8;
    }
    wa = utf8_kern_word_of(a + at, bytes);
    before = at >= 8   ? utf8_kern_word_of(a + at - 8, 8)
             : at != 0 ? first << (64 - 8 * at)
                       : 0;
    refused = utf8_kern_word_refused(wa, utf8_kern_word_of(b + at, bytes),
                                     before, sized, &must);
    if (bytes < 8) {
      refused &= (UINT64_C(1) << (8 * bytes)) - 1;
    }
    /* The bytes before o, which the last word overlaps, are passed. */
    refused &= ~UINT64_C(0) << (8 * (o - at));
    first = at == 0 ? wa : first;
    if (refused != 0) {
      o = at + utf8_kern_lowest(refused) / 8;
      *stop = o; /* then back to where a character begins */
      break;
    }
    o = at + bytes;
  }
  if (o >= known) {
    *stop = known;
  }
  while (o > 0 && utf8_kern_announced_at(a, o)) {
    o--; /* back to where a character begins */
  }
  return o;
}

UTF8_PRIV_QUIET_END

/* For utf8casecmp and utf8ncasecmp: the number of leading bytes of src1 and
 * src2 (the same in both) at which the two agree without regard to case,
 * within n, ending where characters begin in both. Up to 16 bytes, and near
 * the end, pairs of bytes (utf8_kern_agree_pairs); past 16 bytes, blocks
 * that agree (utf8_kern_agree_16, _32 or _64), and after a block that did
 * not agree, pairs again up to its first difference. sized is 1 for
 * utf8ncasecmp, whose limit counts each character by the size of its code
 * point (see the block kernel). A block that fails at its first byte keeps
 * the blocks away for the window's gap, which doubles with each such
 * block, so that text whose every character needs the rule body pays for
 * few blocks. The window's offsets are src1's. Safe: strnlen bounds both
 * strings and the limit before a block is loaded; the pairs stop at src1's
 * terminator and at any difference, so at src2's too. Faster: a block is
 * compared in a few vector steps, and bytes that agree need no decoding or
 * case mapping. */
UTF8_PRIV_QUIET_BEGIN
UTF8_PRIV_OUTLINE size_t utf8_kern_agree_blocks(const utf8_int8_t *src1,
                                                const utf8_int8_t *src2,
                                                size_t n, int sized,
                                                utf8_kern_window *window) {
  size_t at = UTF8_PRIV_CAST(size_t, src1 - window->start);
  size_t left = utf8_kern_window_left(window, src1, src2, n, 16);
  size_t i, stop = left;
  if (left == 0) {
    return 0; /* a terminator or the limit is near: retry is out of reach */
  }
  i = UTF8_PRIV_BY_WIDTH(utf8_kern_width(left), utf8_kern_agree,
                         (src1, src2, left, sized, &stop));
  if (stop == left) {
    window->gap = 0;
    window->retry = at + i; /* only the known bytes stopped the blocks */
    return i;
  }
  /* The rule body passes the difference. A run that passed less than a
   * block keeps the blocks away for the gap, doubled at each such run. */
  window->gap = i >= 16              ? 0
                : window->gap < 4096 ? 2 * window->gap + 16
                                     : window->gap;
  window->retry = at + stop + 1 + window->gap;
  return i;
}
UTF8_PRIV_QUIET_END

/* 1 when the two characters of two bytes lead c1 and lead c2 agree
 * without regard to case (C3 41 and C3 61); out of line, since the walk
 * below meets them seldom. */
UTF8_PRIV_QUIET_BEGIN
UTF8_PRIV_OUTLINE int utf8_kern_two_agree(unsigned lead, unsigned c1,
                                          unsigned c2) {
  utf8_int32_t high = UTF8_PRIV_CAST(utf8_int32_t, (lead & 0x1F) << 6);
  return utf8_priv_case_diff(high | UTF8_PRIV_CAST(utf8_int32_t, c1 & 0x3F),
                             high | UTF8_PRIV_CAST(utf8_int32_t, c2 & 0x3F)) ==
         0;
}
UTF8_PRIV_QUIET_END

/* The bytes from src1 and src2 on, at most n, that agree pair by pair:
 * equal, or ASCII letters of the two cases of one letter where no lead
 * byte announces them, by the rules of the block kernel, up to src1's
 * terminator; ending where characters begin in both. The walk follows the
 * lead step (a lead takes the bytes it announces, whatever they are), so
 * that equal multi-byte characters pass without decoding. */
UTF8_PRIV_BODY size_t utf8_kern_agree_pairs(const utf8_int8_t *src1,
                                            const utf8_int8_t *src2, size_t n,
                                            int sized) {
  size_t i = 0; /* where a character begins */
  while (i < n) {
    unsigned b1 = utf8_priv_byte(src1 + i);
    unsigned b2 = utf8_priv_byte(src2 + i);
    size_t size, k;
    if (b1 != b2) {
      if ((b1 ^ b2) != 0x20 || (b1 | 0x20) - 0x61 > 25) {
        break;
      }
      i++; /* the two cases of one ASCII letter */
      continue;
    }
    if (b1 - 1 < 0x7F) {
      i++; /* equal ASCII, not the terminator */
      continue;
    }
    if (b1 - 0xC1 < 0x1F) { /* a lead of two bytes, first: the most common */
      unsigned c1, c2;
      if (i + 1 >= n || src1[i + 1] == 0 || src2[i + 1] == 0) {
        break;
      }
      c1 = utf8_priv_byte(src1 + i + 1);
      c2 = utf8_priv_byte(src2 + i + 1);
      if (c1 != c2 && !utf8_kern_two_agree(b1, c1, c2)) {
        break;
      }
      i += 2;
      continue;
    }
    if (b1 == 0 || b1 == 0xC0 || b1 == 0xE0 || b1 == 0xF0) {
      break; /* the end, or maybe an overlong zero */
    }
    size = utf8_priv_lead_size(b1);
    if (size == 1) {
      if (sized) {
        break; /* decodes to a negative value */
      }
      i++;
      continue;
    }
    if (size > n - i) {
      break;
    }
    for (k = 1; k < size; k++) {
      if (src1[i + k] != src2[i + k] || src1[i + k] == 0) {
        return i;
      }
    }
    i += size; /* a lead takes the bytes it announces, whatever they are */
  }
  return i;
}

/* The first call of a comparison without regard to case (src1 at the
 * window's start): the pairs over the first 16 bytes, as the later calls
 * walk them (a word ends there, at no more cost than the walk); where they
 * agree, both strings bounded up to UTF8_PRIV_SHORT_UPTO bytes (a counted
 * pair's window knows its bytes) and the short path over them, leaving the
 * window as the blocks would: the known bytes in end, retry after them or
 * after the first difference and the gap. Safe: strnlen reads no byte past
 * a terminator or the bound, and the short path reads only the bytes it
 * found. */
UTF8_PRIV_INLINE size_t utf8_kern_agree_start(const utf8_int8_t *src1,
                                              const utf8_int8_t *src2, size_t n,
                                              int sized,
                                              utf8_kern_window *window) {
  size_t head = n < 16 ? n : 16;
  size_t known = window->end, i, stop, from;
  i = utf8_kern_agree_pairs(src1, src2, head, sized);
  if (i + 4 <= head || head < 16 ||
      (i < head && (src1[i] == 0 || src1[i] != src2[i]))) {
    return i; /* a difference or the end within the first bytes */
  }
  if (window->reach != 0) { /* a terminated pair: bound both */
    known = utf8_kern_strnlen(
        src1, n < UTF8_PRIV_SHORT_UPTO ? n : UTF8_PRIV_SHORT_UPTO);
    known = utf8_kern_strnlen(src2, known);
    window->end = known;
  }
  known = known < UTF8_PRIV_SHORT_UPTO ? known : UTF8_PRIV_SHORT_UPTO;
  known = known < n ? known : n;
  if (known <= i) {
    return i;
  }
  from = i;
  i = utf8_kern_agree_short(src1, src2, from, known, sized, &stop);
  if (stop == known) {
    /* Only the known bytes stopped the short path; the blocks, which read
     * three bytes before they start, come after the first 16 still. */
    window->retry = i > 16 ? i : 16;
    /* The next bound looks as far as the reach would after bounds of 64
     * and 256 bytes: a long string takes the widest blocks at once. */
    window->reach = window->reach != 0 && known == UTF8_PRIV_SHORT_UPTO
                        ? UTF8_PRIV_CAST(size_t, 4) * UTF8_PRIV_SHORT_UPTO
                        : window->reach;
    return i;
  }
  /* A short path that failed within a block of where it started leaves
   * the rest of the known bytes to the walk (text whose characters fail
   * the rules one after another costs the plain loop and little more). */
  window->gap = stop - from >= 16 ? 0 : 16;
  window->retry = stop - from >= 16 ? stop + 1 : known;
  return i;
}

UTF8_PRIV_INLINE size_t utf8_kern_agree_by(const utf8_int8_t *src1,
                                           const utf8_int8_t *src2, size_t n,
                                           int sized,
                                           utf8_kern_window *window) {
  size_t i = 0;
  size_t pairs = n;
  size_t at = UTF8_PRIV_CAST(size_t, src1 - window->start);
  if (!UTF8_PRIV_ON || n == 0) { /* nothing to pass over */
    return 0;
  }
  if (UTF8_PRIV_BLOCKS && UTF8_PRIV_HAS_WORDS && at == 0 &&
      (window->reach != 0 || window->end <= UTF8_PRIV_SHORT_UPTO)) {
    /* the first call; a long counted pair takes the wide blocks at once */
    return utf8_kern_agree_start(src1, src2, n, sized, window);
  }
  if (UTF8_PRIV_BLOCKS && at >= window->retry) {
    i = utf8_kern_agree_blocks(src1, src2, n, sized, window);
    if (window->retry == at + i) {
      return i;
    }
  }
  if (UTF8_PRIV_BLOCKS && window->retry != SIZE_MAX) {
    size_t until = window->retry > at + i ? window->retry - (at + i) : 0;
    pairs = i + (until < n - i ? until : n - i);
  }
  return i + utf8_kern_agree_pairs(src1 + i, src2 + i, pairs - i, sized);
}

/* The agreeing bytes for either comparison (by utf8ncasecmp's rules, which
 * also hold for utf8casecmp). */
UTF8_PRIV_INLINE size_t utf8_kern_agree(const utf8_int8_t *src1,
                                        const utf8_int8_t *src2, size_t n,
                                        utf8_kern_window *window) {
  return utf8_kern_agree_by(src1, src2, n, 1, window);
}

/* ---- Spans and sets ------------------------------------------------------ */

/* The number of bytes among the first bytes of p (known to lie before the
 * terminator) that are no continuation byte (utf8_kern_starts_16, _32 or
 * _64). */
UTF8_PRIV_INLINE size_t utf8_kern_count_starts(const utf8_int8_t *p,
                                               size_t bytes) {
  return UTF8_PRIV_BY_WIDTH(utf8_kern_width(bytes), utf8_kern_starts,
                            (p, bytes));
}
/* The bytes at the start of p, at most 16, that are (in 1) or are not
 * (in 0) in the ASCII set's table, up to the terminator; 16 when the span
 * goes on. Safe: stops at the terminator, which is in no table (and ends
 * a span of bytes outside the set too). Faster than the C library for a
 * span that ends within a few bytes: no set-up per call. */
UTF8_PRIV_INLINE size_t utf8_kern_ascii_prefix(const utf8_int8_t *p,
                                               const utf8_kern_set *set,
                                               unsigned in) {
  size_t i;
  for (i = 0; i < 16; i++) {
    unsigned b = utf8_priv_byte(p + i);
    unsigned member = b < 0x80 ? (set->bits[b >> 5] >> (b & 31)) & 1 : 0;
    if (b == 0 || member != in) {
      return i;
    }
  }
  return i;
}

/* utf8spn for a set of ASCII bytes: each byte of the span is one character.
 * The first 16 bytes by the set's table, the rest by strspn. Safe: both
 * stop at the terminator. */
UTF8_PRIV_QUIET_BEGIN
UTF8_PRIV_INLINE size_t utf8_kern_spn_ascii(const utf8_int8_t *src,
                                            const utf8_kern_set *set) {
  size_t first = utf8_kern_ascii_prefix(src, set, 1);
  /* gcc takes src + first for past a short literal, though the prefix
   * stopped at its terminator when it is shorter than 16 bytes. */
  return first < 16 ? first : first + strspn(src + first, set->members);
}
UTF8_PRIV_QUIET_END

/* utf8pbrk for a set of ASCII bytes: the continuation walk passes over no
 * byte of the set, so the first byte of the set is the answer. The first
 * 16 bytes by the set's table, the rest by strpbrk. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_pbrk_ascii(const utf8_int8_t *str, const utf8_kern_set *set) {
  size_t first = utf8_kern_ascii_prefix(str, set, 0);
  if (first < 16) {
    return str[first] != 0 ? str + first : UTF8_PRIV_NULL;
  }
  return strpbrk(str + first, set->members);
}

/* utf8cspn for a set of ASCII bytes. For a set of one to four bytes: blocks
 * inside a window, each tested for the set's bytes with its bytes that are
 * no continuation byte counted in the same pass (utf8_kern_cspn_16 or
 * _32);
 * otherwise, and for the last bytes, strcspn finds the first byte of the
 * set and the walk visits src and every later byte before it that is no
 * continuation byte. Safe: blocks lie inside the window, strcspn reads up
 * to the terminator. Faster: one pass over the bytes. */
UTF8_PRIV_INLINE size_t utf8_kern_cspn_ascii(const utf8_int8_t *src,
                                             const utf8_kern_set *members_set) {
  const utf8_int8_t *reject = members_set->members;
  size_t bytes = 0, count = 0, members = 0;
  utf8_int8_t set[4];
  /* A span that ends in its first 16 bytes is found by them alone. */
  size_t first = utf8_kern_ascii_prefix(src, members_set, 0);
  if (first < 16) {
    return first == 0 ? 0 : 1 + utf8_kern_count_starts(src + 1, first - 1);
  }
  while (members < 5 && reject[members] != 0) {
    members++;
  }
  if (UTF8_PRIV_BLOCKS && members > 0 && members <= 4) {
    utf8_kern_window window = {src, 0, 64, 0, 0};
    size_t k, left;
    for (k = 0; k < 4; k++) {
      set[k] = reject[k < members ? k : 0];
    }
    while ((left = utf8_kern_window_left(&window, src + bytes, UTF8_PRIV_NULL,
                                         SIZE_MAX, 32)) != 0) {
      unsigned width = utf8_kern_width(left);
      size_t passed = UTF8_PRIV_BY_WIDTH(width, utf8_kern_cspn,
                                         (src + bytes, left, set, &count));
      bytes += passed;
      if (left - passed >= width) {
        break; /* a block holds a byte of the set */
      }
    }
  }
  if (bytes != 0) {
    /* src begins a character even when it is a continuation byte; the
     * rest by strcspn. */
    size_t rest = strcspn(src + bytes, reject);
    return count + utf8_kern_count_starts(src + bytes, rest) +
           (utf8_priv_is_continuation(utf8_priv_byte(src)) ? 1u : 0u);
  }
  bytes = strcspn(src, reject);
  return bytes == 0 ? 0 : 1 + utf8_kern_count_starts(src + 1, bytes - 1);
}

/* For the counted set searches: learns a counted set of ASCII bytes alone
 * (a zero byte among them is the member U+0000) into bits and, for one to
 * four bytes, bytes (the first repeated); returns their number, 5 for more
 * than four, 0 for an empty set, a set with another byte, or the plain
 * form. */
UTF8_PRIV_INLINE int utf8_kern_ascii_set_mem(uint32_t bits[4],
                                             utf8_int8_t bytes[4],
                                             const utf8_int8_t *set,
                                             const utf8_int8_t *set_end) {
  size_t count = 0, k;
  bits[0] = bits[1] = bits[2] = bits[3] = 0;
  if (!UTF8_PRIV_ON) {
    return 0;
  }
  for (; set + count < set_end; count++) {
    unsigned b = utf8_priv_byte(set + count);
    if (b >= 0x80) {
      return 0;
    }
    bits[b >> 5] |= UINT32_C(1) << (b & 31);
  }
  for (k = 0; k < 4 && count != 0; k++) {
    bytes[k] = set[k < count ? k : 0];
  }
  return count > 4 ? 5 : UTF8_PRIV_CAST(int, count);
}

/* For utf8memcspn and utf8mempbrk with a set of ASCII bytes: the bytes from
 * src before the first byte of the set, or to end; the characters of the
 * continuation walk before it go to *chars (src is one even when it is a
 * continuation byte; every byte of the set begins one, so the walk passes
 * over none). For one to four bytes the blocks of utf8_kern_cspn_16, _32
 * or _64 over the counted span, then bytes by the set's bits. Safe: a
 * block is loaded only where its bytes lie before end. Faster: one pass of
 * blocks, with the characters counted in it. */
UTF8_PRIV_INLINE size_t utf8_kern_cspn_ascii_mem(const utf8_int8_t *src,
                                                 const utf8_int8_t *end,
                                                 const uint32_t bits[4],
                                                 const utf8_int8_t bytes[4],
                                                 int members, size_t *chars) {
  size_t avail = UTF8_PRIV_CAST(size_t, end - src), done = 0, starts = 0;
  if (UTF8_PRIV_BLOCKS && members <= 4) {
    while (avail - done >= 16) {
      unsigned width = utf8_kern_width(avail - done);
      done += UTF8_PRIV_BY_WIDTH(width, utf8_kern_cspn,
                                 (src + done, avail - done, bytes, &starts));
      if (avail - done >= width) {
        break; /* a block holds a byte of the set */
      }
    }
  }
  for (; done < avail; done++) {
    unsigned b = utf8_priv_byte(src + done);
    if (b < 0x80 && ((bits[b >> 5] >> (b & 31)) & 1) != 0) {
      break;
    }
    starts += utf8_priv_is_continuation(b) ? 0u : 1u;
  }
  if (done != 0 && utf8_priv_is_continuation(utf8_priv_byte(src))) {
    starts++;
  }
  *chars += starts;
  return done;
}

/* For utf8memspn with a set of ASCII bytes: each byte of the span is one
 * character. The set's bits spread into a table of 256 bytes, four bytes
 * tested at a time. Safe: reads only before end. Faster: a load per byte,
 * no shift, and one branch per four bytes. */
UTF8_PRIV_INLINE size_t utf8_kern_spn_ascii_mem(const utf8_int8_t *src,
                                                const utf8_int8_t *end,
                                                const uint32_t bits[4]) {
  size_t i = 0, avail = UTF8_PRIV_CAST(size_t, end - src);
  unsigned char in[256];
  unsigned b;
  memset(in + 128, 0, 128);
  for (b = 0; b < 128; b++) {
    in[b] = UTF8_PRIV_CAST(unsigned char, (bits[b >> 5] >> (b & 31)) & 1);
  }
  for (; avail - i >= 4; i += 4) {
    if ((in[utf8_priv_byte(src + i)] & in[utf8_priv_byte(src + i + 1)] &
         in[utf8_priv_byte(src + i + 2)] & in[utf8_priv_byte(src + i + 3)]) ==
        0) {
      break;
    }
  }
  while (i < avail && in[utf8_priv_byte(src + i)] != 0) {
    i++;
  }
  return i;
}

/* A position from which the lead step from from reaches to (from <= to,
 * no terminator between them), at most three bytes before to when a look
 * back shows one, else from itself. y is reached when none of the (up to)
 * three bytes before it, from from on, announces a length that carries
 * past it: each step lands on or before y. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_reached_before(const utf8_int8_t *from, const utf8_int8_t *to) {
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


/* The one candidate-confirm walk of the searches: from a position reached
 * (from <= candidate <= end), where the lead step lands at candidate or
 * first passes it; candidate itself when it is reached. The walk starts at
 * most three bytes back where the look back shows a position reached
 * (utf8_kern_reached_before), else at from, so that a search that starts
 * each walk where the last one ended stays linear. Safe: reads only the
 * bytes from from to the candidate and the steps stop at end. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_confirm(const utf8_int8_t *from, const utf8_int8_t *candidate,
                  const utf8_int8_t *end) {
  const utf8_int8_t *p = utf8_kern_reached_before(from, candidate);
  while (p < candidate) {
    p = utf8_priv_lead_step_to(p, end);
  }
  return p;
}

/* The back-off of the searches, after a run of blocks from start found its
 * candidate at candidate and the walk landed at walked: a run that passed
 * fewer than near bytes (about what the rule body's attempts cost in the
 * time of one run: 16 for utf8str's byte compares, 4 for utf8casestr's
 * decoding) or whose candidate a longer character covers, after one such
 * run before it, doubles the gap (up to 4 KiB) and leaves the attempts up
 * to walked + gap to the rule body; any other run clears the gap. */
UTF8_PRIV_INLINE void utf8_kern_back_off(utf8_kern_search *s,
                                         const utf8_int8_t *start,
                                         const utf8_int8_t *candidate,
                                         const utf8_int8_t *walked,
                                         size_t near) {
  if (UTF8_PRIV_CAST(size_t, candidate - start) >= near &&
      walked == candidate) {
    s->gap = 0;
    s->streak = 0;
  } else if (s->streak++ != 0) {
    s->gap = s->gap == 0 ? 16 : s->gap < 4096 ? 2 * s->gap : s->gap;
    s->plain_until = walked + s->gap;
  }
}

UTF8_PRIV_QUIET_BEGIN
/* The short path of the searches: the offset of the first of the n
 * positions at p at which byte first stands and, for m of 2 or more, byte
 * last m - 1 bytes on (those n + m - 1 bytes may be read); n when there is
 * none. Below 16 positions only the first byte is tested, a word or a byte
 * at a time. Safe: every load lies inside the n + m - 1 bytes, the last
 * block overlapping the one before, whose positions it finds none at.
 * Faster: no call, no dispatch and no window, a few vector operations for
 * a short string. */
UTF8_PRIV_BODY size_t utf8_kern_find_ends(const utf8_int8_t *p, size_t n,
                                          size_t m, utf8_int8_t first,
                                          utf8_int8_t last) {
  size_t i = 0;
#if defined(__GNUC__)
  /* the bytes from registers: a load of the key's bytes from the stack, just
   * written byte by byte, would wait for the stores */
  __asm__("" : "+r"(first), "+r"(last));
#endif
  if (n >= 16) {
    for (;;) {
      utf8_kern_v16 v, hit;
      uint64_t mask;
      if (n - i < 16) {
        i = n - 16;
      }
      UTF8_PRIV_LOAD(v, p + i);
      hit = UTF8_PRIV_EQC(v, first);
      if (m >= 2) {
        UTF8_PRIV_LOAD(v, p + i + m - 1);
        hit = UTF8_PRIV_AND(hit, UTF8_PRIV_EQC(v, last));
      }
      mask = utf8_kern_mask_16(hit);
      if (mask != 0) {
        return i + utf8_kern_lowest(mask);
      }
      if ((i += 16) >= n) {
        return n;
      }
    }
  }
#if UTF8_PRIV_HAS_WORDS
  if (n >= 4) {
    /* two words, the second overlapping the first; a byte equal to first
     * is a zero byte of the word xor first, and the lowest one found is
     * exact */
    const uint64_t ones = UINT64_C(0x0101010101010101);
    uint64_t spread = ones * UTF8_PRIV_CAST(unsigned char, first);
    size_t size = n >= 8 ? 8 : 4, at;
    for (at = 0;; at = n - size) {
      uint64_t word = 0, x, zero;
      if (size == 8) {
        memcpy(&word, p + at, 8);
      } else {
        uint32_t half;
        memcpy(&half, p + at, 4);
        word = half;
      }
      x = word ^ spread;
      zero = (x - ones) & ~x & UINT64_C(0x8080808080808080) &
             (~UINT64_C(0) >> (64 - 8 * size));
      if (zero != 0) {
        return at + utf8_kern_lowest(zero) / 8;
      }
      if (at == n - size) {
        return n;
      }
    }
  }
#endif
  for (; i < n; i++) {
    if (p[i] == first) {
      return i;
    }
  }
  return n;
}

/* As utf8_kern_find_ends for one byte, the offset of the last of the n
 * bytes at p that equals byte, n when none does: blocks from the end back,
 * the first one overlapping the one after it; below 16 bytes a byte at a
 * time. */
UTF8_PRIV_BODY size_t utf8_kern_find_last_byte(const utf8_int8_t *p, size_t n,
                                               utf8_int8_t byte) {
  size_t i = n;
  if (n >= 16) {
    for (;;) {
      utf8_kern_v16 v;
      uint64_t mask;
      if (i < 16) {
        i = 16;
      }
      UTF8_PRIV_LOAD(v, p + i - 16);
      mask = utf8_kern_mask_16(UTF8_PRIV_EQC(v, byte));
      if (mask != 0) {
        return i - 16 + utf8_kern_highest(mask);
      }
      if ((i -= 16) == 0) {
        return n;
      }
    }
  }
  while (i > 0) {
    if (p[--i] == byte) {
      return i;
    }
  }
  return n;
}

/* Below this many positions a search for attempts takes the short path
 * (measured on utf8chr, utf8memchr and utf8memstr of the book's text: the
 * blocks of the wider forms and the C library's memchr cost more below
 * it). */
#define UTF8_PRIV_SEARCH_SHORT 256

/* The first position from p at which the needle (m bytes, at least one;
 * positions of them from p) may stand: where its first byte stands and,
 * for two bytes or more, its last byte m - 1 bytes on; null when there is
 * none. By the short path below UTF8_PRIV_SEARCH_SHORT positions, else by
 * the blocks of utf8_kern_ends_16, _32 or _64 (memchr for one byte, and
 * for the positions after the last block). */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_candidate_long(const utf8_int8_t *p, size_t positions,
                         const utf8_int8_t *needle, size_t m) {
  while (UTF8_PRIV_BLOCKS && m >= 2 && positions >= 16) {
    int found;
    size_t passed =
        UTF8_PRIV_BY_WIDTH(utf8_kern_width(positions), utf8_kern_ends,
                           (p, positions + m - 1, needle, m, &found));
    if (found) {
      return p + passed;
    }
    p += passed;
    positions -= passed;
  }
  return UTF8_PRIV_CAST(const utf8_int8_t *, memchr(p, needle[0], positions));
}

UTF8_PRIV_BODY const utf8_int8_t *utf8_kern_candidate(const utf8_int8_t *p,
                                                      size_t positions,
                                                      const utf8_int8_t *needle,
                                                      size_t m) {
  if (UTF8_PRIV_BLOCKS && positions < UTF8_PRIV_SEARCH_SHORT) {
    size_t at = utf8_kern_find_ends(p, positions, m, needle[0],
                                    needle[m >= 2 ? m - 1 : 0]);
    return at < positions ? p + at : UTF8_PRIV_NULL;
  }
  return utf8_kern_candidate_long(p, positions, needle, m);
}

/* For the searches past their first candidate first (at or after from, a
 * position reached): 1 when first is reached by a look back of at most
 * three bytes and the needle's m bytes stand there before end, so that it
 * is the match; 0 when that is not known (always in the plain build).
 * Safe: reads the three bytes before first from from on and the m bytes at
 * first, before end. */
UTF8_PRIV_INLINE int utf8_kern_found_at(const utf8_int8_t *from,
                                        const utf8_int8_t *first,
                                        const utf8_int8_t *end,
                                        const utf8_int8_t *needle, size_t m) {
  return UTF8_PRIV_ON && UTF8_PRIV_CAST(size_t, end - first) >= m &&
         utf8_kern_reached_before(from, first) == first &&
         memcmp(first, needle, m) == 0;
}

/* For utf8memstr and utf8memchr: the first candidate from p, as
 * utf8_kern_candidate finds it, null when the needle (m bytes, at least
 * one) has none or no room; p itself in the plain build. */
UTF8_PRIV_BODY const utf8_int8_t *
utf8_kern_first_candidate(const utf8_int8_t *p, const utf8_int8_t *end,
                          const utf8_int8_t *needle, size_t m) {
  if (!UTF8_PRIV_ON) {
    return p;
  }
  if (UTF8_PRIV_CAST(size_t, end - p) < m) {
    return UTF8_PRIV_NULL;
  }
  return utf8_kern_candidate(p, UTF8_PRIV_CAST(size_t, end - p) - (m - 1),
                             needle, m);
}

/* For utf8str, utf8memstr, utf8chr and utf8memchr: p itself, or the first
 * later position that the lead step reaches from p, such that the needle
 * stands at none of the positions passed over; null when it stands at no
 * position from p on (p itself in the plain build). Each candidate
 * (utf8_kern_candidate) is confirmed by the walk from a position reached,
 * so that the rule body compares each attempt (and counts its work)
 * itself. Safe: the candidates are read only before end, and the walk
 * stops at end. Faster: a block of positions tested by two bytes at once;
 * the back-off leaves text full of false candidates to the rule body. */
UTF8_PRIV_BODY const utf8_int8_t *
utf8_kern_next_attempt(const utf8_int8_t *p, const utf8_int8_t *end,
                       const utf8_int8_t *needle, const utf8_int8_t *needle_end,
                       utf8_kern_search *search) {
  size_t m = UTF8_PRIV_CAST(size_t, needle_end - needle);
  const utf8_int8_t *from = p; /* reached */
  if (!UTF8_PRIV_ON) {
    return p < end ? p : UTF8_PRIV_NULL;
  }
  for (;;) {
    const utf8_int8_t *candidate, *walked;
    if (UTF8_PRIV_CAST(size_t, end - p) < m) {
      return UTF8_PRIV_NULL;
    }
    candidate = utf8_kern_candidate(
        p, UTF8_PRIV_CAST(size_t, end - p) - (m - 1), needle, m);
    if (candidate == UTF8_PRIV_NULL) {
      return UTF8_PRIV_NULL;
    }
    walked = utf8_kern_confirm(from, candidate, end);
    utf8_kern_back_off(search, p, candidate, walked, 16);
    if (walked == candidate || walked < search->plain_until) {
      return walked;
    }
    from = p = walked; /* a longer character covers the candidate */
  }
}

/* For utf8casestr and utf8memcasestr: learns from the needle what the
 * search for attempts needs (nothing in the plain build). first is the
 * lower-case form of the needle's first code point. forms holds the code
 * points that decode to a code point with that lower-case form: first,
 * its upper-case form, and the capitals that the lower-case mapping alone
 * takes to it (the one-way pairs of the case rules); their encoded first
 * two bytes give, as (lead, mask, value), what the vector search looks
 * for, and bytes holds their lead bytes with C0, C1, E0 and F0, which
 * begin overlong forms and the overlong zero that ends a haystack; a
 * negative first is its one lone byte. When first is ASCII, next is the
 * needle's second code point as the byte that the next character may begin
 * with (a lead byte too). The needle's first two characters lie in its
 * first eight bytes; a copy of them with zero bytes after decodes as the
 * needle does (its end, like a zero byte, cuts a sequence short; a zero
 * byte of its own gives 0, which leaves the search without a filter). A
 * needle that starts with a continuation byte gets no kernel (in valid
 * text that byte stands only inside characters), nor one that decodes to
 * 0, which matches at once. Safe: reads only the needle's bytes. */
UTF8_PRIV_INLINE void utf8_kern_casestr_init(utf8_kern_casestr *search,
                                             const utf8_int8_t *needle,
                                             const utf8_int8_t *needle_end,
                                             const utf8_int8_t *haystack) {
  utf8_int32_t first, second;
  utf8_int32_t forms[3];
  utf8_int8_t head[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  size_t size = UTF8_PRIV_CAST(size_t, needle_end - needle), count = 0, k;
  memcpy(head, needle, size < 8 ? size : 8);
  (void)utf8codepoint(utf8codepoint(head, &first), &second);
  first = utf8lwrcodepoint(first);
  search->first = first;
  search->back_off.plain_until = haystack;
  search->back_off.gap = 0;
  search->back_off.streak = 0;
  search->back_off.on = UTF8_PRIV_ON && first != 0 &&
                        !utf8_priv_is_continuation(utf8_priv_byte(head));
  search->next = 0;
  search->next_fold = 0;
  forms[0] = first;
  forms[1] = first < 0 ? first : utf8uprcodepoint(first);
  forms[2] = first;
#define UTF8_PRIV_ONE_WAY_FORM(capital, small)                                 \
  if (first == (small)) {                                                      \
    forms[2] = (capital);                                                      \
  }
  UTF8_PRIV_ONE_WAY_TO_SMALL(UTF8_PRIV_ONE_WAY_FORM)
#undef UTF8_PRIV_ONE_WAY_FORM
  if (UTF8_PRIV_ON) {
    search->bytes[count++] = UTF8_PRIV_CAST(utf8_int8_t, 0xC0);
    search->bytes[count++] = UTF8_PRIV_CAST(utf8_int8_t, 0xC1);
    search->bytes[count++] = UTF8_PRIV_CAST(utf8_int8_t, 0xE0);
    search->bytes[count++] = UTF8_PRIV_CAST(utf8_int8_t, 0xF0);
    for (k = 0; k < 3; k++) {
      utf8_int8_t encoded[4] = {0, 0, 0, 0};
      int mask = 0x3F; /* a form of two bytes or more: its second's low bits */
      if (forms[k] < 0x80) {
        /* a lone byte (negative) or ASCII: its one byte */
        encoded[0] = UTF8_PRIV_CAST(utf8_int8_t, forms[k] & 0xFF);
        mask = 0;
      } else {
        (void)utf8catcodepoint(encoded, forms[k], 4);
      }
      search->bytes[count++] = encoded[0];
      search->lead[k] = encoded[0];
      search->mask[k] = UTF8_PRIV_CAST(utf8_int8_t, mask);
      search->value[k] =
          UTF8_PRIV_CAST(utf8_int8_t, utf8_priv_sbyte(encoded + 1) & mask);
    }
    /* The next character after an ASCII first one: second's byte (either
     * case of a letter), or a lead byte, 0xC0 or above, which begins every
     * other form; 0 (no filter) when second is not ASCII or ends the
     * needle. */
    if (first >= 0 && first < 0x80 && second > 0 && second < 0x80) {
      int letter =
          utf8_priv_ascii_lower(second) != utf8_priv_ascii_upper(second);
      search->next = UTF8_PRIV_CAST(utf8_int8_t, utf8_priv_ascii_lower(second));
      search->next_fold = UTF8_PRIV_CAST(utf8_int8_t, letter ? 0x20 : 0);
    }
  }
  search->bytes[count] = 0;
}

/* 1 when b may begin a form of the needle's first code point (one of the
 * bytes of utf8_kern_casestr_init), b not 0. */
UTF8_PRIV_INLINE int utf8_kern_casestr_byte(const utf8_kern_casestr *search,
                                            utf8_int8_t b) {
  const utf8_int8_t *q;
  for (q = search->bytes; *q != 0; q++) {
    if (*q == b) {
      return b != 0;
    }
  }
  return 0;
}

/* For utf8casestr and utf8memcasestr: p, or the first later position that
 * the lead step reaches from p at which an attempt does not fail at its
 * first pair of code points, or (for an ASCII first) at its second, or at
 * which the haystack ends (end itself, where the rule body finds the
 * haystack used up); every attempt passed over fails there. Safe: a block
 * is loaded only where it and the byte after it lie before end; the last
 * block overlaps the one before it, and the bytes of a haystack shorter
 * than a block are copied into a block of zeros, which begins no form
 * (first is not 0, and a lead byte before zeros is cut short there as at
 * end); the walk stops at end. Faster: blocks of positions tested at once, no other position
 * decoded, no dispatch and no window below 256 bytes; the back-off leaves
 * text full of false candidates to the rule body. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_casestr_next(const utf8_int8_t *p, const utf8_int8_t *end,
                       utf8_kern_casestr *search) {
  const utf8_int8_t *from = p; /* reached */
  if (!search->back_off.on) {
    return p;
  }
  for (;;) {
    const utf8_int8_t *start = p, *candidate = end, *walked;
    int found = 0;
    if (p >= end || p < search->back_off.plain_until) {
      return p;
    }
    while (UTF8_PRIV_BLOCKS && UTF8_PRIV_CAST(size_t, end - p) >= 17) {
      size_t left = UTF8_PRIV_CAST(size_t, end - p);
      p += UTF8_PRIV_BY_WIDTH(utf8_kern_width(left - 1), utf8_kern_casestr,
                              (p, left, search, &found));
      if (found) {
        candidate = p;
        break;
      }
    }
    if (!found && UTF8_PRIV_BLOCKS && p < end) {
      size_t left = UTF8_PRIV_CAST(size_t, end - p), at;
      if (UTF8_PRIV_CAST(size_t, end - start) >= 17) {
        /* the last block overlaps the ones before, whose positions held
         * none; the last position, with no byte after it, by its byte */
        const utf8_int8_t *q = end - 17;
        at = utf8_kern_casestr_16(q, 17, search, &found);
        candidate = found                                     ? q + at
                    : utf8_kern_casestr_byte(search, end[-1]) ? end - 1
                                                              : end;
      } else {
        /* a short haystack: its bytes in a block of zeros */
        utf8_int8_t tail[17];
        memset(tail, 0, sizeof(tail));
        memcpy(tail, p, left);
        at = utf8_kern_casestr_16(tail, 17, search, &found);
        candidate = found && at < left ? p + at : end;
      }
    } else if (!UTF8_PRIV_BLOCKS) {
      while (p < end && !utf8_kern_casestr_byte(search, *p)) {
        p++;
      }
      candidate = p;
    }
    walked = utf8_kern_confirm(from, candidate, end);
    utf8_kern_back_off(&search->back_off, start, candidate, walked, 4);
    if (walked == candidate || walked < search->back_off.plain_until) {
      return walked;
    }
    from = p = walked;
  }
}
UTF8_PRIV_QUIET_END

/* For the case conversions: maps the ASCII letters at the start of str in
 * place, up to the first byte that is not ASCII or end, and returns how
 * many bytes it passed (none in the plain build); a zero byte is U+0000,
 * which maps to itself. Safe: reads and writes only the bytes before end.
 * Faster: eight bytes at a time, the letters found and mapped in word
 * arithmetic (each byte is below 0x80, so the sums carry into no other
 * byte). */
UTF8_PRIV_INLINE size_t utf8_kern_ascii_case_run(utf8_int8_t *str,
                                                 const utf8_int8_t *end,
                                                 int to_upper) {
  const uint64_t ones = UINT64_C(0x0101010101010101);
  const uint64_t high = UINT64_C(0x8080808080808080);
  /* 0x80 - first letter and 0x80 - (last letter + 1) in every byte: a byte
   * plus the first has bit 7 from the first letter on, plus the second
   * after the last. */
  const uint64_t from = (to_upper ? 0x1F : 0x3F) * ones;
  const uint64_t past = (to_upper ? 0x05 : 0x25) * ones;
  size_t size = UTF8_PRIV_CAST(size_t, end - str);
  size_t i = 0;
  if (!UTF8_PRIV_ON) {
    return 0;
  }
  for (; size - i >= 8; i += 8) {
    uint64_t word, letters;
    memcpy(&word, str + i, 8);
    if ((word & high) != 0) {
      break;
    }
    letters = ((word + from) ^ (word + past)) & high;
    if (letters != 0) {
      word ^= letters >> 2; /* 0x20 in each letter */
      memcpy(str + i, &word, 8);
    }
  }
  for (; i < size; i++) {
    utf8_int32_t b = UTF8_PRIV_CAST(utf8_int32_t, utf8_priv_byte(str + i));
    utf8_int32_t mapped;
    if (b >= 0x80) {
      break;
    }
    mapped = to_upper ? utf8_priv_ascii_upper(b) : utf8_priv_ascii_lower(b);
    str[i] = UTF8_PRIV_CAST(utf8_int8_t, mapped);
  }
  return i;
}

UTF8_PRIV_QUIET_BEGIN
/* Bit i set where byte i of the 16 bytes at a and b differs. */
UTF8_PRIV_BODY uint64_t utf8_kern_block_diff(const utf8_int8_t *a,
                                             const utf8_int8_t *b) {
  utf8_kern_v16 va, vb;
  UTF8_PRIV_LOAD(va, a);
  UTF8_PRIV_LOAD(vb, b);
  return utf8_kern_mask_16(
      UTF8_PRIV_XORC(UTF8_PRIV_EQC(UTF8_PRIV_XOR(va, vb), 0), -1));
}

/* utf8_kern_first_diff past 256 bytes: memcmp, all at once, then in
 * blocks of 4 KiB and of 64 bytes, then blocks of 16. */
UTF8_PRIV_OUTLINE size_t utf8_kern_first_diff_long(const utf8_int8_t *a,
                                                   const utf8_int8_t *b,
                                                   size_t n) {
  size_t i = 0, block;
  uint64_t differ;
  if (memcmp(a, b, n) == 0) {
    return n;
  }
  for (block = 4096; block >= 64; block /= 64) {
    while (n - i >= block && memcmp(a + i, b + i, block) == 0) {
      i += block;
    }
  }
  for (;; i += 16) {
    i = n - i >= 16 ? i : n - 16; /* the last block, over equal bytes */
    differ = utf8_kern_block_diff(a + i, b + i);
    if (differ != 0) {
      return i + utf8_kern_lowest(differ);
    }
  }
}

/* For utf8memcmp: the offset of the first byte at which the n bytes at a
 * and b differ, n when they are all equal (0 in the forms without blocks,
 * where the rule body compares). Safe: every load lies inside the n bytes (the last
 * block or word overlaps the one before it). Faster: up to 256 bytes in
 * blocks of 16 or words of eight, with no call. */
UTF8_PRIV_INLINE size_t utf8_kern_first_diff(const utf8_int8_t *a,
                                             const utf8_int8_t *b, size_t n) {
  size_t i = 0;
  uint64_t x;
  if (!UTF8_PRIV_BLOCKS) {
    return 0; /* no blocks (plain, or the C library alone): the rule body */
  }
  if (n > UTF8_PRIV_SHORT_UPTO) {
    return utf8_kern_first_diff_long(a, b, n);
  }
  if (n >= 16) {
    for (; n - i >= 32; i += 32) { /* two blocks, one test */
      x = utf8_kern_block_diff(a + i, b + i) |
          utf8_kern_block_diff(a + i + 16, b + i + 16) << 16;
      if (x != 0) {
        return i + utf8_kern_lowest(x);
      }
    }
    if (n - i > 16) {
      x = utf8_kern_block_diff(a + i, b + i);
      if (x != 0) {
        return i + utf8_kern_lowest(x);
      }
    }
    if (i == n) {
      return n;
    }
    x = utf8_kern_block_diff(a + n - 16, b + n - 16); /* over equal bytes */
    return x != 0 ? n - 16 + utf8_kern_lowest(x) : n;
  }
  if (!UTF8_PRIV_HAS_WORDS) {
    return 0;
  }
  x = utf8_kern_word_of(a, n < 8 ? n : 8) ^ utf8_kern_word_of(b, n < 8 ? n : 8);
  if (x != 0) {
    return utf8_kern_lowest(x) / 8;
  }
  if (n > 8) {
    x = utf8_kern_word_of(a + n - 8, 8) ^ utf8_kern_word_of(b + n - 8, 8);
    if (x != 0) {
      return n - 8 + utf8_kern_lowest(x) / 8;
    }
  }
  return n;
}

UTF8_PRIV_QUIET_END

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
  if (!UTF8_PRIV_ON) {
    return 0;
  }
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
  return i;
}

/* For utf8rchr and utf8memrchr with a one-byte key: stores its last
 * occurrence in *last (null when the key is not there) and returns 1 (0 in
 * the plain build, where the rule body scans). Safe: memrchr (or the scan
 * back) reads only the bytes before end. Faster: the scan skips only
 * continuation bytes, which never equal the key, so it finds what one scan
 * back from the end finds, a vector at a time where the C library has
 * it. */
UTF8_PRIV_INLINE int utf8_kern_rchr_byte(const utf8_int8_t *src,
                                         const utf8_int8_t *end,
                                         utf8_int8_t key,
                                         const utf8_int8_t **last) {
  size_t n = UTF8_PRIV_CAST(size_t, end - src);
  if (!UTF8_PRIV_ON) {
    return 0;
  }
  if (UTF8_PRIV_BLOCKS && n < UTF8_PRIV_SEARCH_SHORT) {
    size_t at = utf8_kern_find_last_byte(src, n, key);
    *last = at < n ? src + at : UTF8_PRIV_NULL;
    return 1;
  }
#if UTF8_PRIV_MEMMEM
  *last = UTF8_PRIV_CAST(const utf8_int8_t *,
                         memrchr(src, UTF8_PRIV_CAST(unsigned char, key),
                                 UTF8_PRIV_CAST(size_t, end - src)));
#else
  *last = UTF8_PRIV_NULL;
  while (end > src) {
    if (*--end == key) {
      *last = end;
      break;
    }
  }
#endif
  return 1;
}

/* The index of a set, built once per call: every member that can decide a
 * match, each found in a bounded number of steps whatever the set's size.
 *
 * Members of one byte are bits by byte (256 bits). Members of two bytes are
 * bits in a row of 64 per first byte (2 KiB), the row cleared when its
 * first byte is first seen. Members of three bytes share a row of 4096 bits
 * per first byte, and of four bytes per first two bytes (the last two
 * bytes' low six bits give the bit); up to sixteen such rows (8 KiB), taken
 * by the first member that needs one, each word of a row cleared when a
 * member first needs it, so that the set-up grows with the set alone. Every other member (five bytes or
 * more, or three or four once the rows are taken) is a key of its first
 * four bytes and its length in a sorted table of 2048, found by halving
 * (compared further by its bytes beyond four; 16 KiB). So a look-up costs one
 * bit, or at most sixteen tags and eleven halvings, at each length the set
 * has. The index lives on the caller's stack (about 28 KiB) and nothing
 * is allocated; a set that does not fit (more than 2048 such keys, or a
 * member longer than 16 bytes) is not indexed, and the rule body walks the
 * set. Since the set is constant and the stack bounded, the remedy for
 * such a set would be to read it again for each part of the text, which
 * is no better; the rows make every set of characters up to U+FFFF fit,
 * however large, and members of four bytes fit while they and the first
 * bytes of three take sixteen rows, or number 2048 beyond them.
 *
 * Only the members that can decide are kept: a member after a member that
 * is a prefix of it (or equal to it) is never the first member that
 * stands at a position, since the earlier one stands there too. Among the
 * kept members that stand at a position, each is a prefix of the next
 * longer one, and the longer came first in the set (or it was not kept):
 * so the longest that stands is the first, and its length is the step of
 * utf8spn. A member can stand at a position only within the character of
 * the continuation walk that begins there (its bytes after the first are
 * continuation bytes), so the look-up reads at most that character, and no
 * more than the longest member's bytes of it. */
/* The steps of a look-up, inlined into the loops over the text. */
#if defined(__GNUC__)
#define UTF8_PRIV_SET_INLINE UTF8_PRIV_INLINE __attribute__((always_inline))
#else
#define UTF8_PRIV_SET_INLINE UTF8_PRIV_INLINE
#endif
#define UTF8_PRIV_INDEX_ROWS 16
#define UTF8_PRIV_INDEX_KEYS 2048
#define UTF8_PRIV_INDEX_LONGEST 16

UTF8_PRIV_INLINE uint64_t utf8_kern_index_key(const utf8_int8_t *p,
                                              size_t length) {
  uint64_t key = 0;
  size_t i;
  for (i = 0; i < 4; i++) {
    key = (key << 8) | (i < length ? utf8_priv_byte(p + i) : 0u);
  }
  return (key << 32) | ((UINT64_C(0) + length) << 27);
}

/* The order of the key at slot against the bytes at p of the given
 * length (key made of them): negative, zero or positive. */
UTF8_PRIV_INLINE int utf8_kern_index_order(const utf8_kern_index *index,
                                           size_t slot, uint64_t key,
                                           const utf8_int8_t *p,
                                           size_t length) {
  uint64_t here = index->key[slot] >> 27; /* without the offset */
  if (here != key >> 27) {
    return here < key >> 27 ? -1 : 1;
  }
  return length > 4 ? memcmp(index->set + (index->key[slot] & 0x7FFFFFF) + 4,
                             p + 4, length - 4)
                    : 0;
}

/* The first slot whose key is not below the bytes at p, by halving. */
UTF8_PRIV_INLINE size_t utf8_kern_index_search(const utf8_kern_index *index,
                                               const utf8_int8_t *p,
                                               size_t length, int *found) {
  uint64_t key = utf8_kern_index_key(p, length);
  size_t low = 0, high = index->keys;
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    if (utf8_kern_index_order(index, mid, key, p, length) < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  *found = low < index->keys &&
           utf8_kern_index_order(index, low, key, p, length) == 0;
  return low;
}

/* The row of three or four bytes for the bytes at p, or -1. */
UTF8_PRIV_INLINE int utf8_kern_index_row(const utf8_kern_index *index,
                                         const utf8_int8_t *p, size_t length) {
  uint32_t tag = (UTF8_PRIV_CAST(uint32_t, length) << 16) |
                 (utf8_priv_byte(p) << 8) |
                 (length == 4 ? utf8_priv_byte(p + 1) : 0u);
  unsigned r;
  for (r = 0; r < index->rows; r++) {
    if (index->row_tag[r] == tag) {
      return UTF8_PRIV_CAST(int, r);
    }
  }
  return -1;
}

/* The highest bit set in x, not 0. */
UTF8_PRIV_SET_INLINE size_t utf8_kern_top_bit(uint32_t x) {
#if defined(__GNUC__)
  return UTF8_PRIV_CAST(size_t, 31 - __builtin_clz(x));
#else
  size_t n = 0;
  while ((x >>= 1) != 0) {
    n++;
  }
  return n;
#endif
}

/* Whether a kept member of length bytes (a length the set has) is the
 * bytes at p: the rows of four bytes and the sorted keys. */
UTF8_PRIV_INLINE int utf8_kern_index_has_far(const utf8_kern_index *index,
                                             const utf8_int8_t *p,
                                             size_t length) {
  int found = 0;
  if (length == 4) {
    int r = utf8_kern_index_row(index, p, length);
    if (r >= 0) {
      unsigned hi = utf8_priv_byte(p + 2) & 63;
      unsigned lo = utf8_priv_byte(p + 3) & 63;
      return ((index->row_words[r] >> hi) & 1) != 0 &&
             ((index->row[r][hi] >> lo) & 1) != 0;
    }
  }
  (void)utf8_kern_index_search(index, p, length, &found);
  return found;
}

/* The same, the bits of one and two bytes and the rows of three inline. */
UTF8_PRIV_SET_INLINE int utf8_kern_index_has(const utf8_kern_index *index,
                                             const utf8_int8_t *p,
                                             size_t length) {
  unsigned b0 = utf8_priv_byte(p);
  if (length == 1) {
    return UTF8_PRIV_CAST(int, (index->one[b0 >> 5] >> (b0 & 31)) & 1);
  }
  if (length == 2) {
    return ((index->two_rows[b0 >> 5] >> (b0 & 31)) & 1) != 0 &&
           ((index->two[b0] >> (utf8_priv_byte(p + 1) & 63)) & 1) != 0;
  }
  if (length == 3 && index->row3[b0] != 0) {
    unsigned r = index->row3[b0] - 1u;
    unsigned hi = utf8_priv_byte(p + 1) & 63;
    unsigned lo = utf8_priv_byte(p + 2) & 63;
    return ((index->row_words[r] >> hi) & 1) != 0 &&
           ((index->row[r][hi] >> lo) & 1) != 0;
  }
  return utf8_kern_index_has_far(index, p, length);
}

/* Indexes the member at m of length bytes, kept; 0 when it does not fit. */
UTF8_PRIV_INLINE int utf8_kern_index_add(utf8_kern_index *index,
                                         const utf8_int8_t *m, size_t length) {
  unsigned b0 = utf8_priv_byte(m);
  int found;
  size_t slot;
  if (((index->firsts[b0 >> 5] >> (b0 & 31)) & 1) == 0) {
    index->firsts[b0 >> 5] |= UINT32_C(1) << (b0 & 31);
    index->first_list[index->first_count++] = *m;
    index->lengths_of[b0] = 0;
    index->row3[b0] = 0;
  }
  index->lengths_of[b0] |= UINT32_C(1) << length;
  if (length == 1) {
    index->one[b0 >> 5] |= UINT32_C(1) << (b0 & 31);
    return 1;
  }
  if (length == 2) {
    if (((index->two_rows[b0 >> 5] >> (b0 & 31)) & 1) == 0) {
      index->two_rows[b0 >> 5] |= UINT32_C(1) << (b0 & 31);
      index->two[b0] = 0;
    }
    index->two[b0] |= UINT64_C(1) << (utf8_priv_byte(m + 1) & 63);
    return 1;
  }
  if (length <= 4) {
    int r = utf8_kern_index_row(index, m, length);
    if (r < 0 && index->rows < UTF8_PRIV_INDEX_ROWS) {
      r = UTF8_PRIV_CAST(int, index->rows++);
      index->row_tag[r] = (UTF8_PRIV_CAST(uint32_t, length) << 16) | (b0 << 8) |
                          (length == 4 ? utf8_priv_byte(m + 1) : 0u);
      index->row_words[r] = 0;
      if (length == 3) {
        index->row3[b0] = UTF8_PRIV_CAST(unsigned char, r + 1);
      }
    }
    if (r >= 0) {
      unsigned hi = utf8_priv_byte(m + length - 2) & 63;
      unsigned lo = utf8_priv_byte(m + length - 1) & 63;
      if (((index->row_words[r] >> hi) & 1) == 0) {
        index->row_words[r] |= UINT64_C(1) << hi;
        index->row[r][hi] = 0;
      }
      index->row[r][hi] |= UINT64_C(1) << lo;
      return 1;
    }
  }
  if (index->keys == UTF8_PRIV_INDEX_KEYS ||
      UTF8_PRIV_CAST(size_t, m - index->set) > 0x7FFFFFF) {
    return 0;
  }
  slot = utf8_kern_index_search(index, m, length, &found);
  memmove(index->key + slot + 1, index->key + slot,
          (index->keys - slot) * sizeof index->key[0]);
  index->key[slot] =
      utf8_kern_index_key(m, length) | UTF8_PRIV_CAST(uint64_t, m - index->set);
  index->keys++;
  return 1;
}

/* Builds the index of the set from set to set_end (a zero byte in it is a
 * byte like any other); 0 in the plain form and for a set that does not
 * fit, which is then walked member by member. */
UTF8_PRIV_INLINE int utf8_kern_index_init(utf8_kern_index *index,
                                          const utf8_int8_t *set,
                                          const utf8_int8_t *set_end) {
  const utf8_int8_t *m = set;
  unsigned k;
  if (!UTF8_PRIV_ON) {
    return 0;
  }
  index->set = set;
  index->rows = 0;
  index->keys = 0;
  index->first_count = 0;
  for (k = 0; k < 8; k++) {
    index->one[k] = index->firsts[k] = index->two_rows[k] = 0;
    index->alone[k] = 0;
  }
  while (m < set_end) {
    const utf8_int8_t *next = utf8_priv_continuation_step_to(m, set_end);
    size_t length = UTF8_PRIV_CAST(size_t, next - m), l;
    int kept = 1;
    unsigned b0 = utf8_priv_byte(m);
    uint32_t lengths = ((index->firsts[b0 >> 5] >> (b0 & 31)) & 1) != 0
                           ? index->lengths_of[b0]
                           : 0;
    if (length > UTF8_PRIV_INDEX_LONGEST) {
      return 0;
    }
    for (l = 1; l <= length && kept; l++) {
      if (((lengths >> l) & 1) != 0 && utf8_kern_index_has(index, m, l)) {
        kept = 0; /* an earlier member stands wherever this one does */
      }
    }
    if (kept && !utf8_kern_index_add(index, m, length)) {
      return 0;
    }
    m = next;
  }
  for (k = 0; k < index->first_count; k++) {
    unsigned b = utf8_priv_byte(index->first_list + k);
    if (index->lengths_of[b] == 2) {
      index->alone[b >> 5] |= UINT32_C(1) << (b & 31);
    }
  }
  return 1;
}

/* The length of the first member of the set that stands at p, of which
 * avail bytes may be read (a terminated string gives SIZE_MAX: the walk
 * stops at its terminator, no continuation byte), or 0 when none does.
 * Safe: reads the character of the continuation walk at p, at most the
 * longest member's length of it and avail bytes. */
UTF8_PRIV_SET_INLINE size_t utf8_kern_index_at(const utf8_kern_index *index,
                                               const utf8_int8_t *p,
                                               size_t avail) {
  unsigned b0 = utf8_priv_byte(p);
  size_t c = 1, limit;
  uint32_t lengths;
  if (((index->firsts[b0 >> 5] >> (b0 & 31)) & 1) == 0) {
    return 0;
  }
  /* the lengths of the members that begin with b0, read no further than
   * the longest */
  lengths = index->lengths_of[b0];
  limit = utf8_kern_top_bit(lengths);
  limit = avail < limit ? avail : limit;
  while (c < limit && utf8_priv_is_continuation(utf8_priv_byte(p + c))) {
    c++;
  }
  {
    /* those up to c, longest first */
    lengths &= (UINT32_C(2) << c) - 1;
    while (lengths != 0) {
      size_t length = utf8_kern_top_bit(lengths);
      if (utf8_kern_index_has(index, p, length)) {
        return length;
      }
      lengths &= ~(UINT32_C(1) << length);
    }
  }
  return 0;
}

/* Learns which shortcuts a set allows (none in the plain build). A
 * terminated set (terminated is 1, set_end at its terminator) of ASCII
 * bytes alone gives the C library's byte-set functions the same positions,
 * since each member is one byte and the continuation walk passes over no
 * such byte (ascii_only); a counted set of ASCII bytes alone is left to
 * the rule body's table of bytes. Otherwise the set is indexed (indexed).
 * When no
 * member of a terminated set starts with a continuation byte, each
 * member's first byte begins a character of the continuation walk
 * wherever it stands, and firsts holds those bytes (by_firsts). */
UTF8_PRIV_INLINE void utf8_kern_set_init(utf8_kern_set *set,
                                         const utf8_int8_t *members,
                                         const utf8_int8_t *members_end,
                                         int terminated) {
  const utf8_int8_t *m = members;
  set->members = members;
  set->ascii_only = 0;
  set->indexed = 0;
  set->by_firsts = 0;
  set->bits[0] = set->bits[1] = set->bits[2] = set->bits[3] = 0;
  if (!UTF8_PRIV_ON) {
    return;
  }
  if (terminated) {
    /* A set of ASCII bytes alone needs its table of bytes only. */
    uint64_t low = 0, high = 0; /* the bytes 0-63 and 64-127, in registers */
    while (m < members_end && utf8_priv_byte(m) < 0x80) {
      unsigned b = utf8_priv_byte(m++);
      uint64_t bit = UINT64_C(1) << (b & 63);
      low |= b < 64 ? bit : 0;
      high |= b < 64 ? 0 : bit;
    }
    if (m == members_end) {
      set->ascii_only = 1;
      set->bits[0] = UTF8_PRIV_CAST(uint32_t, low & 0xFFFFFFFFu);
      set->bits[1] = UTF8_PRIV_CAST(uint32_t, low >> 32);
      set->bits[2] = UTF8_PRIV_CAST(uint32_t, high & 0xFFFFFFFFu);
      set->bits[3] = UTF8_PRIV_CAST(uint32_t, high >> 32);
      return;
    }
  }
  if (!terminated) {
    /* A counted set of ASCII bytes goes to its table of bytes. */
    while (m < members_end && utf8_priv_byte(m) < 0x80) {
      m++;
    }
    if (m == members_end) {
      return;
    }
  }
  set->indexed = utf8_kern_index_init(&set->index, members, members_end);
  if (terminated && set->indexed) {
    /* the bits of 0x80-0xBF: words 4 and 5 */
    set->by_firsts = (set->index.firsts[4] | set->index.firsts[5]) == 0;
    set->index.first_list[set->index.first_count] = 0;
  }
}

/* For utf8pbrk and utf8cspn over an indexed set: the bytes from p (where
 * a character of the continuation walk begins) to the first position at
 * which a member stands, or to the end: avail bytes, or the terminator
 * for a terminated string (terminated is 1, avail SIZE_MAX). The
 * characters passed are added to *chars. A position whose byte begins no
 * member costs a bit; from such a position in a terminated string whose
 * set's members begin with no continuation byte, strcspn finds the next
 * byte that begins one. Safe: reads each character once, up to the end or
 * the terminator (no continuation byte). Faster: one look-up in the index
 * per character whatever the set's size. */
UTF8_PRIV_SET_INLINE size_t utf8_kern_set_find(const utf8_kern_set *set,
                                               const utf8_int8_t *p,
                                               size_t avail, int terminated,
                                               size_t *chars) {
  const utf8_kern_index *index = &set->index;
  size_t i = 0, count = 0;
  while (i < avail) {
    unsigned b0 = utf8_priv_byte(p + i);
    size_t c = 1;
    if (((index->firsts[b0 >> 5] >> (b0 & 31)) & 1) == 0) {
      if (terminated && b0 == 0) {
        break;
      }
      if (terminated && set->by_firsts) {
        size_t bytes = strcspn(p + i, index->first_list);
        count += 1 + utf8_kern_count_starts(p + i + 1, bytes - 1);
        i += bytes;
        continue;
      }
      while (i + c < avail &&
             utf8_priv_is_continuation(utf8_priv_byte(p + i + c))) {
        c++;
      }
    } else {
      uint32_t lengths;
      while (i + c < avail &&
             utf8_priv_is_continuation(utf8_priv_byte(p + i + c))) {
        c++;
      }
      /* the lengths of the members that begin with b0, up to c, longest
       * first */
      lengths = index->lengths_of[b0] &
                (c < 31 ? (UINT32_C(2) << c) - 1 : ~UINT32_C(0));
      while (lengths != 0) {
        size_t length = utf8_kern_top_bit(lengths);
        if (utf8_kern_index_has(index, p + i, length)) {
          *chars += count;
          return i;
        }
        lengths &= ~(UINT32_C(1) << length);
      }
    }
    i += c;
    count++;
  }
  *chars += count;
  return i;
}

/* For utf8spn over an indexed set: the bytes of the members that stand one
 * after another from p, to the end (avail bytes, SIZE_MAX for a terminated
 * string, whose terminator begins no member), counted into *chars. Safe
 * and faster as utf8_kern_index_at. */
UTF8_PRIV_SET_INLINE size_t utf8_kern_set_span(const utf8_kern_set *set,
                                               const utf8_int8_t *p,
                                               size_t avail, size_t *chars) {
  const utf8_kern_index *index = &set->index;
  size_t i = 0, count = 0, matched;
  while (i < avail) {
    unsigned b0 = utf8_priv_byte(p + i);
    size_t c = 1;
    if (((index->alone[b0 >> 5] >> (b0 & 31)) & 1) != 0) {
      /* A run of members of one byte that begin no longer member: each
       * stands longest whatever follows it. */
      size_t run = i++;
      while (i < avail && ((index->alone[utf8_priv_byte(p + i) >> 5] >>
                            (utf8_priv_byte(p + i) & 31)) &
                           1) != 0) {
        i++;
      }
      count += i - run;
      continue;
    }
    if (((index->firsts[b0 >> 5] >> (b0 & 31)) & 1) == 0) {
      break; /* the terminator too */
    }
    /* The common characters first, each a step of a constant: an ASCII
     * byte and a lead with one continuation byte, members whole. */
    if (b0 < 0x80 && ((index->one[b0 >> 5] >> (b0 & 31)) & 1) != 0 &&
        (avail - i == 1 ||
         !utf8_priv_is_continuation(utf8_priv_byte(p + i + 1)))) {
      i++;
      count++;
      continue;
    }
    if (b0 >= 0xC0 && b0 < 0xE0 && avail - i >= 2 &&
        ((index->two_rows[b0 >> 5] >> (b0 & 31)) & 1) != 0 &&
        utf8_priv_is_continuation(utf8_priv_byte(p + i + 1)) &&
        ((index->two[b0] >> (utf8_priv_byte(p + i + 1) & 63)) & 1) != 0 &&
        (avail - i == 2 ||
         !utf8_priv_is_continuation(utf8_priv_byte(p + i + 2)))) {
      i += 2;
      count++;
      continue;
    }
    /* The character of the continuation walk, up to the longest member
     * that may be; when it is a member whole, it is the longest that
     * stands there. Its length follows from the bytes alone, so that the
     * step to the next character does not wait for the look-up. */
    while (c < avail - i && c < UTF8_PRIV_INDEX_LONGEST &&
           utf8_priv_is_continuation(utf8_priv_byte(p + i + c))) {
      c++;
    }
    if (((index->lengths_of[b0] >> c) & 1) != 0 &&
        utf8_kern_index_has(index, p + i, c)) {
      i += c;
      count++;
      continue;
    }
    matched = utf8_kern_index_at(index, p + i, avail - i);
    if (matched == 0) {
      break;
    }
    i += matched;
    count++;
  }
  *chars += count;
  return i;
}

#undef UTF8_PRIV_SET_INLINE

/* For utf8ncpy: copies the bytes of src before its terminator, at most n,
 * zero-fills the rest of the n bytes of dst, and returns how many it
 * copied. Safe: stpncpy (or strnlen) reads no byte past the terminator or
 * at n. Faster: one pass of the C library, a vector at a time, copies and
 * fills. */
UTF8_PRIV_QUIET_BEGIN
UTF8_PRIV_INLINE size_t utf8_kern_copy_fill(utf8_int8_t *dst,
                                            const utf8_int8_t *src, size_t n) {
  size_t i = 0, k;
#if defined(UTF8_PRIV_STPNCPY)
  if (UTF8_PRIV_ON) {
    return UTF8_PRIV_CAST(size_t, UTF8_PRIV_STPNCPY(dst, src, n) - dst);
  }
#endif
  if (UTF8_PRIV_ON) {
    i = utf8_kern_strnlen(src, n);
    memcpy(dst, src, i);
    memset(dst + i, 0, n - i);
    return i;
  }
  for (; i < n && src[i] != 0; i++) {
    dst[i] = src[i];
  }
  for (k = i; k < n; k++) {
    dst[k] = 0;
  }
  return i;
}
UTF8_PRIV_QUIET_END

/* For utf8str and utf8memstr: the first position from p at which the
 * bytes of needle stand, at a character start or not; null when there is
 * none (p itself in the plain build, or where the C library has no
 * memmem). Safe: memmem reads only before end and needle_end. Faster: one
 * pass of the C library, linear in the lengths of both, tells whether and
 * from where the needle is there at all. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_find_bytes(const utf8_int8_t *p, const utf8_int8_t *end,
                     const utf8_int8_t *needle, const utf8_int8_t *needle_end) {
#if UTF8_PRIV_MEMMEM
  if (UTF8_PRIV_ON) {
    return UTF8_PRIV_CAST(const utf8_int8_t *,
                          memmem(p, UTF8_PRIV_CAST(size_t, end - p), needle,
                                 UTF8_PRIV_CAST(size_t, needle_end - needle)));
  }
#endif
  (void)end;
  (void)needle;
  (void)needle_end;
  return p;
}

/* For utf8str and utf8chr on a terminated haystack: where the needle's m
 * bytes (at least one, no zero byte among them) first stand, at a
 * character start or not; null when they stand nowhere (haystack itself in
 * the plain build). Safe: strchr and strstr read up to the terminator.
 * Faster: one pass of the C library, a vector at a time, finds the first
 * candidate and bounds the haystack before it; a search that finds nothing
 * costs that pass alone. */
UTF8_PRIV_INLINE const utf8_int8_t *
utf8_kern_first_bytes(const utf8_int8_t *haystack, const utf8_int8_t *needle,
                      size_t m) {
  if (!UTF8_PRIV_ON) {
    return haystack;
  }
  return m == 1 ? strchr(haystack, needle[0]) : strstr(haystack, needle);
}

#endif /* !UTF8_INTERFACE_ONLY */

#if defined(__cplusplus)
}
#endif

/* A unit whose main file is this header (an editor's or a tool's view of
 * it) keeps these macros for the per-width part below, which it compiles
 * once more there, so that the part reads as live code. */
#if defined(__INCLUDE_LEVEL__) && defined(UTF8_PRIV_DONE_16)
#if __INCLUDE_LEVEL__ == 0
#define UTF8_PRIV_VIEW
#endif
#endif
#if !defined(UTF8_PRIV_VIEW)
#undef UTF8_PRIV_API
#undef UTF8_PRIV_INLINE
#undef UTF8_PRIV_FORM_INLINE
#undef UTF8_PRIV_CAST
#undef UTF8_PRIV_NULL
#undef UTF8_PRIV_CASE_PAIRS
#undef UTF8_PRIV_HIGH_BITS
#undef UTF8_PRIV_LOW_BITS
#undef UTF8_PRIV_ONES
#undef UTF8_PRIV_STRNLEN
#undef UTF8_PRIV_STPNCPY
#undef UTF8_PRIV_MEMMEM
#undef UTF8_PRIV_ONE_WAY_TO_SMALL
#undef UTF8_PRIV_ONE_WAY_TO_CAPITAL
#undef UTF8_PRIV_FORM_auto
#undef UTF8_PRIV_FORM_plain
#undef UTF8_PRIV_FORM_words
#undef UTF8_PRIV_FORM_sse2
#undef UTF8_PRIV_FORM_avx2
#undef UTF8_PRIV_FORM_avx512
#undef UTF8_PRIV_FORM_neon
#undef UTF8_PRIV_FORM_dispatch
#undef UTF8_PRIV_FORM_clib
#undef UTF8_PRIV_PASTE
#undef UTF8_PRIV_PASTE2
#undef UTF8_PRIV_ASKED
#undef UTF8_PRIV_FORM
#undef UTF8_PRIV_HAS_X86
#undef UTF8_PRIV_HAS_NEON
#undef UTF8_PRIV_HAS_WORDS
#undef UTF8_PRIV_ON
#undef UTF8_PRIV_BLOCKS
#undef UTF8_PRIV_VECTORS
#undef UTF8_PRIV_DISPATCH
#undef UTF8_PRIV_HAS_32
#undef UTF8_PRIV_HAS_64
#undef UTF8_PRIV_TARGET_32
#undef UTF8_PRIV_TARGET_64
#undef UTF8_PRIV_QUIET_BEGIN
#undef UTF8_PRIV_QUIET_END
#undef UTF8_PRIV_WIDE_FROM
#undef UTF8_PRIV_WIDEST
#undef UTF8_PRIV_CALL_32
#undef UTF8_PRIV_CALL_64
#undef UTF8_PRIV_BY_WIDTH
#undef UTF8_PRIV_DONE_16
#undef UTF8_PRIV_DONE_32
#undef UTF8_PRIV_DONE_64
#undef UTF8_PRIV_LANES
#undef UTF8_PRIV_ROUNDS
#undef UTF8_PRIV_FAST_LOOKUP_16
#undef UTF8_PRIV_TOO_SHORT
#undef UTF8_PRIV_TOO_LONG
#undef UTF8_PRIV_OVERLONG_3
#undef UTF8_PRIV_NO_FORM
#undef UTF8_PRIV_TOO_LARGE
#undef UTF8_PRIV_SURROGATE
#undef UTF8_PRIV_OVERLONG_2
#undef UTF8_PRIV_OVERLONG_4
#undef UTF8_PRIV_TOO_LARGE_1000
#undef UTF8_PRIV_TWO_CONTS
#undef UTF8_PRIV_CARRY
#undef UTF8_PRIV_AS
#undef UTF8_PRIV_BODY
#undef UTF8_PRIV_OUTLINE
#undef UTF8_PRIV_SC
#undef UTF8_PRIV_LOAD
#undef UTF8_PRIV_ZERO
#undef UTF8_PRIV_EQC
#undef UTF8_PRIV_GTC
#undef UTF8_PRIV_LTC
#undef UTF8_PRIV_AND
#undef UTF8_PRIV_ANDC
#undef UTF8_PRIV_OR
#undef UTF8_PRIV_ORC
#undef UTF8_PRIV_XOR
#undef UTF8_PRIV_XORC
#undef UTF8_PRIV_GEU
#undef UTF8_PRIV_ANDNOT
#undef UTF8_PRIV_SUB
#endif

#endif /* UTF8_H_INCLUDED */

/* ======================================================================== */
/* Block kernels, once per width                                            */
/* ======================================================================== */
/* Included by the kernel section ("Block kernels") with UTF8_PRIV_W set to
 * 16, 32 or 64, outside the include guard. UTF8_PRIV_K(what) names the
 * kernel utf8_kern_<what>_W, UTF8_PRIV_V is the vector of W bytes,
 * UTF8_PRIV_KATTR the target attribute of the width, and
 * UTF8_PRIV_FAST_LOOKUP 1 where the width's lookup is fast (the nibble
 * check decides there, comparisons elsewhere). */
/* The guard of the per-width part: it is compiled where the kernel section
 * includes the header with UTF8_PRIV_W set, and, in a unit whose main file
 * is this header, once more as 16-byte kernels named utf8_kern_<what>_view,
 * which nothing calls: an editor shows the part as live code. */
#if defined(UTF8_PRIV_VIEW) && !defined(UTF8_PRIV_W)
#define UTF8_PRIV_W 16
#define UTF8_PRIV_VIEW_PASS
#define utf8_kern_high_view utf8_kern_high_16 /* the width's helpers */
#define utf8_kern_lookup_view utf8_kern_lookup_16
#define utf8_kern_mask_view utf8_kern_mask_16
#define utf8_kern_subs_view utf8_kern_subs_16
#define utf8_kern_sum_view utf8_kern_sum_16
#define utf8_kern_table_view utf8_kern_table_16
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#if defined(UTF8_PRIV_W)
#if UTF8_PRIV_W == 16
#if defined(UTF8_PRIV_VIEW_PASS)
#define UTF8_PRIV_K(what) utf8_kern_##what##_view
#else
#define UTF8_PRIV_K(what) utf8_kern_##what##_16
#endif
#define UTF8_PRIV_V utf8_kern_v16
#define UTF8_PRIV_KATTR
#define UTF8_PRIV_FAST_LOOKUP UTF8_PRIV_FAST_LOOKUP_16
#define UTF8_PRIV_DONE_16
#elif UTF8_PRIV_W == 32
#define UTF8_PRIV_K(what) utf8_kern_##what##_32
#define UTF8_PRIV_V utf8_kern_v32
#define UTF8_PRIV_KATTR UTF8_PRIV_TARGET_32
#define UTF8_PRIV_FAST_LOOKUP 1
#define UTF8_PRIV_DONE_32
#elif UTF8_PRIV_W == 64
#define UTF8_PRIV_K(what) utf8_kern_##what##_64
#define UTF8_PRIV_V utf8_kern_v64
#define UTF8_PRIV_KATTR UTF8_PRIV_TARGET_64
#define UTF8_PRIV_FAST_LOOKUP 1
#define UTF8_PRIV_DONE_64
#else
#error "utf8.h: no block kernels of this width"
#endif

/* Must be a continuation byte, announced from afar: top bit set in each
 * byte whose byte two before (p2) is E0 or above or whose byte three
 * before (p3) is F0 or above (saturating differences, which keep bit 7
 * exactly there). */
UTF8_PRIV_KATTR UTF8_PRIV_BODY UTF8_PRIV_V
UTF8_PRIV_K(far_lead)(UTF8_PRIV_V p2, UTF8_PRIV_V p3) {
  UTF8_PRIV_V c60, c70;
  UTF8_PRIV_ZERO(c60);
  UTF8_PRIV_ZERO(c70);
  c60 = UTF8_PRIV_ORC(c60, 0x60);
  c70 = UTF8_PRIV_ORC(c70, 0x70);
  return UTF8_PRIV_OR(UTF8_PRIV_K(subs)(p2, c60), UTF8_PRIV_K(subs)(p3, c70));
}

/* The nibble check of the block cur with the three bytes before it (p1,
 * p2, p3) against tables (utf8_kern_nibble_tables, each in every lane):
 * nonzero bytes where it finds an error. */
UTF8_PRIV_KATTR UTF8_PRIV_BODY UTF8_PRIV_V
UTF8_PRIV_K(nibble)(UTF8_PRIV_V cur, UTF8_PRIV_V p1, UTF8_PRIV_V p2,
                    UTF8_PRIV_V p3, const UTF8_PRIV_V tables[3]) {
  UTF8_PRIV_V error = UTF8_PRIV_AND(
      UTF8_PRIV_AND(UTF8_PRIV_K(lookup)(tables[0], UTF8_PRIV_K(high)(p1)),
                    UTF8_PRIV_K(lookup)(tables[1], p1)),
      UTF8_PRIV_K(lookup)(tables[2], UTF8_PRIV_K(high)(cur)));
  return UTF8_PRIV_XOR(error,
                       UTF8_PRIV_ANDC(UTF8_PRIV_K(far_lead)(p2, p3), -128));
}

/* The tables of the nibble check for this width. */
UTF8_PRIV_KATTR UTF8_PRIV_BODY void UTF8_PRIV_K(tables)(int strict,
                                                        UTF8_PRIV_V tables[3]) {
  const unsigned char(*t)[64] = utf8_kern_nibble_tables(strict);
  tables[0] = UTF8_PRIV_K(table)(t[0]);
  tables[1] = UTF8_PRIV_K(table)(t[1]);
  tables[2] = UTF8_PRIV_K(table)(t[2]);
}

/* The block cur with the three bytes before it: the bytes that break the
 * lead structure or are 0xF8-0xFF (top bit set), with check also those
 * utf8nvalid rejects (C0, C1, E0 before a byte below A0, F0 before a byte
 * below 90): the nibble check where the lookup is fast, else comparisons. */
UTF8_PRIV_KATTR UTF8_PRIV_BODY UTF8_PRIV_V
UTF8_PRIV_K(bad)(UTF8_PRIV_V cur, UTF8_PRIV_V p1, UTF8_PRIV_V p2,
                 UTF8_PRIV_V p3, int check, const UTF8_PRIV_V tables[3]) {
  UTF8_PRIV_V must, bad;
  if (UTF8_PRIV_FAST_LOOKUP) {
    bad = UTF8_PRIV_K(nibble)(cur, p1, p2, p3, tables);
    /* any nonzero byte: its top bit */
    return UTF8_PRIV_XORC(UTF8_PRIV_EQC(bad, 0), -1);
  }
  must = UTF8_PRIV_OR(UTF8_PRIV_GEU(p1, 0xC0), UTF8_PRIV_K(far_lead)(p2, p3));
  bad = UTF8_PRIV_OR(UTF8_PRIV_XOR(must, UTF8_PRIV_LTC(cur, -64)),
                     UTF8_PRIV_GEU(cur, 0xF8));
  if (check) {
    bad = UTF8_PRIV_OR(
        bad,
        UTF8_PRIV_OR(UTF8_PRIV_EQC(UTF8_PRIV_ANDC(cur, -2), -64),
                     UTF8_PRIV_OR(UTF8_PRIV_AND(UTF8_PRIV_EQC(p1, -32),
                                                UTF8_PRIV_LTC(cur, -96)),
                                  UTF8_PRIV_AND(UTF8_PRIV_EQC(p1, -16),
                                                UTF8_PRIV_LTC(cur, -112)))));
  }
  return bad;
}

/* The offset of the last byte of the block at q that is no continuation
 * byte (where the structure holds, the last character start). */
UTF8_PRIV_KATTR UTF8_PRIV_BODY unsigned
UTF8_PRIV_K(last_start)(const utf8_int8_t *q) {
  UTF8_PRIV_V v;
  uint64_t starts;
  UTF8_PRIV_LOAD(v, q);
  starts =
      ~UTF8_PRIV_K(mask)(UTF8_PRIV_LTC(v, -64)) & UTF8_PRIV_LANES(UTF8_PRIV_W);
  return starts != 0 ? utf8_kern_highest(starts) : 0;
}

/* 1 when the four blocks at q are ASCII. */
UTF8_PRIV_KATTR UTF8_PRIV_BODY int UTF8_PRIV_K(ascii4)(const utf8_int8_t *q) {
  UTF8_PRIV_V a, b, c, d;
  UTF8_PRIV_LOAD(a, q);
  UTF8_PRIV_LOAD(b, q + UTF8_PRIV_W);
  UTF8_PRIV_LOAD(c, q + 2 * UTF8_PRIV_CAST(size_t, UTF8_PRIV_W));
  UTF8_PRIV_LOAD(d, q + 3 * UTF8_PRIV_CAST(size_t, UTF8_PRIV_W));
  a = UTF8_PRIV_OR(UTF8_PRIV_OR(a, b), UTF8_PRIV_OR(c, d));
  return UTF8_PRIV_K(mask)(a) == 0;
}

/* Adds the continuation bytes of a block (cont: 0xFF at each) to the
 * byte lanes, and the lanes to *conts before a lane can pass 127. */
UTF8_PRIV_KATTR UTF8_PRIV_BODY void UTF8_PRIV_K(tally)(UTF8_PRIV_V *lanes,
                                                       UTF8_PRIV_V cont,
                                                       unsigned *rounds,
                                                       size_t *conts) {
  *lanes = UTF8_PRIV_SUB(*lanes, cont);
  if (++*rounds == UTF8_PRIV_ROUNDS) {
    *conts += UTF8_PRIV_K(sum)(*lanes);
    UTF8_PRIV_ZERO(*lanes);
    *rounds = 0;
  }
}

/* For utf8nlen and utf8nvalid: passes over blocks from p (where the lead
 * step arrives, with nothing announced into it) whose structure holds and,
 * with check, that hold nothing utf8nvalid rejects; avail bytes from p may
 * be read. Returns the offset of the last character start in the blocks
 * passed (where the rule body goes on) and adds the characters before it
 * to *chars. Where the structure holds the characters are the bytes that
 * are no continuation byte: the continuation bytes are summed in byte
 * lanes, added up before a lane can pass 127. A run of ASCII passes four
 * blocks at a time, and the bytes left after the last whole block are
 * checked by one block ending at avail. Where the width has the nibble check, it checks both
 * always: utf8nlen then leaves a block with an overlong form to the rule
 * body, which counts it. */
UTF8_PRIV_KATTR UTF8_PRIV_INLINE size_t UTF8_PRIV_K(lead)(const utf8_int8_t *p,
                                                          size_t avail,
                                                          int check,
                                                          size_t *chars) {
  size_t done = 0, conts = 0;
  unsigned rounds = 0;
  int ascii = 1;
  UTF8_PRIV_V lanes, tables[3];
  UTF8_PRIV_ZERO(lanes);
  if (utf8_kern_announces(p)) {
    return 0;
  }
  UTF8_PRIV_K(tables)(0, tables);
  while (avail - done >= UTF8_PRIV_W) {
    UTF8_PRIV_V cur, p1, p2, p3;
    /* After an ASCII block (or at p) nothing is announced into the next. */
    if (ascii && avail - done >= 4 * UTF8_PRIV_CAST(size_t, UTF8_PRIV_W) &&
        UTF8_PRIV_K(ascii4)(p + done)) {
      done += 4 * UTF8_PRIV_CAST(size_t, UTF8_PRIV_W);
      continue;
    }
    UTF8_PRIV_LOAD(cur, p + done);
    UTF8_PRIV_LOAD(p1, p + done - 1);
    UTF8_PRIV_LOAD(p2, p + done - 2);
    UTF8_PRIV_LOAD(p3, p + done - 3);
    if (UTF8_PRIV_K(mask)(UTF8_PRIV_K(bad)(cur, p1, p2, p3, check, tables)) !=
        0) {
      break;
    }
    ascii = UTF8_PRIV_K(mask)(cur) == 0;
    done += UTF8_PRIV_W;
    UTF8_PRIV_K(tally)(&lanes, UTF8_PRIV_LTC(cur, -64), &rounds, &conts);
  }
  if (done == 0) {
    return 0;
  }
  if (avail - done < UTF8_PRIV_W && avail != done) {
    /* The bytes left, less than a block: one block ending at avail, its
     * lanes before done not counted again (keep is 0xFF in the last
     * avail - done lanes). */
    static const signed char fresh[128] = {
        0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
        0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
        0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
        0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    const size_t last = avail - UTF8_PRIV_W;
    UTF8_PRIV_V cur, p1, p2, p3, keep;
    UTF8_PRIV_LOAD(cur, p + last);
    UTF8_PRIV_LOAD(p1, p + last - 1);
    UTF8_PRIV_LOAD(p2, p + last - 2);
    UTF8_PRIV_LOAD(p3, p + last - 3);
    if (UTF8_PRIV_K(mask)(UTF8_PRIV_K(bad)(cur, p1, p2, p3, check, tables)) ==
        0) {
      UTF8_PRIV_LOAD(keep, fresh + 64 - UTF8_PRIV_W + (avail - done));
      UTF8_PRIV_K(tally)
      (&lanes, UTF8_PRIV_AND(UTF8_PRIV_LTC(cur, -64), keep), &rounds, &conts);
      done = avail;
    }
  }
  conts += UTF8_PRIV_K(sum)(lanes);
  *chars += done - conts - 1;
  return done - UTF8_PRIV_W + UTF8_PRIV_K(last_start)(p + done - UTF8_PRIV_W);
}

#if UTF8_PRIV_W == 16 && !defined(UTF8_PRIV_VIEW_PASS)
/* For a short counted string (p to end, 19 bytes at least and at most
 * UTF8_PRIV_SHORT_TO): what utf8_kern_lead_16 does from p, in blocks that
 * cover the string, the last one overlapping the one before, and the bytes
 * before the first block taken for ASCII (shifted in, not loaded). Returns
 * the offset of the last character start, the characters before it added
 * to *chars, or 0 where a block fails. Safe: every load lies inside the
 * string. */
UTF8_PRIV_BODY size_t utf8_kern_short_lead(const utf8_int8_t *p,
                                           const utf8_int8_t *end, int check,
                                           size_t *chars) {
  static const signed char fresh[32] = {
      0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  const size_t n = UTF8_PRIV_CAST(size_t, end - p);
  size_t at = 0, next = 0;
  utf8_kern_v16 cur, p1, p2, p3, lanes, tables[3], keep;
  uint64_t starts;
  utf8_kern_tables_16(0, tables);
  UTF8_PRIV_ZERO(lanes);
  { /* The first 64 bytes (or all, when fewer) ASCII: nothing to check. */
    const size_t last = n < 64 ? n - 16 : 48;
    utf8_kern_v16 b1, b2;
    UTF8_PRIV_LOAD(cur, p);
    UTF8_PRIV_LOAD(b1, p + (last < 16 ? last : 16));
    UTF8_PRIV_LOAD(b2, p + (last < 32 ? last : 32));
    UTF8_PRIV_LOAD(p1, p + last);
    if (utf8_kern_mask_16(cur) == 0 &&
        utf8_kern_mask_16(
            UTF8_PRIV_OR(UTF8_PRIV_OR(cur, b1), UTF8_PRIV_OR(b2, p1))) == 0) {
      if (n <= 64) {
        if (chars != UTF8_PRIV_NULL) {
          *chars += n - 1;
        }
        return n - 1;
      }
      at = 48;
      cur = p1;
    }
  }
  if (at == 0 && utf8_kern_mask_16(cur) != 0) { /* else ASCII */
    p1 = utf8_kern_prev_16(cur, 1);
    p2 = utf8_kern_prev_16(cur, 2);
    p3 = utf8_kern_prev_16(cur, 3);
    if (utf8_kern_mask_16(utf8_kern_bad_16(cur, p1, p2, p3, check, tables)) !=
        0) {
      return 0; /* at once: the rule body's loop is as fast */
    }
    lanes = UTF8_PRIV_SUB(lanes, UTF8_PRIV_LTC(cur, -64));
  }
  while (n - at > 16) {
    next = n - at >= 32 ? at + 16 : n - 16;
    UTF8_PRIV_LOAD(cur, p + next);
    UTF8_PRIV_LOAD(p3, p + next - 3);
    /* Four ASCII blocks at a time after an ASCII block. */
    while (n - at >= 80 && utf8_kern_mask_16(UTF8_PRIV_OR(cur, p3)) == 0 &&
           utf8_kern_ascii4_16(p + next)) {
      at += 64;
      next = n - at >= 32 ? at + 16 : n - 16;
      UTF8_PRIV_LOAD(cur, p + next);
      UTF8_PRIV_LOAD(p3, p + next - 3);
    }
    /* A block that is ASCII, with the three bytes before it, has nothing
     * to check and no continuation byte. */
    if (utf8_kern_mask_16(UTF8_PRIV_OR(cur, p3)) != 0) {
      UTF8_PRIV_LOAD(p1, p + next - 1);
      UTF8_PRIV_LOAD(p2, p + next - 2);
      if (utf8_kern_mask_16(utf8_kern_bad_16(cur, p1, p2, p3, check, tables)) !=
          0) {
        return 0;
      }
      /* only the bytes no block before counted */
      UTF8_PRIV_LOAD(keep, fresh + (next - at));
      lanes =
          UTF8_PRIV_SUB(lanes, UTF8_PRIV_AND(UTF8_PRIV_LTC(cur, -64), keep));
    }
    at = next;
  }
  starts = ~utf8_kern_mask_16(UTF8_PRIV_LTC(cur, -64)) & 0xFFFF;
  if (starts == 0) {
    return 0;
  }
  if (chars != UTF8_PRIV_NULL) {
    *chars += n - utf8_kern_sum_16(lanes) - 1;
  }
  return n - 16 + utf8_kern_highest(starts);
}
#endif

/* The bytes of the block cur (with the three before it) that the Unicode
 * definition rejects (top bit set): the nibble check with its table where
 * the lookup is fast; else this library's check by comparisons, and what
 * that lets pass: ED before A0-BF (a surrogate), F4 before 90-BF and
 * F5-F7 (above U+10FFFF). */
UTF8_PRIV_KATTR UTF8_PRIV_BODY UTF8_PRIV_V
UTF8_PRIV_K(strict_bad)(UTF8_PRIV_V cur, UTF8_PRIV_V p1, UTF8_PRIV_V p2,
                        UTF8_PRIV_V p3, const UTF8_PRIV_V tables[3]) {
  if (UTF8_PRIV_FAST_LOOKUP) {
    return UTF8_PRIV_K(bad)(cur, p1, p2, p3, 1, tables);
  }
  return UTF8_PRIV_OR(
      UTF8_PRIV_OR(UTF8_PRIV_K(bad)(cur, p1, p2, p3, 1, tables),
                   UTF8_PRIV_GEU(cur, 0xF5)),
      UTF8_PRIV_OR(
          UTF8_PRIV_AND(UTF8_PRIV_EQC(p1, -19), UTF8_PRIV_GTC(cur, -97)),
          UTF8_PRIV_AND(UTF8_PRIV_EQC(p1, -12), UTF8_PRIV_GTC(cur, -113))));
}

/* For utf8_kern_strict_valid_run: the blocks from offset done of p (n
 * bytes, done at least 3) that the Unicode definition accepts, then one
 * block ending at n where it lies after the three bytes before done.
 * Returns the end of the bytes checked (n when all were). Safe: each block
 * and the three bytes before it lie inside the n bytes. */
UTF8_PRIV_KATTR UTF8_PRIV_INLINE size_t
UTF8_PRIV_K(strict)(const utf8_int8_t *p, size_t done, size_t n) {
  UTF8_PRIV_V tables[3];
  UTF8_PRIV_K(tables)(1, tables);
  while (done < n) {
    UTF8_PRIV_V cur, p1, p2, p3;
    size_t at = n - done >= UTF8_PRIV_W ? done : n - UTF8_PRIV_W;
    if (at < 3) {
      break;
    }
    UTF8_PRIV_LOAD(cur, p + at);
    UTF8_PRIV_LOAD(p1, p + at - 1);
    UTF8_PRIV_LOAD(p2, p + at - 2);
    UTF8_PRIV_LOAD(p3, p + at - 3);
    if (UTF8_PRIV_K(mask)(UTF8_PRIV_K(strict_bad)(cur, p1, p2, p3, tables)) !=
        0) {
      break;
    }
    done = at + UTF8_PRIV_W;
  }
  return done;
}

/* The bytes of the block at a that agree with those at b: equal, or ASCII
 * letters of the two cases of one letter (a | 0x20 from 'a' to 'z', and
 * a ^ b 0x20). */
UTF8_PRIV_KATTR UTF8_PRIV_BODY UTF8_PRIV_V
UTF8_PRIV_K(fold_equal)(UTF8_PRIV_V va, UTF8_PRIV_V vb) {
  UTF8_PRIV_V x = UTF8_PRIV_XOR(va, vb);
  UTF8_PRIV_V folded = UTF8_PRIV_ORC(va, 0x20);
  return UTF8_PRIV_OR(
      UTF8_PRIV_EQC(x, 0),
      UTF8_PRIV_AND(UTF8_PRIV_EQC(x, 0x20),
                    UTF8_PRIV_AND(UTF8_PRIV_GTC(folded, 0x60),
                                  UTF8_PRIV_LTC(folded, 0x7B))));
}

/* 1 when the two blocks at a are ASCII and agree with those at b. */
UTF8_PRIV_KATTR UTF8_PRIV_BODY int
UTF8_PRIV_K(ascii_agree2)(const utf8_int8_t *a, const utf8_int8_t *b) {
  UTF8_PRIV_V a0, a1, b0, b1, other;
  UTF8_PRIV_LOAD(a0, a);
  UTF8_PRIV_LOAD(a1, a + UTF8_PRIV_W);
  UTF8_PRIV_LOAD(b0, b);
  UTF8_PRIV_LOAD(b1, b + UTF8_PRIV_W);
  other = UTF8_PRIV_OR(
      UTF8_PRIV_OR(a0, a1),
      UTF8_PRIV_XORC(UTF8_PRIV_AND(UTF8_PRIV_K(fold_equal)(a0, b0),
                                   UTF8_PRIV_K(fold_equal)(a1, b1)),
                     -1));
  return UTF8_PRIV_K(mask)(other) == 0;
}

/* For the comparisons: the last offset before done (a multiple of the
 * width) at which a byte that no lead among the three before it announces
 * stands, which begins a character whatever the bytes are; 0 (where a
 * character begins) when there is none. The blocks are looked at from the
 * last one back. */
UTF8_PRIV_KATTR UTF8_PRIV_INLINE size_t
UTF8_PRIV_K(start_before)(const utf8_int8_t *a, size_t done) {
  while (done != 0) {
    UTF8_PRIV_V p1, p2, p3;
    uint64_t starts;
    done -= UTF8_PRIV_W;
    UTF8_PRIV_LOAD(p1, a + done - 1);
    UTF8_PRIV_LOAD(p2, a + done - 2);
    UTF8_PRIV_LOAD(p3, a + done - 3);
    starts = ~UTF8_PRIV_K(mask)(UTF8_PRIV_OR(
                 UTF8_PRIV_OR(UTF8_PRIV_GEU(p1, 0xC0), UTF8_PRIV_GEU(p2, 0xE0)),
                 UTF8_PRIV_GEU(p3, 0xF0))) &
             UTF8_PRIV_LANES(UTF8_PRIV_W);
    if (starts != 0) {
      return done + utf8_kern_highest(starts);
    }
  }
  return 0;
}

/* For the case-insensitive comparisons: passes over the bytes at which a
 * and b agree, from positions where characters begin in both, in blocks in
 * which the bytes are equal or differ only in the case of ASCII letters,
 * whatever else they hold. Equal bytes decode alike in both strings, and
 * an ASCII letter decodes as itself where no lead byte among the three
 * before it announces it; so a block agrees unless it holds a byte pair
 * that is neither (~ok), a case pair that a lead announces (it would be a
 * lead's low bits, not a letter), or a C0, E0 or F0 before a byte whose
 * low six bits are 0 (a possible overlong zero, which ends a string). With
 * sized (utf8ncasecmp, whose limit counts each character by the size of
 * its code point) also a byte that may decode to a negative value, whose
 * size, 4, is not its bytes: 0xF8-0xFF, and any break of the lead
 * structure (a continuation byte that no lead announces, or one that a
 * lead announces but an earlier lead took). A byte that no lead among the
 * three before it announces begins a character, whatever the bytes are. avail bytes of both lie
 * before their terminators and the limit. Returns the bytes passed, which
 * end where characters begin in both; *stop is the first byte the blocks
 * did not pass, or avail when they ran out of bytes. */
UTF8_PRIV_KATTR UTF8_PRIV_INLINE size_t UTF8_PRIV_K(agree)(const utf8_int8_t *a,
                                                           const utf8_int8_t *b,
                                                           size_t avail,
                                                           int sized,
                                                           size_t *stop) {
  size_t done = 0;
  int ascii = 1; /* the block before was ASCII, or none was */
  if (sized && utf8_kern_announces(a)) {
    *stop = 0; /* the structure check would take a for inside a character */
    return 0;
  }
  while (avail - done >= UTF8_PRIV_W) {
    UTF8_PRIV_V va, vb, ok, must, p1, p2, p3, zero, bad, other;
    uint64_t bad_mask, starts;
    /* A run of agreeing ASCII passes two blocks at a time. */
    while (ascii && avail - done >= 2 * UTF8_PRIV_CAST(size_t, UTF8_PRIV_W) &&
           UTF8_PRIV_K(ascii_agree2)(a + done, b + done)) {
      done += 2 * UTF8_PRIV_CAST(size_t, UTF8_PRIV_W);
    }
    if (avail - done < UTF8_PRIV_W) {
      break;
    }
    UTF8_PRIV_LOAD(va, a + done);
    UTF8_PRIV_LOAD(vb, b + done);
    UTF8_PRIV_LOAD(p1, a + done - 1);
    /* A possible overlong zero: C0, E0 or F0 (or D0, taken with them by
     * one test) before a byte whose low six bits are 0. */
    zero = UTF8_PRIV_AND(UTF8_PRIV_EQC(UTF8_PRIV_ANDC(p1, -49), -64),
                         UTF8_PRIV_EQC(UTF8_PRIV_ANDC(va, 0x3F), 0));
    if (!sized &&
        UTF8_PRIV_K(mask)(UTF8_PRIV_OR(
            UTF8_PRIV_XORC(UTF8_PRIV_EQC(UTF8_PRIV_XOR(va, vb), 0), -1),
            zero)) == 0) {
      done += UTF8_PRIV_W; /* equal bytes, with no C0, E0 or F0 before any */
      ascii = 0;
      continue;
    }
    ok = UTF8_PRIV_K(fold_equal)(va, vb);
    other = UTF8_PRIV_OR(va, UTF8_PRIV_XORC(ok, -1));
    if (sized && UTF8_PRIV_K(mask)(other) == 0 &&
        (ascii || !utf8_kern_announces(a + done))) {
      done += UTF8_PRIV_W; /* ASCII in a, and so in b, all agreeing */
      ascii = 1;
      continue;
    }
    ascii = 0;
    UTF8_PRIV_LOAD(p2, a + done - 2);
    UTF8_PRIV_LOAD(p3, a + done - 3);
    must = UTF8_PRIV_OR(
        UTF8_PRIV_OR(UTF8_PRIV_GEU(p1, 0xC0), UTF8_PRIV_GEU(p2, 0xE0)),
        UTF8_PRIV_GEU(p3, 0xF0));
    /* ok and not equal: a case pair. */
    bad = UTF8_PRIV_OR(
        UTF8_PRIV_OR(UTF8_PRIV_XORC(ok, -1), zero),
        UTF8_PRIV_AND(
            must, UTF8_PRIV_XORC(UTF8_PRIV_EQC(UTF8_PRIV_XOR(va, vb), 0), -1)));
    if (sized) {
      bad = UTF8_PRIV_OR(
          bad, UTF8_PRIV_OR(UTF8_PRIV_XOR(UTF8_PRIV_LTC(va, -64), must),
                            UTF8_PRIV_GEU(va, 0xF8)));
    }
    bad_mask = UTF8_PRIV_K(mask)(bad);
    if (bad_mask != 0) {
      unsigned first = utf8_kern_lowest(bad_mask);
      starts = ~UTF8_PRIV_K(mask)(must) & ((UINT64_C(2) << first) - 1);
      *stop = done + first;
      return starts != 0 ? done + utf8_kern_highest(starts)
                         : UTF8_PRIV_K(start_before)(a, done);
    }
    done += UTF8_PRIV_W;
  }
  *stop = avail;
  return done != 0 && utf8_kern_announces(a + done)
             ? UTF8_PRIV_K(start_before)(a, done)
             : done;
}

/* The number of bytes among the first bytes of p (known to lie before the
 * terminator) that are no continuation byte: blocks with the continuation
 * bytes summed in byte lanes (added up before a lane can pass 127), then
 * words of eight bytes, then bytes. */
UTF8_PRIV_KATTR UTF8_PRIV_INLINE size_t
UTF8_PRIV_K(starts)(const utf8_int8_t *p, size_t bytes) {
  size_t i = 0, conts = 0;
  while (UTF8_PRIV_BLOCKS && bytes - i >= UTF8_PRIV_W) {
    UTF8_PRIV_V lanes;
    size_t rounds = (bytes - i) / UTF8_PRIV_W < UTF8_PRIV_ROUNDS
                        ? (bytes - i) / UTF8_PRIV_W
                        : UTF8_PRIV_ROUNDS;
    size_t r;
    UTF8_PRIV_ZERO(lanes);
    for (r = 0; r < rounds; r++, i += UTF8_PRIV_W) {
      UTF8_PRIV_V v;
      UTF8_PRIV_LOAD(v, p + i);
      lanes = UTF8_PRIV_SUB(lanes, UTF8_PRIV_LTC(v, -64));
    }
    conts += UTF8_PRIV_K(sum)(lanes);
  }
  for (; bytes >= i + 8; i += 8) {
    uint64_t word, continuation;
    memcpy(&word, p + i, 8);
    /* Bit 7 of each continuation byte, moved to bit 0 and summed. */
    continuation = (word & ~(word << 1) & UINT64_C(0x8080808080808080)) >> 7;
    conts += UTF8_PRIV_CAST(
        unsigned, (continuation * UINT64_C(0x0101010101010101)) >> 56);
  }
  for (; i < bytes; i++) {
    conts += utf8_priv_is_continuation(utf8_priv_byte(p + i)) ? 1u : 0u;
  }
  return bytes - conts;
}

/* For utf8cspn with a set of one to four ASCII bytes (set holds four, the
 * first repeated): passes over the blocks from p, avail bytes of which lie
 * before the terminator, that hold none of the set's bytes, and adds to
 * *chars their bytes that are no continuation byte (summed in byte lanes,
 * added up before a lane can pass 127). Returns the bytes passed, a
 * multiple of the block. */
UTF8_PRIV_KATTR UTF8_PRIV_INLINE size_t
UTF8_PRIV_K(cspn)(const utf8_int8_t *p, size_t avail, const utf8_int8_t set[4],
                  size_t *chars) {
  size_t done = 0, conts = 0;
  unsigned rounds = 0;
  UTF8_PRIV_V lanes;
  UTF8_PRIV_ZERO(lanes);
  while (avail - done >= UTF8_PRIV_W) {
    UTF8_PRIV_V v, hit;
    UTF8_PRIV_LOAD(v, p + done);
    hit = UTF8_PRIV_OR(
        UTF8_PRIV_OR(UTF8_PRIV_EQC(v, set[0]), UTF8_PRIV_EQC(v, set[1])),
        UTF8_PRIV_OR(UTF8_PRIV_EQC(v, set[2]), UTF8_PRIV_EQC(v, set[3])));
    if (UTF8_PRIV_K(mask)(hit) != 0) {
      break;
    }
    done += UTF8_PRIV_W;
    UTF8_PRIV_K(tally)(&lanes, UTF8_PRIV_LTC(v, -64), &rounds, &conts);
  }
  conts += UTF8_PRIV_K(sum)(lanes);
  *chars += done - conts;
  return done;
}

/* For utf8casestr: the offset of the first position among the blocks at p
 * (avail bytes before the terminator, and the byte after each block read)
 * at which an attempt may not fail at once: the first byte (and for a form
 * of two or more bytes the low bits of the second) of a form of first, a
 * byte C0, C1, E0 or F0, and for an ASCII first the byte after it one that
 * the needle's second character may begin with; *found is 0 when there is
 * none and the offset is the bytes passed. */
UTF8_PRIV_KATTR UTF8_PRIV_INLINE size_t
UTF8_PRIV_K(casestr)(const utf8_int8_t *p, size_t avail,
                     const utf8_kern_casestr *s, int *found) {
  size_t done = 0;
  while (avail - done >= UTF8_PRIV_W + 1) {
    UTF8_PRIV_V v, v1, hit, forms;
    uint64_t mask;
    unsigned k;
    UTF8_PRIV_LOAD(v, p + done);
    UTF8_PRIV_LOAD(v1, p + done + 1);
    hit = UTF8_PRIV_OR(
        UTF8_PRIV_EQC(UTF8_PRIV_ANDC(v, -2), -64),
        UTF8_PRIV_OR(UTF8_PRIV_EQC(v, -32), UTF8_PRIV_EQC(v, -16)));
    UTF8_PRIV_ZERO(forms);
    for (k = 0; k < 3; k++) {
      forms = UTF8_PRIV_OR(
          forms, UTF8_PRIV_AND(UTF8_PRIV_EQC(v, s->lead[k]),
                               UTF8_PRIV_EQC(UTF8_PRIV_ANDC(v1, s->mask[k]),
                                             s->value[k])));
    }
    if (s->next != 0) {
      UTF8_PRIV_V lead = UTF8_PRIV_EQC(UTF8_PRIV_ANDC(v1, -64), -64);
      forms = UTF8_PRIV_AND(
          forms,
          UTF8_PRIV_OR(
              lead, UTF8_PRIV_EQC(UTF8_PRIV_ORC(v1, s->next_fold), s->next)));
    }
    hit = UTF8_PRIV_OR(hit, forms);
    mask = UTF8_PRIV_K(mask)(hit);
    if (mask != 0) {
      *found = 1;
      return done + utf8_kern_lowest(mask);
    }
    done += UTF8_PRIV_W;
  }
  *found = 0;
  return done;
}

/* For utf8memstr and utf8memchr over a counted haystack: the offset of the
 * first position among the blocks at p at which the needle's first and
 * last bytes (m of them, m at least 2) both stand; avail bytes from p may
 * be read, each block of positions with the m - 1 bytes after it. *found
 * is 0 when there is none and the offset is the positions passed. */
UTF8_PRIV_KATTR UTF8_PRIV_INLINE size_t
UTF8_PRIV_K(ends)(const utf8_int8_t *p, size_t avail, const utf8_int8_t *needle,
                  size_t m, int *found) {
  size_t done = 0;
  while (avail - done >= UTF8_PRIV_W + m - 1) {
    UTF8_PRIV_V first, last;
    uint64_t mask;
    UTF8_PRIV_LOAD(first, p + done);
    UTF8_PRIV_LOAD(last, p + done + m - 1);
    mask = UTF8_PRIV_K(mask)(UTF8_PRIV_AND(UTF8_PRIV_EQC(first, needle[0]),
                                           UTF8_PRIV_EQC(last, needle[m - 1])));
    if (mask != 0) {
      *found = 1;
      return done + utf8_kern_lowest(mask);
    }
    done += UTF8_PRIV_W;
  }
  *found = 0;
  return done;
}

#undef UTF8_PRIV_K
#undef UTF8_PRIV_V
#undef UTF8_PRIV_KATTR
#undef UTF8_PRIV_FAST_LOOKUP
#if defined(UTF8_PRIV_VIEW_PASS)
#undef UTF8_PRIV_W
#undef UTF8_PRIV_VIEW_PASS
#undef utf8_kern_high_view
#undef utf8_kern_lookup_view
#undef utf8_kern_mask_view
#undef utf8_kern_subs_view
#undef utf8_kern_sum_view
#undef utf8_kern_table_view
#pragma GCC diagnostic pop
#endif
#endif /* UTF8_PRIV_W */
