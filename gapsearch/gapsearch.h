// SPDX-License-Identifier: MIT
// The phases of the gap search program: read the text into a word table,
// read the gap pattern, search, print. Each phase works on streams and
// fixed-size tables that the caller owns, so it can be tested without files.
#ifndef GAPSEARCH_GAPSEARCH_H
#define GAPSEARCH_GAPSEARCH_H

#include <cstdint>
#include <cstdio>

constexpr int text_word_slots = 30000;
constexpr int text_word_bytes = 20;  // 19 bytes and a terminator
constexpr int pattern_slots = 100;
constexpr int pattern_word_bytes = 50;  // 49 bytes and a terminator
constexpr int max_gap_size = 255;

// The bytes a text word may hold; every other byte is dropped. Tested over
// all 79 bytes, the final zero byte included.
extern const char allowedChars[79];

// 1 when one of the first arrSize bytes of checkInArr equals checkForVal.
unsigned short arrContains(char checkForVal, const char *checkInArr,
                           int arrSize);

// The text word table: slot n holds the text's n-th word, cut to 19 bytes
// when it is longer; word_cut remembers which words were cut.
struct Text_table {
  char words[text_word_slots][text_word_bytes];
  bool word_cut[text_word_slots];
  int word_count;      // words stored, at most text_word_slots
  bool words_dropped;  // words after the 30000th were not stored
};

// Reads fp to its end into text, which must be all zero.
void read_text(std::FILE *fp, Text_table &text);

// The parsed pattern. A slot with a gap count above 0 stands for that many
// arbitrary text words; a slot with gap count 0 is a word to compare.
struct Gap_sentence {
  char words[pattern_slots][pattern_word_bytes];
  std::uint8_t gapsizes[pattern_slots];
  std::uint16_t length;  // slots in use
};

enum class Pattern_status { ok, too_many_slots, gap_too_long, no_word };

struct Pattern_read_result {
  Pattern_status status;
  bool word_cut[pattern_slots];   // the slot's word was longer than 49 bytes
  bool zero_byte[pattern_slots];  // the slot's word holds a zero byte, where it ends
};

// Reads gap_file to its end into gap_sentence, which must be all zero. A
// byte order mark at the start and one line ending (LF or CR LF) at the end
// are not part of the pattern. A pattern whose word slots are all empty (or
// that has none) is no_word.
Pattern_read_result read_pattern(std::FILE *gap_file,
                                 Gap_sentence &gap_sentence);

// Where each slot of a pattern lies, in text words counted from the position
// at which the pattern begins: a gap passes its count of words, a word slot
// takes one. Matching and printing both walk the pattern through this.
struct Pattern_layout {
  int offset[pattern_slots];
  int width[pattern_slots];
  int first_word_slot;  // the first word slot, -1 when there is none
};

Pattern_layout layout_of(const Gap_sentence &gap_sentence);

// Whether the word of pattern slot `slot` matches text word `position`.
// Nothing matches at or after the text's last word, and an empty pattern
// word matches nothing. A text word that was cut matches a pattern word
// longer than 19 bytes whose first 19 bytes agree with it, without regard
// to case; otherwise the words are compared whole, without regard to case.
bool word_matches(const Text_table &text, const char *pattern_word,
                  int position);

// Whether the whole pattern fits at position.
bool fits_at(const Text_table &text, const Gap_sentence &gap_sentence,
             const Pattern_layout &layout, int position);

// Every position at which the pattern fits, in ascending order, into
// sentence_occurances; returns their number. A position is where the
// pattern's first slot stands, so a pattern that begins with a gap of k
// words is found k words before its first word, and never before the text.
int search(const Text_table &text, const Gap_sentence &gap_sentence,
           std::int32_t (&sentence_occurances)[text_word_slots]);

// Prints one line per position: the position, a tab, and the text words that
// the pattern covers there, the words of each gap in square brackets. Words
// past the end of the text are left out; a word that was cut is printed as
// its first 19 bytes followed by "…".
void print_occurance(std::FILE *out, const Text_table &text,
                     const Gap_sentence &gap_sentence,
                     const Pattern_layout &layout, int position);

void print_occurances(std::FILE *out, const Text_table &text,
                      const Gap_sentence &gap_sentence,
                      const std::int32_t (&sentence_occurances)[text_word_slots],
                      int sentence_occurance_index);

// Warnings on what the user can change: a text of more than 30000 words,
// pattern words that are empty, end at a zero byte, are longer than 19 bytes
// or were cut at 49.
void print_warnings(std::FILE *err, const Text_table &text,
                    const Gap_sentence &gap_sentence,
                    const Pattern_read_result &pattern);

// The refusal for a pattern that cannot be searched, or null for ok.
const char *pattern_error_message(Pattern_status status);

// Why a data file could not be opened.
enum class Open_failure {
  none,
  missing,
  no_permission,
  directory,
  not_regular,    // a FIFO, a device, a socket
  symbolic_link,  // the debug file is not opened through one
  several_links,  // the debug file has further hard links
  other,          // another error of the system, kept in error
};

struct Data_file {
  std::FILE *file;  // null when it could not be opened
  Open_failure failure;
  int error;  // errno, for Open_failure::other
};

enum class Data_file_use { read, debug };

// Opens a data file: the book or the pattern for reading, or the debug file
// for writing, created or emptied. Only a regular file counts as openable.
Data_file open_data_file(const char *path, Data_file_use use);

// Opens /dev/null on each of the descriptors 0 to 2 that is closed, so that
// no file opened later takes the place of standard output or standard
// error. False when that cannot be done.
bool open_standard_descriptors();

// Puts standard output and standard error into binary mode, so that the
// program writes the same bytes on every platform (Windows' text mode would
// write each LF as CR LF). Nothing to do where there is no text mode.
void binary_standard_streams();

// One line naming the file and why it could not be opened.
void print_open_failure(std::FILE *err, const char *path, const Data_file &file);

#endif
