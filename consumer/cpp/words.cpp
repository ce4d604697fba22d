// SPDX-License-Identifier: MIT
// A second C++ translation unit, which includes the header by its installed
// path: utf8::utf8 and utf8.pc give both spellings.
#include <string>

#include <gapsearch/utf8.h>

std::string consumer_upper(std::string text) {
  utf8upr(&text[0]);
  return text;
}
