# SPDX-License-Identifier: MIT
# Shared part of the Linux cross toolchains: Debian's cross compiler for
# UTF8_CROSS_TRIPLE, its target libraries under /usr/<triple>, and
# qemu-user as the emulator, so that try_run, gtest_discover_tests and ctest
# run the target's programs on this machine. Included by the per-target files.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${UTF8_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${UTF8_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${UTF8_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L points the emulator at the target's dynamic loader and libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${UTF8_QEMU_ARCH} -L /usr/${UTF8_CROSS_TRIPLE})
