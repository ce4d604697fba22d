// SPDX-License-Identifier: MIT
// The rules of the gap search program written out once more, as plainly as
// they can be and apart from the program's code: the book and the pattern
// as byte strings, words as std::string, the search as a walk over every
// start position with every slot compared, and the printed lines. The unit
// tests, the fuzz target and the README check (through
// gapsearch_reference_main.cpp) compare the program with this.
#ifndef GAPSEARCH_REFERENCE_H
#define GAPSEARCH_REFERENCE_H

#include <cstdio>
#include <string>
#include <vector>

namespace gapsearch_reference {

const std::size_t text_word_limit = 19;
const std::size_t pattern_word_limit = 49;
const std::size_t word_slots = 30000;
const std::size_t slot_limit = 100;
const int gap_limit = 255;

inline bool is_separator(unsigned char c) { return c == ' ' || c == '\n'; }

inline bool is_ascii_letter_or_digit(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

// The second bytes of ä ö ü Ä Ö Ü ß, whose first byte is 0xC3.
inline bool is_umlaut_trail(unsigned char c) {
  return c == 0xA4 || c == 0xB6 || c == 0xBC || c == 0x84 || c == 0x96 ||
         c == 0x9C || c == 0x9F;
}

// The characters of raw that a word keeps: ASCII letters and digits, and
// the seven two-byte letters; every other byte goes.
inline std::string kept_characters(const std::string &raw) {
  std::string kept;
  for (std::size_t i = 0; i < raw.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (is_ascii_letter_or_digit(c)) {
      kept += raw[i];
    } else if (c == 0xC3 && i + 1 < raw.size() &&
               is_umlaut_trail(static_cast<unsigned char>(raw[i + 1]))) {
      kept += raw.substr(i, 2);
      i++;
    }
  }
  return kept;
}

// The longest start of word of whole characters within limit bytes.
inline std::string cut_to(const std::string &word, std::size_t limit) {
  std::size_t size = 0;
  while (size < word.size()) {
    const std::size_t width =
        static_cast<unsigned char>(word[size]) == 0xC3 ? 2 : 1;
    if (size + width > limit) {
      break;
    }
    size += width;
  }
  return word.substr(0, size);
}

// Lower case of the kept characters.
inline std::string folded(const std::string &word) {
  std::string result = word;
  for (std::size_t i = 0; i < result.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(result[i]);
    if (c >= 'A' && c <= 'Z') {
      result[i] = static_cast<char>(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < result.size()) {
      const unsigned char next = static_cast<unsigned char>(result[i + 1]);
      if (next == 0x84 || next == 0x96 || next == 0x9C) {
        result[i + 1] = static_cast<char>(next + 0x20);  // Ä Ö Ü to ä ö ü
      }
      i++;
    }
  }
  return result;
}

struct Raw_word {
  std::string bytes;
  long long line;
  bool before_line_feed;  // a line feed ends it
};

// The runs of bytes between separators, each with its line (from 1).
inline std::vector<Raw_word> split(const std::string &bytes) {
  std::vector<Raw_word> words;
  long long line = 1;
  std::string current;
  long long current_line = 1;
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (is_separator(c)) {
      if (!current.empty()) {
        words.push_back({current, current_line, c == '\n'});
      }
      current.clear();
      line += c == '\n' ? 1 : 0;
      continue;
    }
    if (current.empty()) {
      current_line = line;
    }
    current += ch;
  }
  if (!current.empty()) {
    words.push_back({current, current_line, false});
  }
  return words;
}

const std::size_t shown_word_limit = 48;
const std::size_t shown_between_limit = 24;

// Bytes of the book kept to be shown: at most limit of them, and whether
// there were more.
struct Shown {
  std::string bytes;
  bool cut = false;
};

inline Shown shown_within(const std::string &bytes, std::size_t limit) {
  return {bytes.substr(0, limit), bytes.size() > limit};
}

struct Text_word {
  std::string word;  // cut to 19 bytes
  bool cut;
  long long line;
  std::string lower;  // word in lower case, for comparing
  Shown shown;        // the book's bytes between the separators around it
  // The runs without a letter or digit after it, before the next word,
  // joined by spaces (cut: one of them was longer than a word is kept).
  Shown between;
};

struct Text {
  std::vector<Text_word> words;  // at most 30000
  bool words_dropped = false;
};

inline Text read_text(const std::string &bytes) {
  Text text;
  for (Raw_word raw : split(bytes)) {
    const std::string kept = kept_characters(raw.bytes);
    // A carriage return before a line feed is part of the line break.
    if (raw.before_line_feed && raw.bytes.back() == '\r' &&
        raw.bytes.size() <= shown_word_limit) {
      raw.bytes.pop_back();
    }
    if (kept.empty()) {
      if (!text.words.empty() && !raw.bytes.empty()) {
        Shown &between = text.words.back().between;
        between.bytes += (between.bytes.empty() ? "" : " ") + raw.bytes;
        between.cut |= raw.bytes.size() > shown_word_limit;
      }
      continue;
    }
    if (text.words.size() == word_slots) {
      text.words_dropped = true;
      break;
    }
    const std::string word = cut_to(kept, text_word_limit);
    text.words.push_back({word,
                          word.size() < kept.size(),
                          raw.line,
                          folded(word),
                          shown_within(raw.bytes, shown_word_limit),
                          {}});
  }
  return text;
}

// In the program's order; read_error never comes up here, where nothing is
// read from a file.
enum class Status {
  ok,
  too_many_slots,
  gap_too_long,
  no_word,
  read_error,
  not_utf8
};

// The size of the UTF-8 character (RFC 3629) at i, 0 when none begins there.
inline std::size_t character_size(const std::string &text, std::size_t i) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    return 1;
  }
  std::size_t size = b >= 0xC2 && b <= 0xDF   ? 2
                     : b >= 0xE0 && b <= 0xEF ? 3
                     : b >= 0xF0 && b <= 0xF4 ? 4
                                              : 0;
  if (size == 0 || i + size > text.size()) {
    return 0;
  }
  unsigned long cp = b & (size == 2 ? 0x1Fu : size == 3 ? 0x0Fu : 0x07u);
  for (std::size_t k = 1; k < size; k++) {
    const unsigned char c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) {
      return 0;
    }
    cp = (cp << 6) | (c & 0x3Fu);
  }
  const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
  return cp < least[size] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF
             ? 0
             : size;
}

// The code point of the valid character of size bytes at i.
inline unsigned long code_point(const std::string &text, std::size_t i,
                                std::size_t size) {
  unsigned long cp =
      static_cast<unsigned char>(text[i]) & (size == 1   ? 0x7Fu
                                             : size == 2 ? 0x1Fu
                                             : size == 3 ? 0x0Fu
                                                         : 0x07u);
  for (std::size_t k = 1; k < size; k++) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
  }
  return cp;
}

// Whether a pattern file is refused as not UTF-8: a byte that begins no
// valid character, or, in a file of four bytes or more, zero bytes at three
// in four or more of the even or of the odd positions (UTF-16).
inline bool refused_as_not_utf8(const std::string &bytes) {
  std::size_t zeros[2] = {0, 0};
  for (std::size_t i = 0; i < bytes.size(); i++) {
    zeros[i % 2] += bytes[i] == '\0' ? 1 : 0;
  }
  const std::size_t pairs = bytes.size() / 2;
  if (pairs >= 2 && (zeros[0] * 4 >= pairs * 3 || zeros[1] * 4 >= pairs * 3)) {
    return true;
  }
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t size = character_size(bytes, i);
    if (size == 0) {
      return true;
    }
    i += size;
  }
  return false;
}

struct Slot {
  std::string word;  // kept bytes, cut to 49; empty for a gap
  int gap;           // 0 for a word
};

struct Pattern {
  Status status = Status::ok;
  std::vector<Slot> slots;
};

// The white space that separates pattern words, as UTF-8.
inline const std::vector<std::string> &pattern_white_space() {
  static const std::vector<std::string> spaces = [] {
    std::vector<std::string> list = {
        " ",  "\n",       "\t",           "\v",           "\f",
        "\r", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (char last = '\x80'; last <= '\x8A'; last++) {
      list.push_back(std::string("\xE2\x80") + last);  // U+2000 to U+200A
    }
    return list;
  }();
  return spaces;
}

// The pattern's words: every piece of white space becomes a space first.
inline std::vector<std::string> pattern_words(const std::string &bytes) {
  std::string spaced;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t width = 0;
    for (const std::string &space : pattern_white_space()) {
      if (bytes.compare(i, space.size(), space) == 0) {
        width = space.size();
      }
    }
    spaced += width > 0 ? " " : bytes.substr(i, 1);
    i += width > 0 ? width : 1;
  }
  std::vector<std::string> words;
  for (const Raw_word &raw : split(spaced)) {
    words.push_back(raw.bytes);
  }
  return words;
}

// A word of underscores with nothing kept beside them is a gap; the
// underscores of a word that keeps a character are dropped like any byte
// outside the filter (the book's emphasis, _sehr_).
inline Pattern read_pattern(std::string bytes) {
  Pattern pattern;
  if (refused_as_not_utf8(bytes)) {
    pattern.status = Status::not_utf8;
    return pattern;
  }
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    bytes.erase(0, 3);
  }
  for (const std::string &raw : pattern_words(bytes)) {
    int underscores = 0;
    std::string rest;
    for (char c : raw) {
      if (c == '_') {
        underscores++;
        rest += '\x01';  // dropped, and it stands between the bytes around it
      } else {
        rest += c;
      }
    }
    const std::string kept = kept_characters(rest);
    if (kept.empty() && underscores == 0) {
      continue;
    }
    const bool gap = kept.empty();
    if (gap && !pattern.slots.empty() && pattern.slots.back().gap > 0) {
      pattern.slots.back().gap += underscores;
    } else {
      if (pattern.slots.size() == slot_limit) {
        pattern.status = Status::too_many_slots;
        return pattern;
      }
      pattern.slots.push_back(
          {gap ? "" : cut_to(kept, pattern_word_limit), gap ? underscores : 0});
    }
    if (pattern.slots.back().gap > gap_limit) {
      pattern.status = Status::gap_too_long;
      return pattern;
    }
  }
  pattern.status = Status::no_word;
  for (const Slot &slot : pattern.slots) {
    if (slot.gap == 0) {
      pattern.status = Status::ok;
    }
  }
  return pattern;
}

// pattern_lower is the pattern word in lower case.
inline bool word_matches(const std::string &pattern_lower,
                         const Text_word &text_word) {
  if (!text_word.cut) {
    return pattern_lower == text_word.lower;
  }
  const std::string start = cut_to(pattern_lower, text_word_limit);
  return start.size() < pattern_lower.size() && start == text_word.lower;
}

// Every start position at which every word slot, counted from there past
// the gaps before it, stands on a text word that it matches.
inline std::vector<int> search(const Text &text, const Pattern &pattern) {
  std::vector<int> positions;
  if (pattern.status != Status::ok) {
    return positions;
  }
  std::vector<std::string> lower;
  for (const Slot &slot : pattern.slots) {
    lower.push_back(folded(slot.word));
  }
  for (std::size_t start = 0; start < text.words.size(); start++) {
    std::size_t at = start;
    bool fits = true;
    for (std::size_t k = 0; k < pattern.slots.size(); k++) {
      const Slot &slot = pattern.slots[k];
      if (slot.gap > 0) {
        at += static_cast<std::size_t>(slot.gap);
        continue;
      }
      if (at >= text.words.size() || !word_matches(lower[k], text.words[at])) {
        fits = false;
      }
      at++;
    }
    if (fits) {
      positions.push_back(static_cast<int>(start));
    }
  }
  return positions;
}

// Bytes as the program shows them: valid characters as they are; controls
// (C0, DEL, C1), the format controls that reorder text and bytes that begin
// no valid character as \xNN. Of cut bytes, a character that the cut split
// at the end is left out, and "…" follows; a byte from 0xF8 up begins no
// character at all, so the cut splits none there and it shows as \xNN.
inline std::string escaped(const Shown &shown) {
  std::string bytes = shown.bytes;
  if (shown.cut) {
    std::size_t start = bytes.size();
    while (start > 0 && bytes.size() - start < 3 &&
           (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80) {
      start--;
    }
    if (start > 0) {
      const unsigned char lead = static_cast<unsigned char>(bytes[start - 1]);
      const std::size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (lead >= 0xC0 && lead < 0xF8 && want > bytes.size() - (start - 1)) {
        bytes.resize(start - 1);
      }
    }
  }
  std::string out;
  char hex[8];
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t size = character_size(bytes, i);
    const unsigned long cp = size == 0 ? 0 : code_point(bytes, i, size);
    const bool control =
        size > 0 &&
        (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x61C ||
         cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069));
    if (size == 0 || control) {
      for (std::size_t k = 0; k < (size == 0 ? 1 : size); k++) {
        std::snprintf(hex, sizeof hex, "\\x%02X",
                      static_cast<unsigned char>(bytes[i + k]));
        out += hex;
      }
      i += size == 0 ? 1 : size;
    } else {
      out += bytes.substr(i, size);
      i += size;
    }
  }
  return out + (shown.cut ? "\xE2\x80\xA6" : "");
}

// The printed line for a position: position, tab, line, tab, the words the
// pattern covers within the text, each gap's in square brackets ("[…]" for
// a gap with none of its words in the text), tab, and the book's text from
// the first covered word to the last: each word's bytes as the book has
// them, the runs between words shown as one space with what stands there
// without a letter or digit, each gap in square brackets, and "…" for the
// words of a gap that the text's end leaves out.
inline std::string line_at(const Text &text, const Pattern &pattern,
                           int position) {
  std::string line =
      std::to_string(position) + "\t" +
      std::to_string(text.words[static_cast<std::size_t>(position)].line) +
      "\t";
  std::vector<std::string> items;
  std::string book;
  const std::size_t none = static_cast<std::size_t>(-1);
  std::size_t previous = none;
  std::size_t at = static_cast<std::size_t>(position);
  for (const Slot &slot : pattern.slots) {
    const std::size_t width =
        slot.gap > 0 ? static_cast<std::size_t>(slot.gap) : 1;
    std::string item;
    std::string
        before;  // what the book shows between the words before and this slot's
    std::string book_item;
    for (std::size_t k = at; k < at + width && k < text.words.size(); k++) {
      item += (item.empty() ? "" : " ") + text.words[k].word +
              (text.words[k].cut ? "\xE2\x80\xA6" : "");
      std::string separator;
      if (previous != none) {
        const Shown &between = text.words[previous].between;
        const Shown kept = {
            between.bytes.substr(0, shown_between_limit),
            between.cut || between.bytes.size() > shown_between_limit};
        separator =
            " " + (kept.bytes.empty() && !kept.cut ? "" : escaped(kept) + " ");
      }
      (k == at ? before : book_item) += separator;
      book_item += escaped(text.words[k].shown);
      previous = k;
    }
    const bool cut_by_the_end = at + width > text.words.size();
    at += width;
    if (slot.gap == 0) {
      items.push_back(item);
      book += before + book_item;
      continue;
    }
    items.push_back("[" + (item.empty() ? "\xE2\x80\xA6" : item) + "]");
    if (item.empty()) {
      book += (book.empty() ? "" : " ") + std::string("[\xE2\x80\xA6]");
    } else {
      book += before + "[" + book_item +
              (cut_by_the_end ? " \xE2\x80\xA6" : "") + "]";
    }
  }
  for (std::size_t k = 0; k < items.size(); k++) {
    line += (k > 0 ? " " : "") + items[k];
  }
  return line + "\t" + book + "\n";
}

// Whether text is valid UTF-8 by RFC 3629 (shortest forms, no surrogates,
// nothing above U+10FFFF) and holds no control character but the line feed:
// what the program's messages must be for any input.
inline bool is_clean_text(const std::string &text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if ((b < 0x20 && b != '\n') || b == 0x7F) {
        return false;
      }
      i++;
      continue;
    }
    std::size_t size = 0;
    unsigned long cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      size = 2;
      cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      size = 3;
      cp = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      size = 4;
      cp = b & 0x07u;
    } else {
      return false;
    }
    if (i + size > text.size()) {
      return false;
    }
    for (std::size_t k = 1; k < size; k++) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) {
        return false;
      }
      cp = (cp << 6) | (c & 0x3Fu);
    }
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[size] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF ||
        (cp >= 0x80 && cp <= 0x9F)) {
      return false;
    }
    i += size;
  }
  return true;
}

// Everything the program prints on standard output for the book and the
// pattern: nothing when the pattern is refused.
inline std::string output(const std::string &book,
                          const std::string &pattern_bytes) {
  const Text text = read_text(book);
  const Pattern pattern = read_pattern(pattern_bytes);
  std::string out;
  for (int position : search(text, pattern)) {
    out += line_at(text, pattern, position);
  }
  return out;
}

}  // namespace gapsearch_reference

#endif
