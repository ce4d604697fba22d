/* SPDX-License-Identifier: MIT */
/* A second C unit of the test that links the header from several units:
 * two C units define the same weak functions, and the linker must keep one
 * of each (on ELF and on PE/COFF alike). */
#include "utf8.h"

#include "units.h"

size_t c_unit_b_len(const char *str) { return utf8len(str); }

c_unit_len_function c_unit_b_address_of_len(void) { return &utf8len; }
