// SPDX-License-Identifier: MIT
// Prints what the gap search program should print on standard output for a
// book and a pattern file, by the rules in gapsearch_reference.h:
//   gapsearch_reference BOOK PATTERN
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "gapsearch_reference.h"

namespace {

bool read_file(const char *path, std::string &bytes) {
  std::ifstream file(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(file),
               std::istreambuf_iterator<char>());
  return !file.bad() && file.is_open();
}

}  // namespace

int main(int argc, char **argv) {
  std::string book;
  std::string pattern;
  if (argc != 3 || !read_file(argv[1], book) || !read_file(argv[2], pattern)) {
    std::cerr << "usage: gapsearch_reference BOOK PATTERN (both readable)\n";
    return 2;
  }
  std::cout << gapsearch_reference::output(book, pattern);
  return std::cout.flush() ? 0 : 1;
}
