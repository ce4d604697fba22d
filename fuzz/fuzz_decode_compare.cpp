// Decoding, case mapping and comparison on arbitrary bytes: utf8codepoint,
// utf8lwrcodepoint, utf8uprcodepoint, utf8casecmp, utf8cmp, utf8ncmp and
// utf8ncasecmp. Input: a limit byte, then two strings ended by zero bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

// The code point that the bytes at text[i] decode to, and the position after
// it: the lead byte's class sets the length, the further bytes give their low
// six bits whatever they are, a byte that begins no sequence is its signed
// value, and a terminator cuts the sequence short with zero payload.
std::int32_t reference_decode(const std::string &text, std::size_t i,
                              std::size_t &next) {
  const unsigned b0 = fuzz::byte_at(text, i);
  const std::size_t size = fuzz::lead_size(b0);
  if (size == 1) {
    next = i + 1;
    return static_cast<std::int32_t>(static_cast<signed char>(b0));
  }
  std::int32_t cp = static_cast<std::int32_t>(b0 & (0x7Fu >> size));
  next = i + 1;
  for (std::size_t k = 1; k < size; k++) {
    unsigned b = 0;
    if (next == i + k && i + k < text.size()) {
      b = fuzz::byte_at(text, i + k);
      next = i + k + 1;
    }
    cp = (cp << 6) | static_cast<std::int32_t>(b & 0x3F);
  }
  return cp;
}

void check_mappings(std::int32_t cp) {
  const std::int32_t lower = utf8lwrcodepoint(cp);
  const std::int32_t upper = utf8uprcodepoint(cp);
  FUZZ_CHECK(utf8lwrcodepoint(lower) == lower);
  FUZZ_CHECK(utf8uprcodepoint(upper) == upper);
  FUZZ_CHECK(lower == cp || upper == cp);  // never changed by both
  if (lower != cp) {
    FUZZ_CHECK(cp >= 0x41 && cp <= 0x4FF);
    FUZZ_CHECK(utf8codepointsize(lower) == utf8codepointsize(cp));
    FUZZ_CHECK(utf8uprcodepoint(lower) != lower);  // mapped back
    FUZZ_CHECK(utf8isupper(cp) && !utf8islower(cp));
  }
  if (upper != cp) {
    FUZZ_CHECK(cp >= 0x41 && cp <= 0x4FF);
    FUZZ_CHECK(utf8codepointsize(upper) == utf8codepointsize(cp));
    FUZZ_CHECK(utf8lwrcodepoint(upper) != upper);
    FUZZ_CHECK(utf8islower(cp) && !utf8isupper(cp));
  }
}

// Walks text with utf8codepoint and the reference decoder side by side.
void check_decoder(const std::string &text) {
  fuzz::Buffer buffer = fuzz::exact_string(text);
  const char *p = buffer.get();
  std::size_t i = 0;
  for (;;) {
    std::int32_t cp = 0x7EADBEEF;
    const char *next = utf8codepoint(p, &cp);
    std::size_t expected_next = 0;
    const std::int32_t expected = reference_decode(text, i, expected_next);
    FUZZ_CHECK(cp == expected);
    FUZZ_CHECK(next == buffer.get() + expected_next);
    check_mappings(cp);
    if (i == text.size()) {
      break;  // the terminator: decoded as 0, nothing read past it
    }
    FUZZ_CHECK(next > p && next <= buffer.get() + text.size());
    p = next;
    i = expected_next;
  }
}

// utf8cmp by its rule: the first index at which the bytes, read as signed
// numbers, differ; equal when both strings end there together.
int reference_cmp(const std::string &a, const std::string &b, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) {
    const int x = i < a.size() ? static_cast<signed char>(a[i]) : 0;
    const int y = i < b.size() ? static_cast<signed char>(b[i]) : 0;
    if (x != y) {
      return x < y ? -1 : 1;
    }
    if (x == 0) {
      return 0;
    }
  }
  return 0;
}

void check_comparisons(const std::string &a, const std::string &b,
                       std::uint8_t limit_byte) {
  fuzz::Buffer ea = fuzz::exact_string(a);
  fuzz::Buffer eb = fuzz::exact_string(b);
  const std::size_t both = (a.size() > b.size() ? a.size() : b.size()) + 1;

  const int cmp = utf8cmp(ea.get(), eb.get());
  FUZZ_CHECK(cmp == reference_cmp(a, b, SIZE_MAX));
  FUZZ_CHECK(utf8cmp(eb.get(), ea.get()) == -cmp);

  const int casecmp = utf8casecmp(ea.get(), eb.get());
  FUZZ_CHECK(utf8casecmp(eb.get(), ea.get()) == -casecmp);
  FUZZ_CHECK(utf8casecmp(ea.get(), ea.get()) == 0);

  if (fuzz::is_valid(a)) {
    // A valid string equals its own lower-case and upper-case forms.
    fuzz::Buffer lower = fuzz::exact_string(a);
    fuzz::Buffer upper = fuzz::exact_string(a);
    utf8lwr(lower.get());
    utf8upr(upper.get());
    FUZZ_CHECK(utf8casecmp(lower.get(), ea.get()) == 0);
    FUZZ_CHECK(utf8casecmp(ea.get(), upper.get()) == 0);
    FUZZ_CHECK(utf8ncasecmp(upper.get(), ea.get(), a.size() + 1) == 0);
  }

  const bool valid = fuzz::is_valid(a) && fuzz::is_valid(b);
  if (valid) {
    // On valid text the limit counts exactly the bytes both strings
    // advance, so any limit that covers both sizes changes nothing.
    for (std::size_t extra = 0; extra < 3; extra++) {
      FUZZ_CHECK(utf8ncasecmp(ea.get(), eb.get(), both + extra) == casecmp);
    }
    FUZZ_CHECK(utf8ncasecmp(ea.get(), eb.get(), SIZE_MAX) == casecmp);
  }

  // Every limit for short strings, otherwise a few chosen by the input. Each
  // string lies in a buffer that ends at the limit, so a read at or beyond
  // it is caught.
  const std::size_t limits[6] = {0, 1, 2, 3, both,
                                 static_cast<std::size_t>(limit_byte) % (both + 2)};
  const std::size_t limit_count = both <= 48 ? both + 2 : 6;
  for (std::size_t k = 0; k < limit_count; k++) {
    const std::size_t n = both <= 48 ? k : limits[k];
    fuzz::Buffer ba = fuzz::bounded_string(a, n);
    fuzz::Buffer bb = fuzz::bounded_string(b, n);
    const int ncmp = utf8ncmp(ba.get(), bb.get(), n);
    FUZZ_CHECK(ncmp == reference_cmp(a, b, n));
    FUZZ_CHECK(utf8ncmp(bb.get(), ba.get(), n) == -ncmp);
    if (n >= both) {
      FUZZ_CHECK(ncmp == cmp);
    }

    const int ncasecmp = utf8ncasecmp(ba.get(), bb.get(), n);
    FUZZ_CHECK(utf8ncasecmp(ba.get(), ba.get(), n) == 0);
    if (n == 0) {
      FUZZ_CHECK(ncasecmp == 0);
    }
    if (valid) {
      FUZZ_CHECK(utf8ncasecmp(bb.get(), ba.get(), n) == -ncasecmp);
      if (n >= both) {
        FUZZ_CHECK(ncasecmp == casecmp);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  fuzz::Reader reader(data, size);
  const std::uint8_t limit_byte = reader.byte();
  const std::string a = reader.string();
  const std::string b = reader.string();
  check_decoder(a);
  check_decoder(b);
  check_mappings(fuzz::Reader(data, size).int32());
  check_comparisons(a, b, limit_byte);
  return 0;
}
