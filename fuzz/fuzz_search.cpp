// SPDX-License-Identifier: MIT
// Searching: utf8str, utf8casestr, utf8chr, utf8rchr, utf8pbrk, utf8spn and
// utf8cspn, and their counted forms (utf8mem...), each against the
// reference. Input: the haystack, the needle and the set, each ended by a
// zero byte, then four bytes of a code point. The counted forms run on the
// three strings as they are, where they must give what the terminated forms
// give, and with every byte 01 made a zero byte.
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

// The counted forms on exact buffers of h, needle and set (no terminator),
// against the reference; returns the results for the comparison with the
// terminated forms.
struct Counted_results {
  std::size_t str, casestr, pbrk, spn, cspn, chr[3], rchr[3];
};

Counted_results check_counted(const std::string &h, const std::string &needle,
                              const std::string &set,
                              const std::int32_t (&chrs)[3]) {
  fuzz::Buffer eh(h), en(needle), es(set);
  Counted_results r;
  const auto at = [&](const char *p) {
    FUZZ_CHECK(p == nullptr || (p >= eh.get() && p <= eh.end()));
    return fuzz::offset_of(p, eh.get());
  };
  r.str = at(utf8memstr(eh.get(), h.size(), en.get(), needle.size()));
  FUZZ_CHECK(r.str == at(reference::memstr(eh.get(), h.size(), en.get(),
                                           needle.size())));
  r.casestr = at(utf8memcasestr(eh.get(), h.size(), en.get(), needle.size()));
  FUZZ_CHECK(r.casestr == at(reference::memcasestr(eh.get(), h.size(), en.get(),
                                                   needle.size())));
  r.pbrk = at(utf8mempbrk(eh.get(), h.size(), es.get(), set.size()));
  FUZZ_CHECK(r.pbrk ==
             at(reference::mempbrk(eh.get(), h.size(), es.get(), set.size())));
  r.spn = utf8memspn(eh.get(), h.size(), es.get(), set.size());
  FUZZ_CHECK(r.spn ==
             reference::memspn(eh.get(), h.size(), es.get(), set.size()));
  r.cspn = utf8memcspn(eh.get(), h.size(), es.get(), set.size());
  FUZZ_CHECK(r.cspn ==
             reference::memcspn(eh.get(), h.size(), es.get(), set.size()));
  for (int k = 0; k < 3; k++) {
    r.chr[k] = at(utf8memchr(eh.get(), h.size(), chrs[k]));
    FUZZ_CHECK(r.chr[k] == at(reference::memchr(eh.get(), h.size(), chrs[k])));
    r.rchr[k] = at(utf8memrchr(eh.get(), h.size(), chrs[k]));
    FUZZ_CHECK(r.rchr[k] ==
               at(reference::memrchr(eh.get(), h.size(), chrs[k])));
  }
  return r;
}

std::string ones_to_zeros(std::string s) {
  for (char &c : s) {
    if (c == 1) c = 0;
  }
  return s;
}

}  // namespace

void fuzz::one_input(fuzz::Reader &reader) {
  const std::string h = reader.string();
  const std::string needle = reader.string();
  const std::string set = reader.string();
  const std::int32_t raw_chr = reader.int32();

  fuzz::Buffer eh = fuzz::exact_string(h);
  fuzz::Buffer en = fuzz::exact_string(needle);
  fuzz::Buffer es = fuzz::exact_string(set);

  const std::size_t str = index_of(utf8str(eh.get(), en.get()), eh);
  FUZZ_CHECK(str ==
             fuzz::offset_of(reference::str(eh.get(), en.get()), eh.get()));
  const std::size_t casestr = index_of(utf8casestr(eh.get(), en.get()), eh);
  FUZZ_CHECK(casestr ==
             fuzz::offset_of(reference::casestr(eh.get(), en.get()), eh.get()));

  // In valid lower-case text the two substring searches agree.
  if (fuzz::is_valid(h) && fuzz::is_valid(needle)) {
    fuzz::Buffer lh = fuzz::exact_string(h);
    fuzz::Buffer ln = fuzz::exact_string(needle);
    utf8lwr(lh.get());
    utf8lwr(ln.get());
    FUZZ_CHECK(utf8casestr(lh.get(), ln.get()) == utf8str(lh.get(), ln.get()));
  }

  const std::size_t cspn = utf8cspn(eh.get(), es.get());
  FUZZ_CHECK(cspn == reference::cspn(eh.get(), es.get()));
  const std::size_t pbrk = index_of(utf8pbrk(eh.get(), es.get()), eh);
  FUZZ_CHECK(pbrk ==
             fuzz::offset_of(reference::pbrk(eh.get(), es.get()), eh.get()));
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

  // Counted forms: on bytes without a zero byte, what the terminated forms
  // give; with zero bytes, what the reference gives.
  const std::int32_t chrs[3] = {needle_cp, raw_chr, 0};
  const Counted_results c = check_counted(h, needle, set, chrs);
  FUZZ_CHECK(c.str == str && c.casestr == casestr && c.pbrk == pbrk &&
             c.cspn == cspn);
  FUZZ_CHECK(c.spn == utf8spn(eh.get(), es.get()));
  for (int k = 0; k < 3; k++) {
    FUZZ_CHECK(c.chr[k] == index_of(utf8chr(eh.get(), chrs[k]), eh));
    FUZZ_CHECK(c.rchr[k] == index_of(utf8rchr(eh.get(), chrs[k]), eh));
  }
  const std::string hz = ones_to_zeros(h), nz = ones_to_zeros(needle);
  std::int32_t nz_cp = 0;
  if (!nz.empty()) {
    fuzz::Buffer first(nz);
    (void)reference::mem_codepoint(first.get(), first.end(), &nz_cp);
  }
  const std::int32_t zero_chrs[3] = {nz_cp, raw_chr, 0};
  (void)check_counted(hz, nz, ones_to_zeros(set), zero_chrs);
}
