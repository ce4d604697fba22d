/* SPDX-License-Identifier: MIT */
/* A C unit built with UTF8_STATIC: every library function has internal
 * linkage here, so this unit has its own copies and exports none of them. */
#define UTF8_STATIC
#include "utf8.h"

#include "units.h"

size_t c_static_unit_len(const char *str) { return utf8len(str); }

int c_static_unit_casecmp(const char *a, const char *b) {
  return utf8casecmp(a, b);
}

c_unit_len_function c_static_unit_address_of_len(void) { return &utf8len; }
