/* SPDX-License-Identifier: MIT */
/* Every function of the header called once or twice with a known result, in
 * code that is both C and C++, so that one source checks the header at
 * every language level the build compiles it for (C99, C11, C17, C++11,
 * C++14, C++17, C++20), with UTF8_INTERFACE_ONLY beside a unit that holds
 * the definitions, and (by .ci/strict.sh) under the strictest warning flags
 * users build with. Prints one line per failed check and a summary; the
 * exit status is 0 only when every check passed.
 *
 * EVERY_FUNCTION_EXPECTED_VERSION is the package version of CMakeLists.txt
 * as one number, which the header's UTF8_VERSION must be. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "utf8.h"

#if !defined(EVERY_FUNCTION_EXPECTED_VERSION)
#error                                                                         \
    "define EVERY_FUNCTION_EXPECTED_VERSION, the package version as one number"
#endif

#if defined(__cplusplus)
#define EVERY_FUNCTION_CAST(type, value) static_cast<type>(value)
#define NO_POINTER nullptr
#else
#define EVERY_FUNCTION_CAST(type, value) ((type)(value))
#define NO_POINTER NULL
#endif

static int passed;
static int failed;

static void check(int ok, const char *what, int line) {
  if (ok) {
    passed++;
  } else {
    failed++;
    printf("line %d: %s\n", line, what);
  }
}
#define CHECK(condition) check((condition) ? 1 : 0, #condition, __LINE__)

/* An allocation hook that allocates with malloc. */
static utf8_int8_t *allocate(utf8_int8_t *user_data, size_t size) {
  (void)user_data;
  return EVERY_FUNCTION_CAST(utf8_int8_t *, malloc(size));
}

/* An allocation hook that hands out the caller's buffer of 16 bytes. */
static utf8_int8_t *from_buffer(utf8_int8_t *user_data, size_t size) {
  return size <= 16 ? user_data : NO_POINTER;
}

static void decoding_and_case_mapping(void) {
  const char *ae = "\xC3\xA4"; /* a with diaeresis, U+00E4 */
  utf8_int32_t cp = 0;
  CHECK(utf8codepoint(ae, &cp) == ae + 2 && cp == 0xE4);
  CHECK(utf8codepoint("\xFF", &cp) != NO_POINTER && cp == -1);
  CHECK(utf8lwrcodepoint('A') == 'a' && utf8lwrcodepoint(0xC4) == 0xE4);
  CHECK(utf8uprcodepoint(0xE4) == 0xC4 && utf8uprcodepoint('1') == '1');
  CHECK(utf8casecmp("\xC3\x84rger", "\xC3\xA4RGER") == 0);
  CHECK(utf8casecmp("Z", "a") == 25);
}

static void encoding_and_sizes(void) {
  const char *text =
      "a\xC3\xA4"
      "b";
  utf8_int8_t buffer[8] = {0};
  utf8_int32_t cp = 0;
  CHECK(utf8codepointsize('a') == 1 && utf8codepointsize(0x20AC) == 3);
  CHECK(utf8codepointsize(-1) == 4);
  CHECK(utf8codepointcalcsize("\xF0\x9F\x98\x80") == 4);
  CHECK(utf8catcodepoint(buffer, 0x20AC, 3) == buffer + 3);
  CHECK(memcmp(buffer, "\xE2\x82\xAC", 3) == 0);
  CHECK(utf8catcodepoint(buffer, 0x20AC, 2) == NO_POINTER);
  CHECK(utf8rcodepoint(text + 3, &cp) == text + 1 && cp == 'b');
}

static void case_conversion(void) {
  utf8_int8_t text[] = "\xC3\x84pfel B\xC3\xA4r";
  utf8lwr(text);
  CHECK(strcmp(text, "\xC3\xA4pfel b\xC3\xA4r") == 0);
  utf8upr(text);
  CHECK(strcmp(text, "\xC3\x84PFEL B\xC3\x84R") == 0);
  CHECK(utf8islower(0xE4) && !utf8islower('A'));
  CHECK(utf8isupper(0xC4) && !utf8isupper('a'));
}

static void comparisons(void) {
  CHECK(utf8cmp("a", "b") == -1 && utf8cmp("b", "a") == 1);
  CHECK(utf8cmp("\x80", "a") == -1); /* bytes compare as signed numbers */
  CHECK(utf8ncmp("abc", "abd", 2) == 0 && utf8ncmp("abc", "abd", 3) == -1);
  CHECK(utf8ncasecmp("ABC", "abd", 2) == 0 &&
        utf8ncasecmp("ABC", "abd", 3) < 0);
}

static void searching(void) {
  const char *text =
      "a\xC3\xA4"
      "b\xC3\xA4";
  const char *hund = "Hund und Katze";
  CHECK(utf8chr(text, 0xE4) == text + 1);
  CHECK(utf8rchr(text, 0xE4) == text + 4);
  CHECK(utf8str(hund, "und") == hund + 1);
  CHECK(utf8str(hund, "Maus") == NO_POINTER);
  CHECK(utf8casestr(hund, "KATZE") == hund + 9);
  CHECK(utf8pbrk(text, "b\xC3\xA4") == text + 1);
  CHECK(utf8spn("aab", "a") == 2);
  CHECK(utf8cspn(text, "b") == 2);
}

static void length_and_validation(void) {
  const char *text =
      "a\xC3\xA4"
      "b";
  const char *broken = "a\xC3";
  utf8_int8_t repaired[] =
      "a\xFF"
      "b";
  CHECK(utf8len(text) == 3);
  CHECK(utf8nlen(text, 2) == 1); /* the second character runs past 2 */
  CHECK(utf8size(text) == 5 && utf8size_lazy(text) == 4);
  CHECK(utf8nsize_lazy(text, 2) == 2 && utf8nsize_lazy(text, 99) == 4);
  CHECK(utf8valid(text) == NO_POINTER && utf8valid(broken) == broken + 1);
  CHECK(utf8nvalid("a\xC3\xA4\xFF", 3) == NO_POINTER);
  CHECK(utf8makevalid(repaired, '?') == 0 && strcmp(repaired, "a?b") == 0);
  CHECK(utf8makevalid(repaired, 0x100) == -1);
}

static void copying(void) {
  utf8_int8_t buffer[16];
  utf8_int8_t hooked[16];
  utf8_int8_t *copy;
  memset(buffer, 'x', sizeof buffer);
  CHECK(utf8cpy(buffer, "a\xC3\xA4") == buffer &&
        strcmp(buffer, "a\xC3\xA4") == 0);
  memset(buffer, 'x', sizeof buffer);
  CHECK(utf8ncpy(buffer, "a\xC3\xA4", 2) ==
        buffer); /* drops the cut character */
  CHECK(buffer[0] == 'a' && buffer[1] == 0 && buffer[2] == 'x');
  strcpy(buffer, "ab");
  CHECK(utf8cat(buffer, "c") == buffer && strcmp(buffer, "abc") == 0);
  CHECK(utf8ncat(buffer, "def", 2) == buffer && strcmp(buffer, "abcde") == 0);

  copy = utf8dup("Hund");
  CHECK(copy != NO_POINTER && strcmp(copy, "Hund") == 0);
  free(copy);
  copy = utf8ndup("Hund", 2);
  CHECK(copy != NO_POINTER && strcmp(copy, "Hu") == 0);
  free(copy);
  CHECK(utf8dup_ex("Katze", from_buffer, hooked) == hooked &&
        strcmp(hooked, "Katze") == 0);
  CHECK(utf8dup_ex("a string of more than sixteen bytes", from_buffer,
                   hooked) == NO_POINTER);
  CHECK(utf8ndup_ex("Katze", 3, from_buffer, hooked) == hooked &&
        strcmp(hooked, "Kat") == 0);
}

/* Limits n past the end of short sources whose array size the compiler
 * knows: the functions stop at the terminator, and gcc must not warn at -O2
 * that they read past the array. */
static void limits_past_short_sources(void) {
  char word[4] = "abc";
  char dst[64];
  utf8_int8_t *copy;
  CHECK(utf8ncmp(word, "abd", 64) == -1 && utf8ncasecmp(word, "ABC", 64) == 0);
  CHECK(utf8nlen(word, 64) == 3 && utf8nsize_lazy(word, 64) == 3);
  CHECK(utf8nvalid(word, 64) == NO_POINTER);
  CHECK(utf8ncpy(dst, word, sizeof dst) == dst && strcmp(dst, word) == 0 &&
        dst[63] == 0);
  CHECK(utf8ncat(utf8cat(dst, "d"), word, 16) == dst &&
        strcmp(dst, "abcdabc") == 0);
  copy = utf8ndup(word, 64);
  CHECK(copy != NO_POINTER && strcmp(copy, word) == 0);
  free(copy);
  copy = utf8ndup_ex(word, 64, allocate, NO_POINTER);
  CHECK(copy != NO_POINTER && strcmp(copy, word) == 0);
  free(copy);
  copy = utf8dup_ex(word, allocate, NO_POINTER);
  CHECK(copy != NO_POINTER && strcmp(copy, word) == 0);
  free(copy);
}

/* The counted forms, on bytes with a zero byte inside and no terminator
 * after them (the array holds exactly its bytes). */
static void counted_forms(void) {
  const char bytes[6] = {'A', '\0', '\xC3', '\x84', 'b', '\xC3'};
  char text[5] = {'A', '\0', '\xC3', '\x84', 'b'};
  char broken[4] = {'a', '\xFF', '\xC0', '\x80'};
  const char surrogate[4] = {'a', '\xED', '\xA0', '\x80'};
  utf8_int32_t cp = 0;
  utf8_int8_t *copy;
  CHECK(utf8memlen(bytes, 6) == 5 && utf8memlen(bytes, 0) == 0);
  CHECK(utf8memvalid(bytes, 5) == NO_POINTER &&
        utf8memvalid(bytes, 6) == bytes + 5);
  CHECK(utf8memstrictvalid(bytes, 5) == NO_POINTER &&
        utf8memstrictvalid(bytes, 6) == bytes + 5);
  CHECK(utf8memstrictvalid(surrogate, 4) == surrogate + 1 &&
        utf8memvalid(surrogate, 4) == NO_POINTER);
  CHECK(utf8memstrictcodepoint(bytes + 2, 4, &cp) == bytes + 4 && cp == 0xC4);
  CHECK(utf8memstrictcodepoint(bytes + 5, 1, &cp) == bytes + 6 && cp == -1);
  CHECK(utf8memcodepoint(bytes + 2, 4, &cp) == bytes + 4 && cp == 0xC4);
  CHECK(utf8memcodepoint(bytes + 5, 1, &cp) == bytes + 6 && cp == 0xC0);
  CHECK(utf8memrcodepoint(bytes, 4, &cp) == bytes + 2 && cp == 0xC4);
  CHECK(utf8memcmp(bytes, 5, "A", 1) == 1 && utf8memcmp(bytes, 1, "A", 1) == 0);
  CHECK(utf8memcasecmp(bytes, 5,
                       "a\0\xC3\xA4"
                       "B",
                       5) == 0);
  utf8memlwr(text, 5);
  CHECK(memcmp(text,
               "a\0\xC3\xA4"
               "b",
               5) == 0);
  utf8memupr(text, 4);
  CHECK(memcmp(text,
               "A\0\xC3\x84"
               "b",
               5) == 0);
  CHECK(utf8memmakevalid(broken, 4, '?') == broken + 3 &&
        memcmp(broken, "a?\0", 3) == 0);
  CHECK(utf8memmakevalid(broken, 4, 200) == NO_POINTER);
  /* A null pointer with a count of 0 is an empty string. */
  CHECK(utf8memlen(NO_POINTER, 0) == 0 &&
        utf8memvalid(NO_POINTER, 0) == NO_POINTER);
  CHECK(utf8memstrictvalid(NO_POINTER, 0) == NO_POINTER);
  CHECK(utf8memcmp(NO_POINTER, 0, "a", 1) == -1 &&
        utf8memcasecmp("a", 1, NO_POINTER, 0) > 0);
  CHECK(utf8memmakevalid(NO_POINTER, 0, '?') == NO_POINTER);
  utf8memlwr(NO_POINTER, 0);
  copy = utf8memdup(bytes, 6);
  CHECK(copy != NO_POINTER && memcmp(copy, bytes, 6) == 0 && copy[6] == 0);
  free(copy);
  copy = utf8memdup_ex(bytes, 3, allocate, NO_POINTER);
  CHECK(copy != NO_POINTER && memcmp(copy, bytes, 3) == 0 && copy[3] == 0);
  free(copy);
}

int main(void) {
  decoding_and_case_mapping();
  encoding_and_sizes();
  case_conversion();
  comparisons();
  searching();
  length_and_validation();
  copying();
  limits_past_short_sources();
  counted_forms();
  CHECK(UTF8_VERSION == EVERY_FUNCTION_EXPECTED_VERSION);
  CHECK(UTF8_VERSION == UTF8_VERSION_MAJOR * 10000 + UTF8_VERSION_MINOR * 100 +
                            UTF8_VERSION_PATCH);
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
