/* SPDX-License-Identifier: MIT */
/* A C unit of the interface-only program: it sees the declarations alone and
 * calls functions of every family, defined in io_definitions.c. */
#define UTF8_INTERFACE_ONLY
#include "utf8.h"

#include "io_units.h"

int io_unit_checks(void) {
  char text[] =
      "Gr\xC3\xBC\xC3\x9F"
      "e aus K\xC3\xB6ln";
  char copy[32];
  utf8_int32_t cp = 0;
  int failed = 0;
  failed += utf8len(text) != 14;
  failed += utf8codepoint(text + 2, &cp) != text + 4 || cp != 0xFC;
  failed += utf8casestr(text, "K\xC3\x96LN") != text + 12;
  failed += utf8valid(text) != NULL;
  utf8cpy(copy, text);
  utf8upr(copy);
  failed += utf8ncmp(copy,
                     "GR\xC3\x9C\xC3\x9F"
                     "E",
                     7) != 0;
  failed += utf8casecmp(copy, text) != 0;
  return failed;
}

io_len_function io_unit_address_of_len(void) { return &utf8len; }
