/* SPDX-License-Identifier: MIT */
/* A second C translation unit, which includes the header by its installed
 * path: utf8::utf8 and utf8.pc give both spellings. */
#include <gapsearch/utf8.h>

size_t consumer_count(const char *str) { return utf8len(str); }
