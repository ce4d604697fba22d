/* SPDX-License-Identifier: MIT */
/* The functions of the units of the interface-only program. Each check
 * returns the number of results that were not the expected ones. */
#ifndef TESTS_MULTI_TU_IO_UNITS_H
#define TESTS_MULTI_TU_IO_UNITS_H

#include <stddef.h>

#if defined(__cplusplus)
extern "C" {
#endif

typedef size_t (*io_len_function)(const char *);

int io_unit_checks(void);
int io_cxx_unit_checks(void);
/* The address of utf8len as each unit sees it. */
io_len_function io_definitions_address_of_len(void);
io_len_function io_unit_address_of_len(void);
io_len_function io_cxx_unit_address_of_len(void);

#if defined(__cplusplus)
}
#endif

#endif
