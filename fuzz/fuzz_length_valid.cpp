// SPDX-License-Identifier: MIT
// Length, size, validation and repair: utf8len, utf8nlen, utf8size,
// utf8size_lazy, utf8nsize_lazy, utf8valid, utf8nvalid and utf8makevalid,
// and the counted utf8memlen, utf8memvalid, utf8memstrictvalid,
// utf8memstrictcodepoint and utf8memmakevalid, against
// the reference and their own properties.
// Input: a limit byte, a replacement byte, then the bytes of the string,
// zero bytes included (the bounded functions see them as they stand).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"

namespace {

constexpr std::size_t none = std::string::npos;

std::size_t position(const char *result, const fuzz::Buffer &buffer,
                     std::size_t limit) {
  if (result == nullptr) {
    return none;
  }
  FUZZ_CHECK(result >= buffer.get() && result < buffer.get() + limit);
  return static_cast<std::size_t>(result - buffer.get());
}

// The bounded functions, each on a buffer of exactly n bytes of the input.
void check_bounded(const std::string &bytes, std::size_t n) {
  const std::size_t terminator = bytes.find('\0');
  const std::size_t available = terminator == none ? bytes.size() : terminator;
  if (n > available && terminator == none) {
    return;  // the buffer would hold no terminator within n bytes
  }
  const std::size_t buffer_size = n < bytes.size() ? n : bytes.size();
  fuzz::Buffer buffer(bytes.data(), buffer_size);
  FUZZ_CHECK(utf8nsize_lazy(buffer.get(), n) ==
             (available < n ? available : n));
  FUZZ_CHECK(utf8nsize_lazy(buffer.get(), n) ==
             reference::nsize_lazy(buffer.get(), n));
  FUZZ_CHECK(utf8nlen(buffer.get(), n) == reference::nlen(buffer.get(), n));
  FUZZ_CHECK(utf8nlen(buffer.get(), n) <= n);
  FUZZ_CHECK(position(utf8nvalid(buffer.get(), n), buffer, buffer_size) ==
             fuzz::offset_of(reference::nvalid(buffer.get(), n), buffer.get()));
}

void check_repair(const std::string &text, std::int32_t replacement) {
  fuzz::Buffer buffer = fuzz::exact_string(text);
  const int status = utf8makevalid(buffer.get(), replacement);
  if (replacement < 0 || replacement > 127) {
    FUZZ_CHECK(status == -1);
    FUZZ_CHECK(buffer.str() == text + std::string(1, '\0'));
    return;
  }
  FUZZ_CHECK(status == 0);
  fuzz::Buffer expected = fuzz::exact_string(text);
  FUZZ_CHECK(reference::makevalid(expected.get(), replacement) == 0);
  FUZZ_CHECK(buffer.str() == expected.str());  // old terminator and all
  const std::size_t repaired = std::strlen(buffer.get());
  FUZZ_CHECK(repaired <= text.size());  // never longer
  if (replacement >= 1) {
    FUZZ_CHECK(utf8valid(buffer.get()) == nullptr);
  }
  if (fuzz::is_valid(text)) {
    FUZZ_CHECK(std::string(buffer.get(), repaired) == text);  // kept as it is
  }
}

// The counted forms on all the bytes, zero bytes included, with no
// terminator after them; on bytes without a zero byte they are their
// terminated twins.
void check_counted(const std::string &bytes, std::int32_t replacement) {
  fuzz::Buffer buffer(bytes);
  const std::size_t length = utf8memlen(buffer.get(), bytes.size());
  FUZZ_CHECK(length == reference::memlen(buffer.get(), bytes.size()));
  FUZZ_CHECK(length <= bytes.size());
  const std::size_t invalid_at =
      position(utf8memvalid(buffer.get(), bytes.size()), buffer, bytes.size());
  FUZZ_CHECK(invalid_at ==
             fuzz::offset_of(reference::memvalid(buffer.get(), bytes.size()),
                             buffer.get()));
  // Unicode's rule, and the walk over its maximal subparts.
  FUZZ_CHECK(
      fuzz::offset_of(utf8memstrictvalid(buffer.get(), bytes.size()),
                      buffer.get()) ==
      fuzz::offset_of(reference::memstrictvalid(buffer.get(), bytes.size()),
                      buffer.get()));
  for (const char *p = buffer.get(), *end = buffer.get() + bytes.size();
       p != end;) {
    std::int32_t cp = 0, expected_cp = 0;
    const char *next =
        utf8memstrictcodepoint(p, static_cast<std::size_t>(end - p), &cp);
    FUZZ_CHECK(next == reference::memstrictcodepoint(
                           p, static_cast<std::size_t>(end - p), &expected_cp));
    FUZZ_CHECK(cp == expected_cp && next > p && next <= end);
    p = next;
  }
  const bool twin = bytes.find('\0') == none;
  if (twin) {
    fuzz::Buffer terminated = fuzz::exact_string(bytes);
    FUZZ_CHECK(length == utf8len(terminated.get()));
    FUZZ_CHECK(invalid_at ==
               fuzz::offset_of(utf8valid(terminated.get()), terminated.get()));
  }
  fuzz::Buffer repaired(bytes), expected(bytes);
  char *end = utf8memmakevalid(repaired.get(), bytes.size(), replacement);
  char *expected_end =
      reference::memmakevalid(expected.get(), bytes.size(), replacement);
  FUZZ_CHECK(fuzz::offset_of(end, repaired.get()) ==
             fuzz::offset_of(expected_end, expected.get()));
  FUZZ_CHECK(repaired.str() == expected.str());
  if (end != nullptr && replacement >= 1) {
    FUZZ_CHECK(utf8memvalid(repaired.get(),
                            fuzz::offset_of(end, repaired.get())) == nullptr);
  }
  if (end != nullptr && invalid_at == none) {
    FUZZ_CHECK(repaired.str() == bytes);  // valid bytes are kept as they are
  }
}

}  // namespace

void fuzz::one_input(fuzz::Reader &reader) {
  const std::uint8_t limit_byte = reader.byte();
  const std::uint8_t replacement_byte = reader.byte();
  const std::string bytes = reader.rest();
  const std::string text = bytes.substr(0, bytes.find('\0'));

  // The unbounded functions on the string up to the first zero byte.
  fuzz::Buffer exact = fuzz::exact_string(text);
  FUZZ_CHECK(utf8size_lazy(exact.get()) == text.size());
  FUZZ_CHECK(utf8size(exact.get()) == text.size() + 1);
  const std::size_t length = utf8len(exact.get());
  FUZZ_CHECK(length == reference::len(exact.get()));
  FUZZ_CHECK(length <= text.size());
  const std::size_t invalid_at =
      position(utf8valid(exact.get()), exact, text.size());
  FUZZ_CHECK(invalid_at ==
             fuzz::offset_of(reference::valid(exact.get()), exact.get()));
  // A limit at the terminator, or just before it, finds the same.
  FUZZ_CHECK(position(utf8nvalid(exact.get(), text.size() + 1), exact,
                      text.size()) == invalid_at);
  {
    fuzz::Buffer unterminated(text.data(), text.size());
    FUZZ_CHECK(position(utf8nvalid(unterminated.get(), text.size()),
                        unterminated, text.size()) == invalid_at);
  }

  // Every limit for short inputs, otherwise a few chosen by the input. The
  // count of characters grows with the limit.
  if (bytes.size() <= 64) {
    std::size_t previous = 0;
    for (std::size_t n = 0; n <= bytes.size() + 1; n++) {
      check_bounded(bytes, n);
      if (n <= text.size() + 1) {
        const std::size_t counted = utf8nlen(exact.get(), n);
        FUZZ_CHECK(counted >= previous);
        previous = counted;
      }
    }
  } else {
    check_bounded(bytes, limit_byte);
    check_bounded(bytes, text.size());
    check_bounded(bytes, bytes.size());
  }
  check_bounded(bytes, SIZE_MAX);

  // Repair with the replacement byte read as a signed value (-128 to 127),
  // and once with a value above 127.
  check_repair(text, static_cast<signed char>(replacement_byte));
  check_repair(text, 128 + replacement_byte);
  check_counted(bytes, static_cast<signed char>(replacement_byte));
  check_counted(text, '?');
}
