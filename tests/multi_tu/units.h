/* SPDX-License-Identifier: MIT */
/* The functions that the C units and the other C++ units export to the
 * test: each calls library functions inside its own translation unit. */
#ifndef TESTS_MULTI_TU_UNITS_H
#define TESTS_MULTI_TU_UNITS_H

#include <stddef.h>

#include "utf8.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef size_t (*c_unit_len_function)(const char *);

size_t c_unit_len(const char *str);
int c_unit_casecmp(const char *a, const char *b);
int c_unit_valid(const char *str);
/* Copies src into dst, lowers it and returns utf8cmp of the result and src. */
int c_unit_lower_into(char *dst, const char *src);
utf8_int32_t c_unit_first_codepoint(const char *str);
/* The address of utf8len as this translation unit sees it. */
c_unit_len_function c_unit_address_of_len(void);

/* The same from the C unit built with UTF8_STATIC. */
size_t c_static_unit_len(const char *str);
int c_static_unit_casecmp(const char *a, const char *b);
c_unit_len_function c_static_unit_address_of_len(void);

/* The same from the second C unit. */
size_t c_unit_b_len(const char *str);
c_unit_len_function c_unit_b_address_of_len(void);

#if defined(__cplusplus)
}

namespace cxx_unit {
size_t len(const char *str);
const char *find(const char *haystack, const char *needle);
std::size_t (*address_of_len())(const char *);
}  // namespace cxx_unit

namespace cxx_static_unit {
std::size_t len(const char *str);
const char *find(const char *haystack, const char *needle);
std::size_t (*address_of_len())(const char *);
}  // namespace cxx_static_unit
#endif

#endif
