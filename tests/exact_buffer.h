// SPDX-License-Identifier: MIT
// Heap buffers of exactly the size a function may touch, so that
// AddressSanitizer catches a read or write one byte past them; used by the
// tests (through test_support.h) and by the fuzz targets (as fuzz::Buffer),
// with the bounded copies of a string and the offsets of returned positions.
#ifndef TESTS_EXACT_BUFFER_H
#define TESTS_EXACT_BUFFER_H

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// A heap buffer of exactly size bytes; no byte before or after it is ours.
class Exact_buffer {
 public:
  // size bytes, not initialised.
  explicit Exact_buffer(std::size_t size)
      : size_(size), data_(new char[size]) {}
  // A copy of size bytes at bytes.
  Exact_buffer(const char *bytes, std::size_t size) : Exact_buffer(size) {
    if (size != 0) {
      std::memcpy(data_.get(), bytes, size);
    }
  }
  // Exactly the given bytes and nothing after them (one byte allocated, none
  // ours, for no bytes).
  explicit Exact_buffer(const std::string &bytes)
      : size_(bytes.size()),
        data_(new char[bytes.size() == 0 ? 1 : bytes.size()]) {
    std::memcpy(data_.get(), bytes.data(), bytes.size());
  }
  char *get() { return data_.get(); }
  const char *get() const { return data_.get(); }
  char *end() { return data_.get() + size_; }
  std::size_t size() const { return size_; }
  std::string str() const { return std::string(data_.get(), size_); }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

// A heap copy of a string and its terminator, exactly that many bytes.
inline Exact_buffer exact_string(const std::string &text) {
  return Exact_buffer(text.c_str(), text.size() + 1);
}

// ---- bounded strings, returned positions, marked destinations --------------

// What a function with the byte limit n may read of text: exactly its first n
// bytes and no terminator when n does not reach past them, else the whole
// string and its terminator.
inline Exact_buffer bounded_buffer(const std::string &text, std::size_t n) {
  if (n <= text.size()) {
    return Exact_buffer(text.data(), n);
  }
  return exact_string(text);
}

// The buffers a bounded call runs on: the whole string with its terminator,
// and exactly its first n bytes when n does not reach past them.
inline std::vector<Exact_buffer> bounded_buffers(const std::string &text,
                                                 std::size_t n) {
  std::vector<Exact_buffer> buffers;
  buffers.push_back(exact_string(text));
  if (n <= text.size()) {
    buffers.push_back(bounded_buffer(text, n));
  }
  return buffers;
}

// The offset of a returned position from base, or kNone for null.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
inline std::size_t offset_of(const char *p, const char *base) {
  return p == nullptr ? kNone : static_cast<std::size_t>(p - base);
}

// Destinations are filled with kMarker and get kSlack bytes more than a
// function may write, so that a test sees every byte written.
constexpr char kMarker = '\x5A';
constexpr std::size_t kSlack = 8;

}  // namespace test_support

#endif
