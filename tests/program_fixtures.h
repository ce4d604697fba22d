// SPDX-License-Identifier: MIT
// Texts that the tests of the gap search program share, in memory and in
// runs of the built program.
#ifndef TESTS_PROGRAM_FIXTURES_H
#define TESTS_PROGRAM_FIXTURES_H

#include <string>

namespace program_fixtures {

// Fifteen words on two lines: sah in slots 2 and 10, den in 4 and 12,
// Garten in 8 (the last word of line 1).
const char worked_example[] =
    "Am Abend sah sie den alten Hund im Garten\nund sah dann den Hund bellen\n";

// count copies of word, separated by single spaces.
inline std::string repeated_words(const std::string &word, int count) {
  std::string text;
  for (int n = 0; n < count; n++) {
    text += (n > 0 ? " " : "") + word;
  }
  return text;
}

}  // namespace program_fixtures

#endif
