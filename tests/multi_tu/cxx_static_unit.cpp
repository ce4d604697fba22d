// SPDX-License-Identifier: MIT
// A C++ unit built with UTF8_STATIC: its own copies of the library functions.
#define UTF8_STATIC
#include "utf8.h"

#include "units.h"

namespace cxx_static_unit {

std::size_t len(const char *str) { return utf8len(str); }

const char *find(const char *haystack, const char *needle) {
  return utf8casestr(haystack, needle);
}

std::size_t (*address_of_len())(const char *) { return &utf8len; }

}  // namespace cxx_static_unit
