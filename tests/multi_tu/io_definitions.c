/* SPDX-License-Identifier: MIT */
/* The one unit of the interface-only program that includes the header
 * without UTF8_INTERFACE_ONLY: it holds the definitions of every function,
 * which the other units call. */
#include "utf8.h"

#include "io_units.h"

io_len_function io_definitions_address_of_len(void) { return &utf8len; }
