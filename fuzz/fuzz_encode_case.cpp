// SPDX-License-Identifier: MIT
// Encoding, sizes, backward decoding and in-place case conversion:
// utf8codepointsize, utf8codepointcalcsize, utf8catcodepoint,
// utf8rcodepoint, utf8lwr, utf8upr, utf8islower and utf8isupper, and the
// counted utf8memlwr and utf8memupr, against the reference and their own
// properties.
// Input: four bytes of a code point, a room byte, then a string ended by a
// zero byte, then the bytes of a counted string (zero bytes included).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"

namespace {

// The value that decoding the encoded form of chr gives back: the four-byte
// form keeps the low 21 bits.
std::int32_t round_trip_value(std::int32_t chr) {
  const std::uint32_t c = static_cast<std::uint32_t>(chr);
  return static_cast<std::int32_t>(c <= 0xFFFF ? c : c & 0x1FFFFF);
}

void check_encoding(std::int32_t chr, std::size_t room) {
  const std::size_t size = utf8codepointsize(chr);
  const std::uint32_t c = static_cast<std::uint32_t>(chr);
  FUZZ_CHECK(size == reference::codepointsize(chr));
  FUZZ_CHECK(utf8islower(chr) == reference::islower(chr));
  FUZZ_CHECK(utf8isupper(chr) == reference::isupper(chr));

  // Written twice over different fillings: the bytes written must not depend
  // on what was there, and nothing past the form may change.
  fuzz::Buffer first(room);
  fuzz::Buffer second(room);
  std::memset(first.get(), 0x5A, room);
  std::memset(second.get(), 0xA5, room);
  char *end_first = utf8catcodepoint(first.get(), chr, room);
  char *end_second = utf8catcodepoint(second.get(), chr, room);
  if (room < size) {
    FUZZ_CHECK(end_first == nullptr && end_second == nullptr);
    for (std::size_t i = 0; i < room; i++) {
      FUZZ_CHECK(first.get()[i] == 0x5A);
    }
    return;
  }
  FUZZ_CHECK(end_first == first.get() + size);
  FUZZ_CHECK(end_second == second.get() + size);
  FUZZ_CHECK(std::memcmp(first.get(), second.get(), size) == 0);
  char expected[4];
  FUZZ_CHECK(reference::catcodepoint(expected, chr, size) == expected + size);
  FUZZ_CHECK(std::memcmp(first.get(), expected, size) == 0);
  for (std::size_t i = size; i < room; i++) {
    FUZZ_CHECK(first.get()[i] == 0x5A &&
               second.get()[i] == static_cast<char>(0xA5));
  }
  FUZZ_CHECK(utf8codepointcalcsize(first.get()) == size);

  // The form decodes back, and reads as valid UTF-8 for every value that has
  // a form of its own (1 to 0x1FFFFF).
  const std::string form(first.get(), size);
  fuzz::Buffer whole = fuzz::exact_string(form);
  std::int32_t decoded = -1;
  FUZZ_CHECK(utf8codepoint(whole.get(), &decoded) == whole.get() + size);
  FUZZ_CHECK(decoded == round_trip_value(chr));
  if (c >= 1 && c <= 0x1FFFFF) {
    FUZZ_CHECK(utf8nvalid(first.get(), size) == nullptr);
  }

  // Cut short by the terminator after k bytes: the decoder stops at the
  // terminator and the missing bytes add zero bits.
  for (std::size_t k = 1; k < size; k++) {
    fuzz::Buffer cut = fuzz::exact_string(form.substr(0, k));
    std::int32_t partial = -1;
    FUZZ_CHECK(utf8codepoint(cut.get(), &partial) == cut.get() + k);
    const int missing_bits = static_cast<int>(6 * (size - k));
    const std::uint32_t expected =
        (static_cast<std::uint32_t>(round_trip_value(chr)) >> missing_bits)
        << missing_bits;
    FUZZ_CHECK(partial == static_cast<std::int32_t>(expected));
  }
}

// utf8rcodepoint from every position after the first byte of a string whose
// first byte is no continuation byte.
void check_backward(const std::string &text) {
  if (text.empty() ||
      reference::is_continuation(reference::byte(text.c_str()))) {
    return;
  }
  fuzz::Buffer buffer = fuzz::exact_string(text);
  for (std::size_t i = 1; i <= text.size(); i++) {
    const char *at = buffer.get() + i;
    std::int32_t back_cp = 0;
    std::int32_t forward_cp = 1;
    std::int32_t expected_cp = 2;
    const char *back = utf8rcodepoint(at, &back_cp);
    (void)utf8codepoint(at, &forward_cp);
    FUZZ_CHECK(back_cp == forward_cp);
    FUZZ_CHECK(back == reference::rcodepoint(at, &expected_cp));
    FUZZ_CHECK(back_cp == expected_cp);
    FUZZ_CHECK(back >= buffer.get() && back < at);
    FUZZ_CHECK(!reference::is_continuation(reference::byte(back)));
    for (const char *p = back + 1; p < at; p++) {
      FUZZ_CHECK(reference::is_continuation(reference::byte(p)));
    }
  }
}

using Convert = void (*)(char *);
using Map = std::int32_t (*)(std::int32_t);

// Converts a copy of text in an exact buffer, compares it with the
// reference's conversion, and checks what may change.
std::string convert(const std::string &text, Convert conversion,
                    Convert expected_conversion, Map map, bool valid) {
  fuzz::Buffer buffer = fuzz::exact_string(text);
  conversion(buffer.get());
  fuzz::Buffer expected = fuzz::exact_string(text);
  expected_conversion(expected.get());
  FUZZ_CHECK(buffer.str() == expected.str());
  std::string result(buffer.get(), text.size());
  FUZZ_CHECK(buffer.get()[text.size()] == 0);
  FUZZ_CHECK(std::strlen(buffer.get()) == text.size());  // byte length kept

  // Walk the original: characters up to a decoded 0 may change, each within
  // its own bytes; a last character cut short by the terminator, and all
  // from a decoded 0 on, stay as they are.
  fuzz::Buffer original = fuzz::exact_string(text);
  const char *p = original.get();
  while (*p != 0) {
    std::int32_t cp = 0;
    const char *next = utf8codepoint(p, &cp);
    const std::size_t at = static_cast<std::size_t>(p - original.get());
    const std::size_t length = static_cast<std::size_t>(next - p);
    if (cp == 0) {
      FUZZ_CHECK(result.compare(at, std::string::npos, text, at,
                                std::string::npos) == 0);
      break;
    }
    const bool cut_short = length < reference::lead_size(reference::byte(p));
    if (cut_short || map(cp) == cp) {
      FUZZ_CHECK(result.compare(at, length, text, at, length) == 0);
    } else if (valid) {
      fuzz::Buffer rewritten = fuzz::exact_string(result.substr(at, length));
      std::int32_t new_cp = 0;
      FUZZ_CHECK(utf8codepoint(rewritten.get(), &new_cp) ==
                 rewritten.get() + length);
      FUZZ_CHECK(new_cp == map(cp));
    }
    p = next;
  }
  if (valid) {
    FUZZ_CHECK(fuzz::is_valid(result));
  }
  return result;
}

void check_case_conversion(const std::string &text) {
  const bool valid = fuzz::is_valid(text);
  const std::string lower =
      convert(text, utf8lwr, reference::lwr, utf8lwrcodepoint, valid);
  const std::string upper =
      convert(text, utf8upr, reference::upr, utf8uprcodepoint, valid);
  if (valid) {
    // Idempotent on valid text.
    FUZZ_CHECK(convert(lower, utf8lwr, reference::lwr, utf8lwrcodepoint,
                       true) == lower);
    FUZZ_CHECK(convert(upper, utf8upr, reference::upr, utf8uprcodepoint,
                       true) == upper);
  }
}

// The counted conversions on all the bytes, with no terminator after them:
// the reference's result, the same byte length, and on bytes without a
// zero byte the result of the terminated twin.
void check_counted_case_conversion(const std::string &bytes) {
  for (bool to_upper : {false, true}) {
    fuzz::Buffer got(bytes), want(bytes);
    (to_upper ? utf8memupr : utf8memlwr)(got.get(), bytes.size());
    (to_upper ? reference::memupr : reference::memlwr)(want.get(),
                                                       bytes.size());
    FUZZ_CHECK(got.str() == want.str());
    if (bytes.find('\0') == std::string::npos) {
      fuzz::Buffer terminated = fuzz::exact_string(bytes);
      (to_upper ? utf8upr : utf8lwr)(terminated.get());
      FUZZ_CHECK(terminated.str() == got.str() + std::string(1, '\0'));
    }
  }
}

}  // namespace

void fuzz::one_input(fuzz::Reader &reader) {
  const std::int32_t chr = reader.int32();
  const std::size_t room = reader.byte() % 6;
  const std::string text = reader.string();

  check_encoding(chr, room);
  FUZZ_CHECK(!(utf8islower(chr) && utf8isupper(chr)));
  // Also every code point of the text, including the negative values of
  // stray bytes and the values of malformed sequences.
  {
    fuzz::Buffer buffer = fuzz::exact_string(text);
    for (const char *p = buffer.get(); *p != 0;) {
      std::int32_t cp = 0;
      p = utf8codepoint(p, &cp);
      check_encoding(cp, 4);
    }
  }
  check_backward(text);
  check_case_conversion(text);
  check_counted_case_conversion(text);
  check_counted_case_conversion(reader.rest());
}
