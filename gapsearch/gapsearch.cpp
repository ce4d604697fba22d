// SPDX-License-Identifier: MIT
#include "gapsearch.h"

#include <cstring>

#include "../libs/utf8.h"

const char allowedChars[79] =
    "aäbcdefghijklmnoöpqrstuüvwxyzAÄBCDEFGHIJKLMNOÖPQRSTUÜVWXYZß1234567890 \n";
static_assert(sizeof(allowedChars) == 79, "78 bytes of text and a zero byte");

unsigned short arrContains(char checkForVal, const char *checkInArr,
                           int arrSize) {
  for (int i = 0; i < arrSize; i++) {
    if (checkInArr[i] == checkForVal) {
      return 1;
    }
  }
  return 0;
}

namespace {

// A stream read in blocks of its own, for both readers: byte by byte with a
// look-ahead of up to three bytes (the pattern's space rule, byte order mark
// and final line ending), and a quick pass over the rest of a word that has
// been cut, whatever its length.
class Block_input {
 public:
  // The block is left unset: only the bytes that a read filled are used.
  // cppcheck-suppress uninitMemberVar
  explicit Block_input(std::FILE *file) : file_(file) {}

  // The byte `ahead` places after the next one (0 to 2), or EOF.
  int peek(int ahead) {
    if (end_ - next_ <= ahead) {
      refill();
    }
    return end_ - next_ > ahead ? static_cast<unsigned char>(block_[next_ + ahead])
                                : EOF;
  }

  int get() {
    if (next_ == end_) {
      refill();
      if (next_ == end_) {
        return EOF;
      }
    }
    return static_cast<unsigned char>(block_[next_++]);
  }

  // Hands over all bytes not yet read as [begin, end), reading a block when
  // there are none; false at the end of the stream.
  bool next_block(const char *&begin, const char *&end) {
    if (next_ == end_) {
      refill();
      if (next_ == end_) {
        return false;
      }
    }
    begin = block_ + next_;
    end = block_ + end_;
    next_ = end_;
    return true;
  }

  // Passes over the bytes before the next one that is in stops (which is
  // left to be read), or up to the end.
  void skip_to_any(const char *stops) {
    while (peek(0) != EOF) {
      const char *first = block_ + end_;
      for (const char *stop = stops; *stop != '\0'; stop++) {
        const void *found = std::memchr(block_ + next_, *stop,
                                        static_cast<std::size_t>(first - (block_ + next_)));
        if (found != nullptr) {
          first = static_cast<const char *>(found);
        }
      }
      next_ = static_cast<int>(first - block_);
      if (next_ < end_) {
        return;
      }
    }
  }

 private:
  // Moves the unread bytes to the front and reads more after them.
  void refill() {
    const int left = end_ - next_;
    std::memmove(block_, block_ + next_, static_cast<std::size_t>(left));
    next_ = 0;
    end_ = left;
    while (!at_end_ && end_ < kept_ahead) {
      const std::size_t got = std::fread(block_ + end_, 1,
                                         sizeof block_ - static_cast<std::size_t>(end_), file_);
      if (got == 0) {
        at_end_ = true;  // end of file or a read error, which ends it alike
      }
      end_ += static_cast<int>(got);
    }
  }

  static constexpr int kept_ahead = 3;
  std::FILE *file_;
  char block_[1 << 16];
  int next_ = 0;
  int end_ = 0;
  bool at_end_ = false;
};

// What the text reader does with each byte value, inside a word or between
// words, worked out once from arrContains(b, allowedChars, 79), so that the
// filter is one look-up instead of a scan of 79 bytes.
enum Text_step : unsigned char {
  pass,        // a dropped byte, or a separator between words
  begin_word,  // an accepted byte after a separator
  add_byte,    // an accepted byte inside a word
  end_word,    // a space or line feed after a word
};

struct Text_steps {
  Text_step step[2][256];  // [inside a word][byte]
  Text_steps() : step() {
    for (int b = 0; b < 256; b++) {
      const bool accepted = arrContains(static_cast<char>(b), allowedChars, 79) != 0;
      const bool separator = b == ' ' || b == '\n';
      step[0][b] = accepted && !separator ? begin_word : pass;
      step[1][b] = !accepted ? pass : (separator ? end_word : add_byte);
    }
  }
};

// The first space or line feed in [begin, end), or end.
const char *first_separator(const char *begin, const char *end) {
  const std::size_t size = static_cast<std::size_t>(end - begin);
  const void *space = std::memchr(begin, ' ', size);
  const void *line_feed = std::memchr(begin, '\n', size);
  const char *first = end;
  if (space != nullptr) {
    first = static_cast<const char *>(space);
  }
  if (line_feed != nullptr && static_cast<const char *>(line_feed) < first) {
    first = static_cast<const char *>(line_feed);
  }
  return first;
}

unsigned char ascii_lower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool is_gap(const Gap_sentence &gap_sentence, int slot) {
  return gap_sentence.gapsizes[slot] > 0;
}

}  // namespace

void read_text(std::FILE *fp, Text_table &text) {
  int word_index = 0;
  // Stops at 19: the rest of a longer word is only remembered as a cut, so
  // that no count grows with the length of a word.
  int character_index = 0;
  int word_found = 0;
  // Inside a cut word, whose rest is passed over up to the next separator.
  bool passing_over = false;
  static const Text_steps steps;
  Block_input input(fp);
  const char *next;
  const char *end;
  while (input.next_block(next, end)) {
    if (passing_over) {
      next = first_separator(next, end);
      passing_over = next == end;
    }
    while (next != end) {
      const char curr_char = *next++;
      switch (steps.step[word_found][static_cast<unsigned char>(curr_char)]) {
      case pass:  // dropped bytes do not end a word
        break;
      case begin_word:
        if (word_index == text_word_slots) {
          text.words_dropped = true;
          text.word_count = word_index;
          return;
        }
        text.words[word_index][0] = curr_char;
        character_index = 1;
        word_found = 1;
        break;
      case add_byte:
        if (character_index < text_word_bytes - 1) {
          text.words[word_index][character_index] = curr_char;
          character_index++;
        } else {
          text.word_cut[word_index] = true;
          next = first_separator(next, end);
          passing_over = next == end;
        }
        break;
      case end_word:
        word_index++;
        character_index = 0;
        word_found = 0;
        break;
      }
    }
  }
  text.word_count = word_index + word_found;
}

Pattern_read_result read_pattern(std::FILE *gap_file,
                                 Gap_sentence &gap_sentence) {
  Pattern_read_result result{};
  Block_input input(gap_file);
  int character_index = 0;  // stops at 49, as in the text reader
  int word_found = 0;
  short file_read = 0;

  if (input.peek(0) == 0xEF && input.peek(1) == 0xBB && input.peek(2) == 0xBF) {
    input.get();
    input.get();
    input.get();
  }
  while (file_read == 0) {
    const int c = input.get();
    const bool final_line_end =
        (c == '\n' && input.peek(0) == EOF) ||
        (c == '\r' && input.peek(0) == '\n' && input.peek(1) == EOF);
    if (c == EOF || final_line_end) {
      file_read = 1;
      continue;
    }
    const char curr_char = static_cast<char>(c);
    std::uint8_t &gapsize = gap_sentence.gapsizes[gap_sentence.length];
    if (curr_char == '_') {
      if (gapsize == max_gap_size) {
        result.status = Pattern_status::gap_too_long;
        return result;
      }
      gapsize++;
    } else if (curr_char == ' ') {
      if (word_found == 1 || input.peek(0) != '_') {
        if (gap_sentence.length + 1 == pattern_slots) {
          result.status = Pattern_status::too_many_slots;
          return result;
        }
        gap_sentence.length++;
        word_found = 0;
        character_index = 0;
      }
    } else {
      if (curr_char == '\0') {
        result.zero_byte[gap_sentence.length] = true;
      }
      if (character_index < pattern_word_bytes - 1) {
        gap_sentence.words[gap_sentence.length][character_index] = curr_char;
        character_index++;
      } else {
        result.word_cut[gap_sentence.length] = true;
        input.skip_to_any("_ \n\r");  // the bytes that may do more than fill the word
      }
      word_found = 1;
    }
  }
  gap_sentence.length++;

  result.status = Pattern_status::no_word;
  for (int slot = 0; slot < gap_sentence.length; slot++) {
    if (!is_gap(gap_sentence, slot) && gap_sentence.words[slot][0] != '\0') {
      result.status = Pattern_status::ok;
    }
  }
  return result;
}

Pattern_layout layout_of(const Gap_sentence &gap_sentence) {
  Pattern_layout layout{};
  layout.first_word_slot = -1;
  int offset = 0;
  for (int slot = 0; slot < gap_sentence.length; slot++) {
    layout.offset[slot] = offset;
    layout.width[slot] = is_gap(gap_sentence, slot) ? gap_sentence.gapsizes[slot] : 1;
    if (layout.first_word_slot < 0 && !is_gap(gap_sentence, slot)) {
      layout.first_word_slot = slot;
    }
    offset += layout.width[slot];
  }
  return layout;
}

bool word_matches(const Text_table &text, const char *pattern_word,
                  int position) {
  if (position < 0 || position >= text.word_count || pattern_word[0] == '\0') {
    return false;
  }
  const char *text_word = text.words[position];
  // Words whose first bytes are ASCII and differ without regard to case
  // differ for utf8casecmp too; deciding them here spares most of its calls
  // in the first-word scan.
  const unsigned char pattern_first = static_cast<unsigned char>(pattern_word[0]);
  const unsigned char text_first = static_cast<unsigned char>(text_word[0]);
  if (pattern_first < 0x80 && text_first < 0x80 &&
      ascii_lower(pattern_first) != ascii_lower(text_first)) {
    return false;
  }
  if (!text.word_cut[position]) {
    return utf8casecmp(pattern_word, text_word) == 0;
  }
  // Only the first 19 bytes of the text word are known: a pattern word
  // matches when it is longer and begins with them.
  if (std::strlen(pattern_word) < text_word_bytes) {
    return false;
  }
  char prefix[text_word_bytes] = {};
  std::memcpy(prefix, pattern_word, text_word_bytes - 1);
  return utf8casecmp(prefix, text_word) == 0;
}

bool fits_at(const Text_table &text, const Gap_sentence &gap_sentence,
             const Pattern_layout &layout, int position) {
  if (position < 0) {
    return false;
  }
  for (int slot = 0; slot < gap_sentence.length; slot++) {
    if (!is_gap(gap_sentence, slot) &&
        !word_matches(text, gap_sentence.words[slot], position + layout.offset[slot])) {
      return false;
    }
  }
  return true;
}

int search(const Text_table &text, const Gap_sentence &gap_sentence,
           std::int32_t (&sentence_occurances)[text_word_slots]) {
  const Pattern_layout layout = layout_of(gap_sentence);
  if (layout.first_word_slot < 0) {
    return 0;
  }
  const char *first_word = gap_sentence.words[layout.first_word_slot];
  const int lead = layout.offset[layout.first_word_slot];
  int sentence_occurance_index = 0;
  // Each start position is tried once, so there are at most as many
  // positions as text words.
  for (int occurance_index = lead; occurance_index < text.word_count; occurance_index++) {
    if (word_matches(text, first_word, occurance_index) &&
        fits_at(text, gap_sentence, layout, occurance_index - lead)) {
      sentence_occurances[sentence_occurance_index++] = occurance_index - lead;
    }
  }
  return sentence_occurance_index;
}

void print_occurance(std::FILE *out, const Text_table &text,
                     const Gap_sentence &gap_sentence,
                     const Pattern_layout &layout, int position) {
  std::fprintf(out, "%d\t", position);
  bool first_item = true;
  for (int slot = 0; slot < gap_sentence.length; slot++) {
    const int from = position + layout.offset[slot];
    int to = from + layout.width[slot];
    if (to > text.word_count) {
      to = text.word_count;
    }
    if (from >= to) {
      continue;  // past the end of the text
    }
    if (!first_item) {
      std::fputc(' ', out);
    }
    first_item = false;
    const bool gap = is_gap(gap_sentence, slot);
    if (gap) {
      std::fputc('[', out);
    }
    for (int word = from; word < to; word++) {
      if (word > from) {
        std::fputc(' ', out);
      }
      std::fputs(text.words[word], out);
      if (text.word_cut[word]) {
        std::fputs("…", out);
      }
    }
    if (gap) {
      std::fputc(']', out);
    }
  }
  std::fputc('\n', out);
}

void print_occurances(std::FILE *out, const Text_table &text,
                      const Gap_sentence &gap_sentence,
                      const std::int32_t (&sentence_occurances)[text_word_slots],
                      int sentence_occurance_index) {
  const Pattern_layout layout = layout_of(gap_sentence);
  for (int k = 0; k < sentence_occurance_index; k++) {
    print_occurance(out, text, gap_sentence, layout, sentence_occurances[k]);
  }
}

namespace {

// The pattern as written around a slot: its word, or one underscore per
// word of its gap.
void print_slot(std::FILE *err, const Gap_sentence &gap_sentence, int slot) {
  if (!is_gap(gap_sentence, slot)) {
    std::fprintf(err, "\"%s\"", gap_sentence.words[slot]);
    return;
  }
  std::fputc('"', err);
  for (int k = 0; k < gap_sentence.gapsizes[slot]; k++) {
    std::fputs(k > 0 ? " _" : "_", err);
  }
  std::fputc('"', err);
}

}  // namespace

void print_warnings(std::FILE *err, const Text_table &text,
                    const Gap_sentence &gap_sentence,
                    const Pattern_read_result &pattern) {
  if (text.words_dropped) {
    std::fputs("Warnung: Der Text hat mehr als 30000 Woerter; die weiteren "
               "wurden nicht gelesen und nicht durchsucht.\n",
               err);
  }
  const int last = gap_sentence.length - 1;
  for (int slot = 0; slot <= last; slot++) {
    if (is_gap(gap_sentence, slot)) {
      continue;
    }
    const char *word = gap_sentence.words[slot];
    const std::size_t size = std::strlen(word);
    if (pattern.zero_byte[slot]) {
      if (size == 0) {
        std::fprintf(err, "Warnung: Der %d. Teil des Musters beginnt mit einem "
                          "Null-Byte und passt auf kein Wort des Textes.\n",
                     slot + 1);
      } else {
        std::fprintf(err, "Warnung: Das Wort \"%s\" des Musters endet an einem "
                          "Null-Byte; was danach steht, zaehlt nicht.\n",
                     word);
      }
    } else if (size == 0 && last > 0) {
      if (slot == 0) {
        std::fputs("Warnung: Das Muster beginnt mit einem Leerzeichen", err);
      } else if (slot == last) {
        std::fputs("Warnung: Das Muster endet mit einem Leerzeichen", err);
      } else {
        std::fputs("Warnung: Im Muster stehen zwei Leerzeichen hintereinander (nach ", err);
        print_slot(err, gap_sentence, slot - 1);
        std::fputc(')', err);
      }
      std::fputs("; das leere Wort dort passt auf kein Wort des Textes.\n", err);
    } else if (pattern.word_cut[slot]) {
      std::fprintf(err,
                   "Warnung: Das Wort \"%s...\" des Musters ist laenger als 49 "
                   "Bytes und wurde gekuerzt; verglichen werden nur seine "
                   "ersten 19 Bytes, mit Woertern des Textes, die laenger als "
                   "19 Bytes sind.\n",
                   word);
    } else if (size >= static_cast<std::size_t>(text_word_bytes)) {
      std::fprintf(err,
                   "Warnung: Das Wort \"%s\" des Musters ist laenger als 19 "
                   "Bytes; verglichen werden nur seine ersten 19 Bytes, mit "
                   "Woertern des Textes, die laenger als 19 Bytes sind.\n",
                   word);
    }
  }
}

const char *pattern_error_message(Pattern_status status) {
  switch (status) {
  case Pattern_status::too_many_slots:
    return "Fehler: Das Muster hat mehr als 100 Teile und kann nicht "
           "durchsucht werden.";
  case Pattern_status::gap_too_long:
    return "Fehler: Eine Luecke im Muster hat mehr als 255 Unterstriche und "
           "kann nicht durchsucht werden.";
  case Pattern_status::no_word:
    return "Fehler: Das Muster enthaelt kein Wort, nur Luecken oder nichts; "
           "es wuerde an jeder Stelle passen und wird nicht durchsucht.";
  case Pattern_status::ok:
    break;
  }
  return nullptr;
}

void print_open_failure(std::FILE *err, const char *path, const Data_file &file) {
  const char *reason = "";
  switch (file.failure) {
  case Open_failure::missing:
    reason = "Die Datei gibt es nicht.";
    break;
  case Open_failure::no_permission:
    reason = "Keine Berechtigung.";
    break;
  case Open_failure::directory:
    reason = "Das ist ein Verzeichnis, keine Datei.";
    break;
  case Open_failure::not_regular:
    reason = "Das ist keine gewoehnliche Datei (sondern etwa eine benannte "
             "Pipe oder ein Geraet).";
    break;
  case Open_failure::symbolic_link:
    reason = "Das ist eine symbolische Verknuepfung; die Debug-Datei wird "
             "nicht ueber eine Verknuepfung geoeffnet.";
    break;
  case Open_failure::several_links:
    reason = "Die Datei hat weitere harte Verknuepfungen (Namen) und wird "
             "darum nicht geleert.";
    break;
  case Open_failure::other:
    std::fprintf(err, "Fehler: %s: %s (Fehler %d des Systems)\n", path,
                 std::strerror(file.error), file.error);
    return;
  case Open_failure::none:
    return;
  }
  std::fprintf(err, "Fehler: %s: %s\n", path, reason);
}
