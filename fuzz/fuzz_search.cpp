// Searching: utf8str, utf8casestr, utf8chr, utf8rchr, utf8pbrk, utf8spn and
// utf8cspn, each against a plain model of its rule. Input: the haystack, the
// needle and the set, each ended by a zero byte, then four bytes of a code
// point.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

constexpr std::size_t none = std::string::npos;

std::size_t lead_step(const std::string &s, std::size_t i) {
  const std::size_t size = fuzz::lead_size(fuzz::byte_at(s, i));
  std::size_t k = 1;
  while (k < size && i + k < s.size()) {
    k++;
  }
  return i + k;
}

std::size_t continuation_step(const std::string &s, std::size_t i) {
  i++;
  while (i < s.size() && fuzz::is_continuation(fuzz::byte_at(s, i))) {
    i++;
  }
  return i;
}

std::size_t model_str(const std::string &h, const std::string &needle) {
  if (needle.empty()) {
    return 0;
  }
  for (std::size_t p = 0; p < h.size(); p = lead_step(h, p)) {
    if (h.compare(p, needle.size(), needle) == 0) {
      return p;
    }
  }
  return none;
}

// Decodes the character at index i of the string in buffer and moves i on.
std::int32_t decode(const fuzz::Buffer &buffer, std::size_t &i) {
  std::int32_t cp = 0;
  const char *at = buffer.get() + i;
  i += static_cast<std::size_t>(utf8codepoint(at, &cp) - at);
  return cp;
}

std::size_t model_casestr(const std::string &h, const std::string &needle) {
  if (needle.empty()) {
    return 0;
  }
  const fuzz::Buffer eh = fuzz::exact_string(h);
  const fuzz::Buffer en = fuzz::exact_string(needle);
  for (std::size_t p = 0;;) {
    std::size_t hi = p;
    std::size_t ni = 0;
    std::int32_t hc = decode(eh, hi);
    const std::size_t next_attempt = hi;
    std::int32_t nc = decode(en, ni);
    while (hc != 0 && nc != 0 && utf8lwrcodepoint(hc) == utf8lwrcodepoint(nc)) {
      hc = decode(eh, hi);
      nc = decode(en, ni);
    }
    if (nc == 0) {
      return p;
    }
    if (hc == 0) {
      return none;
    }
    p = next_attempt;
  }
}

// The key that utf8chr and utf8rchr search for: the encoded form, with the
// four-byte lead byte keeping bits 18 to 21.
std::string search_key(std::int32_t chr) {
  const std::uint32_t c = static_cast<std::uint32_t>(chr);
  std::string key;
  if (c <= 0x7F) {
    key += static_cast<char>(c);
  } else if (c <= 0x7FF) {
    key += static_cast<char>(0xC0 | (c >> 6));
    key += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c <= 0xFFFF) {
    key += static_cast<char>(0xE0 | (c >> 12));
    key += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    key += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    key += static_cast<char>(0xF0 | ((c >> 18) & 0x0F));
    key += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    key += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    key += static_cast<char>(0x80 | (c & 0x3F));
  }
  return key;
}

std::size_t model_rchr(const std::string &s, std::int32_t chr) {
  if (chr == 0) {
    return s.size();
  }
  const std::string key = search_key(chr);
  std::size_t last = none;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t k = 0;
    while (k < key.size() && i + k < s.size() && s[i + k] == key[k]) {
      k++;
    }
    if (k == key.size()) {
      last = i;
      i += k;
    } else {
      i += k;
      if (i < s.size()) {
        i = continuation_step(s, i);
      }
    }
  }
  return last;
}

// The length of the first member of set (cut by the continuation walk) whose
// bytes all stand at s[i], or 0.
std::size_t member_match(const std::string &s, std::size_t i,
                         const std::string &set) {
  for (std::size_t m = 0; m < set.size(); m = continuation_step(set, m)) {
    const std::size_t length = continuation_step(set, m) - m;
    if (s.compare(i, length, set, m, length) == 0) {
      return length;
    }
  }
  return 0;
}

std::size_t model_cspn(const std::string &s, const std::string &set,
                       std::size_t &stop) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < s.size() && member_match(s, i, set) == 0) {
    count++;
    i = continuation_step(s, i);
  }
  stop = i;
  return count;
}

std::size_t model_spn(const std::string &s, const std::string &set) {
  std::size_t count = 0;
  std::size_t i = 0;
  std::size_t length;
  while (i < s.size() && (length = member_match(s, i, set)) != 0) {
    count++;
    i += length;
  }
  return count;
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
  FUZZ_CHECK(last == model_rchr(h, chr));
  if (chr == 0) {
    FUZZ_CHECK(first == h.size());
    return;
  }
  const std::string key = search_key(chr);
  FUZZ_CHECK(first == model_str(h, key));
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
  FUZZ_CHECK(str == model_str(h, needle));
  const std::size_t casestr = index_of(utf8casestr(eh.get(), en.get()), eh);
  FUZZ_CHECK(casestr == model_casestr(h, needle));

  // In valid lower-case text the two substring searches agree.
  if (fuzz::is_valid(h) && fuzz::is_valid(needle)) {
    fuzz::Buffer lh = fuzz::exact_string(h);
    fuzz::Buffer ln = fuzz::exact_string(needle);
    utf8lwr(lh.get());
    utf8lwr(ln.get());
    FUZZ_CHECK(utf8casestr(lh.get(), ln.get()) ==
               utf8str(lh.get(), ln.get()));
  }

  std::size_t stop = 0;
  const std::size_t cspn = utf8cspn(eh.get(), es.get());
  FUZZ_CHECK(cspn == model_cspn(h, set, stop));
  const std::size_t pbrk = index_of(utf8pbrk(eh.get(), es.get()), eh);
  FUZZ_CHECK(pbrk == (stop == h.size() ? none : stop));
  FUZZ_CHECK(utf8spn(eh.get(), es.get()) == model_spn(h, set));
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
