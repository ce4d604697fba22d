// SPDX-License-Identifier: MIT
// What the C++ layer refuses to compile, one case per value of CONST_CASE:
// each would write through a constant string or hand out a mutable
// position in one. CONST_CASE 0 is the control: the same calls on mutable
// strings, which must compile, so that a case fails for its own reason.
#include <string>
#include <string_view>

#include "utf8.hpp"

#if !defined(CONST_CASE)
#error "define CONST_CASE"
#endif

int main() {
#if CONST_CASE == 0
  std::string text = "Hecke";
  utf8::to_lower(text);
  (void)utf8::make_valid(text);
  const std::size_t at = utf8::find(text, "e");
  return at == 1 ? 0 : 1;
#else
  const std::string text = "Hecke";
#if CONST_CASE == 1
  utf8::to_lower(text);  // in place on a constant string
#elif CONST_CASE == 2
  (void)utf8::make_valid(text);  // repair in place of a constant string
#elif CONST_CASE == 3
  char *at = utf8::find(text, "e");  // a search gives an offset, no pointer
  (void)at;
#elif CONST_CASE == 4
  *utf8::code_points(text).begin() = 'h';  // a code point is a value
#endif
  return 0;
#endif
}
