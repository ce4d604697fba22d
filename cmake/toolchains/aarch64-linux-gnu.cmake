# SPDX-License-Identifier: MIT
# AArch64 Linux (64-bit, little-endian, plain char unsigned), run under
# qemu-aarch64. Needs g++-aarch64-linux-gnu and qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(UTF8_CROSS_TRIPLE aarch64-linux-gnu)
set(UTF8_QEMU_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
