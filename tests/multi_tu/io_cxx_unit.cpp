// SPDX-License-Identifier: MIT
// A C++ unit of the interface-only program: the declarations are extern "C",
// so it calls the C unit's definitions.
#define UTF8_INTERFACE_ONLY
#include "utf8.h"

#include "io_units.h"

extern "C" int io_cxx_unit_checks(void) {
  const char text[] = "Hund und Katze";
  int failed = 0;
  failed += utf8str(text, "und") != text + 1 ? 1 : 0;
  failed += utf8spn("aab", "a") != 2 ? 1 : 0;
  failed += utf8codepointsize(0x20AC) != 3 ? 1 : 0;
  return failed;
}

extern "C" io_len_function io_cxx_unit_address_of_len(void) { return &utf8len; }
