// The program's phases on arbitrary files: read_text, read_pattern, search,
// find_occurance and print_occurances. Input: the text, the line "%%", then
// the pattern file; without that line the whole input serves as both. A text
// that begins with the byte 0x01 and a count byte c is the rest of the text
// repeated 64 * (c + 1) times, so that small inputs reach the word limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "gapsearch.h"

namespace {

std::FILE *open_bytes(const std::string &bytes) {
  // fmemopen takes a non-const buffer; the stream is opened for reading.
  std::FILE *file = fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "r");
  FUZZ_CHECK(file != nullptr);
  return file;
}

struct Tables {
  Word_table words;
  Gap_sentence gap_sentence;
};

// Checks the printed lines as they are written: each begins with its
// position and a tab, the positions rise, and there is one per match.
struct Output_check {
  long long last_position = -1;
  long long lines = 0;
  bool at_line_start = true;
  std::string number;
};

ssize_t check_output(void *cookie, const char *bytes, std::size_t size) {
  Output_check &check = *static_cast<Output_check *>(cookie);
  for (std::size_t i = 0; i < size; i++) {
    const char c = bytes[i];
    if (check.at_line_start) {
      if (c == '\t') {
        FUZZ_CHECK(!check.number.empty());
        const long long position = std::stoll(check.number);
        FUZZ_CHECK(position > check.last_position);
        FUZZ_CHECK(position < text_word_slots);
        check.last_position = position;
        check.lines++;
        check.number.clear();
        check.at_line_start = false;
      } else {
        FUZZ_CHECK(c >= '0' && c <= '9' && check.number.size() < 6);
        check.number += c;
      }
    } else if (c == '\n') {
      check.at_line_start = true;
    }
  }
  return static_cast<ssize_t>(size);
}

std::string expand_text(const std::string &text) {
  if (text.size() < 2 || text[0] != '\x01') {
    return text;
  }
  const std::size_t times = 64 * (static_cast<std::size_t>(static_cast<unsigned char>(text[1])) + 1);
  const std::string unit = text.substr(2);
  std::string expanded;
  for (std::size_t i = 0; i < times && expanded.size() < (1u << 20); i++) {
    expanded += unit;
  }
  return expanded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  const std::string separator = "\n%%\n";
  const std::size_t cut = input.find(separator);
  const std::string text =
      expand_text(cut == std::string::npos ? input : input.substr(0, cut));
  const std::string pattern =
      cut == std::string::npos ? input : input.substr(cut + separator.size());

  std::unique_ptr<Tables> tables(new Tables());  // all zero
  Word_table &words = tables->words;
  Gap_sentence &gap_sentence = tables->gap_sentence;

  std::FILE *text_file = open_bytes(text);
  const Text_read_result text_result = read_text(text_file, words);
  std::fclose(text_file);
  FUZZ_CHECK(text_result.word_count >= 0 && text_result.word_count <= text_word_slots);
  for (int slot = 0; slot < text_word_slots; slot++) {
    FUZZ_CHECK(words[slot][text_word_bytes - 1] == 0);  // at most 19 bytes
    if (slot >= text_result.word_count) {
      FUZZ_CHECK(words[slot][0] == 0);  // no holes, nothing after the text
    }
  }

  std::FILE *pattern_file = open_bytes(pattern);
  const Pattern_read_result pattern_result = read_pattern(pattern_file, gap_sentence);
  std::fclose(pattern_file);
  if (pattern_result.status != Pattern_status::ok) {
    FUZZ_CHECK(pattern_error_message(pattern_result.status) != nullptr);
    return 0;  // the program refuses such a pattern before searching
  }
  FUZZ_CHECK(gap_sentence.length >= 1 && gap_sentence.length <= pattern_slots);
  for (int slot = 0; slot < pattern_slots; slot++) {
    FUZZ_CHECK(gap_sentence.words[slot][pattern_word_bytes - 1] == 0);
    if (slot >= gap_sentence.length) {
      FUZZ_CHECK(gap_sentence.words[slot][0] == 0 && gap_sentence.gapsizes[slot] == 0);
    }
  }

  std::int32_t occurances[kept_occurances] = {};
  std::int32_t kept = -1;
  const int total = search(words, gap_sentence, occurances, kept);
  FUZZ_CHECK(kept >= 0 && kept <= kept_occurances);
  FUZZ_CHECK(total >= kept);
  FUZZ_CHECK(kept == (total < kept_occurances ? total : kept_occurances));
  for (int k = 0; k < kept; k++) {
    FUZZ_CHECK(occurances[k] >= 0 && occurances[k] < text_word_slots);
    FUZZ_CHECK(k == 0 || occurances[k] > occurances[k - 1]);
    FUZZ_CHECK(find_occurance(words, gap_sentence, occurances[k]) == occurances[k]);
  }

  Output_check output;
  cookie_io_functions_t functions = {nullptr, check_output, nullptr, nullptr};
  std::FILE *out = fopencookie(&output, "w", functions);
  FUZZ_CHECK(out != nullptr);
  print_occurances(out, words, text_result.word_count, gap_sentence, occurances,
                   kept, total);
  std::fclose(out);
  FUZZ_CHECK(output.at_line_start);
  FUZZ_CHECK(output.lines == total);
  return 0;
}
