# SPDX-License-Identifier: MIT
# s390x Linux (64-bit, big-endian, plain char unsigned), run under
# qemu-s390x. Needs g++-s390x-linux-gnu and qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(UTF8_CROSS_TRIPLE s390x-linux-gnu)
set(UTF8_QEMU_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
