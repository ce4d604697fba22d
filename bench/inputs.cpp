// SPDX-License-Identifier: MIT
#include "inputs.h"

#include <fstream>
#include <iterator>

namespace bench_inputs {
namespace {

// A fixed pseudo-random sequence, so every run measures the same bytes.
class Rng {
 public:
  // The seed must not be 0: shifts and XORs of a zero state stay zero, so next() would return 0
  // for ever. Any other seed keeps the state non-zero, because each of the three steps in next()
  // can be undone.
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    // Hands out bits 16 to 47 of the state; the full 64 bits stay behind for the next step.
    return static_cast<std::uint32_t>(state_ >> 16);
  }
  // Gives 0 to n - 1; n must not be 0, as the remainder would be undefined.
  std::size_t below(std::size_t n) { return next() % n; }

 private:
  std::uint64_t state_;
};

// Picks the sequence length by the size of cp, then puts six bits in each continuation byte, high
// bits first: 0x3002 becomes E3 80 82. Surrogates and values above 0x10FFFF are not checked for,
// so callers pass real characters only.
void append_utf8(std::string &out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The words of a text, split at spaces.
std::vector<std::string> words_of(const std::string &text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    // Steps over the space. After the last word this passes the end of the text and stops the
    // loop. Two spaces in a row would yield an empty word, so the lists below use single ones,
    // also where two literals join.
    start = end + 1;
  }
  return words;
}

// Plain ASCII words only: the "ascii" input is drawn from this list, and word_text adds nothing
// but ASCII to it.
const std::vector<std::string> english_words = words_of(
    "the of and a to in is you that it he was for on are as with his "
    "they I at be this have from or one had by word but not what all "
    "were we when your can said there use an each which she do how "
    "their if will up other about out many then them these so some her "
    "would make like him into time has look two more write go see "
    "number no way could people my than first water been call who oil "
    "its now find long down day did get come made may part Rabbit "
    "Queen garden little");

const std::vector<std::string> german_words = words_of(
    "und die der sie das zu es nicht ich ein war in den so mit sich "
    "auf dem Alice wie aber noch hatte ganz sagte Königin Kaninchen "
    "Grinse-Katze schön groß Tür über Füße müssen hören Mädchen "
    "Schildkröte Hutmacher Märzhase Häschen Garten fürchterlich "
    "nämlich gewöhnlich Stück Größe können würde wäre Öffnung Übung "
    "äußerst dafür");

// Text of words from a list: spaces, now and then a comma or a full stop and
// a line break, capitals after a full stop.
std::string word_text(const std::vector<std::string> &words, std::size_t bytes,
                      std::uint64_t seed) {
  Rng rng(seed);
  std::string out;
  bool capital = true;
  // The size is tested between words only, so the result is at least the wanted size and may run
  // past it by a word and its separator.
  while (out.size() < bytes) {
    // A copy, so that the capital below does not change the shared list.
    std::string word = words[rng.below(words.size())];
    // Only a to z are raised. A word such as "über" starts with a lead byte outside that range and
    // keeps its small letter.
    if (capital && word[0] >= 'a' && word[0] <= 'z') {
      word[0] = static_cast<char>(word[0] - 'a' + 'A');
    }
    capital = false;
    out += word;
    // Two of the 20 values end a sentence, so about one word in ten is followed by a capital.
    const std::size_t r = rng.below(20);
    if (r == 0) {
      out += ".\n";
      capital = true;
    } else if (r == 1) {
      out += ", ";
    } else if (r == 2) {
      out += ". ";
      capital = true;
    } else {
      out += ' ';
    }
  }
  return out;
}

// Text of words drawn from an alphabet of code points.
std::string alphabet_text(const std::vector<std::uint32_t> &letters,
                          std::size_t bytes, std::uint64_t seed, bool spaces) {
  Rng rng(seed);
  std::string out;
  while (out.size() < bytes) {
    // Two to nine letters a word.
    const std::size_t length = 2 + rng.below(8);
    for (std::size_t i = 0; i < length; i++) {
      append_utf8(out, letters[rng.below(letters.size())]);
    }
    const std::size_t r = rng.below(12);
    // Without spaces, words run together and two draws in twelve add a stop of three bytes, so no
    // ASCII gets in.
    if (spaces) {
      out += r == 0 ? ". " : (r == 1 ? ",\n" : " ");
    } else if (r < 2) {
      append_utf8(out, r == 0 ? 0x3002 : 0x3001);  // ideographic stops
    }
  }
  return out;
}

std::vector<std::uint32_t> greek_letters() {
  std::vector<std::uint32_t> v;
  for (std::uint32_t cp = 0x03B1; cp <= 0x03C9; cp++) {
    v.push_back(cp);
    v.push_back(cp);  // small letters twice as often as capitals
  }
  for (std::uint32_t cp = 0x0391; cp <= 0x03A9; cp++) {
    // U+03A2 is unassigned, a gap between capital rho and capital sigma.
    if (cp != 0x03A2) {
      v.push_back(cp);
    }
  }
  // The accented small vowels lie outside the run of plain letters and are added once each.
  for (std::uint32_t cp :
       {0x03AC, 0x03AD, 0x03AE, 0x03AF, 0x03CC, 0x03CD, 0x03CE}) {
    v.push_back(cp);
  }
  return v;
}

std::vector<std::uint32_t> cyrillic_letters() {
  std::vector<std::uint32_t> v;
  for (std::uint32_t cp = 0x0430; cp <= 0x044F; cp++) {
    v.push_back(cp);
    v.push_back(cp);
  }
  for (std::uint32_t cp = 0x0410; cp <= 0x042F; cp++) {
    v.push_back(cp);
  }
  // Small and capital io stand apart from the two alphabetical runs.
  v.push_back(0x0451);
  v.push_back(0x0401);
  return v;
}

std::vector<std::uint32_t> cjk_letters() {
  std::vector<std::uint32_t> v;
  // The fixed seed gives the same letters on each call, so the "cjk" and "malformed" inputs share
  // one alphabet.
  Rng rng(7);
  for (int i = 0; i < 120; i++) {
    // Stays within U+4E00 to U+9DFF, three bytes each; a repeated draw just makes that letter more
    // frequent.
    v.push_back(0x4E00 + static_cast<std::uint32_t>(rng.below(0x5000)));
  }
  for (std::uint32_t cp = 0x3041; cp <= 0x3093; cp += 2) {
    v.push_back(cp);  // hiragana
  }
  return v;
}

// Well-formed pieces of several scripts with broken sequences between them:
// stray continuation bytes, cut sequences, 0xF8-0xFF, overlong forms,
// surrogates and values above U+10FFFF. Never an (overlong) zero.
std::string malformed_text(std::size_t bytes, std::uint64_t seed) {
  static const char *const broken[] = {"\x80",
                                       "\xBF",
                                       "\x9F\x9F",
                                       "\xC3",
                                       "\xC3 ",
                                       "\xE4\xB8",
                                       "\xF0\x9F\x98",
                                       "\xF8",
                                       "\xFE",
                                       "\xFF",
                                       "\xC1\x81",
                                       "\xE0\x81\x81",
                                       "\xF0\x80\x81\x81",
                                       "\xED\xA0\x80",
                                       "\xF4\x90\x80\x80",
                                       "\xC3\xA4\xA4",
                                       "\xF7\xBF\xBF\xBF"};
  Rng rng(seed);
  const std::vector<std::uint32_t> greek = greek_letters();
  const std::vector<std::uint32_t> cjk = cjk_letters();
  std::string out = "Begin ";
  while (out.size() < bytes) {
    switch (rng.below(5)) {
    case 0:
      // Pieces are joined without regard to their neighbours, so a cut "\xC3" followed by "\x80"
      // happens to form a whole character.
      out += broken[rng.below(sizeof broken / sizeof broken[0])];
      break;
    case 1:
      out += german_words[rng.below(german_words.size())];
      break;
    case 2:
      append_utf8(out, greek[rng.below(greek.size())]);
      append_utf8(out, greek[rng.below(greek.size())]);
      break;
    case 3:
      append_utf8(out, cjk[rng.below(cjk.size())]);
      break;
    default:
      out += english_words[rng.below(english_words.size())];
      out += ' ';
      break;
    }
  }
  return out;
}

std::string german_like_text(std::size_t bytes) {
  return word_text(german_words, bytes, 3);
}

// The first bytes of source, repeated as needed, cut to at most nominal
// bytes; a well-formed source is cut at a character boundary.
std::string cut(const std::string &source, std::size_t nominal, bool valid) {
  // Collects one byte more than nominal, so that out[nominal] shows whether the cut would split a
  // character. The source must not be empty, or the loop would never end.
  std::string out;
  while (out.size() < nominal + 1) {
    out.append(source, 0, nominal + 1 - out.size());
  }
  std::size_t end = nominal;
  if (valid) {
    // Backs up to the start of the split character. With nominal 64 and a three-byte character at
    // 62 to 64, end goes from 64 to 62. Malformed text skips this and keeps exactly nominal bytes.
    while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) {
      end--;
    }
  }
  out.resize(end);
  return out;
}

}  // namespace

std::string read_book(const std::string &path) {
  // Binary mode keeps line ends as they are in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return "";
  }
  std::string raw(std::istreambuf_iterator<char>(in), {});
  std::string book;
  for (char c : raw) {
    // Dropping single bytes cannot break a character: these three are ASCII, which never occurs
    // inside a multi-byte sequence.
    if (c != '\0' && c != '~' && c != '^') {
      book += c;
    }
  }
  return book;
}

// The book is labelled valid without a check, so book_text has to be well-formed UTF-8. Zero
// bytes, '~' and '^' are filtered by read_book, not here.
std::vector<Input> make_inputs(const std::string &book_text) {
  const std::size_t nominals[] = {64, 4096, 1048576};
  // More than the largest size plus the extra byte that cut() looks at, so generated texts are not
  // repeated.
  const std::size_t most = 1048576 + 64;
  std::string book = book_text;
  if (book.empty()) {
    book = german_like_text(most);
  } else if (book.size() > 4096) {
    // Skip the title page: start inside the first chapter, at a character.
    std::size_t start = 2048;
    while ((static_cast<unsigned char>(book[start]) & 0xC0) == 0x80) {
      start++;
    }
    // The skipped part moves to the end, so the book keeps its full length.
    book = book.substr(start) + book.substr(0, start);
  }
  const struct {
    const char *name;
    std::string source;
    bool valid;
  } classes[] = {
      {"book", book, true},
      {"ascii", word_text(english_words, most, 1), true},
      {"greek", alphabet_text(greek_letters(), most, 2, true), true},
      {"cyrillic", alphabet_text(cyrillic_letters(), most, 4, true), true},
      {"cjk", alphabet_text(cjk_letters(), most, 5, false), true},
      {"malformed", malformed_text(most, 6), false},
  };
  std::vector<Input> inputs;
  // Inputs come out class by class with sizes rising, and each smaller text is a prefix of the
  // larger ones of its class.
  for (const auto &c : classes) {
    for (std::size_t nominal : nominals) {
      inputs.push_back(
          {c.name, nominal, cut(c.source, nominal, c.valid), c.valid});
    }
  }
  return inputs;
}

// Works from the nominal size, so a text cut back to 62 bytes is still labelled 64B. The division
// drops remainders: 1536 would give 1KiB.
std::string size_label(std::size_t nominal) {
  if (nominal >= 1048576) {
    return std::to_string(nominal / 1048576) + "MiB";
  }
  if (nominal >= 1024) {
    return std::to_string(nominal / 1024) + "KiB";
  }
  return std::to_string(nominal) + "B";
}

}  // namespace bench_inputs
