// gapsearch: reports every word position of the book at which the sentence
// of the pattern file could stand, each underscore of the pattern standing
// for one missing word. The files lie in the data directory fixed at build
// time (GAPSEARCH_DATA_DIR).
#include <cstdio>

#include "gapsearch.h"

#ifndef GAPSEARCH_DATA_DIR
#error "GAPSEARCH_DATA_DIR must name the data directory"
#endif

int main(int argc, char **argv) {
  (void)argc;
  (void)argv;
  const char *const open_failed_message = "Datei konnte nicht geoeffnet werden.";
  static Word_table words = {};  // 600 kB, zero at start
  Gap_sentence gap_sentence = {};
  std::int32_t sentence_occurances[kept_occurances] = {};
  std::int32_t sentence_occurance_index = 0;

  // Both opens come first, so a missing text still leaves an empty debug
  // file. The two streams stay open until the program ends. A path that
  // names a directory counts as a file that cannot be opened.
  std::FILE *fpp = open_data_file(GAPSEARCH_DATA_DIR "/debug.txt", "w");
  std::FILE *fp = open_data_file(GAPSEARCH_DATA_DIR "/Alice_im_Wunderland.txt", "r");
  if (fpp == nullptr || fp == nullptr) {
    std::puts(open_failed_message);
    return -1;
  }
  const Text_read_result text = read_text(fp, words);

  std::FILE *gap_file = open_data_file(GAPSEARCH_DATA_DIR "/foovandrel.txt", "r");
  if (gap_file == nullptr) {
    std::puts(open_failed_message);
    return -1;
  }
  const Pattern_read_result pattern = read_pattern(gap_file, gap_sentence);
  std::fclose(gap_file);

  print_warnings(stderr, text, pattern);
  if (const char *error = pattern_error_message(pattern.status)) {
    std::fprintf(stderr, "%s\n", error);
    return -1;
  }

  const int total =
      search(words, gap_sentence, sentence_occurances, sentence_occurance_index);
  print_occurances(stdout, words, text.word_count, gap_sentence,
                   sentence_occurances, sentence_occurance_index, total);
  return 0;
}
