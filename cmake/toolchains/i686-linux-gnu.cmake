# SPDX-License-Identifier: MIT
# i386 Linux (32-bit size_t and pointers, little-endian), run under
# qemu-i386. Needs g++-i686-linux-gnu and qemu-user.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(UTF8_CROSS_TRIPLE i686-linux-gnu)
set(UTF8_QEMU_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
