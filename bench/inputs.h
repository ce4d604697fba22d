// SPDX-License-Identifier: MIT
// Benchmark inputs, made at run time: the book (or German-like text when the
// book is absent), pure ASCII, Greek, Cyrillic, CJK and a malformed mix, each
// cut to about 64 B, 4 KiB and 1 MiB. No input holds a zero byte, '~' or '^',
// so searches for those scan the whole string.
#ifndef BENCH_INPUTS_H
#define BENCH_INPUTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace bench_inputs {

struct Input {
  std::string text_class;  // book, ascii, greek, cyrillic, cjk, malformed
  std::size_t nominal;     // 64, 4096 or 1048576
  std::string text;        // no zero byte inside
  bool valid;              // well-formed UTF-8
};

// The book's text, or "" when the file cannot be read.
std::string read_book(const std::string &path);

// All inputs; book_text may be "" (then German-like text is generated).
std::vector<Input> make_inputs(const std::string &book_text);

// The size label used in benchmark names: 64B, 4KiB, 1MiB.
std::string size_label(std::size_t nominal);

}  // namespace bench_inputs

#endif
