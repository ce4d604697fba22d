/* SPDX-License-Identifier: MIT */
/* A second C translation unit, which includes the header by its installed
 * path (utf8::utf8 and utf8.pc give both spellings) and takes the interface
 * only: it calls the definitions that main.c holds. */
#define UTF8_INTERFACE_ONLY
#include <gapsearch/utf8.h>

size_t consumer_count(const char *str) { return utf8len(str); }
