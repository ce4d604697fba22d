// SPDX-License-Identifier: MIT
// Compiled by .ci/strict.sh with every warning an error under the strictest
// flag sets users build with: includes the header and calls each function
// the way a C++ program does, short terminated sources with a larger n among
// them. Running it checks a few results, so that the build under each flag
// set is also seen to work.
#include <cstdio>
#include <cstdlib>

#include "utf8.h"

namespace {

utf8_int8_t *allocate(utf8_int8_t *, std::size_t size) {
  return static_cast<utf8_int8_t *>(std::malloc(size));
}

int failures = 0;

void check(bool ok, const char *what) {
  if (!ok) {
    std::printf("strict.cpp: %s failed\n", what);
    failures++;
  }
}

}  // namespace

int main() {
  char word[4] = "abc";
  char dst[64];
  char text[32] = "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln";
  char *copy = nullptr;
  utf8_int32_t cp = 0;
  const char *end;

  /* decoding, case mapping, case-insensitive comparison */
  end = utf8codepoint(text + 2, &cp);
  check(cp == 0xFC && end == text + 4, "utf8codepoint");
  check(utf8lwrcodepoint(0xC4) == 0xE4, "utf8lwrcodepoint");
  check(utf8uprcodepoint(0xE4) == 0xC4, "utf8uprcodepoint");
  check(utf8casecmp("Hallo", "hALLO") == 0, "utf8casecmp");

  /* encoding, sizes, backward decoding */
  check(utf8codepointsize(0x20AC) == 3, "utf8codepointsize");
  check(utf8codepointcalcsize(text + 2) == 2, "utf8codepointcalcsize");
  check(utf8catcodepoint(dst, 0x20AC, sizeof dst) == dst + 3, "utf8catcodepoint");
  check(utf8rcodepoint(text + 4, &cp) == text + 2 && cp == 0xDF, "utf8rcodepoint");

  /* in-place case conversion, predicates */
  utf8cpy(dst, text);
  utf8upr(dst);
  check(utf8ncmp(dst, "GR\xC3\x9C\xC3\x9F" "E", 7) == 0, "utf8upr");
  utf8lwr(dst);
  check(utf8ncmp(dst, "gr\xC3\xBC\xC3\x9F" "e", 7) == 0, "utf8lwr");
  check(utf8islower('a') == 1 && utf8isupper('A') == 1, "utf8islower, utf8isupper");

  /* ordering comparisons, n past short sources */
  check(utf8ncmp(word, "abd", 64) == -1, "utf8ncmp");
  check(utf8ncasecmp(word, "ABC", 64) == 0, "utf8ncasecmp");

  /* searching */
  check(utf8chr(text, 0xFC) == text + 2, "utf8chr");
  check(utf8rchr(text, 'e') == text + 6, "utf8rchr");
  check(utf8str(text, "aus") == text + 8, "utf8str");
  check(utf8casestr(text, "K\xC3\x96LN") == text + 12, "utf8casestr");
  check(utf8pbrk(text, "\xC3\x9F") == text + 4, "utf8pbrk");
  check(utf8spn(text, "Gr\xC3\xBC") == 3, "utf8spn");
  check(utf8cspn(text, " ") == 5, "utf8cspn");

  /* length, size, validation, repair; n past a short source */
  check(utf8len(text) == 14, "utf8len");
  check(utf8nlen(word, 64) == 3, "utf8nlen");
  check(utf8size(word) == 4 && utf8size_lazy(word) == 3, "utf8size");
  check(utf8nsize_lazy(word, 64) == 3, "utf8nsize_lazy");
  check(utf8valid(text) == nullptr, "utf8valid");
  check(utf8nvalid(word, 64) == nullptr, "utf8nvalid");
  check(utf8makevalid(dst, '?') == 0, "utf8makevalid");

  /* copying, concatenation, duplication; n past a short source */
  utf8ncpy(dst, word, sizeof dst);
  check(utf8cmp(dst, word) == 0 && dst[63] == 0, "utf8ncpy");
  utf8cat(dst, "d");
  utf8ncat(dst, word, 16);
  check(utf8cmp(dst, "abcdabc") == 0, "utf8cat, utf8ncat");
  copy = utf8dup(word);
  check(copy != nullptr && utf8cmp(copy, word) == 0, "utf8dup");
  std::free(copy);
  copy = utf8dup_ex(word, allocate, nullptr);
  check(copy != nullptr && utf8cmp(copy, word) == 0, "utf8dup_ex");
  std::free(copy);
  copy = utf8ndup(word, 64);
  check(copy != nullptr && utf8cmp(copy, word) == 0, "utf8ndup");
  std::free(copy);
  copy = utf8ndup_ex(word, 64, allocate, nullptr);
  check(copy != nullptr && utf8cmp(copy, word) == 0, "utf8ndup_ex");
  std::free(copy);

  // The header's version is the one CMakeLists.txt gives the package.
  check(UTF8_VERSION == STRICT_EXPECTED_VERSION &&
            UTF8_VERSION == UTF8_VERSION_MAJOR * 10000 +
                                UTF8_VERSION_MINOR * 100 + UTF8_VERSION_PATCH,
        "UTF8_VERSION");
  return failures == 0 ? 0 : 1;
}
