#include "gapsearch.h"

#include <sys/stat.h>

#include "../libs/utf8.h"

const char allowedChars[79] =
    "aäbcdefghijklmnoöpqrstuüvwxyzAÄBCDEFGHIJKLMNOÖPQRSTUÜVWXYZß1234567890 \n";
static_assert(sizeof(allowedChars) == 79, "78 bytes of text and a zero byte");

std::FILE *open_data_file(const char *path, const char *mode) {
  std::FILE *file = std::fopen(path, mode);
  if (file == nullptr) {
    return nullptr;
  }
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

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

// A byte stream with a look-ahead of a few bytes, for the pattern reader:
// the space rule looks at the next byte, and the byte order mark and the
// final line ending need up to three.
class Pattern_input {
 public:
  explicit Pattern_input(std::FILE *file) : file_(file) {}

  int peek(int ahead) {
    while (count_ <= ahead) {
      buffered_[count_++] = std::fgetc(file_);
    }
    return buffered_[ahead];
  }

  int get() {
    int c = peek(0);
    for (int k = 1; k < count_; k++) {
      buffered_[k - 1] = buffered_[k];
    }
    count_--;
    return c;
  }

 private:
  std::FILE *file_;
  int buffered_[3] = {};
  int count_ = 0;
};

// Whether the pattern fits at a position whose first word already matched.
bool rest_fits(const Word_table &words, const Gap_sentence &gap_sentence,
               int occurance_index) {
  int text_offset = occurance_index + 1;
  for (int i = 1; i < gap_sentence.length; i++) {
    if (gap_sentence.gapsizes[i] > 0) {
      text_offset += gap_sentence.gapsizes[i];
      continue;
    }
    if (text_offset >= text_word_slots ||
        utf8casecmp(gap_sentence.words[i], words[text_offset]) != 0) {
      return false;
    }
    text_offset++;
  }
  return true;
}

// arrContains(b, allowedChars, 79) for every byte value b, worked out once,
// so that the text filter looks a byte up instead of scanning 79 bytes.
struct Allowed_bytes {
  unsigned short member[256];
  Allowed_bytes() : member() {
    for (int b = 0; b < 256; b++) {
      member[b] = arrContains(static_cast<char>(b), allowedChars, 79);
    }
  }
};

// The next byte of the stream, as std::fgetc gives it; without the stream
// lock where the platform offers that (the program reads on one thread).
inline int next_byte(std::FILE *fp) {
#if defined(_POSIX_C_SOURCE) || defined(__unix__)
  return getc_unlocked(fp);
#else
  return std::fgetc(fp);
#endif
}

}  // namespace

Text_read_result read_text(std::FILE *fp, Word_table &words) {
  Text_read_result result{};
  int word_index = 0;
  int character_index = 0;
  int word_found = 0;
  int c;
  static const Allowed_bytes allowed;
  while ((c = next_byte(fp)) != EOF) {
    const char curr_char = static_cast<char>(c);
    if (allowed.member[static_cast<unsigned char>(curr_char)] == 0) {
      continue;  // dropped bytes do not end a word
    }
    if (curr_char == ' ' || curr_char == '\n') {
      if (word_found == 1) {
        word_index++;
        character_index = 0;
        word_found = 0;
      }
      continue;
    }
    if (word_index == text_word_slots) {
      result.words_dropped = true;
      break;
    }
    if (character_index < text_word_bytes - 1) {
      words[word_index][character_index] = curr_char;
    } else {
      result.word_cut = true;
    }
    character_index++;
    word_found = 1;
  }
  result.word_count = word_index + word_found;
  return result;
}

Pattern_read_result read_pattern(std::FILE *gap_file,
                                 Gap_sentence &gap_sentence) {
  Pattern_read_result result{Pattern_status::ok, false};
  Pattern_input input(gap_file);
  int character_index = 0;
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
      if (character_index < pattern_word_bytes - 1) {
        gap_sentence.words[gap_sentence.length][character_index] = curr_char;
      } else {
        result.word_cut = true;
      }
      character_index++;
      word_found = 1;
    }
  }
  gap_sentence.length++;
  return result;
}

int find_occurance(const Word_table &words, const Gap_sentence &gap_sentence,
                   int occurance_index) {
  while (occurance_index < text_word_slots) {
    while (occurance_index < text_word_slots &&
           utf8casecmp(gap_sentence.words[0], words[occurance_index]) != 0) {
      occurance_index++;
    }
    if (occurance_index == text_word_slots) {
      return -1;
    }
    if (rest_fits(words, gap_sentence, occurance_index)) {
      return occurance_index;
    }
    occurance_index++;
  }
  return -1;
}

int search(const Word_table &words, const Gap_sentence &gap_sentence,
           std::int32_t (&sentence_occurances)[kept_occurances],
           std::int32_t &sentence_occurance_index) {
  int total = 0;
  sentence_occurance_index = 0;
  for (int position = find_occurance(words, gap_sentence, 0); position >= 0;
       position = find_occurance(words, gap_sentence, position + 1)) {
    if (sentence_occurance_index < kept_occurances) {
      sentence_occurances[sentence_occurance_index++] = position;
    }
    total++;
  }
  return total;
}

void print_occurance(std::FILE *out, const Word_table &words, int word_count,
                     const Gap_sentence &gap_sentence, int position) {
  std::fprintf(out, "%d\t", position);
  bool first_item = true;
  // Prints the words of slots [from, to) that lie within the text, as one
  // item of the line; in brackets for a gap.
  auto print_item = [&](int from, int to, bool gap) {
    if (to > word_count) {
      to = word_count;
    }
    if (from >= to) {
      return;
    }
    if (!first_item) {
      std::fputc(' ', out);
    }
    first_item = false;
    if (gap) {
      std::fputc('[', out);
    }
    for (int slot = from; slot < to; slot++) {
      if (slot > from) {
        std::fputc(' ', out);
      }
      std::fputs(words[slot], out);
    }
    if (gap) {
      std::fputc(']', out);
    }
  };
  print_item(position, position + 1, false);
  int text_offset = position + 1;
  for (int i = 1; i < gap_sentence.length; i++) {
    const int gapsize = gap_sentence.gapsizes[i];
    if (gapsize > 0) {
      print_item(text_offset, text_offset + gapsize, true);
      text_offset += gapsize;
    } else {
      print_item(text_offset, text_offset + 1, false);
      text_offset++;
    }
  }
  std::fputc('\n', out);
}

void print_occurances(std::FILE *out, const Word_table &words, int word_count,
                      const Gap_sentence &gap_sentence,
                      const std::int32_t (&sentence_occurances)[kept_occurances],
                      std::int32_t sentence_occurance_index, int total) {
  int last = -1;
  for (int k = 0; k < sentence_occurance_index; k++) {
    last = sentence_occurances[k];
    print_occurance(out, words, word_count, gap_sentence, last);
  }
  if (total > sentence_occurance_index) {
    for (int position = find_occurance(words, gap_sentence, last + 1);
         position >= 0;
         position = find_occurance(words, gap_sentence, position + 1)) {
      print_occurance(out, words, word_count, gap_sentence, position);
    }
  }
}

void print_warnings(std::FILE *err, const Text_read_result &text,
                    const Pattern_read_result &pattern) {
  if (text.word_cut) {
    std::fputs("Warnung: Ein Wort des Textes ist laenger als 19 Bytes und "
               "wurde gekuerzt.\n",
               err);
  }
  if (text.words_dropped) {
    std::fputs("Warnung: Der Text hat mehr als 30000 Woerter; die weiteren "
               "wurden nicht gelesen.\n",
               err);
  }
  if (pattern.word_cut) {
    std::fputs("Warnung: Ein Wort des Musters ist laenger als 49 Bytes und "
               "wurde gekuerzt.\n",
               err);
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
  case Pattern_status::ok:
    break;
  }
  return nullptr;
}
