// SPDX-License-Identifier: MIT
#include "gapsearch.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "utf8.h"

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
      const void *found =
          std::memchr(p, lead[0], static_cast<std::size_t>(first - p));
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

// What the bytes of a stream show of its encoding, when it is not UTF-8:
// the first two bytes (a UTF-16 byte order mark), where its zero bytes
// stand, and whether any byte from 0x80 up is part of a valid UTF-8
// character (in a file of a single-byte code page, every such byte stands
// alone).
class Encoding_clues {
 public:
  void feed(const char *bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; i++) {
      take(static_cast<unsigned char>(bytes[i]));
    }
  }

  // The first zero byte's offset, -1 when there is none.
  long long first_zero() const { return first_zero_; }

  // Whether, in a stream of four bytes or more, the zero bytes stand at
  // three in four or more of the even or of the odd positions: text in
  // UTF-16 (mostly Latin letters).
  bool zero_bytes_show_utf16() const {
    const long long pairs = offset_ / 2;
    return pairs >= 2 &&
           (zeros_[0] * 4 >= pairs * 3 || zeros_[1] * 4 >= pairs * 3);
  }

  Pattern_encoding guess() const {
    if ((first_[0] == 0xFF && first_[1] == 0xFE) ||
        (first_[0] == 0xFE && first_[1] == 0xFF)) {
      return Pattern_encoding::utf16_byte_order_mark;
    }
    if (zero_bytes_show_utf16()) {
      return Pattern_encoding::utf16_zero_bytes;
    }
    if (first_zero_ < 0 && !utf8_character_seen_) {
      return Pattern_encoding::single_byte;
    }
    return Pattern_encoding::unknown;
  }

 private:
  void take(unsigned char b) {
    if (offset_ < 2) {
      first_[offset_] = b;
    }
    if (b == 0) {
      zeros_[offset_ % 2]++;
      if (first_zero_ < 0) {
        first_zero_ = offset_;
      }
    }
    offset_++;
    if (needed_ > 0) {
      if (b >= low_ && b <= high_) {
        low_ = 0x80;
        high_ = 0xBF;
        needed_--;
        utf8_character_seen_ |= needed_ == 0;
        return;
      }
      needed_ = 0;  // the character was cut short; b begins anew
    }
    low_ = 0x80;
    high_ = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      needed_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      needed_ = 2;
      low_ = b == 0xE0 ? 0xA0 : 0x80;
      high_ = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
      needed_ = 3;
      low_ = b == 0xF0 ? 0x90 : 0x80;
      high_ = b == 0xF4 ? 0x8F : 0xBF;
    }
  }

  long long offset_ = 0;
  unsigned char first_[2] = {};
  long long zeros_[2] = {};  // at even and at odd offsets
  long long first_zero_ = -1;
  int needed_ = 0;  // continuation bytes still to come
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;  // the range of the next continuation byte
  bool utf8_character_seen_ = false;
};

// Follows the bytes of a stream, in the order they are read, and keeps the
// offset of the first byte that is not valid UTF-8: what utf8nvalid rejects,
// surrogates and values above U+10FFFF. A character that the end of one
// block cuts is finished with the next.
class Utf8_scan {
 public:
  void feed(const char *bytes, std::size_t size) {
    clues_.feed(bytes, size);
    std::size_t i = 0;
    // pending_ never fills (a lead byte announces at most four bytes); the
    // bound says so to the compiler, which cannot see it.
    while (first_invalid_ < 0 && pending_size_ > 0 &&
           pending_size_ < sizeof pending_ && i < size) {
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
      const void *zero =
          bad == nullptr ? std::memchr(begin, 0, size - i) : nullptr;
      const char *valid_end = bad != nullptr ? bad
                              : zero != nullptr
                                  ? static_cast<const char *>(zero)
                                  : bytes + size;
      const char *outside = first_outside_unicode(begin, valid_end);
      if (outside != nullptr) {
        first_invalid_ = offset_ + (outside - bytes);
        break;
      }
      if (bad == nullptr) {
        i = static_cast<std::size_t>(valid_end - bytes) +
            (zero != nullptr ? 1 : 0);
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
      const bool whole = width > 1 && at + width < size &&
                         valid_character_size(bad, width) != 0;
      first_invalid_ =
          offset_ + static_cast<long long>(at + (whole ? width : 0));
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
  const Encoding_clues &clues() const { return clues_; }

 private:
  Encoding_clues clues_;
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
    return end_ - next_ > ahead
               ? static_cast<unsigned char>(block_[next_ + ahead])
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
        const void *found =
            std::memchr(block_ + next_, *stop,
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
      const std::size_t got =
          std::fread(block_ + end_, 1,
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

namespace {

// The bytes of the book between two separators, as far as they are kept to
// be shown: written straight into the table's shown bytes at the end of
// those in use, where they stay when they belong to a word.
struct Token {
  int size = 0;
  bool cut = false;

  void add(Text_table &text, const char *from, const char *to) {
    const std::size_t room = static_cast<std::size_t>(shown_word_bytes - size);
    std::size_t count = static_cast<std::size_t>(to - from);
    if (count > room) {
      count = room;
      cut = true;
    }
    std::memcpy(text.shown + text.shown_end + size, from, count);
    size += static_cast<int>(count);
  }
};

// Ends the token before a separator (a line feed when at_line_feed) or the
// end: it is the shown bytes of the word in slot word_index when it holds
// one (word_found), else one more run after the word before it.
void end_token(Text_table &text, Token &token, int word_index, bool word_found,
               bool at_line_feed) {
  char *bytes = text.shown + text.shown_end;
  if (at_line_feed && !token.cut && token.size > 0 &&
      bytes[token.size - 1] == '\r') {
    token.size--;
  }
  if (word_found && word_index < text_word_slots) {
    text.shown_at[word_index] = text.shown_end;
    text.shown_end += token.size;
    text.shown_size[word_index] = static_cast<std::uint8_t>(token.size);
    text.shown_cut[word_index] = token.cut ? word_shown_cut : 0;
  } else if (!word_found && word_index > 0 && token.size > 0) {
    // What follows the word before: its bytes come right after that word's.
    const int before = word_index - 1;
    int room = shown_between_bytes - text.between_size[before];
    const bool space = text.between_size[before] > 0 && room > 0;
    room -= space ? 1 : 0;
    const int kept = token.size < room ? token.size : room;
    if (space) {
      std::memmove(bytes + 1, bytes, static_cast<std::size_t>(kept));
      bytes[0] = ' ';
    }
    const int count = kept + (space ? 1 : 0);
    text.shown_end += count;
    text.between_size[before] =
        static_cast<std::uint8_t>(text.between_size[before] + count);
    if (token.cut || kept < token.size) {
      text.shown_cut[before] |= between_shown_cut;
    }
  }
  token.size = 0;
  token.cut = false;
}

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
  Token token;
  Block_input input(fp);
  const char *next;
  const char *end;
  while (input.next_block(next, end)) {
    // The bytes of the token being read begin here in this block; they are
    // kept when it ends, or at the end of the block.
    const char *token_begin = next;
    if (passing_over) {
      next = first_separator(next, end);
      passing_over = next == end;
    }
    while (next != end) {
      const unsigned char curr_char = static_cast<unsigned char>(*next++);
      if (byte_classes.of[curr_char] == separator) {
        filter.reset();
        token.add(text, token_begin, next - 1);
        if (token.size > 0 || token.cut) {
          end_token(text, token, word_index, word_found == 1,
                    curr_char == '\n');
        }
        if (curr_char == '\n') {
          line++;
          // A long run of line feeds is passed over a block at a time.
          while (end - next >= line_feed_run &&
                 std::memcmp(next, line_feeds.bytes, line_feed_run) == 0) {
            line += line_feed_run;
            next += line_feed_run;
          }
        }
        token_begin = next;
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
    token.add(text, token_begin, end);
  }
  end_token(text, token, word_index, word_found == 1, false);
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
    return (second == 0x80 &&
            ((third >= 0x80 && third <= 0x8A) || third == 0xAF)) ||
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
    word.changed |= (count == 0 && byte_classes.of[c] != lead) ||
                    (was_waiting && count != 2);
    if (count > 0 && !word.kept_cut) {
      if (word.kept_size + count <= pattern_word_bytes - 1) {
        std::memcpy(&word.kept[word.kept_size], kept,
                    static_cast<std::size_t>(count));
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

// Whether the character of width bytes at c may stand at a word's edge
// without a note: ASCII punctuation, guillemets, inverted marks, dashes,
// quotation marks and the ellipsis.
bool is_edge_punctuation(const unsigned char *c, std::size_t width) {
  if (width == 1) {
    return (c[0] >= 0x21 && c[0] <= 0x2F) || (c[0] >= 0x3A && c[0] <= 0x40) ||
           (c[0] >= 0x5B && c[0] <= 0x60) || (c[0] >= 0x7B && c[0] <= 0x7E);
  }
  if (width == 2) {
    return c[0] == 0xC2 &&
           (c[1] == 0xAB || c[1] == 0xBB || c[1] == 0xA1 || c[1] == 0xBF);
  }
  // U+2010-U+201F (dashes and quotation marks), U+2026, U+2039, U+203A
  return width == 3 && c[0] == 0xE2 && c[1] == 0x80 &&
         ((c[2] >= 0x90 && c[2] <= 0x9F) || c[2] == 0xA6 || c[2] == 0xB9 ||
          c[2] == 0xBA);
}

// Whether a dash or a quotation mark, which alone in a pattern stands for
// nothing the reader could have meant as a word or a gap.
bool is_dash_or_quote(const unsigned char *c, std::size_t width) {
  return (width == 1 && (c[0] == '-' || c[0] == '"' || c[0] == '\'')) ||
         (width == 2 && c[0] == 0xC2 && (c[1] == 0xAB || c[1] == 0xBB)) ||
         (width == 3 && c[0] == 0xE2 && c[1] == 0x80 &&
          ((c[2] >= 0x90 && c[2] <= 0x9F) || c[2] == 0xB9 || c[2] == 0xBA));
}

// Whether the reading of the written word changes what must match, so that
// the reader is told: a character dropped between kept ones (Alice's), other
// than an emphasis underscore, or one at an edge that is not punctuation
// (the é of Café); for a word of which nothing is kept, whether it holds
// more than dashes and quotation marks (an ellipsis, which is no gap).
bool reading_changes_match(const Pattern_word &word) {
  if (word.written_cut) {
    return word.changed;
  }
  const unsigned char *bytes =
      reinterpret_cast<const unsigned char *>(word.written);
  const std::size_t size = static_cast<std::size_t>(word.written_size);
  auto step_at = [&](std::size_t i) {
    const std::size_t width = valid_character_size(word.written + i, size - i);
    return width == 0 ? std::size_t{1} : width;
  };
  auto kept_at = [&](std::size_t i, std::size_t step) {
    return (step == 1 && byte_classes.of[bytes[i]] == single) ||
           (step == 2 && byte_classes.of[bytes[i]] == lead &&
            byte_classes.of[bytes[i + 1]] == trail);
  };
  std::size_t first_kept = size;
  std::size_t last_kept_end = 0;
  for (std::size_t i = 0; i < size; i += step_at(i)) {
    if (kept_at(i, step_at(i))) {
      first_kept = first_kept < i ? first_kept : i;
      last_kept_end = i + step_at(i);
    }
  }
  for (std::size_t i = 0; i < size; i += step_at(i)) {
    const std::size_t width = valid_character_size(word.written + i, size - i);
    if (kept_at(i, step_at(i))) {
      continue;
    }
    if (width == 0) {
      return true;
    }
    if (first_kept == size) {
      if (!is_dash_or_quote(bytes + i, width)) {
        return true;
      }
    } else if (i > first_kept && i < last_kept_end
                   ? bytes[i] != '_'
                   : !is_edge_punctuation(bytes + i, width)) {
      return true;
    }
  }
  return false;
}

void note_change(Pattern_read_result &result, const Pattern_word &word) {
  if (result.note_count == pattern_slots || !reading_changes_match(word)) {
    return;
  }
  Pattern_note &note = result.notes[result.note_count++];
  std::memcpy(note.written, word.written,
              static_cast<std::size_t>(word.written_size));
  note.written_size = word.written_size;
  note.written_cut = word.written_cut;
  note.vanished = word.kept_size == 0;
  std::memcpy(note.searched, word.kept,
              static_cast<std::size_t>(word.kept_size));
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
  const bool joins_gap =
      gap && slot_open && is_gap(gap_sentence, gap_sentence.length);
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
    gap_sentence.gapsizes[slot] = static_cast<std::uint8_t>(
        gap_sentence.gapsizes[slot] + word.underscores);
    return Pattern_status::ok;
  }
  std::memcpy(gap_sentence.words[slot], word.kept,
              static_cast<std::size_t>(word.kept_size));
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

namespace {

// Reads the rest of the stream, so that the scan sees all of it.
void read_to_the_end(Block_input &input) {
  const char *begin;
  const char *end;
  while (input.next_block(begin, end)) {
  }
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
  while (result.status == Pattern_status::ok && next_word(input, word)) {
    result.status = add_word(word, gap_sentence, slot_open, result);
  }
  read_to_the_end(input);
  if (input.error() != 0) {
    result.status = Pattern_status::read_error;
    result.error = input.error();
    return result;
  }
  // A pattern that is not UTF-8 was read in a way the reader did not write
  // it: whatever its words gave, it is refused.
  const Encoding_clues &clues = scan.clues();
  result.first_invalid_byte = scan.first_invalid();
  if (result.first_invalid_byte < 0 && clues.zero_bytes_show_utf16()) {
    result.first_invalid_byte = clues.first_zero();
  }
  if (result.first_invalid_byte >= 0) {
    result.status = Pattern_status::not_utf8;
    result.encoding = clues.guess();
    return result;
  }
  if (result.status != Pattern_status::ok) {
    return result;
  }
  if (slot_open) {
    gap_sentence.length++;
  }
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
    layout.width[slot] =
        is_gap(gap_sentence, slot) ? gap_sentence.gapsizes[slot] : 1;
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
  const unsigned char pattern_first =
      static_cast<unsigned char>(pattern_word[0]);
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
        !word_matches(text, gap_sentence.words[slot],
                      position + layout.offset[slot])) {
      return false;
    }
  }
  return true;
}

// The book's bytes of a run, and "…" after a run that went on.
void write_book_bytes(std::FILE *out, const char *bytes, int size, bool cut) {
  write_escaped(out, bytes, static_cast<std::size_t>(size), cut);
  if (cut) {
    std::fputs("\xE2\x80\xA6", out);
  }
}

// The fourth field: the book's text from the first covered word to the
// last, the words of each gap in square brackets.
void print_book_text(std::FILE *out, const Text_table &text,
                     const Gap_sentence &gap_sentence,
                     const Pattern_layout &layout, int position) {
  int previous = -1;  // the word written last
  bool written = false;
  for (int slot = 0; slot < gap_sentence.length; slot++) {
    const bool gap = is_gap(gap_sentence, slot);
    const int from = position + layout.offset[slot];
    const int wanted = from + layout.width[slot];
    const int to = wanted < text.word_count ? wanted : text.word_count;
    for (int word = from; word < to; word++) {
      if (previous >= 0) {
        std::fputc(' ', out);
        const bool between_cut =
            (text.shown_cut[previous] & between_shown_cut) != 0;
        if (text.between_size[previous] > 0 || between_cut) {
          write_book_bytes(
              out,
              text.shown + text.shown_at[previous] + text.shown_size[previous],
              text.between_size[previous], between_cut);
          std::fputc(' ', out);
        }
      }
      if (gap && word == from) {
        std::fputc('[', out);
      }
      write_book_bytes(out, text.shown + text.shown_at[word],
                       text.shown_size[word],
                       (text.shown_cut[word] & word_shown_cut) != 0);
      previous = word;
      written = true;
    }
    if (gap && to < wanted) {
      // Words that the end of the book leaves out.
      std::fputs(from >= to ? (written ? " [" : "[") : " ", out);
      std::fputs("\xE2\x80\xA6", out);
      written = true;
    }
    if (gap && (to > from || to < wanted)) {
      std::fputc(']', out);
    }
  }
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
    const bool gap = is_gap(gap_sentence, slot);
    if (from >= to && !gap) {
      continue;  // past the end of the text
    }
    if (!first_item) {
      std::fputc(' ', out);
    }
    first_item = false;
    if (from >= to) {
      std::fputs("[\xE2\x80\xA6]",
                 out);  // a gap with none of its words in the text
      continue;
    }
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
  std::fputc('\t', out);
  print_book_text(out, text, gap_sentence, layout, position);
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
  for (int occurance_index = lead; occurance_index < text.word_count;
       occurance_index++) {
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
    std::fputs(
        "Warnung: Der Text hat mehr als 30000 Wörter; die weiteren "
        "wurden nicht gelesen und nicht durchsucht.\n",
        err);
  }
  const char *lead_in = "Hinweis: Gesucht wird ";
  for (int k = 0; k < pattern.note_count; k++) {
    const Pattern_note &note = pattern.notes[k];
    if (note.vanished) {
      continue;
    }
    std::fputs(lead_in, err);
    lead_in = ", ";
    print_quoted(err, note.written, static_cast<std::size_t>(note.written_size),
                 note.written_cut);
    std::fprintf(err, " als \"%s\"", note.searched);
  }
  if (lead_in[0] == ',') {
    std::fputs(" (nur Buchstaben, Ziffern und Umlaute zählen, wie im Buch).\n",
               err);
  }
  lead_in = "Hinweis: Ohne Buchstaben und Ziffern fällt weg: ";
  for (int k = 0; k < pattern.note_count; k++) {
    const Pattern_note &note = pattern.notes[k];
    if (!note.vanished) {
      continue;
    }
    std::fputs(lead_in, err);
    lead_in = ", ";
    print_quoted(err, note.written, static_cast<std::size_t>(note.written_size),
                 note.written_cut);
  }
  if (lead_in[0] == ',') {
    std::fputs("; eine Lücke schreibt man nur mit _.\n", err);
  }
  for (int slot = 0; slot < gap_sentence.length; slot++) {
    if (is_gap(gap_sentence, slot)) {
      continue;
    }
    const char *word = gap_sentence.words[slot];
    if (pattern.word_cut[slot]) {
      std::fprintf(err,
                   "Warnung: Das Wort \"%s...\" des Musters ist länger als 49 "
                   "Bytes und wurde gekürzt; verglichen werden nur seine "
                   "ersten 19 Bytes, mit Wörtern des Textes, die länger als "
                   "19 Bytes sind.\n",
                   word);
    } else if (std::strlen(word) >= static_cast<std::size_t>(text_word_bytes)) {
      std::fprintf(err,
                   "Warnung: Das Wort \"%s\" des Musters ist länger als 19 "
                   "Bytes; verglichen werden nur seine ersten 19 Bytes, mit "
                   "Wörtern des Textes, die länger als 19 Bytes sind.\n",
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

constexpr int word_characters =
    pattern_word_bytes;  // a word has fewer characters than bytes

// The characters of a word of kept characters, in lower case, one number
// each (the byte, or 0xC3 and the second byte of an umlaut or ß); returns
// their count.
int lower_characters(const char *word, int (&out)[word_characters]) {
  int count = 0;
  for (int i = 0; word[i] != '\0' && count < word_characters; i++) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c == 0xC3 && word[i + 1] != '\0') {
      unsigned char second = static_cast<unsigned char>(word[++i]);
      if (second == 0x84 || second == 0x96 || second == 0x9C) {
        second = static_cast<unsigned char>(second + 0x20);  // Ä Ö Ü to ä ö ü
      }
      out[count++] = 0xC300 | second;
    } else {
      out[count++] = ascii_lower(c);
    }
  }
  return count;
}

// The word in lower case with ä, ö, ü written ae, oe, ue and ß written ss,
// so that both spellings of a word give the same bytes.
void transcribed(const char *word, char (&out)[2 * pattern_word_bytes]) {
  int characters[word_characters];
  const int count = lower_characters(word, characters);
  int size = 0;
  for (int k = 0; k < count; k++) {
    const char *spelled = nullptr;
    switch (characters[k]) {
    case 0xC3A4:
      spelled = "ae";
      break;
    case 0xC3B6:
      spelled = "oe";
      break;
    case 0xC3BC:
      spelled = "ue";
      break;
    case 0xC39F:
      spelled = "ss";
      break;
    default:
      break;
    }
    if (spelled != nullptr) {
      out[size++] = spelled[0];
      out[size++] = spelled[1];
    } else {
      out[size++] = static_cast<char>(characters[k]);
    }
  }
  out[size] = '\0';
}

// Whether one edit turns a into b: a character put in, left out, changed,
// or two neighbours swapped. a and b differ.
bool one_edit_apart(const int *a, int a_size, const int *b, int b_size) {
  if (a_size > b_size) {
    return one_edit_apart(b, b_size, a, a_size);
  }
  if (b_size - a_size > 1) {
    return false;
  }
  int front = 0;
  while (front < a_size && a[front] == b[front]) {
    front++;
  }
  int back = 0;
  while (back < a_size - front &&
         a[a_size - 1 - back] == b[b_size - 1 - back]) {
    back++;
  }
  if (a_size < b_size) {
    return front + back >= a_size;  // b has one character more
  }
  const int differing = a_size - front - back;
  return differing == 1 || (differing == 2 && a[front] == b[front + 1] &&
                            a[front + 1] == b[front]);
}

bool begins_upper(const char *word) {
  const unsigned char c = static_cast<unsigned char>(word[0]);
  const unsigned char second = static_cast<unsigned char>(word[1]);
  return (c >= 'A' && c <= 'Z') ||
         (c == 0xC3 && (second == 0x84 || second == 0x96 || second == 0x9C));
}

// A word of the book that the reader may have meant: where it stands first
// (in the spelling shown) and how often it stands in the book.
struct Suggestion {
  int position;
  int count;
  bool transcription;  // the same word with ss, ae, oe, ue for ß, ä, ö, ü or back
};

constexpr int suggestions_kept =
    256;  // distinct words looked at for one pattern word
constexpr int suggestions_shown = 3;  // of each kind

// The book's words that the pattern word may have meant, without regard to
// case; returns their number.
int suggestions_for(const Text_table &text, const char *word,
                    Suggestion (&found)[suggestions_kept]) {
  char key[2 * pattern_word_bytes];
  transcribed(word, key);
  int characters[word_characters];
  const int size = lower_characters(word, characters);
  const bool upper = begins_upper(word);
  int count = 0;
  for (int position = 0; position < text.word_count; position++) {
    if (text.word_cut[position]) {
      continue;
    }
    const char *book_word = text.words[position];
    char book_key[2 * pattern_word_bytes];
    transcribed(book_word, book_key);
    const bool transcription = std::strcmp(key, book_key) == 0;
    if (!transcription) {
      int book_characters[word_characters];
      const int book_size = lower_characters(book_word, book_characters);
      if (!one_edit_apart(characters, size, book_characters, book_size)) {
        continue;
      }
    }
    int k = 0;
    while (k < count &&
           utf8casecmp(text.words[found[k].position], book_word) != 0) {
      k++;
    }
    if (k < count) {
      found[k].count++;
      // The spelling shown begins in the case the pattern word begins in.
      if (begins_upper(text.words[found[k].position]) != upper &&
          begins_upper(book_word) == upper) {
        found[k].position = position;
      }
    } else if (count < suggestions_kept) {
      found[count++] = {position, 1, transcription};
    }
  }
  return count;
}

// Prints the most frequent of the suggestions of one kind, at most
// suggestions_shown; returns how many were printed.
int print_suggestions(std::FILE *err, const Text_table &text,
                      Suggestion (&found)[suggestions_kept], int count,
                      bool transcription, int printed) {
  int shown = 0;
  while (shown < suggestions_shown) {
    int best = -1;
    for (int k = 0; k < count; k++) {
      if (found[k].transcription == transcription && found[k].count > 0 &&
          (best < 0 || found[k].count > found[best].count)) {
        best = k;
      }
    }
    if (best < 0) {
      break;
    }
    std::fprintf(err, "%s\"%s\" (%d-mal)", printed + shown > 0 ? ", " : "",
                 text.words[found[best].position], found[best].count);
    found[best].count = 0;
    shown++;
  }
  return shown;
}

}  // namespace

void print_not_found(std::FILE *err, const Text_table &text,
                     const Gap_sentence &gap_sentence) {
  std::fputs("Hinweis: Das Muster passt an keiner Stelle des Buches.\n", err);
  bool missing = false;
  bool transcriptions = false;
  for (int slot = 0; slot < gap_sentence.length; slot++) {
    const char *word = gap_sentence.words[slot];
    if (is_gap(gap_sentence, slot) || in_text(text, word)) {
      continue;
    }
    missing = true;
    static Suggestion found[suggestions_kept];
    const int count = suggestions_for(text, word, found);
    std::fprintf(err, "Hinweis: \"%s\" steht nicht im Buch", word);
    if (count == 0) {
      std::fputs(", und kein Wort des Buches ist ihm ähnlich.\n", err);
      continue;
    }
    std::fputs("; gemeint ist vielleicht ", err);
    const int spelled = print_suggestions(err, text, found, count, true, 0);
    print_suggestions(err, text, found, count, false, spelled);
    std::fputs(".\n", err);
    transcriptions |= spelled > 0;
  }
  if (transcriptions) {
    std::fputs(
        "Hinweis: Die Suche hält ss und ß, ae und ä, oe und ö, ue und ü "
        "auseinander.\n",
        err);
  }
  if (!missing) {
    std::fputs(
        "Hinweis: Jedes Wort des Musters steht im Buch, aber nirgends in "
        "dieser Folge mit diesen Lücken.\n",
        err);
  }
}

void print_read_error(std::FILE *err, const char *path, int error) {
  std::fprintf(err, "Fehler: %s: Lesefehler: %s (Fehler %d des Systems)\n",
               path, std::strerror(error), error);
}

namespace {

// The refusal of a pattern that is not UTF-8, in lines that fit a terminal:
// where the first bad byte stands, what the bytes show the file to be, and
// how to save it as UTF-8.
void print_not_utf8(std::FILE *err, const char *path,
                    const Pattern_read_result &pattern) {
  std::fprintf(
      err,
      "Fehler: %s: kein gültiges UTF-8; das Muster wird nicht durchsucht.\n"
      "  Das erste ungültige Byte steht an Position %lld (von 0 an gezählt).\n",
      path, pattern.first_invalid_byte);
  const char *from = nullptr;
  switch (pattern.encoding) {
  case Pattern_encoding::utf16_byte_order_mark:
    std::fputs(
        "  Die Datei beginnt mit der Byte-Order-Mark von UTF-16: sie ist wohl als\n"
        "  UTF-16 gespeichert.\n",
        err);
    from = "UTF-16";
    break;
  case Pattern_encoding::utf16_zero_bytes:
    std::fputs(
        "  Fast jedes zweite Byte ist ein Nullbyte: die Datei ist wohl als UTF-16\n"
        "  gespeichert.\n",
        err);
    from = "UTF-16";
    break;
  case Pattern_encoding::single_byte:
    std::fputs(
        "  Jedes Byte ab 0x80 steht für sich allein: die Datei ist wohl in einer\n"
        "  Ein-Byte-Kodierung wie Latin-1 oder Windows-1252 gespeichert.\n",
        err);
    from = "WINDOWS-1252";
    break;
  case Pattern_encoding::unknown:
    break;
  }
  if (from == nullptr) {
    std::fputs(
        "  Abhilfe: die Datei im Editor mit der Kodierung UTF-8 speichern.\n",
        err);
    return;
  }
  const char *slash = std::strrchr(path, '/');
  const char *name = slash != nullptr ? slash + 1 : path;
  std::fprintf(
      err,
      "  Abhilfe: die Datei im Editor mit der Kodierung UTF-8 speichern, oder im\n"
      "  Datenverzeichnis umwandeln:\n"
      "    iconv -f %s -t UTF-8 %s > neu.txt\n"
      "    mv neu.txt %s\n",
      from, name, name);
}

}  // namespace

void print_pattern_refusal(std::FILE *err, const char *path,
                           const Pattern_read_result &pattern) {
  switch (pattern.status) {
  case Pattern_status::too_many_slots:
    std::fputs(
        "Fehler: Das Muster hat mehr als 100 Teile und kann nicht "
        "durchsucht werden.\n",
        err);
    break;
  case Pattern_status::gap_too_long:
    std::fputs(
        "Fehler: Eine Lücke im Muster hat mehr als 255 Unterstriche und "
        "kann nicht durchsucht werden.\n",
        err);
    break;
  case Pattern_status::no_word:
    std::fputs(
        "Fehler: Das Muster enthält kein Wort, nur Lücken oder nichts; "
        "es würde an jeder Stelle passen und wird nicht durchsucht.\n",
        err);
    break;
  case Pattern_status::read_error:
    print_read_error(err, path, pattern.error);
    break;
  case Pattern_status::not_utf8:
    print_not_utf8(err, path, pattern);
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

namespace {

// Whether the character of width bytes at c is a format control that
// reorders text on a terminal: U+061C, U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069.
bool is_reordering_control(const unsigned char *c, std::size_t width) {
  if (width == 2) {
    return c[0] == 0xD8 && c[1] == 0x9C;
  }
  return width == 3 && c[0] == 0xE2 &&
         ((c[1] == 0x80 &&
           (c[2] == 0x8E || c[2] == 0x8F || (c[2] >= 0xAA && c[2] <= 0xAE))) ||
          (c[1] == 0x81 && c[2] >= 0xA6 && c[2] <= 0xA9));
}

}  // namespace

void write_escaped(std::FILE *out, const char *bytes, std::size_t size,
                   bool cut) {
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
  for (std::size_t i = 0; i < size;) {
    const unsigned char *c = reinterpret_cast<const unsigned char *>(bytes + i);
    const std::size_t width = valid_character_size(bytes + i, size - i);
    const bool c1_control = width == 2 && c[0] == 0xC2 && c[1] < 0xA0;
    const bool escaped = c1_control || is_reordering_control(c, width);
    if (width == 0 || c[0] < 0x20 || c[0] == 0x7F || escaped) {
      const std::size_t count = escaped ? width : 1;
      for (std::size_t k = 0; k < count; k++) {
        std::fprintf(out, "\\x%02X", c[k]);
      }
      i += count;
    } else {
      std::fwrite(bytes + i, 1, width, out);
      i += width;
    }
  }
}

void print_quoted(std::FILE *out, const char *bytes, std::size_t size,
                  bool cut) {
  std::fputc('"', out);
  write_escaped(out, bytes, size, cut);
  std::fputs(cut ? "...\"" : "\"", out);
}
