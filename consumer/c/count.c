/* A second C translation unit that includes utf8.h. */
#include "utf8.h"

size_t consumer_count(const char *str) { return utf8len(str); }
