// SPDX-License-Identifier: MIT
// A C++17 program built against utf8.hpp: a view into a longer buffer, a
// code-point loop and a case-insensitive sort; exits non-zero on a wrong
// result.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gapsearch/utf8.hpp>

int main() {
  const std::string line = "Gr\xC3\xBCne \xC3\x84pfel, rote Birnen";
  const std::string_view word = std::string_view(line).substr(7, 6);  // no terminator after it
  utf8::code_point first = 0;
  for (utf8::code_point cp : utf8::code_points(word)) {
    first = first == 0 ? cp : first;
  }
  std::vector<std::string_view> words = {"rote", "\xC3\x84pfel", "Birnen", "apfel"};
  std::sort(words.begin(), words.end(), utf8::case_less());
  const bool ok = utf8::length(word) == 5 && first == 0xC4 && words.front() == "apfel" &&
                  words.back() == "\xC3\x84pfel" && utf8::case_find(line, "BIRNEN") == 20;
  std::puts(ok ? "consumer_cpp17: all results right" : "consumer_cpp17: wrong result");
  return ok ? 0 : 1;
}
