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

#define REQUIRE_SHARED_DATA(path_var, name)                                    \
  const std::string path_var = test_support::shared_data_file(name);           \
  if (path_var.empty()) {                                                      \
    const char *ci = std::getenv("CI");                                        \
    if (ci != nullptr && std::string(ci) == "true") {                          \
      FAIL() << "shared test data " << (name) << " missing in CI";             \
    }                                                                          \
    GTEST_SKIP() << "shared test data " << (name) << " not found under "       \
                 << UTF8_TEST_SHARED_DATA;                                     \
  }

// The lines of the shared decoder stress test, in a new vector named
// lines_var; skips or fails as REQUIRE_SHARED_DATA does.
#define REQUIRE_STRESS_TEST_LINES(lines_var)                                   \
  REQUIRE_SHARED_DATA(lines_var##_path, "UTF-8-test.txt");                     \
  std::vector<std::string> lines_var =                                         \
      test_support::lines_of(test_support::read_file(lines_var##_path))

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

// ---- runs of a bounded function --------------------------------------------

// Runs f(buffer, n) on each of bounded_buffers(bytes, n): the whole string,
// and exactly its first n bytes when n does not reach past them. Both runs
// must give the same result.
template <typename F>
void run_bounded(const std::string &bytes, std::size_t n, F f) {
  for (Exact_buffer &buf : bounded_buffers(bytes, n)) {
    SCOPED_TRACE(buf.size() == bytes.size() + 1
                     ? "whole string with terminator"
                     : "buffer of exactly n bytes, no terminator");
    f(buf.get(), n);
  }
}

// Runs f(a, b) with both strings whole, and again with each string cut to
// exactly n bytes where the limit ends within it. Results must agree.
template <typename F>
void run_bounded(const std::string &a, const std::string &b, std::size_t n,
                 F f) {
  {
    SCOPED_TRACE("whole strings with terminators");
    Exact_buffer ba = exact_string(a);
    Exact_buffer bb = exact_string(b);
    f(ba.get(), bb.get());
  }
  if (n <= a.size() || n <= b.size()) {
    SCOPED_TRACE("strings cut to exactly n bytes");
    Exact_buffer ba = bounded_buffer(a, n);
    Exact_buffer bb = bounded_buffer(b, n);
    f(ba.get(), bb.get());
  }
}

}  // namespace test_support

#endif
