/* SPDX-License-Identifier: MIT */
/* Must not compile: the header refuses UTF8_INTERFACE_ONLY beside
 * UTF8_STATIC, and on Windows at all. */
#define UTF8_INTERFACE_ONLY
#define UTF8_STATIC
#include "utf8.h"

size_t io_refused_len(const char *str) { return utf8len(str); }
