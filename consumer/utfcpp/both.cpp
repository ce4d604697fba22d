// SPDX-License-Identifier: MIT
// One translation unit that uses utf8 as <gapsearch/utf8.h> and utfcpp as
// <utf8.h>, both installed: the two headers live side by side.
#include <gapsearch/utf8.h>
#include <utf8.h>

#include <cstddef>
#include <cstdio>
#include <string>

int main() {
  const std::string text = "Das große Loch";
  const std::size_t ours = utf8len(text.c_str());
  const auto theirs = utf8::distance(text.begin(), text.end());
  const bool ok = ours == 14 && theirs == 14 && utf8valid(text.c_str()) == nullptr;
  if (!ok) std::fprintf(stderr, "both consumer: %zu and %ld characters\n", ours, static_cast<long>(theirs));
  return ok ? 0 : 1;
}
