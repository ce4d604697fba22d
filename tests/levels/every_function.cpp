// SPDX-License-Identifier: MIT
// The same checks compiled as C++.
#include "every_function.c"
