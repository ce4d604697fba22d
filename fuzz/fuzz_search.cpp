// SPDX-License-Identifier: MIT
// Searching: utf8str, utf8casestr, utf8chr, utf8rchr, utf8pbrk, utf8spn and
// utf8cspn, each against the reference. Input: the haystack, the
// needle and the set, each ended by a zero byte, then four bytes of a code
// point.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

constexpr std::size_t none = std::string::npos;

// The bytes that utf8chr and utf8rchr search for, by the reference.
std::string search_key(std::int32_t chr) {
  char key[5];
  return std::string(key, reference::search_key(key, chr));
}

// The position a search returned, as an index into the haystack buffer;
// none for null. It must lie inside the string, terminator included.
std::size_t index_of(const char *result, const fuzz::Buffer &haystack) {
  if (result == nullptr) {
    return none;
  }
  FUZZ_CHECK(result >= haystack.get() &&
             result < haystack.get() + haystack.size());
  return static_cast<std::size_t>(result - haystack.get());
}

void check_code_point_search(const std::string &h, std::int32_t chr) {
  fuzz::Buffer eh = fuzz::exact_string(h);
  const std::size_t first = index_of(utf8chr(eh.get(), chr), eh);
  const std::size_t last = index_of(utf8rchr(eh.get(), chr), eh);
  FUZZ_CHECK(last == fuzz::offset_of(reference::rchr(eh.get(), chr), eh.get()));
  FUZZ_CHECK(first == fuzz::offset_of(reference::chr(eh.get(), chr), eh.get()));
  if (chr == 0) {
    FUZZ_CHECK(first == h.size());
    return;
  }
  const std::string key = search_key(chr);
  if (first != none) {
    FUZZ_CHECK(h.compare(first, key.size(), key) == 0);
  }
  if (last != none) {
    FUZZ_CHECK(h.compare(last, key.size(), key) == 0);
  }
  if (fuzz::is_valid(h)) {
    FUZZ_CHECK((first == none) == (last == none));
    FUZZ_CHECK(first == none || first <= last);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  fuzz::Reader reader(data, size);
  const std::string h = reader.string();
  const std::string needle = reader.string();
  const std::string set = reader.string();
  const std::int32_t raw_chr = reader.int32();

  fuzz::Buffer eh = fuzz::exact_string(h);
  fuzz::Buffer en = fuzz::exact_string(needle);
  fuzz::Buffer es = fuzz::exact_string(set);

  const std::size_t str = index_of(utf8str(eh.get(), en.get()), eh);
  FUZZ_CHECK(str == fuzz::offset_of(reference::str(eh.get(), en.get()), eh.get()));
  const std::size_t casestr = index_of(utf8casestr(eh.get(), en.get()), eh);
  FUZZ_CHECK(casestr == fuzz::offset_of(reference::casestr(eh.get(), en.get()), eh.get()));

  // In valid lower-case text the two substring searches agree.
  if (fuzz::is_valid(h) && fuzz::is_valid(needle)) {
    fuzz::Buffer lh = fuzz::exact_string(h);
    fuzz::Buffer ln = fuzz::exact_string(needle);
    utf8lwr(lh.get());
    utf8lwr(ln.get());
    FUZZ_CHECK(utf8casestr(lh.get(), ln.get()) ==
               utf8str(lh.get(), ln.get()));
  }

  const std::size_t cspn = utf8cspn(eh.get(), es.get());
  FUZZ_CHECK(cspn == reference::cspn(eh.get(), es.get()));
  const std::size_t pbrk = index_of(utf8pbrk(eh.get(), es.get()), eh);
  FUZZ_CHECK(pbrk == fuzz::offset_of(reference::pbrk(eh.get(), es.get()), eh.get()));
  FUZZ_CHECK(utf8spn(eh.get(), es.get()) == reference::spn(eh.get(), es.get()));
  if (fuzz::is_valid(h) && fuzz::is_valid(set)) {
    FUZZ_CHECK(cspn <= utf8len(eh.get()));
    FUZZ_CHECK(utf8spn(eh.get(), es.get()) <= utf8len(eh.get()));
  }

  // Code points: the needle's first character (often present), a raw value
  // from the input, and 0.
  std::int32_t needle_cp = 0;
  (void)utf8codepoint(en.get(), &needle_cp);
  check_code_point_search(h, needle_cp);
  check_code_point_search(h, raw_chr);
  check_code_point_search(h, 0);
  return 0;
}
