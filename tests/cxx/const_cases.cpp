// SPDX-License-Identifier: MIT
// What the C++ layer refuses to compile, one case per value of CONST_CASE:
// each would write through a constant string or hand out a mutable
// position in one (1-4), take a string whose size() counts no bytes as
// bytes (5-7), or keep a view of a temporary string (8-9). CONST_CASE 0
// is the control: the same calls on mutable strings of bytes and on
// lvalues, which must compile, so that a case fails for its own reason.
#include <string>
#include <string_view>

#include "utf8.hpp"

#if !defined(CONST_CASE)
#error "define CONST_CASE"
#endif

namespace {
std::string make() { return "Hecke"; }
}  // namespace

int main() {
#if CONST_CASE == 0
  std::string text = "Hecke";
  utf8::to_lower(text);
  (void)utf8::make_valid(text, '?');
  utf8::make_valid(text);
  (void)utf8::to_upper_copy(std::string_view(text));
  utf8::append(text, 0xE4);
  const std::string kept = make();
  const utf8::code_point_view view(kept);
  const std::size_t at = utf8::find(text, "e");
  return at == 1 && !utf8::code_points(kept).empty() && !view.empty() ? 0 : 1;
#else
  const std::string text = "Hecke";
  std::u32string wide = U"Hecke";
  std::u16string utf16 = u"Hecke";
  (void)wide;
  (void)utf16;
#if CONST_CASE == 1
  utf8::to_lower(text);  // in place on a constant string
#elif CONST_CASE == 2
  (void)utf8::make_valid(text);  // repair in place of a constant string
#elif CONST_CASE == 3
  char *at = utf8::find(text, "e");  // a search gives an offset, no pointer
  (void)at;
#elif CONST_CASE == 4
  *utf8::code_points(text).begin() = 'h';  // a code point is a value
#elif CONST_CASE == 5
  utf8::to_lower(wide);  // size() counts code units of four bytes
#elif CONST_CASE == 6
  utf8::make_valid(utf16);  // size() counts code units of two bytes
#elif CONST_CASE == 7
  utf8::append(wide, 0xE4);  // no byte string
#elif CONST_CASE == 8
  const utf8::code_point_view view(make());  // the string ends before the view
  (void)view;
#elif CONST_CASE == 9
  auto view = utf8::code_points(make());  // the string ends before the view
  (void)view;
#endif
  return 0;
#endif
}
