// SPDX-License-Identifier: MIT
// Helpers shared by the fuzz targets: a rule check that stops the run, heap
// buffers of exactly the size a function may touch (so that AddressSanitizer
// catches a read or write one byte past it), and a reader that cuts the fuzz
// input into strings and small numbers. The targets hold the library to the
// tests' reference (reference/utf8_reference.h).
#ifndef FUZZ_FUZZ_SUPPORT_H
#define FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "exact_buffer.h"
#include "reference/utf8_reference.h"
#include "utf8.h"

// A broken rule is a finding like a crash: print it and abort, so libFuzzer
// saves the input and the replay test fails.
#define FUZZ_CHECK(condition)                                                  \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__,     \
                   #condition);                                                \
      std::abort();                                                            \
    }                                                                          \
  } while (0)

namespace fuzz {

// The tests' exact-size heap buffer (tests/exact_buffer.h).
using Buffer = test_support::Exact_buffer;
using test_support::exact_string;
// All that a function with the byte limit n may read of a string.
using test_support::bounded_buffer;
// The offset of a returned position, or kNone (npos) for null.
using test_support::offset_of;

// Cuts the fuzz input from the front: single bytes for parameters, and
// strings that end at a zero byte (or at the end of the input).
class Reader {
 public:
  Reader(const std::uint8_t *data, std::size_t size)
      : data_(reinterpret_cast<const char *>(data)), size_(size) {}

  std::uint8_t byte() {
    if (pos_ == size_) {
      return 0;
    }
    return static_cast<std::uint8_t>(data_[pos_++]);
  }

  std::int32_t int32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; i++) {
      value = (value << 8) | byte();
    }
    return static_cast<std::int32_t>(value);
  }

  // The bytes up to the next zero byte, which is consumed.
  std::string string() {
    const std::size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != 0) {
      pos_++;
    }
    std::string text(data_ + start, pos_ - start);
    if (pos_ < size_) {
      pos_++;
    }
    return text;
  }

  // A reader of the same input from its start.
  Reader from_start() const { return Reader(data_, size_); }

  // Everything not yet consumed, zero bytes included.
  std::string rest() {
    std::string text(data_ + pos_, size_ - pos_);
    pos_ = size_;
    return text;
  }

 private:
  Reader(const char *data, std::size_t size) : data_(data), size_(size) {}

  const char *data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Whether text (up to its first zero byte) is valid UTF-8 by the reference.
inline bool is_valid(const std::string &text) {
  Buffer copy = exact_string(text);
  return reference::valid(copy.get()) == nullptr;
}

// The rules of a target that reads its input through a Reader: the entry
// point libFuzzer calls (reader_entry.cpp) hands each input to it.
void one_input(Reader &reader);

}  // namespace fuzz

#endif
