// SPDX-License-Identifier: MIT
#include "gapsearch.h"

#include <cerrno>
#include <cinttypes>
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

bool is_continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// In [begin, end), which utf8nvalid has passed, the first character that
// is a surrogate (U+D800-U+DFFF) or above U+10FFFF, which utf8nvalid lets
// pass but no UTF-8 text holds; null when there is none. Such a character
// begins with one of the lead bytes below, its second byte at or above the
// one given (every lead byte there has its continuation bytes).
const char *first_outside_unicode(const char *begin, const char *end) {
  static const unsigned char leads[][2] = {
      {0xED, 0xA0}, {0xF4, 0x90}, {0xF5, 0x80}, {0xF6, 0x80}, {0xF7, 0x80}};
  const char *first = end;
  for (const auto &lead : leads) {
    for (const char *p = begin; p < first;) {
      const void *found = std::memchr(p, lead[0], static_cast<std::size_t>(first - p));
      if (found == nullptr) {
        break;
      }
      const char *at = static_cast<const char *>(found);
      if (static_cast<unsigned char>(at[1]) >= lead[1]) {
        first = at;
        break;
      }
      p = at + 1;
    }
  }
  return first == end ? nullptr : first;
}

// Follows the bytes of a stream, in the order they are read, and keeps the
// offset of the first byte that is not valid UTF-8: what utf8nvalid rejects,
// surrogates and values above U+10FFFF. A character that the end of one
// block cuts is finished with the next.
class Utf8_scan {
 public:
  void feed(const char *bytes, std::size_t size) {
    std::size_t i = 0;
    // pending_ never fills (a lead byte announces at most four bytes); the
    // bound says so to the compiler, which cannot see it.
    while (first_invalid_ < 0 && pending_size_ > 0 && pending_size_ < sizeof pending_ &&
           i < size) {
      if (!is_continuation(bytes[i])) {
        first_invalid_ = pending_offset_;
        break;
      }
      pending_[pending_size_++] = bytes[i++];
      if (pending_size_ == utf8codepointcalcsize(pending_)) {
        if (valid_character_size(pending_, pending_size_) == 0) {
          first_invalid_ = pending_offset_;
        }
        pending_size_ = 0;
      }
    }
    while (first_invalid_ < 0 && i < size) {
      const char *begin = bytes + i;
      const char *bad = utf8nvalid(begin, size - i);
      // Valid up to bad, or else up to the end or a zero byte, which ends
      // utf8nvalid's string but is a character of the file like any other.
      const void *zero = bad == nullptr ? std::memchr(begin, 0, size - i) : nullptr;
      const char *valid_end = bad != nullptr ? bad
                              : zero != nullptr ? static_cast<const char *>(zero)
                                                : bytes + size;
      const char *outside = first_outside_unicode(begin, valid_end);
      if (outside != nullptr) {
        first_invalid_ = offset_ + (outside - bytes);
        break;
      }
      if (bad == nullptr) {
        i = static_cast<std::size_t>(valid_end - bytes) + (zero != nullptr ? 1 : 0);
        continue;
      }
      const std::size_t at = static_cast<std::size_t>(bad - bytes);
      const std::size_t width = utf8codepointcalcsize(bad);
      bool cut_by_the_end = width > 1 && at + width > size;
      for (std::size_t k = at + 1; cut_by_the_end && k < size; k++) {
        cut_by_the_end = is_continuation(bytes[k]);
      }
      if (cut_by_the_end) {
        pending_size_ = size - at;
        std::memcpy(pending_, bad, pending_size_);
        pending_offset_ = offset_ + static_cast<long long>(at);
        break;
      }
      // utf8nvalid names a whole character that a stray continuation byte
      // follows; that byte is the first one that is wrong.
      const bool whole = width > 1 && at + width < size && valid_character_size(bad, width) != 0;
      first_invalid_ = offset_ + static_cast<long long>(at + (whole ? width : 0));
    }
    offset_ += static_cast<long long>(size);
  }

  // At the end of the stream: a character cut short there is not valid.
  void finish() {
    if (first_invalid_ < 0 && pending_size_ > 0) {
      first_invalid_ = pending_offset_;
    }
    pending_size_ = 0;
  }

  long long first_invalid() const { return first_invalid_; }

 private:
  long long offset_ = 0;  // of the first byte of the next call
  long long first_invalid_ = -1;
  char pending_[4] = {};  // a character cut by the end of a block
  std::size_t pending_size_ = 0;
  long long pending_offset_ = 0;
};

// A stream read in blocks of its own, for both readers: byte by byte with a
// look-ahead of up to three bytes (the pattern's byte order mark and its
// Unicode spaces), and a quick pass over the rest of a word that has been
// cut, whatever its length. A read error ends the stream and is kept. When
// given a scan, every byte read is shown to it.
class Block_input {
 public:
  // The block is left unset: only the bytes that a read filled are used.
  // cppcheck-suppress uninitMemberVar
  explicit Block_input(std::FILE *file, Utf8_scan *scan = nullptr)
      : file_(file), scan_(scan) {}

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

 // errno of a read that failed, 0 while none has.
  int error() const { return error_; }

 private:
  // Moves the unread bytes to the front and reads more after them.
  // The first read that fails ends the stream, with its own errno: a later
  // read would set another (EIO after an ENOMEM).
  void refill() {
    const int left = end_ - next_;
    std::memmove(block_, block_ + next_, static_cast<std::size_t>(left));
    next_ = 0;
    end_ = left;
    while (!at_end_ && end_ < kept_ahead) {
      errno = 0;
      const std::size_t got = std::fread(block_ + end_, 1,
                                         sizeof block_ - static_cast<std::size_t>(end_), file_);
      const int read_errno = errno;
      if (scan_ != nullptr) {
        scan_->feed(block_ + end_, got);
      }
      end_ += static_cast<int>(got);
      if (std::ferror(file_) != 0) {
        error_ = read_errno != 0 ? read_errno : EIO;
        at_end_ = true;
      } else if (got == 0) {
        at_end_ = true;
      }
      if (at_end_ && scan_ != nullptr) {
        scan_->finish();
      }
    }
  }

  static constexpr int kept_ahead = 3;
  int error_ = 0;
  std::FILE *file_;
  Utf8_scan *scan_;
  char block_[1 << 16];
  int next_ = 0;
  int end_ = 0;
  bool at_end_ = false;
};

// The filter that the text and the pattern share. Each byte value falls in
// one class, worked out once from arrContains(b, allowedChars, 79).
enum Byte_class : unsigned char {
  dropped,    // not in the table, the zero byte included
  separator,  // space or line feed
  single,     // a letter or digit of one byte
  lead,       // 0xC3, the first byte of ä, ö, ü, Ä, Ö, Ü and ß
  trail,      // the second byte of one of them
};

struct Byte_classes {
  Byte_class of[256];
  Byte_classes() : of() {
    for (int b = 0; b < 256; b++) {
      const bool accepted =
          b != 0 && arrContains(static_cast<char>(b), allowedChars, 79) != 0;
      if (!accepted) {
        of[b] = dropped;
      } else if (b == ' ' || b == '\n') {
        of[b] = separator;
      } else if (b < 0x80) {
        of[b] = single;
      } else {
        of[b] = b == 0xC3 ? lead : trail;
      }
    }
  }
};

const Byte_classes byte_classes;

// Keeps whole characters only: a lead byte waits for its trail byte, and
// both are kept together or not at all. A trail byte without a lead byte
// just before it belongs to another character (0x9C of the quotation mark
// U+201C) and is dropped.
class Char_filter {
 public:
  // Takes the next byte of a word (not a separator); puts the kept bytes
  // into kept and returns their number, 0 to 2.
  int take(unsigned char byte, char (&kept)[2]) {
    const Byte_class cls = byte_classes.of[byte];
    const bool after_lead = waiting_;
    waiting_ = cls == lead;
    if (cls == single) {
      kept[0] = static_cast<char>(byte);
      return 1;
    }
    if (cls == trail && after_lead) {
      kept[0] = static_cast<char>(0xC3);
      kept[1] = static_cast<char>(byte);
      return 2;
    }
    return 0;
  }
  // At a separator or the end: a waiting lead byte is dropped.
  void reset() { waiting_ = false; }
  bool waiting() const { return waiting_; }

 private:
  bool waiting_ = false;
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

// Copies word into buffer, cut after at most limit bytes of whole kept
// characters (a kept character is one byte, or 0xC3 and one more); returns
// whether it was cut.
bool cut_word(const char *word, char *buffer, int limit) {
  int size = 0;
  while (word[size] != '\0') {
    const int width = static_cast<unsigned char>(word[size]) == 0xC3 ? 2 : 1;
    if (size + width > limit) {
      break;
    }
    size += width;
  }
  std::memcpy(buffer, word, static_cast<std::size_t>(size));
  buffer[size] = '\0';
  return word[size] != '\0';
}

}  // namespace

namespace {

constexpr int line_feed_run = 256;
// A run of line feeds to compare with, built at compile time: a std::string
// here would make the program load the C++ library at every start.
struct Line_feeds {
  char bytes[line_feed_run];
  constexpr Line_feeds() : bytes() {
    for (char &b : bytes) {
      b = '\n';
    }
  }
};
constexpr Line_feeds line_feeds;

}  // namespace

void read_text(std::FILE *fp, Text_table &text) {
  int word_index = 0;
  // Stops at 19: the rest of a longer word is only remembered as a cut, so
  // that no count grows with the length of a word.
  int character_index = 0;
  int word_found = 0;
  std::int64_t line = 1;
  // Inside a cut word, whose rest is passed over up to the next separator.
  bool passing_over = false;
  Char_filter filter;
  Block_input input(fp);
  const char *next;
  const char *end;
  while (input.next_block(next, end)) {
    if (passing_over) {
      next = first_separator(next, end);
      passing_over = next == end;
    }
    while (next != end) {
      const unsigned char curr_char = static_cast<unsigned char>(*next++);
      if (byte_classes.of[curr_char] == separator) {
        filter.reset();
        if (curr_char == '\n') {
          line++;
          // A long run of line feeds is passed over a block at a time.
          while (end - next >= line_feed_run &&
                 std::memcmp(next, line_feeds.bytes, line_feed_run) == 0) {
            line += line_feed_run;
            next += line_feed_run;
          }
        }
        if (word_found == 1) {
          word_index++;
          character_index = 0;
          word_found = 0;
        }
        continue;
      }
      char kept[2];
      const int count = filter.take(curr_char, kept);
      if (count == 0) {
        continue;  // dropped bytes do not end a word
      }
      if (word_found == 0) {
        if (word_index == text_word_slots) {
          text.words_dropped = true;
          text.word_count = word_index;
          text.read_error = 0;
          return;
        }
        text.line[word_index] = line;
        word_found = 1;
      }
      if (character_index + count <= text_word_bytes - 1) {
        std::memcpy(&text.words[word_index][character_index], kept,
                    static_cast<std::size_t>(count));
        character_index += count;
      } else {
        text.word_cut[word_index] = true;
        filter.reset();
        next = first_separator(next, end);
        passing_over = next == end;
      }
    }
  }
  text.word_count = word_index + word_found;
  text.read_error = input.error();
}

namespace {

// One pattern word as read: the bytes between white space.
struct Pattern_word {
  char written[written_word_bytes - 1];  // as written, cut to 63 bytes
  int written_size;
  bool written_cut;
  char kept[pattern_word_bytes];  // the bytes the filter keeps, cut at 49
  int kept_size;
  bool kept_cut;
  bool changed;     // the filter dropped a byte
  int underscores;  // how many, counted up to one more than a gap may have
};

// The byte order mark at the start of the file is not part of the pattern.
void skip_byte_order_mark(Block_input &input) {
  if (input.peek(0) == 0xEF && input.peek(1) == 0xBB && input.peek(2) == 0xBF) {
    input.get();
    input.get();
    input.get();
  }
}

// The size of the white space that begins with the byte c just read and
// the bytes after it, 0 when it begins none. The book holds no white space
// but spaces and line feeds, so any other can only come from where the
// sentence was copied (a tab, a no-break space) and separates words too.
int white_space_size(int c, Block_input &input) {
  switch (c) {
  case ' ':
  case '\n':
  case '\t':
  case '\v':
  case '\f':
  case '\r':
    return 1;
  case 0xC2:  // U+00A0
    return input.peek(0) == 0xA0 ? 2 : 0;
  case 0xE2: {  // U+2000-U+200A, U+202F, U+205F
    const int second = input.peek(0);
    const int third = input.peek(1);
    return (second == 0x80 && ((third >= 0x80 && third <= 0x8A) || third == 0xAF)) ||
                   (second == 0x81 && third == 0x9F)
               ? 3
               : 0;
  }
  case 0xE3:  // U+3000
    return input.peek(0) == 0x80 && input.peek(1) == 0x80 ? 3 : 0;
  default:
    return 0;
  }
}

// The bytes that may begin white space, where a pass over a cut word stops.
const char white_space_starts[] = " \n\t\v\f\r\xC2\xE2\xE3";

// Whether the byte c just read begins white space; if so, passes over the
// rest of it.
bool take_white_space(int c, Block_input &input) {
  const int size = white_space_size(c, input);
  for (int k = 1; k < size; k++) {
    input.get();
  }
  return size > 0;
}

// Reads the next word, passing over the white space before it; false when
// only white space was left. An underscore is one more byte that the
// filter drops, and is counted.
bool next_word(Block_input &input, Pattern_word &word) {
  word = Pattern_word{};
  int c = input.get();
  while (c != EOF && take_white_space(c, input)) {
    c = input.get();
  }
  if (c == EOF) {
    return false;
  }
  Char_filter filter;
  for (; c != EOF && !take_white_space(c, input); c = input.get()) {
    if (word.written_size < written_word_bytes - 1) {
      word.written[word.written_size++] = static_cast<char>(c);
    } else {
      word.written_cut = true;
    }
    if (c == '_') {
      word.underscores += word.underscores <= max_gap_size ? 1 : 0;
    }
    const bool was_waiting = filter.waiting();
    char kept[2];
    const int count = filter.take(static_cast<unsigned char>(c), kept);
    word.changed |= (count == 0 && byte_classes.of[c] != lead) || (was_waiting && count != 2);
    if (count > 0 && !word.kept_cut) {
      if (word.kept_size + count <= pattern_word_bytes - 1) {
        std::memcpy(&word.kept[word.kept_size], kept, static_cast<std::size_t>(count));
        word.kept_size += count;
      } else {
        word.kept_cut = true;
      }
    }
    if (word.kept_cut && word.written_cut) {
      // Nothing more is kept of this word, and it is a word whatever
      // follows: pass over the rest up to where white space may begin.
      input.skip_to_any(white_space_starts);
      filter.reset();
    }
  }
  word.changed |= filter.waiting();
  return true;
}

void note_change(Pattern_read_result &result, const Pattern_word &word) {
  if (result.note_count == pattern_slots) {
    return;
  }
  Pattern_note &note = result.notes[result.note_count++];
  std::memcpy(note.written, word.written, static_cast<std::size_t>(word.written_size));
  note.written_size = word.written_size;
  note.written_cut = word.written_cut;
  std::memcpy(note.searched, word.kept, static_cast<std::size_t>(word.kept_size));
}

// Puts a word into the sentence: underscores with no kept byte add to the
// gap in the current slot, other kept bytes make a word slot (underscores
// among them are emphasis, dropped as in the book). Returns the status that
// ends reading, or ok to go on.
Pattern_status add_word(const Pattern_word &word, Gap_sentence &gap_sentence,
                        bool &slot_open, Pattern_read_result &result) {
  const bool gap = word.underscores > 0 && word.kept_size == 0;
  if (!gap && word.kept_size == 0) {
    if (word.changed) {
      note_change(result, word);  // nothing of it is kept, as in the text
    }
    return Pattern_status::ok;
  }
  const bool joins_gap = gap && slot_open && is_gap(gap_sentence, gap_sentence.length);
  if (!joins_gap && slot_open) {
    if (gap_sentence.length + 1 == pattern_slots) {
      return Pattern_status::too_many_slots;
    }
    gap_sentence.length++;
  }
  slot_open = true;
  const int slot = gap_sentence.length;
  if (gap) {
    if (gap_sentence.gapsizes[slot] + word.underscores > max_gap_size) {
      return Pattern_status::gap_too_long;
    }
    gap_sentence.gapsizes[slot] =
        static_cast<std::uint8_t>(gap_sentence.gapsizes[slot] + word.underscores);
    return Pattern_status::ok;
  }
  std::memcpy(gap_sentence.words[slot], word.kept, static_cast<std::size_t>(word.kept_size));
  result.word_cut[slot] = word.kept_cut;
  if (word.changed) {
    note_change(result, word);
  }
  return Pattern_status::ok;
}

// ok when the sentence holds a word to search, else no_word.
Pattern_status verdict(const Gap_sentence &gap_sentence) {
  for (int slot = 0; slot < gap_sentence.length; slot++) {
    if (!is_gap(gap_sentence, slot)) {
      return Pattern_status::ok;
    }
  }
  return Pattern_status::no_word;
}

}  // namespace

Pattern_read_result read_pattern(std::FILE *gap_file,
                                 Gap_sentence &gap_sentence) {
  Pattern_read_result result{};
  Utf8_scan scan;
  Block_input input(gap_file, &scan);
  skip_byte_order_mark(input);
  bool slot_open = false;  // the slot at gap_sentence.length has been begun
  Pattern_word word;
  while (next_word(input, word)) {
    result.status = add_word(word, gap_sentence, slot_open, result);
    if (result.status != Pattern_status::ok) {
      return result;
    }
  }
  if (input.error() != 0) {
    result.status = Pattern_status::read_error;
    result.error = input.error();
    return result;
  }
  if (slot_open) {
    gap_sentence.length++;
  }
  result.first_invalid_byte = scan.first_invalid();
  result.status = verdict(gap_sentence);
  return result;
}

namespace {

// Where each slot of a pattern lies, in text words counted from the position
// at which the pattern begins: a gap passes its count of words, a word slot
// takes one. Matching and printing both walk the pattern through this.
struct Pattern_layout {
  int offset[pattern_slots];
  int width[pattern_slots];
  int first_word_slot;  // the first word slot, -1 when there is none
};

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

// Whether pattern_word matches the text word at position. Nothing matches
// before the text's first word or after its last.
bool word_matches(const Text_table &text, const char *pattern_word,
                  int position) {
  if (position < 0 || position >= text.word_count) {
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
  // Only the first bytes of the text word are known: a pattern word
  // matches when it is cut at the same place and begins with them.
  char prefix[text_word_bytes] = {};
  return cut_word(pattern_word, prefix, text_word_bytes - 1) &&
         utf8casecmp(prefix, text_word) == 0;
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

void print_occurance(std::FILE *out, const Text_table &text,
                     const Gap_sentence &gap_sentence,
                     const Pattern_layout &layout, int position) {
  std::fprintf(out, "%d\t%" PRId64 "\t", position, text.line[position]);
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

}  // namespace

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

int print_occurances(std::FILE *out, const Text_table &text,
                     const Gap_sentence &gap_sentence,
                     const std::int32_t (&sentence_occurances)[text_word_slots],
                     int sentence_occurance_index) {
  const Pattern_layout layout = layout_of(gap_sentence);
  for (int k = 0; k < sentence_occurance_index; k++) {
    errno = 0;
    print_occurance(out, text, gap_sentence, layout, sentence_occurances[k]);
    if (std::ferror(out) != 0) {
      return errno != 0 ? errno : EIO;  // the failed write's own reason
    }
  }
  return 0;
}

void print_warnings(std::FILE *err, const Text_table &text,
                    const Gap_sentence &gap_sentence,
                    const Pattern_read_result &pattern) {
  if (text.words_dropped) {
    std::fputs("Warnung: Der Text hat mehr als 30000 Woerter; die weiteren "
               "wurden nicht gelesen und nicht durchsucht.\n",
               err);
  }
  if (pattern.first_invalid_byte >= 0) {
    std::fprintf(err,
                 "Warnung: Das Muster ist kein gueltiges UTF-8 (das erste "
                 "ungueltige Byte steht an Position %lld der Datei, von 0 an "
                 "gezaehlt); Woerter mit solchen Bytes stehen so nicht im Buch. "
                 "Die Datei als UTF-8 speichern (etwa in einem Editor mit der "
                 "Kodierung UTF-8).\n",
                 pattern.first_invalid_byte);
  }
  if (pattern.note_count > 0) {
    std::fputs("Hinweis: Das Muster wird gelesen, wie das Buch gelesen wird "
               "(nur Buchstaben, Ziffern und Umlaute zaehlen): ",
               err);
    for (int k = 0; k < pattern.note_count; k++) {
      const Pattern_note &note = pattern.notes[k];
      std::fputs(k > 0 ? ", " : "", err);
      print_quoted(err, note.written, static_cast<std::size_t>(note.written_size),
                   note.written_cut);
      std::fprintf(err, " als \"%s\"", note.searched);
    }
    std::fputs(".\n", err);
  }
  for (int slot = 0; slot < gap_sentence.length; slot++) {
    if (is_gap(gap_sentence, slot)) {
      continue;
    }
    const char *word = gap_sentence.words[slot];
    if (pattern.word_cut[slot]) {
      std::fprintf(err,
                   "Warnung: Das Wort \"%s...\" des Musters ist laenger als 49 "
                   "Bytes und wurde gekuerzt; verglichen werden nur seine "
                   "ersten 19 Bytes, mit Woertern des Textes, die laenger als "
                   "19 Bytes sind.\n",
                   word);
    } else if (std::strlen(word) >= static_cast<std::size_t>(text_word_bytes)) {
      std::fprintf(err,
                   "Warnung: Das Wort \"%s\" des Musters ist laenger als 19 "
                   "Bytes; verglichen werden nur seine ersten 19 Bytes, mit "
                   "Woertern des Textes, die laenger als 19 Bytes sind.\n",
                   word);
    }
  }
}

namespace {

bool in_text(const Text_table &text, const char *word) {
  for (int position = 0; position < text.word_count; position++) {
    if (word_matches(text, word, position)) {
      return true;
    }
  }
  return false;
}

// The word with an umlaut at its start written as two letters, as the book
// writes capital umlauts (Äpfel and äpfel as Aepfel); false when it begins
// with none. Both spellings have the same number of bytes.
bool with_two_letter_umlaut(const char *word, char (&spelled)[pattern_word_bytes]) {
  if (static_cast<unsigned char>(word[0]) != 0xC3) {
    return false;
  }
  const char *letter = nullptr;
  switch (static_cast<unsigned char>(word[1])) {
  case 0x84:
  case 0xA4:
    letter = "Ae";
    break;
  case 0x96:
  case 0xB6:
    letter = "Oe";
    break;
  case 0x9C:
  case 0xBC:
    letter = "Ue";
    break;
  default:
    return false;
  }
  std::memcpy(spelled, word, sizeof spelled);
  std::memcpy(spelled, letter, 2);
  return true;
}

}  // namespace

void print_not_found(std::FILE *err, const Text_table &text,
                     const Gap_sentence &gap_sentence) {
  std::fputs("Hinweis: Das Muster passt an keiner Stelle des Buches.\n", err);
  for (int slot = 0; slot < gap_sentence.length; slot++) {
    const char *word = gap_sentence.words[slot];
    char spelled[pattern_word_bytes];
    if (!is_gap(gap_sentence, slot) && with_two_letter_umlaut(word, spelled) &&
        !in_text(text, word) && in_text(text, spelled)) {
      std::fprintf(err,
                   "Hinweis: Das Buch schreibt grosse Umlaute als zwei "
                   "Buchstaben: \"%s\" steht im Buch, \"%s\" nicht.\n",
                   spelled, word);
    }
  }
}

void print_read_error(std::FILE *err, const char *path, int error) {
  std::fprintf(err, "Fehler: %s: Lesefehler: %s (Fehler %d des Systems)\n", path,
               std::strerror(error), error);
}

void print_pattern_refusal(std::FILE *err, const char *path,
                           const Pattern_read_result &pattern) {
  switch (pattern.status) {
  case Pattern_status::too_many_slots:
    std::fputs("Fehler: Das Muster hat mehr als 100 Teile und kann nicht "
               "durchsucht werden.\n",
               err);
    break;
  case Pattern_status::gap_too_long:
    std::fputs("Fehler: Eine Luecke im Muster hat mehr als 255 Unterstriche und "
               "kann nicht durchsucht werden.\n",
               err);
    break;
  case Pattern_status::no_word:
    std::fputs("Fehler: Das Muster enthaelt kein Wort, nur Luecken oder nichts; "
               "es wuerde an jeder Stelle passen und wird nicht durchsucht.\n",
               err);
    break;
  case Pattern_status::read_error:
    print_read_error(err, path, pattern.error);
    break;
  case Pattern_status::ok:
    break;
  }
}

std::size_t valid_character_size(const char *s, std::size_t left) {
  if (left == 0) {
    return 0;
  }
  if (static_cast<unsigned char>(s[0]) < 0x80) {
    return 1;
  }
  const std::size_t size = utf8codepointcalcsize(s);
  if (size < 2 || size > left || utf8nvalid(s, size) != nullptr) {
    return 0;
  }
  utf8_int32_t cp = 0;
  utf8codepoint(s, &cp);
  return (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF ? 0 : size;
}

void print_quoted(std::FILE *out, const char *bytes, std::size_t size, bool cut) {
  if (cut) {
    // The last character may have lost bytes to the cut.
    std::size_t start = size;
    while (start > 0 && size - start < 3 && is_continuation(bytes[start - 1])) {
      start--;
    }
    if (start > 0 && static_cast<unsigned char>(bytes[start - 1]) >= 0xC0 &&
        utf8codepointcalcsize(bytes + start - 1) > size - (start - 1)) {
      size = start - 1;
    }
  }
  std::fputc('"', out);
  for (std::size_t i = 0; i < size;) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    const std::size_t width = valid_character_size(bytes + i, size - i);
    const bool c1_control = width == 2 && byte == 0xC2 &&
                            static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
    if (width == 0 || byte < 0x20 || byte == 0x7F || c1_control) {
      for (std::size_t k = 0; k < (c1_control ? 2u : 1u); k++) {
        std::fprintf(out, "\\x%02X", static_cast<unsigned char>(bytes[i + k]));
      }
      i += c1_control ? 2 : 1;
    } else {
      std::fwrite(bytes + i, 1, width, out);
      i += width;
    }
  }
  std::fputs(cut ? "...\"" : "\"", out);
}
