// SPDX-License-Identifier: MIT
// The program's phases on arbitrary files: read_text, read_pattern, search
// and print_occurances, with the positions checked against a plain walk of
// every start position. Input: the text, the line "%%", then
// the pattern file; without that line the whole input serves as both. A text
// that begins with the byte 0x01 and a count byte c is the rest of the text
// repeated 64 * (c + 1) times (up to 64 KiB), so that small inputs reach
// the word limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "gapsearch.h"
#include "utf8.h"

// The checks' own comparisons tell the fuzzer nothing about the program;
// left out of the coverage instrumentation, they cost little on texts of
// 30000 words.
#if defined(__clang__)
#define CHECK_CODE __attribute__((no_sanitize("coverage")))
#else
#define CHECK_CODE
#endif

namespace {

std::FILE *open_bytes(std::string_view bytes) {
  // fmemopen takes a non-const buffer; the stream is opened for reading.
  static char empty[1] = {};
  char *buffer = bytes.empty() ? empty : const_cast<char *>(bytes.data());
  std::FILE *file = fmemopen(buffer, bytes.size(), "r");
  FUZZ_CHECK(file != nullptr);
  return file;
}

struct Tables {
  Text_table text;
  Gap_sentence gap_sentence;
  std::int32_t occurances[text_word_slots];
};

// The tables, all zero. They are made once, and each input clears only the
// words the one before stored (nothing after them, as checked): a fresh
// 750 kB for each input cost more than everything else the target does.
Tables *fresh_tables() {
  static Tables *const tables = new Tables();
  const std::size_t used = static_cast<std::size_t>(tables->text.word_count);
  std::memset(tables->text.words, 0, used * text_word_bytes);
  std::memset(tables->text.word_cut, 0, used * sizeof(bool));
  tables->text.word_count = 0;
  tables->text.words_dropped = false;
  std::memset(static_cast<void *>(&tables->gap_sentence), 0, sizeof tables->gap_sentence);
  return tables;
}

// Whether size bytes are all zero: the first is, and each equals the one
// after it.
bool all_zero(const void *bytes, std::size_t size) {
  const char *first = static_cast<const char *>(bytes);
  return size == 0 || (first[0] == 0 && std::memcmp(first, first + 1, size - 1) == 0);
}

// Whether a pattern word stands for the text word at position, by the rules
// of the search, written out here on their own.
CHECK_CODE bool reference_match(const Text_table &text, const char *pattern_word, int position) {
  if (position >= text.word_count || pattern_word[0] == '\0') {
    return false;
  }
  // Two ASCII first bytes that differ in lower case decide without a call.
  const unsigned char pattern_first = static_cast<unsigned char>(pattern_word[0]);
  const unsigned char text_first = static_cast<unsigned char>(text.words[position][0]);
  if (pattern_first < 0x80 && text_first < 0x80 &&
      utf8lwrcodepoint(pattern_first) != utf8lwrcodepoint(text_first)) {
    return false;
  }
  if (!text.word_cut[position]) {
    return utf8casecmp(pattern_word, text.words[position]) == 0;
  }
  std::string prefix(pattern_word);
  if (prefix.size() <= 19) {
    return false;
  }
  prefix.resize(19);
  return utf8casecmp(prefix.c_str(), text.words[position]) == 0;
}

// Every start position at which each word slot, counted from there past
// the gaps before it, stands for its text word.
CHECK_CODE std::vector<int> reference_positions(const Text_table &text, const Gap_sentence &gap_sentence) {
  std::vector<int> positions;
  for (int start = 0; start < text.word_count; start++) {
    int offset = start;
    bool fits = true;
    for (int slot = 0; slot < gap_sentence.length && fits; slot++) {
      if (gap_sentence.gapsizes[slot] > 0) {
        offset += gap_sentence.gapsizes[slot];
      } else {
        fits = reference_match(text, gap_sentence.words[slot], offset++);
      }
    }
    if (fits) {
      positions.push_back(start);
    }
  }
  return positions;
}

// Checks the printed lines as they are written: each begins with its
// position and a tab, the positions rise, and there is one per match.
struct Output_check {
  long long word_count = 0;
  long long last_position = -1;
  long long lines = 0;
  bool at_line_start = true;
  std::string number;
};

CHECK_CODE ssize_t check_output(void *cookie, const char *bytes, std::size_t size) {
  Output_check &check = *static_cast<Output_check *>(cookie);
  std::size_t i = 0;
  while (i < size) {
    if (!check.at_line_start) {
      // The rest of the line is words; only its end matters here.
      const void *end = std::memchr(bytes + i, '\n', size - i);
      if (end == nullptr) {
        break;
      }
      i = static_cast<std::size_t>(static_cast<const char *>(end) - bytes) + 1;
      check.at_line_start = true;
      continue;
    }
    const char c = bytes[i++];
    if (c == '\t') {
      FUZZ_CHECK(!check.number.empty());
      const long long position = std::stoll(check.number);
      FUZZ_CHECK(position > check.last_position);
      FUZZ_CHECK(position < check.word_count);
      check.last_position = position;
      check.lines++;
      check.number.clear();
      check.at_line_start = false;
    } else {
      FUZZ_CHECK(c >= '0' && c <= '9' && check.number.size() < 6);
      check.number += c;
    }
  }
  return static_cast<ssize_t>(size);
}

// Enough for 30001 words of one byte and a separator, so the word limit is
// reached; larger texts reach no state that this size cannot, and reading
// them took most of the target's time.
const std::size_t expansion_limit = std::size_t{64} * 1024;

// Sets text to the text part of the input, expanded. The buffer is kept
// from input to input, which spares an allocation of up to 64 KiB each time.
void expand_text(std::string_view part, std::string &text) {
  text.clear();
  if (part.size() < 2 || part[0] != '\x01') {
    text.append(part);
    return;
  }
  const std::size_t times = 64 * (static_cast<std::size_t>(static_cast<unsigned char>(part[1])) + 1);
  const std::string_view unit = part.substr(2);
  for (std::size_t i = 0; i < times && text.size() < expansion_limit; i++) {
    text.append(unit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  const std::string_view separator = "\n%%\n";
  const std::size_t cut = input.find(separator);
  static std::string text;
  expand_text(cut == std::string_view::npos ? input : input.substr(0, cut), text);
  const std::string_view pattern =
      cut == std::string_view::npos ? input : input.substr(cut + separator.size());

  Tables *tables = fresh_tables();
  Text_table &text_table = tables->text;
  Gap_sentence &gap_sentence = tables->gap_sentence;

  std::FILE *text_file = open_bytes(text);
  read_text(text_file, text_table);
  std::fclose(text_file);
  FUZZ_CHECK(text_table.word_count >= 0 && text_table.word_count <= text_word_slots);
  for (int slot = 0; slot < text_table.word_count; slot++) {
    FUZZ_CHECK(text_table.words[slot][text_word_bytes - 1] == 0);  // at most 19 bytes
  }
  // No holes, nothing after the text.
  const std::size_t unused = static_cast<std::size_t>(text_word_slots - text_table.word_count);
  FUZZ_CHECK(all_zero(text_table.words[text_table.word_count], unused * text_word_bytes));
  FUZZ_CHECK(all_zero(&text_table.word_cut[text_table.word_count], unused * sizeof(bool)));

  std::FILE *pattern_file = open_bytes(pattern);
  const Pattern_read_result pattern_result = read_pattern(pattern_file, gap_sentence);
  std::fclose(pattern_file);
  if (pattern_result.status == Pattern_status::too_many_slots ||
      pattern_result.status == Pattern_status::gap_too_long) {
    FUZZ_CHECK(pattern_error_message(pattern_result.status) != nullptr);
    return 0;  // the program refuses such a pattern before searching
  }
  FUZZ_CHECK(gap_sentence.length >= 1 && gap_sentence.length <= pattern_slots);
  bool has_word = false;
  for (int slot = 0; slot < pattern_slots; slot++) {
    FUZZ_CHECK(gap_sentence.words[slot][pattern_word_bytes - 1] == 0);
    if (slot >= gap_sentence.length) {
      FUZZ_CHECK(gap_sentence.words[slot][0] == 0 && gap_sentence.gapsizes[slot] == 0);
      FUZZ_CHECK(!pattern_result.word_cut[slot]);
    } else if (gap_sentence.gapsizes[slot] == 0 && gap_sentence.words[slot][0] != 0) {
      has_word = true;
    }
  }
  FUZZ_CHECK(has_word == (pattern_result.status == Pattern_status::ok));

  const int total = search(text_table, gap_sentence, tables->occurances);
  FUZZ_CHECK(total >= 0 && total <= text_table.word_count);
  // A pattern without a word is refused by the program; the search itself
  // finds nothing for it.
  const std::vector<int> expected =
      has_word ? reference_positions(text_table, gap_sentence) : std::vector<int>();
  FUZZ_CHECK(static_cast<std::size_t>(total) == expected.size());
  for (int k = 0; k < total; k++) {
    FUZZ_CHECK(tables->occurances[k] == expected[static_cast<std::size_t>(k)]);
  }

  Output_check output;
  output.word_count = text_table.word_count;
  cookie_io_functions_t functions = {nullptr, check_output, nullptr, nullptr};
  std::FILE *out = fopencookie(&output, "w", functions);
  FUZZ_CHECK(out != nullptr);
  print_occurances(out, text_table, gap_sentence, tables->occurances, total);
  std::fclose(out);
  FUZZ_CHECK(output.at_line_start);
  FUZZ_CHECK(output.lines == total);
  return 0;
}
