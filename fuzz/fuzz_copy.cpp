// SPDX-License-Identifier: MIT
// Copying, concatenation and duplication: utf8cpy, utf8ncpy, utf8cat,
// utf8ncat, utf8dup, utf8dup_ex, utf8ndup and utf8ndup_ex, the last two
// with an allocation hook that fails when the input says so, and the
// counted utf8memdup and utf8memdup_ex. Input: a limit byte, a hook byte,
// then the source and the destination's first string, each ended by a zero
// byte, then the bytes of a counted source (zero bytes included). The
// results are compared with the reference.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"

namespace {

// The allocation hook: user_data points at a Hook_state.
struct Hook_state {
  bool fail;
  int calls;
  std::size_t requested;
};

char *hook(char *user_data, std::size_t size) {
  Hook_state *state = reinterpret_cast<Hook_state *>(user_data);
  state->calls++;
  state->requested = size;
  return state->fail ? nullptr : static_cast<char *>(std::malloc(size));
}

void check_ncpy(const std::string &src, std::size_t n) {
  fuzz::Buffer source = fuzz::bounded_buffer(src, n);
  // Run over two different fillings: every one of the n bytes is written.
  fuzz::Buffer first(n);
  fuzz::Buffer second(n);
  std::memset(first.get(), 0x00, n);
  std::memset(second.get(), 0xFF, n);
  FUZZ_CHECK(utf8ncpy(first.get(), source.get(), n) == first.get());
  FUZZ_CHECK(utf8ncpy(second.get(), source.get(), n) == second.get());
  if (n == 0) {
    return;  // nothing may be written, and the buffers hold nothing
  }
  FUZZ_CHECK(first.str() == second.str());
  fuzz::Buffer expected(n);
  FUZZ_CHECK(reference::ncpy(expected.get(), source.get(), n) ==
             expected.get());
  FUZZ_CHECK(first.str() == expected.str());
}

void check_dup(const std::string &src, std::size_t n, std::uint8_t hook_byte) {
  {
    fuzz::Buffer source = fuzz::exact_string(src);
    char *copy = utf8dup(source.get());
    FUZZ_CHECK(copy != nullptr && std::strcmp(copy, src.c_str()) == 0);
    std::free(copy);

    Hook_state state{(hook_byte & 1) != 0, 0, 0};
    copy = utf8dup_ex(source.get(), hook, reinterpret_cast<char *>(&state));
    FUZZ_CHECK(state.calls == 1 && state.requested == src.size() + 1);
    FUZZ_CHECK((copy == nullptr) == state.fail);
    if (copy != nullptr) {
      FUZZ_CHECK(std::memcmp(copy, src.c_str(), src.size() + 1) == 0);
    }
    std::free(copy);
  }
  {
    const std::size_t kept = src.size() < n ? src.size() : n;
    const std::string expected = src.substr(0, kept);
    fuzz::Buffer source = fuzz::bounded_buffer(src, n);
    char *copy = utf8ndup(source.get(), n);
    FUZZ_CHECK(copy != nullptr);
    FUZZ_CHECK(std::memcmp(copy, expected.c_str(), kept + 1) == 0);
    std::free(copy);

    Hook_state state{(hook_byte & 2) != 0, 0, 0};
    copy = utf8ndup_ex(source.get(), n, hook, reinterpret_cast<char *>(&state));
    FUZZ_CHECK(state.calls == 1 && state.requested == kept + 1);
    FUZZ_CHECK((copy == nullptr) == state.fail);
    if (copy != nullptr) {
      FUZZ_CHECK(std::memcmp(copy, expected.c_str(), kept + 1) == 0);
    }
    std::free(copy);
  }
}

void check_cat(const std::string &src, const std::string &dst, std::size_t n) {
  fuzz::Buffer source = fuzz::exact_string(src);
  {
    fuzz::Buffer copy(src.size() + 1);
    FUZZ_CHECK(utf8cpy(copy.get(), source.get()) == copy.get());
    FUZZ_CHECK(copy.str() == src + std::string(1, '\0'));
  }
  {
    fuzz::Buffer joined(dst.size() + src.size() + 1);
    std::memcpy(joined.get(), dst.c_str(), dst.size() + 1);
    FUZZ_CHECK(utf8cat(joined.get(), source.get()) == joined.get());
    FUZZ_CHECK(joined.str() == dst + src + std::string(1, '\0'));
  }
  {
    const std::size_t kept = src.size() < n ? src.size() : n;
    fuzz::Buffer bounded = fuzz::bounded_buffer(src, n);
    fuzz::Buffer joined(dst.size() + kept + 1);
    std::memcpy(joined.get(), dst.c_str(), dst.size() + 1);
    FUZZ_CHECK(utf8ncat(joined.get(), bounded.get(), n) == joined.get());
    FUZZ_CHECK(joined.str() ==
               dst + src.substr(0, kept) + std::string(1, '\0'));
  }
}

// The counted duplications of all the bytes, with no terminator after them:
// the bytes and one terminator.
void check_memdup(const std::string &bytes, std::uint8_t hook_byte) {
  fuzz::Buffer source(bytes);
  const std::string expected = bytes + std::string(1, '\0');
  char *copy = utf8memdup(source.get(), bytes.size());
  FUZZ_CHECK(copy != nullptr &&
             std::memcmp(copy, expected.data(), expected.size()) == 0);
  std::free(copy);
  Hook_state state{(hook_byte & 4) != 0, 0, 0};
  copy = utf8memdup_ex(source.get(), bytes.size(), hook,
                       reinterpret_cast<char *>(&state));
  FUZZ_CHECK(state.calls == 1 && state.requested == expected.size());
  FUZZ_CHECK((copy == nullptr) == state.fail);
  if (copy != nullptr) {
    char *want = reference::memdup(source.get(), bytes.size());
    FUZZ_CHECK(std::memcmp(copy, want, expected.size()) == 0);
    std::free(want);
  }
  std::free(copy);
}

}  // namespace

void fuzz::one_input(fuzz::Reader &reader) {
  const std::uint8_t limit_byte = reader.byte();
  const std::uint8_t hook_byte = reader.byte();
  const std::string src = reader.string();
  const std::string dst = reader.string();

  // Every limit up to just past the source's size for short sources,
  // otherwise one chosen by the input and the ones around the size.
  if (src.size() <= 48) {
    for (std::size_t n = 0; n <= src.size() + 2; n++) {
      check_ncpy(src, n);
      check_dup(src, n, hook_byte);
      check_cat(src, dst, n);
    }
  } else {
    const std::size_t limits[] = {limit_byte, src.size(), src.size() + 1};
    for (std::size_t n : limits) {
      check_ncpy(src, n);
      check_dup(src, n, hook_byte);
      check_cat(src, dst, n);
    }
  }
  check_dup(src, SIZE_MAX, hook_byte);
  check_cat(src, dst, SIZE_MAX);
  check_memdup(reader.rest(), hook_byte);
  check_memdup(src, hook_byte);
}
