// SPDX-License-Identifier: MIT
// A program of utfcpp, another UTF-8 library whose header is <utf8.h> as
// well, built with the include directory of a prefix that holds an installed
// utf8 (as /usr/local/include is searched by default). Our header lies in
// include/gapsearch/ there, so <utf8.h> still is utfcpp's; were ours at
// include/utf8.h, this would not compile.
#include <utf8.h>

#include <cstdio>
#include <string>

int main() {
  const std::string text = "grüne Äpfel";
  const bool ok = utf8::distance(text.begin(), text.end()) == 11 &&
                  utf8::is_valid(text.begin(), text.end()) &&
                  !utf8::is_valid(text.begin(), text.begin() + 3);
  if (!ok) std::fprintf(stderr, "utfcpp consumer: wrong result\n");
  return ok ? 0 : 1;
}
