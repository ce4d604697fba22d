// SPDX-License-Identifier: MIT
// The program's phases on arbitrary files: read_text, read_pattern, search
// and print_occurances, with the pattern's slots and the printed lines
// checked against the reference of the program's rules (tests/reference). Input: the text, the line "%%", then
// the pattern file; without that line the whole input serves as both. A text
// that begins with the byte 0x01 and a count byte c is the rest of the text
// repeated 64 * (c + 1) times (up to 64 KiB), so that small inputs reach
// the word limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "gapsearch.h"
#include "reference/gapsearch_reference.h"
#include "utf8.h"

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
  std::memset(tables->text.line, 0, used * sizeof tables->text.line[0]);
  std::memset(tables->text.shown_at, 0, used * sizeof tables->text.shown_at[0]);
  std::memset(tables->text.shown_size, 0, used);
  std::memset(tables->text.between_size, 0, used);
  std::memset(tables->text.shown_cut, 0, used);
  tables->text.shown_end = 0;
  tables->text.read_error = 0;
  tables->text.word_count = 0;
  tables->text.words_dropped = false;
  std::memset(static_cast<void *>(&tables->gap_sentence), 0,
              sizeof tables->gap_sentence);
  return tables;
}

// Whether size bytes are all zero: the first is, and each equals the one
// after it.
bool all_zero(const void *bytes, std::size_t size) {
  const char *first = static_cast<const char *>(bytes);
  return size == 0 ||
         (first[0] == 0 && std::memcmp(first, first + 1, size - 1) == 0);
}

// The printed lines, collected in memory.
struct Printed {
  char *bytes = nullptr;
  std::size_t size = 0;
  ~Printed() { std::free(bytes); }
};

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
  const std::size_t times =
      64 * (static_cast<std::size_t>(static_cast<unsigned char>(part[1])) + 1);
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
  expand_text(cut == std::string_view::npos ? input : input.substr(0, cut),
              text);
  const std::string_view pattern = cut == std::string_view::npos
                                       ? input
                                       : input.substr(cut + separator.size());

  Tables *tables = fresh_tables();
  Text_table &text_table = tables->text;
  Gap_sentence &gap_sentence = tables->gap_sentence;

  std::FILE *text_file = open_bytes(text);
  read_text(text_file, text_table);
  std::fclose(text_file);
  FUZZ_CHECK(text_table.word_count >= 0 &&
             text_table.word_count <= text_word_slots);
  for (int slot = 0; slot < text_table.word_count; slot++) {
    FUZZ_CHECK(text_table.words[slot][text_word_bytes - 1] ==
               0);  // at most 19 bytes
  }
  // No holes, nothing after the text.
  const std::size_t unused =
      static_cast<std::size_t>(text_word_slots - text_table.word_count);
  FUZZ_CHECK(all_zero(text_table.words[text_table.word_count],
                      unused * text_word_bytes));
  FUZZ_CHECK(all_zero(&text_table.word_cut[text_table.word_count],
                      unused * sizeof(bool)));

  std::FILE *pattern_file = open_bytes(pattern);
  const Pattern_read_result pattern_result =
      read_pattern(pattern_file, gap_sentence);
  std::fclose(pattern_file);
  const gapsearch_reference::Pattern reference_pattern =
      gapsearch_reference::read_pattern(std::string(pattern));
  FUZZ_CHECK(static_cast<int>(pattern_result.status) ==
             static_cast<int>(reference_pattern.status));
  if (pattern_result.status != Pattern_status::ok) {
    return 0;  // the program refuses such a pattern before searching
  }
  // The notes quote the written words so that they stay valid UTF-8 and
  // free of control characters, whatever the pattern's bytes.
  Printed notes;
  std::FILE *err = open_memstream(&notes.bytes, &notes.size);
  FUZZ_CHECK(err != nullptr);
  print_warnings(err, text_table, gap_sentence, pattern_result);
  std::fclose(err);
  FUZZ_CHECK(
      gapsearch_reference::is_clean_text(std::string(notes.bytes, notes.size)));
  FUZZ_CHECK(gap_sentence.length == reference_pattern.slots.size());
  for (int slot = 0; slot < pattern_slots; slot++) {
    FUZZ_CHECK(gap_sentence.words[slot][pattern_word_bytes - 1] == 0);
    if (slot >= gap_sentence.length) {
      FUZZ_CHECK(gap_sentence.words[slot][0] == 0 &&
                 gap_sentence.gapsizes[slot] == 0);
      FUZZ_CHECK(!pattern_result.word_cut[slot]);
    } else {
      const gapsearch_reference::Slot &expected =
          reference_pattern.slots[static_cast<std::size_t>(slot)];
      FUZZ_CHECK(gap_sentence.gapsizes[slot] == expected.gap);
      FUZZ_CHECK(expected.word == gap_sentence.words[slot]);
    }
  }

  const int total = search(text_table, gap_sentence, tables->occurances);
  FUZZ_CHECK(total >= 0 && total <= text_table.word_count);
  Printed printed;
  std::FILE *out = open_memstream(&printed.bytes, &printed.size);
  FUZZ_CHECK(out != nullptr);
  print_occurances(out, text_table, gap_sentence, tables->occurances, total);
  std::fclose(out);
  const std::string expected =
      gapsearch_reference::output(text, std::string(pattern));
  FUZZ_CHECK(std::string_view(printed.bytes, printed.size) == expected);
  // Every line is valid UTF-8 (and holds no zero byte, which would end it here).
  FUZZ_CHECK(std::strlen(printed.bytes) == printed.size);
  FUZZ_CHECK(utf8valid(printed.bytes) == nullptr);
  return 0;
}
