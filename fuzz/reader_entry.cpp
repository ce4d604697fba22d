// SPDX-License-Identifier: MIT
// The entry point of the targets that cut their input with fuzz::Reader.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  fuzz::Reader reader(data, size);
  fuzz::one_input(reader);
  return 0;
}
