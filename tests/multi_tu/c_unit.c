/* SPDX-License-Identifier: MIT */
/* The C side of the test that links the header from C and from C++ into one
 * program: compiled as C99 with every warning an error. Each function calls
 * library functions from this translation unit and reports what they gave. */
#include "utf8.h"

#include "units.h"

size_t c_unit_len(const char *str) { return utf8len(str); }

int c_unit_casecmp(const char *a, const char *b) { return utf8casecmp(a, b); }

int c_unit_valid(const char *str) { return utf8valid(str) == NULL; }

int c_unit_lower_into(char *dst, const char *src) {
  utf8cpy(dst, src);
  utf8lwr(dst);
  return utf8cmp(dst, src);
}

utf8_int32_t c_unit_first_codepoint(const char *str) {
  utf8_int32_t cp = 0;
  (void)utf8codepoint(str, &cp);
  return cp;
}

c_unit_len_function c_unit_address_of_len(void) { return &utf8len; }
