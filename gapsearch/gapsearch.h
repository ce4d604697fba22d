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
constexpr int kept_occurances = 100;

// The bytes a text word may hold; every other byte is dropped. Tested over
// all 79 bytes, the final zero byte included.
extern const char allowedChars[79];

// The text word table: slot n holds the text's n-th word.
using Word_table = char[text_word_slots][text_word_bytes];

// The parsed pattern. A slot with a gap count above 0 stands for that many
// arbitrary text words; a slot with gap count 0 is a word to compare.
struct Gap_sentence {
  char words[pattern_slots][pattern_word_bytes];
  std::uint8_t gapsizes[pattern_slots];
  std::uint16_t length;  // slots in use
};

// 1 when one of the first arrSize bytes of checkInArr equals checkForVal.
unsigned short arrContains(char checkForVal, const char *checkInArr,
                           int arrSize);

struct Text_read_result {
  int word_count;      // words stored, at most text_word_slots
  bool word_cut;       // a word longer than 19 bytes kept its first 19
  bool words_dropped;  // words after the 30000th were not stored
};

// Reads fp to its end into words, which must be all zero.
Text_read_result read_text(std::FILE *fp, Word_table &words);

enum class Pattern_status { ok, too_many_slots, gap_too_long };

struct Pattern_read_result {
  Pattern_status status;
  bool word_cut;  // a pattern word longer than 49 bytes kept its first 49
};

// Reads gap_file to its end into gap_sentence, which must be all zero. A
// byte order mark at the start and one line ending (LF or CR LF) at the end
// are not part of the pattern.
Pattern_read_result read_pattern(std::FILE *gap_file,
                                 Gap_sentence &gap_sentence);

// The first position at or after occurance_index at which the whole pattern
// fits, or -1.
int find_occurance(const Word_table &words, const Gap_sentence &gap_sentence,
                   int occurance_index);

// Finds every position at which the pattern fits, in ascending order; keeps
// the first kept_occurances of them in sentence_occurances and their number
// in sentence_occurance_index. Returns the number of all positions.
int search(const Word_table &words, const Gap_sentence &gap_sentence,
           std::int32_t (&sentence_occurances)[kept_occurances],
           std::int32_t &sentence_occurance_index);

// Prints one line per position: the position, a tab, and the text words that
// the pattern covers there, the words of each gap in square brackets. Words
// at or beyond word_count (past the end of the text) are left out.
void print_occurance(std::FILE *out, const Word_table &words, int word_count,
                     const Gap_sentence &gap_sentence, int position);

// Prints the kept positions, then every further position that search
// counted beyond them.
void print_occurances(std::FILE *out, const Word_table &words, int word_count,
                      const Gap_sentence &gap_sentence,
                      const std::int32_t (&sentence_occurances)[kept_occurances],
                      std::int32_t sentence_occurance_index, int total);

// One warning line per kind of input that a limit cut.
void print_warnings(std::FILE *err, const Text_read_result &text,
                    const Pattern_read_result &pattern);

// The refusal for a pattern that cannot be represented, or null for ok.
const char *pattern_error_message(Pattern_status status);


// std::fopen, except that a path naming a directory counts as a file that
// cannot be opened: null, with nothing left open. (Opening a directory for
// reading succeeds on Linux, and reading it then fails without a word.)
std::FILE *open_data_file(const char *path, const char *mode);

#endif
