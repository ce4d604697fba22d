// SPDX-License-Identifier: MIT
// utfcpp's <utf8.h> and this library's <gapsearch/utf8.hpp> in one unit:
// utf8::cpp on the include path leaves <utf8.h> to utfcpp, and the two
// libraries' functions in namespace utf8 live side by side. Both judge
// validity by the Unicode definition, so utf8::is_valid agrees whichever
// of the two overload resolution picks. Exits non-zero on a wrong result.
#include <utf8.h>

#include <gapsearch/utf8.hpp>

#include <cstdio>
#include <string>
#include <string_view>

int main() {
  const std::string text = "gr\xC3\xBCne \xC3\x84pfel";
  const std::string surrogate = "a\xED\xA0\x80z";
  std::string built;
  utf8::append(built, 0xE4);  // this library's (text first)
  utf8::append(U'\u00E4', built);  // utfcpp's (code point first)
  const bool ok =
      utf8::distance(text.begin(), text.end()) == 11 && utf8::length(text) == 11 &&
      utf8::is_valid(text.begin(), text.end()) && utf8::is_valid(text) &&
      !utf8::is_valid(surrogate.begin(), surrogate.end()) && !utf8::is_valid(surrogate) &&
      !utf8::is_valid(std::string_view(surrogate)) && utf8::first_invalid(surrogate) == 1 &&
      built == "\xC3\xA4\xC3\xA4" && utf8::find(text, "\xC3\x84") == 7;
  std::puts(ok ? "consumer_both: all results right" : "consumer_both: wrong result");
  return ok ? 0 : 1;
}
