// Throughput of every library function beside the C library, ICU, utf8proc
// and utfcpp doing the same job on the same bytes. Each benchmark is named
// <function>/<implementation>/<input class>/<size>; the implementation "utf8"
// is this library. Throughput is counted in bytes of input per second.
#include <benchmark/benchmark.h>

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <utf8cpp/utf8.h>
#include <utf8proc.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "inputs.h"
#include "utf8.h"

#ifndef UTF8_BENCH_BOOK
#define UTF8_BENCH_BOOK ""
#endif

namespace {

using bench_inputs::Input;

// One input with everything the benchmarks derive from it.
struct Case {
  Input in;
  const char *s = nullptr;          // the text, zero-terminated
  std::size_t len = 0;              // its bytes, terminator excluded
  std::string twin;                 // an equal copy in its own buffer
  std::string flipped;              // ASCII letters with their case swapped
  std::string needle;               // four characters of the text and '~'
  std::string accept;               // its characters, longer ones first
  std::string accept_bytes;         // its distinct bytes
  std::vector<std::int32_t> cps;    // code points as utf8codepoint decodes
  std::vector<std::int32_t> scalars;  // cps, with values that are no scalar
                                      // value replaced by U+FFFD
  std::u16string u16, u16_flipped, u16_needle;
  std::vector<char> work;           // output room: 4 * len + 64 bytes
  std::vector<char> work2;
};

std::u16string to_utf16(const std::string &s) {
  std::u16string out(s.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode err = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar *>(&out[0]),
                       static_cast<int32_t>(out.size()), &length, s.data(),
                       static_cast<int32_t>(s.size()), 0xFFFD, nullptr, &err);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// The characters of s by the continuation walk (as the set functions divide
// a set), each once, longer ones first so that no shorter prefix matches
// before the whole character.
std::string distinct_characters(const std::string &s) {
  std::set<std::string> seen;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i + 1;
    while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) {
      j++;
    }
    seen.insert(s.substr(i, j - i));
    i = j;
  }
  std::string out;
  for (std::size_t size = 8; size > 0; size--) {
    for (const std::string &c : seen) {
      if (c.size() == size || (size == 8 && c.size() > 8)) {
        out += c;
      }
    }
  }
  return out;
}

std::deque<Case> make_cases() {
  std::deque<Case> cases;
  const std::string book = bench_inputs::read_book(UTF8_BENCH_BOOK);
  for (Input &in : bench_inputs::make_inputs(book)) {
    Case c;
    c.in = in;
    c.twin = in.text;
    c.flipped = in.text;
    for (char &ch : c.flipped) {
      if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
        ch = static_cast<char>(ch ^ 0x20);
      }
    }
    std::set<char> bytes(in.text.begin(), in.text.end());
    c.accept_bytes.assign(bytes.begin(), bytes.end());
    c.accept = distinct_characters(in.text);
    cases.push_back(std::move(c));
  }
  for (Case &c : cases) {
    c.s = c.in.text.c_str();
    c.len = c.in.text.size();
    const char *p = c.s;
    while (*p != 0) {
      std::int32_t cp = 0;
      p = utf8codepoint(p, &cp);
      c.cps.push_back(cp);
      const bool scalar =
          cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
      c.scalars.push_back(scalar ? cp : 0xFFFD);
    }
    // The needle: the first four characters of the 64-byte text of the
    // class, then '~', which no input holds.
    const Case *first = &c;
    for (const Case &o : cases) {
      if (o.in.text_class == c.in.text_class) {
        first = &o;
        break;
      }
    }
    std::size_t end = 0;
    for (int k = 0; k < 4 && end < first->in.text.size(); k++) {
      end++;
      while (end < first->in.text.size() &&
             (static_cast<unsigned char>(first->in.text[end]) & 0xC0) == 0x80) {
        end++;
      }
    }
    c.needle = first->in.text.substr(0, end) + "~";
    c.u16 = to_utf16(c.in.text);
    c.u16_flipped = to_utf16(c.flipped);
    c.u16_needle = to_utf16(c.needle);
    c.work.assign(4 * c.len + 64, 'x');
    c.work2.assign(4 * c.len + 64, 'x');
  }
  return cases;
}

std::deque<Case> &cases() {
  static std::deque<Case> all = make_cases();
  return all;
}

using Body = void (*)(benchmark::State &, Case &);

// Registers body for every input; valid_only leaves out the malformed mix
// (for peers that throw or are undefined on it).
void add(const char *function, const char *impl, Body body,
         bool valid_only = false) {
  for (Case &c : cases()) {
    if (valid_only && !c.in.valid) {
      continue;
    }
    const std::string name = std::string(function) + "/" + impl + "/" +
                             c.in.text_class + "/" +
                             bench_inputs::size_label(c.in.nominal);
    Case *cp = &c;
    benchmark::RegisterBenchmark(name.c_str(), [body, cp](benchmark::State &st) {
      body(st, *cp);
      st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) *
                           static_cast<int64_t>(cp->len));
    });
  }
}

int32_t i32(std::size_t n) { return static_cast<int32_t>(n); }

// ---- peers shared by several functions ------------------------------------

std::size_t icu_count(const char *s, std::size_t len) {
  const uint8_t *u = reinterpret_cast<const uint8_t *>(s);
  int32_t i = 0, n = i32(len);
  std::size_t count = 0;
  while (i < n) {
    UChar32 c;
    U8_NEXT(u, i, n, c);
    (void)c;
    count++;
  }
  return count;
}

std::size_t utf8proc_count(const char *s, std::size_t len) {
  const utf8proc_uint8_t *u = reinterpret_cast<const utf8proc_uint8_t *>(s);
  std::size_t i = 0, count = 0;
  while (i < len) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t r = utf8proc_iterate(u + i, static_cast<utf8proc_ssize_t>(len - i), &cp);
    i += r > 0 ? static_cast<std::size_t>(r) : 1;
    count++;
  }
  return count;
}

template <typename Fold>
int utf8proc_casecmp(const char *a, const char *b, std::size_t n, Fold fold) {
  const utf8proc_uint8_t *ua = reinterpret_cast<const utf8proc_uint8_t *>(a);
  const utf8proc_uint8_t *ub = reinterpret_cast<const utf8proc_uint8_t *>(b);
  std::size_t i = 0, j = 0;
  for (;;) {
    utf8proc_int32_t ca = 0, cb = 0;
    if (i < n && ua[i] != 0) {
      utf8proc_ssize_t r = utf8proc_iterate(ua + i, -1, &ca);
      i += r > 0 ? static_cast<std::size_t>(r) : 1;
    }
    if (j < n && ub[j] != 0) {
      utf8proc_ssize_t r = utf8proc_iterate(ub + j, -1, &cb);
      j += r > 0 ? static_cast<std::size_t>(r) : 1;
    }
    if (ca == 0 && cb == 0) {
      return 0;
    }
    ca = fold(ca);
    cb = fold(cb);
    if (ca != cb) {
      return ca - cb;
    }
  }
}

template <typename Map>
void utf8proc_map(const char *s, std::size_t len, char *out, Map map) {
  const utf8proc_uint8_t *u = reinterpret_cast<const utf8proc_uint8_t *>(s);
  utf8proc_uint8_t *o = reinterpret_cast<utf8proc_uint8_t *>(out);
  std::size_t i = 0;
  while (i < len) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t r = utf8proc_iterate(u + i, static_cast<utf8proc_ssize_t>(len - i), &cp);
    if (r <= 0) {
      *o++ = u[i++];
      continue;
    }
    i += static_cast<std::size_t>(r);
    o += utf8proc_encode_char(map(cp), o);
  }
  *o = 0;
}

UCaseMap *case_map() {
  static UCaseMap *map = [] {
    UErrorCode err = U_ZERO_ERROR;
    return ucasemap_open("", 0, &err);
  }();
  return map;
}

void register_all() {
  // ---- length and validation ----------------------------------------------
  add("utf8len", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8len(c.s));
  });
  add("utf8nlen", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8nlen(c.s, c.len));
  });
  for (const char *f : {"utf8len", "utf8nlen"}) {
    add(f, "utfcpp.distance", [](benchmark::State &st, Case &c) {
      for (auto _ : st) benchmark::DoNotOptimize(utf8::distance(c.s, c.s + c.len));
    }, true);
    add(f, "utfcpp.unchecked.distance", [](benchmark::State &st, Case &c) {
      for (auto _ : st)
        benchmark::DoNotOptimize(utf8::unchecked::distance(c.s, c.s + c.len));
    });
    add(f, "utf8proc_iterate", [](benchmark::State &st, Case &c) {
      for (auto _ : st) benchmark::DoNotOptimize(utf8proc_count(c.s, c.len));
    });
    add(f, "icu.U8_NEXT", [](benchmark::State &st, Case &c) {
      for (auto _ : st) benchmark::DoNotOptimize(icu_count(c.s, c.len));
    });
  }
  add("utf8size", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8size(c.s));
  });
  add("utf8size_lazy", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8size_lazy(c.s));
  });
  for (const char *f : {"utf8size", "utf8size_lazy"}) {
    add(f, "strlen", [](benchmark::State &st, Case &c) {
      for (auto _ : st) benchmark::DoNotOptimize(std::strlen(c.s));
    });
  }
  add("utf8nsize_lazy", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8nsize_lazy(c.s, c.len));
  });
  add("utf8nsize_lazy", "strnlen", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(strnlen(c.s, c.len));
  });
  add("utf8valid", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8valid(c.s));
  });
  add("utf8nvalid", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8nvalid(c.s, c.len));
  });
  for (const char *f : {"utf8valid", "utf8nvalid"}) {
    add(f, "utfcpp.find_invalid", [](benchmark::State &st, Case &c) {
      for (auto _ : st)
        benchmark::DoNotOptimize(utf8::find_invalid(c.s, c.s + c.len));
    });
    add(f, "icu.u_strFromUTF8", [](benchmark::State &st, Case &c) {
      for (auto _ : st) {
        UErrorCode err = U_ZERO_ERROR;
        int32_t length = 0;
        u_strFromUTF8(nullptr, 0, &length, c.s, i32(c.len), &err);
        benchmark::DoNotOptimize(err);
        benchmark::DoNotOptimize(length);
      }
    });
    add(f, "utf8proc_iterate", [](benchmark::State &st, Case &c) {
      for (auto _ : st) {
        const utf8proc_uint8_t *u = reinterpret_cast<const utf8proc_uint8_t *>(c.s);
        std::size_t i = 0;
        while (i < c.len) {
          utf8proc_int32_t cp;
          utf8proc_ssize_t r = utf8proc_iterate(u + i, static_cast<utf8proc_ssize_t>(c.len - i), &cp);
          if (r < 0) break;
          i += static_cast<std::size_t>(r);
        }
        benchmark::DoNotOptimize(i);
      }
    });
  }
  add("utf8makevalid", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::memcpy(c.work.data(), c.s, c.len + 1);  // the repair is in place
      benchmark::DoNotOptimize(utf8makevalid(c.work.data(), '?'));
      benchmark::ClobberMemory();
    }
  });
  add("utf8makevalid", "utfcpp.replace_invalid", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      char *end = utf8::replace_invalid(c.s, c.s + c.len, c.work.data(), '?');
      *end = 0;
      benchmark::ClobberMemory();
    }
  });

  // ---- decoding and encoding ----------------------------------------------
  add("utf8codepoint", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0, cp;
      for (const char *p = c.s; *p != 0;) {
        p = utf8codepoint(p, &cp);
        sum += cp;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8codepoint", "icu.U8_NEXT", [](benchmark::State &st, Case &c) {
    const uint8_t *u = reinterpret_cast<const uint8_t *>(c.s);
    for (auto _ : st) {
      int32_t sum = 0, i = 0, n = i32(c.len);
      while (i < n) {
        UChar32 cp;
        U8_NEXT(u, i, n, cp);
        sum += cp;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8codepoint", "utf8proc_iterate", [](benchmark::State &st, Case &c) {
    const utf8proc_uint8_t *u = reinterpret_cast<const utf8proc_uint8_t *>(c.s);
    for (auto _ : st) {
      int32_t sum = 0;
      std::size_t i = 0;
      while (i < c.len) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t r = utf8proc_iterate(u + i, static_cast<utf8proc_ssize_t>(c.len - i), &cp);
        i += r > 0 ? static_cast<std::size_t>(r) : 1;
        sum += cp;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8codepoint", "utfcpp.unchecked.next", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0;
      const char *p = c.s, *end = c.s + c.len;
      while (p < end) sum += static_cast<int32_t>(utf8::unchecked::next(p));
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8rcodepoint", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0, cp;
      const char *p = utf8rcodepoint(c.s + c.len, &cp);
      while (p > c.s) {
        p = utf8rcodepoint(p, &cp);
        sum += cp;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8rcodepoint", "icu.U8_PREV", [](benchmark::State &st, Case &c) {
    const uint8_t *u = reinterpret_cast<const uint8_t *>(c.s);
    for (auto _ : st) {
      int32_t sum = 0, i = i32(c.len);
      while (i > 0) {
        UChar32 cp;
        U8_PREV(u, 0, i, cp);
        sum += cp;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8rcodepoint", "utfcpp.unchecked.prior", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0;
      const char *p = c.s + c.len;
      while (p > c.s) sum += static_cast<int32_t>(utf8::unchecked::prior(p));
      benchmark::DoNotOptimize(sum);
    }
  }, true);
  add("utf8catcodepoint", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      char *o = c.work.data();
      for (int32_t cp : c.scalars) o = utf8catcodepoint(o, cp, 4);
      benchmark::DoNotOptimize(o);
      benchmark::ClobberMemory();
    }
  });
  add("utf8catcodepoint", "icu.U8_APPEND_UNSAFE", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      uint8_t *o = reinterpret_cast<uint8_t *>(c.work.data());
      int32_t i = 0;
      for (int32_t cp : c.scalars) U8_APPEND_UNSAFE(o, i, cp);
      benchmark::DoNotOptimize(i);
      benchmark::ClobberMemory();
    }
  });
  add("utf8catcodepoint", "utfcpp.unchecked.append", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      char *o = c.work.data();
      for (int32_t cp : c.scalars) o = utf8::unchecked::append(static_cast<uint32_t>(cp), o);
      benchmark::DoNotOptimize(o);
      benchmark::ClobberMemory();
    }
  });
  add("utf8catcodepoint", "utf8proc_encode_char", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      utf8proc_uint8_t *o = reinterpret_cast<utf8proc_uint8_t *>(c.work.data());
      for (int32_t cp : c.scalars) o += utf8proc_encode_char(cp, o);
      benchmark::DoNotOptimize(o);
      benchmark::ClobberMemory();
    }
  });
  add("utf8codepointsize", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::size_t sum = 0;
      for (int32_t cp : c.scalars) sum += utf8codepointsize(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8codepointsize", "icu.U8_LENGTH", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::size_t sum = 0;
      for (int32_t cp : c.scalars) sum += static_cast<std::size_t>(U8_LENGTH(cp));
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8codepointcalcsize", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::size_t i = 0, count = 0;
      while (i < c.len) {
        i += utf8codepointcalcsize(c.s + i);
        count++;
      }
      benchmark::DoNotOptimize(count);
    }
  });
  add("utf8codepointcalcsize", "icu.U8_COUNT_TRAIL_BYTES", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::size_t i = 0, count = 0;
      while (i < c.len) {
        i += 1 + static_cast<std::size_t>(U8_COUNT_TRAIL_BYTES(static_cast<uint8_t>(c.s[i])));
        count++;
      }
      benchmark::DoNotOptimize(count);
    }
  });
  add("utf8codepointcalcsize", "utf8proc_utf8class", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::size_t i = 0, count = 0;
      while (i < c.len) {
        const int size = utf8proc_utf8class[static_cast<uint8_t>(c.s[i])];
        i += size > 0 ? static_cast<std::size_t>(size) : 1;
        count++;
      }
      benchmark::DoNotOptimize(count);
    }
  });

  // ---- case mapping of code points and strings -----------------------------
  add("utf8lwrcodepoint", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0;
      for (int32_t cp : c.scalars) sum += utf8lwrcodepoint(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8lwrcodepoint", "utf8proc_tolower", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0;
      for (int32_t cp : c.scalars) sum += utf8proc_tolower(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8lwrcodepoint", "icu.u_tolower", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0;
      for (int32_t cp : c.scalars) sum += u_tolower(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8uprcodepoint", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0;
      for (int32_t cp : c.scalars) sum += utf8uprcodepoint(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8uprcodepoint", "utf8proc_toupper", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0;
      for (int32_t cp : c.scalars) sum += utf8proc_toupper(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8uprcodepoint", "icu.u_toupper", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int32_t sum = 0;
      for (int32_t cp : c.scalars) sum += u_toupper(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8islower", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int sum = 0;
      for (int32_t cp : c.scalars) sum += utf8islower(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8islower", "utf8proc_islower", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int sum = 0;
      for (int32_t cp : c.scalars) sum += utf8proc_islower(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8islower", "icu.u_islower", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int sum = 0;
      for (int32_t cp : c.scalars) sum += u_islower(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8isupper", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int sum = 0;
      for (int32_t cp : c.scalars) sum += utf8isupper(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8isupper", "utf8proc_isupper", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int sum = 0;
      for (int32_t cp : c.scalars) sum += utf8proc_isupper(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  add("utf8isupper", "icu.u_isupper", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      int sum = 0;
      for (int32_t cp : c.scalars) sum += u_isupper(cp);
      benchmark::DoNotOptimize(sum);
    }
  });
  // The conversion is in place, so each round first copies the text (the
  // peers write into a second buffer instead).
  add("utf8lwr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::memcpy(c.work.data(), c.s, c.len + 1);
      utf8lwr(c.work.data());
      benchmark::ClobberMemory();
    }
  });
  add("utf8upr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      std::memcpy(c.work.data(), c.s, c.len + 1);
      utf8upr(c.work.data());
      benchmark::ClobberMemory();
    }
  });
  add("utf8lwr", "icu.ucasemap_utf8ToLower", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      UErrorCode err = U_ZERO_ERROR;
      benchmark::DoNotOptimize(ucasemap_utf8ToLower(case_map(), c.work.data(),
                                                    i32(c.work.size()), c.s,
                                                    i32(c.len), &err));
      benchmark::ClobberMemory();
    }
  });
  add("utf8upr", "icu.ucasemap_utf8ToUpper", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      UErrorCode err = U_ZERO_ERROR;
      benchmark::DoNotOptimize(ucasemap_utf8ToUpper(case_map(), c.work.data(),
                                                    i32(c.work.size()), c.s,
                                                    i32(c.len), &err));
      benchmark::ClobberMemory();
    }
  });
  add("utf8lwr", "utf8proc_tolower", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      utf8proc_map(c.s, c.len, c.work.data(), utf8proc_tolower);
      benchmark::ClobberMemory();
    }
  });
  add("utf8upr", "utf8proc_toupper", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      utf8proc_map(c.s, c.len, c.work.data(), utf8proc_toupper);
      benchmark::ClobberMemory();
    }
  });

  // ---- comparisons: the text against a copy with ASCII case swapped --------
  add("utf8casecmp", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8casecmp(c.s, c.flipped.c_str()));
  });
  add("utf8casecmp", "strcasecmp", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(strcasecmp(c.s, c.flipped.c_str()));
  });
  add("utf8ncasecmp", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(utf8ncasecmp(c.s, c.flipped.c_str(), c.len));
  });
  add("utf8ncasecmp", "strncasecmp", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(strncasecmp(c.s, c.flipped.c_str(), c.len));
  });
  for (const char *f : {"utf8casecmp", "utf8ncasecmp"}) {
    // ICU compares UTF-16: the conversion is done once, outside the timing.
    add(f, "icu.u_strCaseCompare", [](benchmark::State &st, Case &c) {
      for (auto _ : st) {
        UErrorCode err = U_ZERO_ERROR;
        benchmark::DoNotOptimize(u_strCaseCompare(
            reinterpret_cast<const UChar *>(c.u16.data()), i32(c.u16.size()),
            reinterpret_cast<const UChar *>(c.u16_flipped.data()),
            i32(c.u16_flipped.size()), U_FOLD_CASE_DEFAULT, &err));
      }
    });
    add(f, "utf8proc_tolower", [](benchmark::State &st, Case &c) {
      for (auto _ : st)
        benchmark::DoNotOptimize(
            utf8proc_casecmp(c.s, c.flipped.c_str(), c.len, utf8proc_tolower));
    });
  }
  add("utf8cmp", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8cmp(c.s, c.twin.c_str()));
  });
  add("utf8cmp", "strcmp", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(std::strcmp(c.s, c.twin.c_str()));
  });
  add("utf8ncmp", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8ncmp(c.s, c.twin.c_str(), c.len));
  });
  add("utf8ncmp", "strncmp", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(std::strncmp(c.s, c.twin.c_str(), c.len));
  });

  // ---- searching: needles and sets that the text does not hold -------------
  add("utf8str", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8str(c.s, c.needle.c_str()));
  });
  add("utf8str", "strstr", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(std::strstr(c.s, c.needle.c_str()));
  });
  add("utf8str", "icu.u_strFindFirst", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(u_strFindFirst(
          reinterpret_cast<const UChar *>(c.u16.data()), i32(c.u16.size()),
          reinterpret_cast<const UChar *>(c.u16_needle.data()),
          i32(c.u16_needle.size())));
  });
  add("utf8casestr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8casestr(c.s, c.needle.c_str()));
  });
  add("utf8casestr", "strcasestr", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(strcasestr(c.s, c.needle.c_str()));
  });
  add("utf8chr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8chr(c.s, '~'));
  });
  add("utf8chr", "strchr", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(std::strchr(c.s, '~'));
  });
  add("utf8rchr", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8rchr(c.s, ' '));
  });
  add("utf8rchr", "strrchr", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(std::strrchr(c.s, ' '));
  });
  add("utf8spn", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8spn(c.s, c.accept.c_str()));
  });
  add("utf8spn", "strspn", [](benchmark::State &st, Case &c) {
    for (auto _ : st)
      benchmark::DoNotOptimize(std::strspn(c.s, c.accept_bytes.c_str()));
  });
  add("utf8cspn", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8cspn(c.s, "~^"));
  });
  add("utf8cspn", "strcspn", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(std::strcspn(c.s, "~^"));
  });
  add("utf8pbrk", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(utf8pbrk(c.s, "~^"));
  });
  add("utf8pbrk", "strpbrk", [](benchmark::State &st, Case &c) {
    for (auto _ : st) benchmark::DoNotOptimize(std::strpbrk(c.s, "~^"));
  });

  // ---- copying, concatenation, duplication ---------------------------------
  add("utf8cpy", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      benchmark::DoNotOptimize(utf8cpy(c.work.data(), c.s));
      benchmark::ClobberMemory();
    }
  });
  add("utf8cpy", "strcpy", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      benchmark::DoNotOptimize(std::strcpy(c.work.data(), c.s));
      benchmark::ClobberMemory();
    }
  });
  add("utf8ncpy", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      benchmark::DoNotOptimize(utf8ncpy(c.work.data(), c.s, c.len + 1));
      benchmark::ClobberMemory();
    }
  });
  add("utf8ncpy", "strncpy", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      benchmark::DoNotOptimize(std::strncpy(c.work.data(), c.s, c.len + 1));
      benchmark::ClobberMemory();
    }
  });
  // Appending to an eight-byte string.
  add("utf8cat", "utf8", [](benchmark::State &st, Case &c) {
    std::memcpy(c.work.data(), "Prefix: ", 8);
    for (auto _ : st) {
      c.work[8] = 0;
      benchmark::DoNotOptimize(utf8cat(c.work.data(), c.s));
      benchmark::ClobberMemory();
    }
  });
  add("utf8cat", "strcat", [](benchmark::State &st, Case &c) {
    std::memcpy(c.work.data(), "Prefix: ", 8);
    for (auto _ : st) {
      c.work[8] = 0;
      benchmark::DoNotOptimize(std::strcat(c.work.data(), c.s));
      benchmark::ClobberMemory();
    }
  });
  add("utf8ncat", "utf8", [](benchmark::State &st, Case &c) {
    std::memcpy(c.work.data(), "Prefix: ", 8);
    for (auto _ : st) {
      c.work[8] = 0;
      benchmark::DoNotOptimize(utf8ncat(c.work.data(), c.s, c.len));
      benchmark::ClobberMemory();
    }
  });
  add("utf8ncat", "strncat", [](benchmark::State &st, Case &c) {
    std::memcpy(c.work.data(), "Prefix: ", 8);
    for (auto _ : st) {
      c.work[8] = 0;
      benchmark::DoNotOptimize(std::strncat(c.work.data(), c.s, c.len));
      benchmark::ClobberMemory();
    }
  });
  add("utf8dup", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      char *copy = utf8dup(c.s);
      benchmark::DoNotOptimize(copy);
      std::free(copy);
    }
  });
  add("utf8dup_ex", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      char *copy = utf8dup_ex(c.s, nullptr, nullptr);
      benchmark::DoNotOptimize(copy);
      std::free(copy);
    }
  });
  for (const char *f : {"utf8dup", "utf8dup_ex"}) {
    add(f, "strdup", [](benchmark::State &st, Case &c) {
      for (auto _ : st) {
        char *copy = strdup(c.s);
        benchmark::DoNotOptimize(copy);
        std::free(copy);
      }
    });
  }
  add("utf8ndup", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      char *copy = utf8ndup(c.s, c.len);
      benchmark::DoNotOptimize(copy);
      std::free(copy);
    }
  });
  add("utf8ndup_ex", "utf8", [](benchmark::State &st, Case &c) {
    for (auto _ : st) {
      char *copy = utf8ndup_ex(c.s, c.len, nullptr, nullptr);
      benchmark::DoNotOptimize(copy);
      std::free(copy);
    }
  });
  for (const char *f : {"utf8ndup", "utf8ndup_ex"}) {
    add(f, "strndup", [](benchmark::State &st, Case &c) {
      for (auto _ : st) {
        char *copy = strndup(c.s, c.len);
        benchmark::DoNotOptimize(copy);
        std::free(copy);
      }
    });
  }
}

}  // namespace

int main(int argc, char **argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
