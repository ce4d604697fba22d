// SPDX-License-Identifier: MIT
// Helpers shared by the tests: exact-size heap copies of byte strings
// (exact_buffer.h), so that the sanitizer build catches a read past the end,
// and the shared test data.
#ifndef TESTS_TEST_SUPPORT_H
#define TESTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "exact_buffer.h"
#include "utf8.h"

namespace test_support {

// Path of a file of the shared test data, or "" when it is absent. Absent
// data skips the test in a user's checkout but fails it in CI.
inline std::string shared_data_file(const std::string &name) {
  const std::string path = std::string(UTF8_TEST_SHARED_DATA) + "/" + name;
  if (std::ifstream(path).good()) {
    return path;
  }
  return "";
}

#define REQUIRE_SHARED_DATA(path_var, name)                                   \
  const std::string path_var = test_support::shared_data_file(name);         \
  if (path_var.empty()) {                                                     \
    const char *ci = std::getenv("CI");                                       \
    if (ci != nullptr && std::string(ci) == "true") {                         \
      FAIL() << "shared test data " << (name) << " missing in CI";            \
    }                                                                         \
    GTEST_SKIP() << "shared test data " << (name) << " not found under "      \
                 << UTF8_TEST_SHARED_DATA;                                    \
  }

// The bytes in hexadecimal, for failure messages.
inline std::string hex(const std::string &bytes) {
  std::string out;
  char piece[4];
  for (unsigned char c : bytes) {
    std::snprintf(piece, sizeof piece, "%02X ", c);
    out += piece;
  }
  return out.empty() ? "(empty)" : out;
}

// The text split at line feeds; the last piece may be empty.
inline std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace test_support

#endif
