// SPDX-License-Identifier: MIT
// The second C++ translation unit of the test that links the header from
// several units into one program.
#include "units.h"

namespace cxx_unit {

size_t len(const char *str) { return utf8len(str); }

const char *find(const char *haystack, const char *needle) {
  return utf8casestr(haystack, needle);
}

std::size_t (*address_of_len())(const char *) { return &utf8len; }

}  // namespace cxx_unit
