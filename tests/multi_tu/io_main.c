/* SPDX-License-Identifier: MIT */
/* The interface-only program: this unit, io_unit.c and io_cxx_unit.cpp
 * include the header with UTF8_INTERFACE_ONLY; io_definitions.c alone
 * includes it without and holds the definitions. The program links, every
 * unit gets the expected results, and all see one utf8len. */
#include <stdio.h>

#define UTF8_INTERFACE_ONLY
#include "utf8.h"

#include "io_units.h"

int main(void) {
  int failed = 0;
  failed += utf8nlen(
                "a\xC3\xA4"
                "b",
                2) != 1;
  failed += io_unit_checks();
  failed += io_cxx_unit_checks();
  failed += io_unit_address_of_len() != &utf8len;
  failed += io_cxx_unit_address_of_len() != &utf8len;
  failed += io_definitions_address_of_len() != &utf8len;
  printf("interface-only program: %d failed\n", failed);
  return failed == 0 ? 0 : 1;
}
