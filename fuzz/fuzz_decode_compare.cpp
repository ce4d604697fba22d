// SPDX-License-Identifier: MIT
// Decoding, case mapping and comparison on arbitrary bytes: utf8codepoint,
// utf8lwrcodepoint, utf8uprcodepoint, utf8casecmp, utf8cmp, utf8ncmp and
// utf8ncasecmp, and the counted utf8memcodepoint, utf8memrcodepoint,
// utf8memcmp and utf8memcasecmp, against the reference and their own
// properties. Input: a limit byte, then two strings ended by zero bytes,
// then bytes (zero bytes included) that the limit byte cuts into two
// counted strings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

void check_mappings(std::int32_t cp) {
  const std::int32_t lower = utf8lwrcodepoint(cp);
  const std::int32_t upper = utf8uprcodepoint(cp);
  FUZZ_CHECK(lower == reference::lwrcodepoint(cp));
  FUZZ_CHECK(upper == reference::uprcodepoint(cp));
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
  for (;;) {
    std::int32_t cp = 0x7EADBEEF;
    std::int32_t expected = 0x7EADBEEE;
    const char *next = utf8codepoint(p, &cp);
    FUZZ_CHECK(next == reference::codepoint(p, &expected));
    FUZZ_CHECK(cp == expected);
    check_mappings(cp);
    if (p == buffer.get() + text.size()) {
      break;  // the terminator: decoded as 0, nothing read past it
    }
    FUZZ_CHECK(next > p && next <= buffer.get() + text.size());
    p = next;
  }
}

void check_comparisons(const std::string &a, const std::string &b,
                       std::uint8_t limit_byte) {
  fuzz::Buffer ea = fuzz::exact_string(a);
  fuzz::Buffer eb = fuzz::exact_string(b);
  const std::size_t both = (a.size() > b.size() ? a.size() : b.size()) + 1;

  const int cmp = utf8cmp(ea.get(), eb.get());
  FUZZ_CHECK(cmp == reference::cmp(ea.get(), eb.get()));
  FUZZ_CHECK(utf8cmp(eb.get(), ea.get()) == -cmp);

  const int casecmp = utf8casecmp(ea.get(), eb.get());
  FUZZ_CHECK(casecmp == reference::casecmp(ea.get(), eb.get()));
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

  // Every limit for short strings, otherwise a few, one of them spread over
  // 0 to both + 1 by the input. Each string lies in a buffer that ends at the
  // limit, so a read at or beyond it is caught.
  const std::size_t limits[6] = {
      0, 1,    2,
      3, both, static_cast<std::size_t>(limit_byte) * (both + 1) / 255};
  const std::size_t limit_count = both <= 48 ? both + 2 : 6;
  for (std::size_t k = 0; k < limit_count; k++) {
    const std::size_t n = both <= 48 ? k : limits[k];
    fuzz::Buffer ba = fuzz::bounded_buffer(a, n);
    fuzz::Buffer bb = fuzz::bounded_buffer(b, n);
    const int ncmp = utf8ncmp(ba.get(), bb.get(), n);
    FUZZ_CHECK(ncmp == reference::ncmp(ba.get(), bb.get(), n));
    FUZZ_CHECK(utf8ncmp(bb.get(), ba.get(), n) == -ncmp);
    if (n >= both) {
      FUZZ_CHECK(ncmp == cmp);
    }

    const int ncasecmp = utf8ncasecmp(ba.get(), bb.get(), n);
    FUZZ_CHECK(ncasecmp == reference::ncasecmp(ba.get(), bb.get(), n));
    FUZZ_CHECK(utf8ncasecmp(bb.get(), ba.get(), n) ==
               reference::ncasecmp(bb.get(), ba.get(), n));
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

// The counted decoding forward and backward over all the bytes, with no
// terminator after them.
void check_counted_decoder(const std::string &bytes) {
  fuzz::Buffer buffer(bytes);
  const char *start = buffer.get();
  const char *end = start + bytes.size();
  for (const char *p = start; p < end;) {
    std::int32_t cp = 0x7EADBEEF, expected = 0x7EADBEEE;
    const std::size_t left = static_cast<std::size_t>(end - p);
    const char *next = utf8memcodepoint(p, left, &cp);
    FUZZ_CHECK(next == reference::memcodepoint(p, left, &expected));
    FUZZ_CHECK(cp == expected && next > p && next <= end);
    p = next;
  }
  for (std::size_t size = bytes.size(); size > 0;) {
    std::int32_t cp = 0x7EADBEEF, expected = 0x7EADBEEE;
    const char *back = utf8memrcodepoint(start, size, &cp);
    FUZZ_CHECK(back == reference::memrcodepoint(start, size, &expected));
    FUZZ_CHECK(cp == expected && back >= start && back < start + size);
    size = static_cast<std::size_t>(back - start);
  }
}

void check_counted_comparisons(const std::string &a, const std::string &b) {
  fuzz::Buffer ea(a), eb(b);
  const int cmp = utf8memcmp(ea.get(), a.size(), eb.get(), b.size());
  FUZZ_CHECK(cmp == reference::memcmp(ea.get(), a.size(), eb.get(), b.size()));
  FUZZ_CHECK(utf8memcmp(eb.get(), b.size(), ea.get(), a.size()) == -cmp);
  FUZZ_CHECK((cmp == 0) == (a == b));
  const int casecmp = utf8memcasecmp(ea.get(), a.size(), eb.get(), b.size());
  FUZZ_CHECK(casecmp ==
             reference::memcasecmp(ea.get(), a.size(), eb.get(), b.size()));
  FUZZ_CHECK(utf8memcasecmp(eb.get(), b.size(), ea.get(), a.size()) ==
             reference::memcasecmp(eb.get(), b.size(), ea.get(), a.size()));
  FUZZ_CHECK(utf8memcasecmp(ea.get(), a.size(), ea.get(), a.size()) == 0);
  if (a.find('\0') == std::string::npos && b.find('\0') == std::string::npos) {
    fuzz::Buffer ta = fuzz::exact_string(a), tb = fuzz::exact_string(b);
    FUZZ_CHECK(cmp == utf8cmp(ta.get(), tb.get()));
    FUZZ_CHECK(casecmp == utf8casecmp(ta.get(), tb.get()));
  }
}

}  // namespace

void fuzz::one_input(fuzz::Reader &reader) {
  const std::uint8_t limit_byte = reader.byte();
  const std::string a = reader.string();
  const std::string b = reader.string();
  check_decoder(a);
  check_decoder(b);
  check_mappings(reader.from_start().int32());
  check_comparisons(a, b, limit_byte);
  const std::string rest = reader.rest();
  const std::size_t cut =
      static_cast<std::size_t>(limit_byte) * rest.size() / 255;
  const std::string c = rest.substr(0, cut), d = rest.substr(cut);
  check_counted_decoder(c);
  check_counted_decoder(d);
  check_counted_comparisons(a, b);
  check_counted_comparisons(c, d);
  check_counted_comparisons(c, a);
}
