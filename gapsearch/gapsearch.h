// SPDX-License-Identifier: MIT
// The phases of the gap search program: read the text into a word table,
// read the gap pattern, search, print. Each phase works on streams and
// fixed-size tables that the caller owns, so it can be tested without files.
#ifndef GAPSEARCH_GAPSEARCH_H
#define GAPSEARCH_GAPSEARCH_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int text_word_slots = 30000;
constexpr int text_word_bytes = 20;  // 19 bytes and a terminator
constexpr int pattern_slots = 100;
constexpr int pattern_word_bytes = 50;  // 49 bytes and a terminator
constexpr int max_gap_size = 255;

// The bytes a word may hold: the letters with ä, ö, ü, Ä, Ö, Ü and ß, the
// digits, and the two separators space and line feed (the final zero byte
// is only the array's end). A character is kept only when all of its bytes
// are in the table, so ä (0xC3 0xA4) is kept and é (0xC3 0xA9) is dropped
// whole; every other byte, the zero byte included, is dropped without
// separating words.
extern const char allowedChars[79];

// 1 when one of the first arrSize bytes of checkInArr equals checkForVal.
unsigned short arrContains(char checkForVal, const char *checkInArr,
                           int arrSize);

// Of the book's bytes kept to be shown beside a match: the most kept of a
// word, and of what stands between it and the next word.
constexpr int shown_word_bytes = 48;
constexpr int shown_between_bytes = 24;

// Bits of Text_table::shown_cut: the word's bytes, or what stands after it,
// went on beyond what is kept.
constexpr std::uint8_t word_shown_cut = 1;
constexpr std::uint8_t between_shown_cut = 2;

// The text word table: slot n holds the text's n-th word, cut to at most 19
// bytes of whole characters when it is longer; word_cut remembers which
// words were cut, line the line of the book (from 1, counted by line feeds)
// on which each word begins. shown holds, word after word, the book's
// bytes to be shown: from shown_at[n], the shown_size[n] bytes between the
// separators around word n as the book has them (punctuation, quotes,
// underscores; a carriage return before a line feed left out), then the
// between_size[n] bytes of what stands after it before the next word
// without a letter or digit in it (a dash), such runs joined by one space.
// Only the bytes of the book's words are touched, so a short book costs
// little memory.
struct Text_table {
  char words[text_word_slots][text_word_bytes];
  bool word_cut[text_word_slots];
  std::int64_t
      line[text_word_slots];  // 64 bits: a book may have more than 2^31 lines
  // Room for every word's and what follows it, and for a token being read.
  char shown[text_word_slots * (shown_word_bytes + shown_between_bytes) +
             shown_word_bytes];
  std::int32_t shown_at[text_word_slots];
  std::uint8_t shown_size[text_word_slots];
  std::uint8_t between_size[text_word_slots];
  std::uint8_t shown_cut[text_word_slots];  // word_shown_cut, between_shown_cut
  int shown_end;                            // bytes of shown in use
  int word_count;      // words stored, at most text_word_slots
  bool words_dropped;  // words after the 30000th were not stored
  int read_error;  // errno of a failed read, 0 when the text was read to its end
};

// Reads fp into text, which must be all zero: to its end, or up to its
// 30000th word when a further word follows (words_dropped).
void read_text(std::FILE *fp, Text_table &text);

// The parsed pattern. A slot with a gap count above 0 stands for that many
// arbitrary text words; a slot with gap count 0 is a word to compare.
struct Gap_sentence {
  char words[pattern_slots][pattern_word_bytes];
  std::uint8_t gapsizes[pattern_slots];
  std::uint16_t length;  // slots in use
};

enum class Pattern_status {
  ok,
  too_many_slots,
  gap_too_long,
  no_word,
  read_error,
  not_utf8,  // the file is not UTF-8 (first_invalid_byte, encoding)
};

// What the bytes of a pattern that is not UTF-8 show it to be.
enum class Pattern_encoding {
  unknown,
  utf16_byte_order_mark,  // begins with FF FE or FE FF
  utf16_zero_bytes,       // zero bytes at (almost) every other position
  single_byte,  // every byte from 0x80 up stands alone (Latin-1, Windows-1252)
};

constexpr int written_word_bytes =
    64;  // what a message quotes of a written word

// A pattern word as written and as it is searched, when reading it changed
// what must match: bytes dropped inside the word (Alice's as Alices), or a
// word that vanished whole (an ellipsis). Punctuation at a word's edges
// (quotes, brackets, commas, full stops, dashes) and emphasis underscores
// get no note. The written bytes may hold any byte value.
struct Pattern_note {
  char written[written_word_bytes - 1];  // the first 63 bytes as written
  int written_size;
  bool written_cut;  // the word was longer than 63 bytes
  bool vanished;     // nothing of it is kept
  char searched[pattern_word_bytes];
};

struct Pattern_read_result {
  Pattern_status status;
  int error;                     // errno, for read_error
  bool word_cut[pattern_slots];  // the slot's word was longer than 49 bytes
  Pattern_note notes[pattern_slots];  // words the filter changed, in order
  int note_count;
  // Offset in the file (from 0) of the first byte that is not valid UTF-8
  // (or of the first zero byte, when the zero bytes show UTF-16), -1 when
  // the file is valid UTF-8; for not_utf8.
  long long first_invalid_byte;
  Pattern_encoding encoding;
};

// Reads gap_file to its end into gap_sentence, which must be all zero.
// Pattern words are separated by white space (space, line feed, tab,
// vertical tab, form feed, carriage return, and the Unicode spaces U+00A0,
// U+2000-U+200A, U+202F, U+205F and U+3000), runs of which count as one,
// and are kept as the text's words are: through the same filter of whole
// characters, cut at 49 bytes, so that underscores that mark emphasis in
// the book (_sehr_) are dropped as the book's are. A word of underscores
// alone (punctuation around them aside) is a gap of that many words, and
// gaps that follow one another are one gap. A byte order mark at the start
// is not part of the pattern. A file that is not UTF-8, or whose zero bytes
// show UTF-16, is refused (not_utf8) whatever it holds.
Pattern_read_result read_pattern(std::FILE *gap_file,
                                 Gap_sentence &gap_sentence);

// Every position at which the pattern fits, in ascending order, into
// sentence_occurances; returns their number. A position is where the
// pattern's first slot stands, so a pattern that begins with a gap of k
// words is found k words before its first word, and never before the text.
// Words are compared without regard to case; a text word that was cut
// matches a longer pattern word whose first 19 bytes (of whole characters)
// agree with it.
int search(const Text_table &text, const Gap_sentence &gap_sentence,
           std::int32_t (&sentence_occurances)[text_word_slots]);

// Prints one line per position, four fields separated by tabs: the
// position; the line of the book on which the word at that position stands;
// the text words that the pattern covers there, the words of each gap in
// square brackets; and the book's own text from the first covered word to
// the last, as shown (runs of spaces and line breaks as one space, the
// words that fill each gap in square brackets). In the third field words
// past the end of the text are left out, a gap with none of its words
// there is shown as "[…]", and a word that was cut is printed as its
// stored bytes followed by "…". In the fourth, a gap that the end cuts
// ends in "…", and a run of the book's bytes longer than it keeps ends in
// "…"; controls and bytes that are not UTF-8 are shown as \xNN. Stops at
// the first write that fails and returns its errno (EIO when it left none),
// 0 when every line was written.
int print_occurances(std::FILE *out, const Text_table &text,
                     const Gap_sentence &gap_sentence,
                     const std::int32_t (&sentence_occurances)[text_word_slots],
                     int sentence_occurance_index);

// Notes and warnings on what the user can change: a text of more than 30000
// words, pattern words whose reading changes what must match, pattern words
// longer than 19 bytes or cut at 49.
void print_warnings(std::FILE *err, const Text_table &text,
                    const Gap_sentence &gap_sentence,
                    const Pattern_read_result &pattern);

// The note for a search that found no place, so that an empty output does
// not read as if nothing ran, and why: each pattern word that stands
// nowhere in the book gets a line with the book's words it may have meant
// (up to three that are the same word with ss for ß, ae for ä, oe for ö,
// ue for ü or the other way round, then up to three words one edit away,
// the most frequent first); when every word stands in the book, a line
// says that they never stand in that order with those gaps.
void print_not_found(std::FILE *err, const Text_table &text,
                     const Gap_sentence &gap_sentence);

// The one line for a read error on the file at path: no end of file, so
// nothing read from it is searched.
void print_read_error(std::FILE *err, const char *path, int error);

// The one line that refuses a pattern that cannot be searched; nothing for
// ok. The file is named for a read error.
void print_pattern_refusal(std::FILE *err, const char *path,
                           const Pattern_read_result &pattern);

// ---------------------------------------------------------------------------
// UTF-8 in the program's messages

// The size of the character at s, of at most left bytes, when it is valid
// UTF-8 (utf8nvalid's rules, and no surrogate or value above U+10FFFF);
// 0 when the byte at s begins none.
std::size_t valid_character_size(const char *s, std::size_t left);

// Writes the size bytes at bytes in double quotes so that a terminal shows
// them as they are and standard error stays valid UTF-8: whole characters
// as they are; control characters (C0, DEL, C1), the format controls that
// reorder text (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069) and
// bytes that are not UTF-8 as \xNN (an escape as \x1B, a zero byte as \x00). When cut, the
// word went on: a character split at the end is left out, and "..." follows.
void print_quoted(std::FILE *out, const char *bytes, std::size_t size,
                  bool cut);

// The bytes as print_quoted shows them, without the quotes and the "...".
void write_escaped(std::FILE *out, const char *bytes, std::size_t size,
                   bool cut);

#endif
