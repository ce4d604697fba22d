// A second C++ translation unit that includes utf8.h.
#include <string>

#include "utf8.h"

std::string consumer_upper(std::string text) {
  utf8upr(&text[0]);
  return text;
}
