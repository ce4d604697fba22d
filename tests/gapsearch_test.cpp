// SPDX-License-Identifier: MIT
// The phases of the gap search program on small in-memory inputs: the text
// reader's byte filter and word table, the pattern reader's slots, the search
// over all 30000 slots, and the printed lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data_files.h"
#include "gapsearch.h"
#include "program_fixtures.h"
#include "reference/gapsearch_reference.h"
#include "test_support.h"

namespace {

using program_fixtures::repeated_words;
using program_fixtures::worked_example;

// std::unique_ptr calls its deleter only for a non-null pointer, so the result of fopen, tmpfile
// or fopencookie can be wrapped at once and compared with nullptr afterwards; a failed open does
// not reach std::fclose.
struct File_closer {
  void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, File_closer>;

// An empty stream for reading and writing, removed when closed.
File temporary_stream() {
#if defined(_WIN32)
  // Windows' tmpfile creates its file in the root of the current drive,
  // which a user may not write, under names that test programs running side
  // by side share; this one lies in the temporary directory, with "D" for
  // deletion on close.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("gapsearch_test." + std::to_string(std::random_device()()) + ".tmp");
  // Opened in binary mode, since Windows' text mode would turn CR LF into a line feed on reading
  // and change the bytes that the carriage return cases depend on. The w+ creates the file empty
  // and lets the same stream be read back.
  return File(std::fopen(path.string().c_str(), "w+bD"));
#else
  return File(std::tmpfile());
#endif
}

// A stream holding exactly the given bytes, positioned at the start.
File stream_of(const std::string &bytes) {
  File file = temporary_stream();
  // The ASSERT_ macros return without a value and so cannot be used in a function that returns a
  // File. The failure is recorded with ADD_FAILURE instead, and the null File is handed back.
  if (file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return file;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file.get());
  // Does two jobs: it puts the position back to the first byte, and it is the repositioning call
  // that C requires on an update stream between writing and reading. Without it the reader would
  // start behind the bytes just written.
  std::rewind(file.get());
  return file;
}

// The tables live on the heap, zero at start.
struct Text {
  // Owned here, so a Text can be returned by value by moving one pointer while the table stays
  // where it is. The two operators let a test write *text and text->words as if it held the table
  // itself.
  std::unique_ptr<Text_table> table;
  const Text_table &operator*() const { return *table; }
  const Text_table *operator->() const { return table.get(); }
};

// Runs read_text over the bytes and keeps what it left in the table. The stream is closed on
// return, so later checks rest on the table alone. Nothing is asserted here: read_error and
// words_dropped are left for the test to look at, since some tests expect them set.
Text read_text_of(const std::string &bytes) {
  // std::make_unique value-initialises the table. stored_words depends on that start: it takes a
  // non-zero byte or a set cut mark in a slot past word_count as a stray write by the reader.
  Text text{std::make_unique<Text_table>()};
  File file = stream_of(bytes);
  read_text(file.get(), *text.table);
  return text;
}

// Keeps what read_pattern filled in together with what it returned, because the tests need both:
// the slots for matching, and the status, cut marks and encoding for the refusals and warnings.
struct Pattern {
  std::unique_ptr<Gap_sentence> sentence;
  Pattern_read_result result;
};

// Reads the pattern without judging the status, so that the refusal tests can use it as well as
// the matching ones. A test that needs an accepted pattern has to check result.status itself.
Pattern read_pattern_of(const std::string &bytes) {
  Pattern pattern{std::make_unique<Gap_sentence>(), {}};
  File file = stream_of(bytes);
  pattern.result = read_pattern(file.get(), *pattern.sentence);
  return pattern;
}

// The bytes of a fixed-size slot up to its last non-zero byte, so that a
// stored zero byte inside a word shows.
std::string slot_bytes(const char *slot, int size) {
  // Walks back from the end of the slot instead of forward to the first zero byte. A slot holding
  // "ab", a zero byte, "cd" and then padding stops at end = 5 and gives all five bytes, where
  // strlen would report 2 and hide the stray zero. A slot of nothing but zeros gives an empty
  // string.
  int end = size;
  while (end > 0 && slot[end - 1] == '\0') {
    end--;
  }
  return std::string(slot, end);
}

// The words stored, with "+" after each one marked as cut; also checks that
// the slots after word_count are untouched.
std::vector<std::string> stored_words(const Text &text) {
  std::vector<std::string> result;
  // Visits every slot of the table and not only the first word_count, because the second half of
  // the job is to notice writes beyond the words counted. Each such slot is reported on its own,
  // and the loop goes on.
  for (int n = 0; n < text_word_slots; n++) {
    const std::string word = slot_bytes(text->words[n], text_word_bytes);
    if (n < text->word_count) {
      // The mark becomes part of the compared string, so one comparison checks both the bytes and
      // the cut flag: "Geburtstagsgeschenk+" is a cut word and "Geburtstagsgeschenk" a whole one.
      // The reader drops a plus sign as it does other punctuation, so the mark cannot be mistaken
      // for text.
      result.push_back(word + (text->word_cut[n] ? "+" : ""));
    } else if (!word.empty() || text->word_cut[n]) {
      ADD_FAILURE() << "slot " << n << " after the text holds " << word;
    }
  }
  return result;
}

// A pattern slot in a form that can be compared and printed. A word slot has its word and gap 0; a
// gap slot has an empty word and the number of text words it stands for, so "sah _ _ den" is
// {"sah", 0}, {"", 2}, {"den", 0}.
struct Slot {
  std::string word;
  int gap;
  bool operator==(const Slot &other) const {
    return word == other.word && gap == other.gap;
  }
};

// GoogleTest finds this operator when an EXPECT_EQ on slots fails and prints them with it. Bytes
// outside printable ASCII, and the quote and backslash, come out as \xNN, so that a wrong or half
// character can be read in the failure message.
std::ostream &operator<<(std::ostream &out, const Slot &slot) {
  out << "{\"";
  // The loop variable is unsigned char on purpose. Where plain char is signed, the byte 0xC3 would
  // be negative, would pass as smaller than 0x20 and would be printed by %02X as FFFFFFC3, cut
  // short by the eight-byte buffer.
  for (unsigned char c : slot.word) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out << c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out << hex;
    }
  }
  return out << "\", gap " << slot.gap << "}";
}

// The slots in use; also checks that the slots beyond them are untouched.
std::vector<Slot> slots_of(const Gap_sentence &sentence) {
  std::vector<Slot> result;
  // Bounded by the length and by the array, so that a wrong length larger than pattern_slots shows
  // up in the comparison of lengths instead of making this helper read past the array.
  for (int k = 0; k < sentence.length && k < pattern_slots; k++) {
    result.push_back({slot_bytes(sentence.words[k], pattern_word_bytes),
                      sentence.gapsizes[k]});
  }
  // Starts where the used slots end. An empty word and a gap of 0 are what an untouched slot
  // holds, so a reader that began a slot and did not count it is caught here, for instance after
  // spaces at the end of a pattern.
  for (int k = sentence.length; k < pattern_slots; k++) {
    EXPECT_EQ(slot_bytes(sentence.words[k], pattern_word_bytes), "")
        << "slot " << k;
    EXPECT_EQ(sentence.gapsizes[k], 0) << "slot " << k;
  }
  return result;
}

// Wraps the array in a struct so that std::make_unique can put it on the heap as one object; with
// one four-byte entry for each text slot it is large for a stack frame. search needs room for as
// many positions as there are slots, since a one-word pattern can match at each of them.
struct Occurances {
  std::int32_t sentence_occurances[text_word_slots];
};

// Runs search and returns the positions it reported, in the order it wrote them. The comparisons
// with literal vectors therefore check the ascending order too, and not just which positions were
// found.
std::vector<int> search_of(const Text &text, const Pattern &pattern) {
  auto occurances = std::make_unique<Occurances>();
  // Fills the array with a value that cannot be a position: four bytes 0xAB make a negative
  // std::int32_t. If search counted a position without storing it, the test would see that number
  // and not a zero that looks like a match at the first word.
  std::memset(occurances.get(), 0xAB, sizeof *occurances);
  const int count =
      search(*text, *pattern.sentence, occurances->sentence_occurances);
  EXPECT_GE(count, 0);
  EXPECT_LE(count, text->word_count);
  std::vector<int> result;
  // The two checks above record a failure but do not stop the function, so the loop has its own
  // bound and stays inside the array even when the count is too large.
  for (int k = 0; k < count && k < text_word_slots; k++) {
    result.push_back(occurances->sentence_occurances[k]);
  }
  return result;
}

// Reads back everything written to a stream so far. The size is taken from the current position,
// so the stream has to stand at the end of its output when this is called. Reading leaves the
// position there again, which is why a second call on the same stream, as in a failure message,
// gives the same bytes.
std::string contents_of(std::FILE *file) {
  std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
  // Needed before the read for the position and also for the change from writing to reading, which
  // C allows on one stream only after a flush or a repositioning call.
  std::rewind(file);
  const std::size_t got = std::fread(&bytes[0], 1, bytes.size(), file);
  bytes.resize(got);
  return bytes;
}

// Everything print_occurances writes for the positions search finds.
std::string printed(const Text &text, const Pattern &pattern) {
  // Calls search directly and not through search_of, because print_occurances takes the raw array
  // and the count. The same text and pattern are passed to both calls: the positions mean nothing
  // with any other table.
  auto occurances = std::make_unique<Occurances>();
  const int count =
      search(*text, *pattern.sentence, occurances->sentence_occurances);
  File out = temporary_stream();
  print_occurances(out.get(), *text, *pattern.sentence,
                   occurances->sentence_occurances, count);
  return contents_of(out.get());
}

// ---------------------------------------------------------------------------
// The set of accepted text bytes

TEST(AllowedChars,
     HoldsExactlyTheLettersDigitsSpaceLineFeedZeroAndUmlautBytes) {
  // Eleven bytes listed by hand; the loops below add 10 digits and twice 26 letters, which makes
  // 73. 0xC3 is the lead byte shared by the umlauts and the sharp s in UTF-8, and the seven bytes
  // after it are their second bytes.
  std::set<int> expected = {0x00, 0x0A, 0x20, 0xC3, 0xA4, 0xB6,
                            0xBC, 0x84, 0x96, 0x9C, 0x9F};
  for (int c = '0'; c <= '9'; c++) expected.insert(c);
  for (int c = 'A'; c <= 'Z'; c++) expected.insert(c);
  for (int c = 'a'; c <= 'z'; c++) expected.insert(c);
  // Guards the expectation itself: a byte listed twice, or one already covered by a loop, would
  // shrink the set unnoticed. It is fatal because the comparison below means nothing with a wrong
  // set.
  ASSERT_EQ(expected.size(), 73u);
  // Tries each byte value, so the test fails for a byte accepted by mistake as well as for a
  // missing one. The cast to char makes the values from 0x80 on negative where char is signed,
  // which is the form in which text bytes reach the function.
  for (int c = 0; c < 256; c++) {
    EXPECT_EQ(arrContains(static_cast<char>(c), allowedChars, 79),
              expected.count(c) ? 1 : 0)
        << "byte 0x" << std::hex << c;
  }
}

TEST(ArrContains, IsBoundedByTheCountAloneNotByAZeroByte) {
  const char bytes[] = {'a', '\0', 'b', 'c'};
  EXPECT_EQ(arrContains('b', bytes, 3), 1);  // walks past the zero byte
  EXPECT_EQ(arrContains('c', bytes, 3), 0);  // but not past the count
  EXPECT_EQ(arrContains('\0', bytes, 2), 1);
  EXPECT_EQ(arrContains('a', bytes, 0), 0);
  // The count is signed, and a negative one has to mean no elements, like zero. Taken as unsigned,
  // -1 would be the largest count there is and the walk would leave the array.
  EXPECT_EQ(arrContains('a', bytes, -1), 0);
  const char high[] = {'\x41', '\xC3'};
  EXPECT_EQ(arrContains('\xC3', high, 2), 1);  // compared as bytes
}

// ---------------------------------------------------------------------------
// Reading the text

struct Text_case {
  // Also serves as the last part of the test's name, so it may hold only letters and digits and
  // has to be unique among the cases of one instantiation; GoogleTest rejects other names when it
  // registers the tests.
  const char *name;
  // A std::string and not a C string, because some inputs contain zero bytes. Those cases pass an
  // explicit length; without it the literal would end at its first zero byte and the case would
  // test a shorter input.
  std::string input;
  std::vector<std::string> words;
};

// Failure output names the case instead of dumping its bytes.
void PrintTo(const Text_case &c, std::ostream *os) { *os << c.name; }

// Only the TEST_P tests use this class. The plain TEST(ReadText, ...) tests further down can share
// the name because an instantiated suite is registered with its prefix, as Cases/ReadText, so the
// two do not mix fixtures in one suite.
class ReadText : public ::testing::TestWithParam<Text_case> {};

// The cut mark is part of what stored_words returns, so a case whose expected words carry no "+"
// also states that none was cut. No input here comes near the limit of slots, hence the check that
// nothing was dropped.
TEST_P(ReadText, StoresTheFilteredWords) {
  const Text_case &c = GetParam();
  const Text text = read_text_of(c.input);
  EXPECT_EQ(stored_words(text), c.words);
  EXPECT_FALSE(text->words_dropped);
}

using S = std::string;

// Literals are split where a hex escape is followed by a letter that is itself a hex digit:
// "\xBCd" would be read as one escape. In the case of incomplete characters, the bytes C3 C3 A4 9C
// C3 leave only C3 A4: the first C3 has no second byte, 9C no lead byte, and the last C3 is cut
// off by the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadText,
    ::testing::Values(
        Text_case{"SpacesAndLineFeedsSeparate",
                  "Am Abend\nsah sie",
                  {"Am", "Abend", "sah", "sie"}},
        Text_case{"LeadingAndRepeatedSeparatorsMakeNoEmptyWords",
                  "  \n\nAm  \n  Abend \n\n ",
                  {"Am", "Abend"}},
        Text_case{"CarriageReturnLineFeedGivesTheSameWordsAsLineFeed",
                  "Am Abend\r\nsah\r\n\r\nsie\r\n",
                  {"Am", "Abend", "sah", "sie"}},
        Text_case{"PunctuationJoinsWords",
                  "Hallo,Welt! Nord-S\xC3\xBC"
                  "d",
                  {"HalloWelt",
                   "NordS\xC3\xBC"
                   "d"}},
        Text_case{"TabCarriageReturnAndNoBreakSpaceJoinWords",
                  "ab\tcd ef\rgh ij\xC2\xA0kl",
                  {"abcd", "efgh", "ijkl"}},
        Text_case{"LowQuotationMarkVanishes",
                  "\xE2\x80\x9E"
                  "Hallo",
                  {"Hallo"}},
        Text_case{"CharacterIsKeptOnlyWithAllItsBytes",
                  "Caf\xC3\xA9\xE2\x80\x9C O\xC3\xB9 \xC3\xC3\xA4\x9C\xC3",
                  {"Caf", "O", "\xC3\xA4"}},
        Text_case{
            "FrenchRussianAndGreekLettersAreDropped",
            "d\xC3\xA9j\xC3\xA0 \xD0\x93\xD0\xB4\xD0\xB5 ist \xCE\xB1\xCE\xB2\xCE\xB3 x",
            {"dj", "ist", "x"}},
        Text_case{"UmlautsAndSharpSAreKept",
                  "\xC3\xA4\xC3\xB6\xC3\xBC \xC3\x84\xC3\x96\xC3\x9C \xC3\x9F",
                  {"\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\x84\xC3\x96\xC3\x9C",
                   "\xC3\x9F"}},
        Text_case{"ByteFFIsDataNotEndOfFile",
                  "ab\xFF"
                  "cd \xFF\xFF ef",
                  {"abcd", "ef"}},
        Text_case{"ByteOrderMarkAtTheStartIsDropped",
                  "\xEF\xBB\xBF"
                  "Erstes Kapitel",
                  {"Erstes", "Kapitel"}},
        Text_case{"ZeroByteIsDroppedWithoutEndingAWord",
                  S("ab\0cd \0 ef", 10),
                  {"abcd", "ef"}},
        Text_case{"LastWordWithoutSeparatorIsKept",
                  "Garten und",
                  {"Garten", "und"}},
        Text_case{"EmptyTextHasNoWords", "", {}},
        Text_case{"OnlyDroppedBytesAndSeparatorsHaveNoWords", " .,\r\n\t- ", {}},
        Text_case{"WordOfNineteenBytesIsKeptWhole",
                  "abcdefghijklmnopqrs t",
                  {"abcdefghijklmnopqrs", "t"}}),
    [](const ::testing::TestParamInfo<Text_case> &info) {
      // Names the test after its case, as in
      // Cases/ReadText.StoresTheFilteredWords/EmptyTextHasNoWords, where GoogleTest would
      // otherwise use the index. A single case can then be picked with a filter, and adding one
      // does not rename the rest.
      return info.param.name;
    });

// A word cut to 19 bytes is marked "+" by stored_words.
TEST(ReadText, WordLongerThanNineteenBytesKeepsItsFirstNineteenAndIsMarkedCut) {
  // The word has 20 bytes, one more than is kept, so only its last "e" is lost. The "und" behind
  // it shows that the rest of a long word is skipped up to the separator and does not become a
  // word of its own.
  EXPECT_EQ(stored_words(read_text_of("Geburtstagsgeschenke und")),
            (std::vector<std::string>{"Geburtstagsgeschenk+", "und"}));
  EXPECT_EQ(stored_words(read_text_of(std::string(1000000, 'x') + "\nende")),
            (std::vector<std::string>{std::string(19, 'x') + "+", "ende"}));
  // A two-byte character that does not fit is left out whole.
  EXPECT_EQ(stored_words(read_text_of(S(18, 'a') + "\xC3\x9C")),
            (std::vector<std::string>{S(18, 'a') + "+"}));
  // The neighbour of the case above: 17 letters and a two-byte umlaut make exactly 19 bytes, so
  // the first umlaut is kept. The second no longer fits and causes the cut mark. With 18 letters
  // one byte stays free, since half a character may not fill it.
  EXPECT_EQ(stored_words(read_text_of(S(17, 'a') + "\xC3\x9C\xC3\x9C")),
            (std::vector<std::string>{S(17, 'a') + "\xC3\x9C+"}));
}

TEST(ReadText, EachWordKnowsTheLineItBeginsOn) {
  const Text text =
      read_text_of("\n\nAm Abend\r\n\n  sah, \xE2\x80\x9E.\n sie\n");
  ASSERT_EQ(stored_words(text),
            (std::vector<std::string>{"Am", "Abend", "sah", "sie"}));
  EXPECT_EQ(std::vector<int>(text->line, text->line + 4),
            (std::vector<int>{3, 3, 5, 6}));
}

#ifdef __GLIBC__
// A stream that gives `bytes` and then fails with EIO.
ssize_t failing_read(void *cookie, char *buffer, std::size_t size) {
  // The cookie is the pointer given to fopencookie, here the string of bytes still to be
  // delivered. It is used up from the front, so one string serves one stream, and it has to
  // outlive that stream.
  std::string &left = *static_cast<std::string *>(cookie);
  if (left.empty()) {
    errno = EIO;
    // A read function for fopencookie reports an error with -1 and errno, while 0 would mean the
    // end of the file. The tests depend on this difference: a reader that only looks for the end
    // would take the shortened input as complete.
    return -1;
  }
  const std::size_t given = std::min(size, left.size());
  std::memcpy(buffer, left.data(), given);
  left.erase(0, given);
  return static_cast<ssize_t>(given);
}
#endif

#ifdef __GLIBC__
// A stream that gives its bytes, then fails with the first errno of
// errors, then with each further one, the last one for ever.
struct Failing_stream {
  // The bytes still to be read; they are removed as they are handed out, and the first failure
  // comes once none are left.
  std::string bytes;
  // Needs at least one entry: the functions below clamp their index to size() - 1, which would
  // wrap around for an empty vector.
  std::vector<int> errors;
  // Counts the calls that failed. It selects the next error and also lets a test see whether the
  // program called again after a failure.
  std::size_t calls_failed = 0;
};

ssize_t failing_in_turn(void *cookie, char *buffer, std::size_t size) {
  Failing_stream &stream = *static_cast<Failing_stream *>(cookie);
  if (stream.bytes.empty()) {
    // With errors {ENOMEM, EIO} the first failing call takes index 0, the second index 1, and
    // later ones stay at 1 because of the minimum. The increment comes after the use, so
    // calls_failed always equals the number of failures handed out so far.
    const std::size_t k =
        std::min(stream.calls_failed++, stream.errors.size() - 1);
    errno = stream.errors[k];
    return -1;
  }
  const std::size_t given = std::min(size, stream.bytes.size());
  std::memcpy(buffer, stream.bytes.data(), given);
  stream.bytes.erase(0, given);
  return static_cast<ssize_t>(given);
}

ssize_t failing_write(void *cookie, const char *, std::size_t) {
  Failing_stream &stream = *static_cast<Failing_stream *>(cookie);
  // Chooses the error as failing_in_turn does, but without looking at bytes: the very first write
  // already fails. What the caller wanted to write is ignored.
  const std::size_t k =
      std::min(stream.calls_failed++, stream.errors.size() - 1);
  errno = stream.errors[k];
  return -1;
}
#endif

// The reason given is that of the first call that failed, not of a later
// one, for reads and for the printed lines.
TEST(ReadErrors, TheFirstFailingCallGivesTheReason) {
#ifdef __GLIBC__
  // Each of the three is followed by EIO, so a function that kept the errno of its last failing
  // call, or read errno only at the end, would report EIO and fail the comparison whatever the
  // first reason was.
  for (int first : {ENOMEM, EAGAIN, ENOSPC}) {
    SCOPED_TRACE(std::strerror(first));
    // The members are the read, write, seek and close functions in this order. Without a close
    // function, std::fclose leaves the cookie alone, so the stream object stays a local variable
    // of the test.
    cookie_io_functions_t reading = {failing_in_turn, nullptr, nullptr,
                                     nullptr};
    // Declared before the File that uses it. Locals are destroyed in reverse order, so the stream
    // is closed while its cookie still exists; for the output stream below this matters most,
    // since closing may try to write once more.
    Failing_stream text_stream{"Am Abend sah", {first, EIO}};
    File text_file(fopencookie(&text_stream, "r", reading));
    ASSERT_NE(text_file, nullptr);
    Text text{std::make_unique<Text_table>()};
    read_text(text_file.get(), *text.table);
    EXPECT_EQ(text->read_error, first);

    Failing_stream pattern_stream{"sah _ den", {first, EIO}};
    File pattern_file(fopencookie(&pattern_stream, "r", reading));
    ASSERT_NE(pattern_file, nullptr);
    Pattern pattern{std::make_unique<Gap_sentence>(), {}};
    pattern.result = read_pattern(pattern_file.get(), *pattern.sentence);
    EXPECT_EQ(pattern.result.error, first);

    cookie_io_functions_t writing = {nullptr, failing_write, nullptr, nullptr};
    Failing_stream out_stream{"", {first, EIO}};
    char buffer[64];  // outlives the stream, which is closed first
    File out(fopencookie(&out_stream, "w", writing));
    ASSERT_NE(out, nullptr);
    // Has to come before anything is printed, as setvbuf is allowed only on a fresh stream. With
    // 64 bytes the buffer fills after a few of the hundred lines, so the write fails in the middle
    // of the printing and not only when the stream is flushed at its end.
    std::setvbuf(out.get(), buffer, _IOFBF, sizeof buffer);
    const Text many = read_text_of(repeated_words("a", 100));
    const Pattern a = read_pattern_of("a");
    auto occurances = std::make_unique<Occurances>();
    const int count =
        search(*many, *a.sentence, occurances->sentence_occurances);
    EXPECT_EQ(print_occurances(out.get(), *many, *a.sentence,
                               occurances->sentence_occurances, count),
              first);
    // Exactly one failed call means that printing stopped at the first failure. The lines come to
    // nearly 900 bytes, so a loop that went on would fill the small buffer again and again and
    // raise the count. It is read here, before the File is closed at the end of the loop body.
    EXPECT_EQ(out_stream.calls_failed, 1u)
        << "printing goes on after a failed write";
  }
#else
  // fopencookie is an extension of the GNU C library. Elsewhere the test is reported as skipped,
  // so that a run without it does not look like one in which the behaviour was checked.
  GTEST_SKIP() << "needs fopencookie";
#endif
}

TEST(ReadErrors, AreKeptAndNotTakenForTheEndOfTheFile) {
#ifdef __GLIBC__
  cookie_io_functions_t functions = {failing_read, nullptr, nullptr, nullptr};
  std::string text_bytes = "Am Abend sah";
  File text_file(fopencookie(&text_bytes, "r", functions));
  ASSERT_NE(text_file, nullptr);
  Text text{std::make_unique<Text_table>()};
  read_text(text_file.get(), *text.table);
  EXPECT_EQ(text->read_error, EIO);

  // These bytes would make a valid pattern if the stream simply ended after them. The expected
  // status read_error therefore shows that a read error outranks what was read before it, and that
  // a shortened pattern is not searched for.
  std::string pattern_bytes = "sah _ den";
  File pattern_file(fopencookie(&pattern_bytes, "r", functions));
  ASSERT_NE(pattern_file, nullptr);
  Pattern pattern{std::make_unique<Gap_sentence>(), {}};
  pattern.result = read_pattern(pattern_file.get(), *pattern.sentence);
  EXPECT_EQ(pattern.result.status, Pattern_status::read_error);
  EXPECT_EQ(pattern.result.error, EIO);
  File err = temporary_stream();
  // The path is only printed, not opened, so no such file has to exist. The check looks for the
  // path followed by the kind of error and leaves open the system's reason behind it, whose
  // wording depends on the platform.
  print_pattern_refusal(err.get(), "/daten/foovandrel.txt", pattern.result);
  EXPECT_NE(contents_of(err.get()).find("/daten/foovandrel.txt: Lesefehler: "),
            std::string::npos);

  // The counterpart: a stream that ends normally leaves 0, so the values above come from the
  // failure and not from a field that is set on every read.
  EXPECT_EQ(read_text_of("Am Abend")->read_error, 0);
#else
  GTEST_SKIP() << "needs fopencookie";
#endif
}

TEST(ReadText, WordsAfterTheThirtyThousandthAreNotStored) {
  // 29999 words and "letzt" fill the table exactly. The two line feeds behind the last word are
  // part of the case: a full table alone, or separators after it, must not count as words dropped.
  const Text exact = read_text_of(repeated_words("w", 29999) + " letzt\n\n");
  EXPECT_FALSE(exact->words_dropped);
  EXPECT_EQ(exact->word_count, 30000);
  EXPECT_STREQ(exact->words[29999], "letzt");

  const Text over =
      read_text_of(repeated_words("w", 29999) + " letzt mehr noch");
  EXPECT_TRUE(over->words_dropped);
  EXPECT_EQ(over->word_count, 30000);
  // The two extra words must leave the last slot alone. A reader that stopped counting at the
  // limit but went on storing would show "noch" here.
  EXPECT_STREQ(over->words[29999], "letzt");
}

// A stream of `size` copies of `fill` followed by `tail`, made as it is
// read, so that gigabytes cost no memory and no disk.
struct Synthetic_stream {
  // Copies of fill still to be given. It is wider than 32 bits because the tests ask for more than
  // 2^31 of them.
  unsigned long long left;
  char fill;
  std::string tail;
  // The index of the next byte of tail. It only grows, so a stream can be read once and has to be
  // set up anew for another pass.
  std::size_t tail_read = 0;
};

#ifdef __GLIBC__
ssize_t synthetic_read(void *cookie, char *buffer, std::size_t size) {
  Synthetic_stream &stream = *static_cast<Synthetic_stream *>(cookie);
  std::size_t given = 0;
  if (stream.left > 0) {
    // Compares in unsigned long long and converts only when the rest is smaller than size, so the
    // conversion cannot lose bits even where std::size_t is narrower.
    given = stream.left < size ? static_cast<std::size_t>(stream.left) : size;
    std::memset(buffer, stream.fill, given);
    stream.left -= given;
  }
  // Fills up the same buffer from the tail when the copies run out in the middle of it. When both
  // are used up the loop adds nothing and the function returns 0, which the stream takes as the
  // end of the file.
  while (given < size && stream.tail_read < stream.tail.size()) {
    buffer[given++] = stream.tail[stream.tail_read++];
  }
  return static_cast<ssize_t>(given);
}

File open_synthetic(Synthetic_stream &stream) {
  cookie_io_functions_t functions = {synthetic_read, nullptr, nullptr, nullptr};
  File file(fopencookie(&stream, "r", functions));
  // A failed open is returned as it is: setvbuf may not be given a null stream, and the tests
  // assert on the result themselves.
  if (file != nullptr) {
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 20);
  }
  return file;
}
#endif

// One word of more than 2^31 bytes: the readers must stop counting its
// bytes once it is cut, or the count overflows and later bytes are written
// far before the tables.
const unsigned long long huge_word = (1ULL << 31) + 100;

TEST(HugeWord, TextWordOfMoreThanTwoGibibytesStaysInItsSlot) {
#ifdef __GLIBC__
  // The word after the huge one is as important as the cut: "ende" has to land in the second slot,
  // whole and unmarked, which shows that the count of bytes starts afresh after more than 2^31 of
  // them.
  Synthetic_stream stream{huge_word, 'x', " ende"};
  File file = open_synthetic(stream);
  ASSERT_NE(file, nullptr);
  Text text{std::make_unique<Text_table>()};
  read_text(file.get(), *text.table);
  EXPECT_EQ(stored_words(text),
            (std::vector<std::string>{S(19, 'x') + "+", "ende"}));
#else
  GTEST_SKIP() << "needs fopencookie";
#endif
}

// A book of more than 2^31 lines: the line counter does not overflow.
TEST(HugeWord, LineNumbersPastTwoToTheThirtyFirst) {
#ifdef __GLIBC__
  Synthetic_stream stream{(1ULL << 31) + 1, '\n', "Ende"};
  File file = open_synthetic(stream);
  ASSERT_NE(file, nullptr);
  Text text{std::make_unique<Text_table>()};
  read_text(file.get(), *text.table);
  ASSERT_EQ(stored_words(text), (std::vector<std::string>{"Ende"}));
  EXPECT_EQ(text->line[0], (1LL << 31) + 2);
  auto occurances = std::make_unique<Occurances>();
  const Pattern ende = read_pattern_of("ende");
  ASSERT_EQ(search(*text, *ende.sentence, occurances->sentence_occurances), 1);
  File out = temporary_stream();
  // Printing is tested along with reading, because the number could still be narrowed by the
  // format it is printed with. The expected line holds it in full.
  print_occurances(out.get(), *text, *ende.sentence,
                   occurances->sentence_occurances, 1);
  EXPECT_EQ(contents_of(out.get()), "0\t2147483650\tEnde\tEnde\n");
#else
  GTEST_SKIP() << "needs fopencookie";
#endif
}

// ---------------------------------------------------------------------------
// Reading the pattern

struct Pattern_case {
  const char *name;
  std::string input;
  // The slots expected, in pattern order. A case with several underscores lists one slot with
  // their sum and not one slot for each.
  std::vector<Slot> slots;
};

// Failure output names the case instead of dumping its bytes.
void PrintTo(const Pattern_case &c, std::ostream *os) { *os << c.name; }

class ReadPattern : public ::testing::TestWithParam<Pattern_case> {};

TEST_P(ReadPattern, GivesTheSlots) {
  const Pattern_case &c = GetParam();
  const Pattern pattern = read_pattern_of(c.input);
  // Only certain refusals are ruled out and ok is not demanded, because the case of the empty file
  // is among the parameters and gives no_word, as the test of patterns without any word shows.
  EXPECT_NE(pattern.result.status, Pattern_status::too_many_slots);
  EXPECT_NE(pattern.result.status, Pattern_status::gap_too_long);
  EXPECT_NE(pattern.result.status, Pattern_status::not_utf8);
  for (bool cut : pattern.result.word_cut) {
    EXPECT_FALSE(cut);
  }
  // The length is compared by itself as well as through slots_of, which stops at the end of the
  // array and so would not show a length beyond it.
  EXPECT_EQ(pattern.sentence->length, c.slots.size());
  EXPECT_EQ(slots_of(*pattern.sentence), c.slots);
}

// "sah _ den _ _ _ im" gives five slots and not seven: the three underscores in a row become one
// slot with gap 3. How the underscores are spaced does not matter, so "___" gives the same slot as
// "_ _ _".
INSTANTIATE_TEST_SUITE_P(
    Examples, ReadPattern,
    ::testing::Values(
        Pattern_case{"UnderscoresSeparatedBySpacesMergeIntoOneGap",
                     "sah _ den _ _ _ im",
                     {{"sah", 0}, {"", 1}, {"den", 0}, {"", 3}, {"im", 0}}},
        Pattern_case{"AdjacentUnderscoresCountTheSame",
                     "sah ___ im",
                     {{"sah", 0}, {"", 3}, {"im", 0}}},
        Pattern_case{"FinalLineFeedIsNotPartOfThePattern",
                     "sah _ den\n",
                     {{"sah", 0}, {"", 1}, {"den", 0}}},
        Pattern_case{"RunOfSpacesSeparatesLikeOne",
                     "sah  \n den",
                     {{"sah", 0}, {"den", 0}}},
        Pattern_case{"SpacesAtTheStartAndTheEndAreNotPattern",
                     "  sah \n ",
                     {{"sah", 0}}},
        Pattern_case{"UnderscoreAtTheStartIsAGap",
                     "_ den",
                     {{"", 1}, {"den", 0}}},
        Pattern_case{"EmptyFileHasNoSlot", "", {}}),
    [](const ::testing::TestParamInfo<Pattern_case> &info) {
      return info.param.name;
    });

// A word copied from the book is stored as the book stores it.
INSTANTIATE_TEST_SUITE_P(
    BooksFilter, ReadPattern,
    ::testing::Values(
        Pattern_case{"PunctuationIsDropped",
                     "in ein Loch. \xC2\xBBUnd Frosch-Lackei",
                     {{"in", 0},
                      {"ein", 0},
                      {"Loch", 0},
                      {"Und", 0},
                      {"FroschLackei", 0}}},
        Pattern_case{"SentenceOverTwoLines",
                     "unter der Hecke\nschl\xC3\xBCpfen zu",
                     {{"unter", 0},
                      {"der", 0},
                      {"Hecke", 0},
                      {"schl\xC3\xBCpfen", 0},
                      {"zu", 0}}},
        Pattern_case{"TabAndCarriageReturnSeparateZeroByteJoins",
                     S("a\tb\0c.,-\r\n", 10),
                     {{"a", 0}, {"bc", 0}}},
        Pattern_case{"CharacterIsKeptOnlyWhole",
                     "O\xC3\xB9 Caf\xC3\xA9\xE2\x80\x9C \xC3\x9F",
                     {{"O", 0}, {"Caf", 0}, {"\xC3\x9F", 0}}},
        Pattern_case{"WordOfDroppedBytesIsNoWord",
                     "sah \xE2\x80\x93 den",
                     {{"sah", 0}, {"den", 0}}},
        Pattern_case{"CarriageReturnLineFeedAtTheEnds",
                     "sah _ den\r\n\r\n",
                     {{"sah", 0}, {"", 1}, {"den", 0}}},
        Pattern_case{"ByteOrderMarkAtTheStartIsNotPartOfThePattern",
                     "\xEF\xBB\xBF"
                     "sah _ den\r\n",
                     {{"sah", 0}, {"", 1}, {"den", 0}}},
        Pattern_case{"ByteOrderMarkElsewhereIsDropped",
                     "sah \xEF\xBB\xBF"
                     "den",
                     {{"sah", 0}, {"den", 0}}},
        Pattern_case{"UnderscoresOfEmphasisAreDropped",
                     "_sehr_ _Alle Personen Gesetz._ _Un_wichtig den_ d_n x_ _",
                     {{"sehr", 0},
                      {"Alle", 0},
                      {"Personen", 0},
                      {"Gesetz", 0},
                      {"Unwichtig", 0},
                      {"den", 0},
                      {"dn", 0},
                      {"x", 0},
                      {"", 1}}}),
    [](const ::testing::TestParamInfo<Pattern_case> &info) {
      return info.param.name;
    });

// Every white-space character separates words as a space does: the book
// holds none but spaces and line feeds, so any other comes from where the
// sentence was copied.
INSTANTIATE_TEST_SUITE_P(
    WhiteSpace, ReadPattern,
    ::testing::Values(
        Pattern_case{
            "AsciiWhiteSpace",
            "a\tb\vc\fd\re\r\nf",
            {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 0}}},
        Pattern_case{"NoBreakSpace",
                     "Alice\xC2\xA0"
                     "fing\xC2\xA0"
                     "an _",
                     {{"Alice", 0}, {"fing", 0}, {"an", 0}, {"", 1}}},
        Pattern_case{
            "UnicodeSpaces",
            "a\xE2\x80\x80"
            "b\xE2\x80\x8A"
            "c\xE2\x80\xAF"
            "d\xE2\x81\x9F"
            "e\xE3\x80\x80"
            "f",
            {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 0}}},
        Pattern_case{"GapBetweenNoBreakSpaces",
                     "sah\xC2\xA0_\xC2\xA0\xE3\x80\x80_ den",
                     {{"sah", 0}, {"", 2}, {"den", 0}}},
        Pattern_case{"NeighboursOfTheSpacesAreNoSpace",
                     "a\xE2\x80\x8B"
                     "b\xE2\x80\x93"
                     "c\xC2\xA9"
                     "d\xE3\x80\x81"
                     "e",
                     {{"abcde", 0}}}),
    [](const ::testing::TestParamInfo<Pattern_case> &info) {
      return info.param.name;
    });

// The gaps at their joints and limits. "a ___ _ __ b" adds 3 + 1 + 2 to one gap of 6, and a line
// feed between two underscores does not split their gap. "_," is a gap because dropping the comma
// leaves a lone underscore. 255 underscores and a word of 49 bytes are the largest that are kept
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Gaps, ReadPattern,
    ::testing::Values(
        Pattern_case{"FinalLineFeedAfterAGapIsDropped",
                     "sah _ den _\n",
                     {{"sah", 0}, {"", 1}, {"den", 0}, {"", 1}}},
        Pattern_case{"SpacedAndAdjacentUnderscoresAddUp",
                     "a ___ _ __ b",
                     {{"a", 0}, {"", 6}, {"b", 0}}},
        Pattern_case{"GapsOverALineFeedAddUp", "_\n_ a", {{"", 2}, {"a", 0}}},
        Pattern_case{"UnderscoreWithDroppedBytesIsAGap",
                     "sah _, den",
                     {{"sah", 0}, {"", 1}, {"den", 0}}},
        Pattern_case{"GapOfTwoHundredFiftyFiveIsKept",
                     "a " + S(255, '_'),
                     {{"a", 0}, {"", 255}}},
        Pattern_case{"WordOfFortyNineBytesIsKeptWhole",
                     S(49, 'w') + " x",
                     {{S(49, 'w'), 0}, {"x", 0}}}),
    [](const ::testing::TestParamInfo<Pattern_case> &info) {
      return info.param.name;
    });

// A note only where the reading changes what must match: bytes dropped
// inside a word, a letter dropped at its edge, a word that vanishes whole
// (not a lone dash or quotation mark). Punctuation and emphasis at the
// edges, and emphasis inside, are read as the book's without a word.
TEST(ReadPattern, NotesOnlyWhatChangesTheMatch) {
  // The messages are put together from the same pieces for each case and then compared whole, so a
  // missing blank, a wrong order of the notes or a second copy of a rule makes the test fail.
  const std::string searched = "Hinweis: Gesucht wird ";
  const std::string filter_rule =
      " (nur Buchstaben, Ziffern und Umlaute z\xC3\xA4hlen, wie im Buch).\n";
  const std::string vanished =
      "Hinweis: Ohne Buchstaben und Ziffern f\xC3\xA4llt weg: ";
  const std::string gap_rule =
      "; eine L\xC3\xBC"
      "cke schreibt man nur mit _.\n";
  struct Case {
    const char *name;
    std::string pattern;
    std::string notes;
  };
  // "soll's" is noted and "'s" is not, since only the first loses a byte between letters.
  // "Caf\xC3\xA9" is noted although the loss is at its edge, because a letter is lost and not
  // punctuation. When both kinds occur, the changed words come first and the vanished ones after
  // them, each kind with its rule once.
  for (const Case &c : {
           Case{
               "EdgesAndEmphasisAreQuiet",
               "\xC2\xBBUnd sah _ \xE2\x80\x93 -- _sehr_ den_, (sagte) \xE2\x80\x9Ewas?\xE2\x80\x9C "
               "_un_wichtig. 's \xC2\xBB \xE2\x80\xA6"
               "Ende\r\n",
               ""},
           Case{"CopiedSentenceNotesOnlyTheApostropheInside",
                "\xC2\xBBWat soll's sind? 's is en Arm, Euer Jnaden!\xC2\xAB",
                searched + "\"soll's\" als \"solls\"" + filter_rule},
           Case{
               "BytesDroppedInsideWords", "Alice's Dosen-Stehauf sah",
               searched +
                   "\"Alice's\" als \"Alices\", \"Dosen-Stehauf\" als \"DosenStehauf\"" +
                   filter_rule},
           Case{
               "LetterDroppedAtTheEdge", "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9",
               searched +
                   "\"Caf\xC3\xA9\" als \"Caf\", \"\xC3\xA9t\xC3\xA9\" als \"t\"" +
                   filter_rule},
           Case{"ControlInsideAWord", S("Al\0ice", 6),
                searched + "\"Al\\x00ice\" als \"Alice\"" + filter_rule},
           Case{"VanishedWordsAreNoGap", "Alice \xE2\x80\xA6 sagte ... *",
                vanished + "\"\xE2\x80\xA6\", \"...\", \"*\"" + gap_rule},
           Case{"BothKinds", "Alice's \xE2\x80\xA6",
                searched + "\"Alice's\" als \"Alices\"" + filter_rule +
                    vanished + "\"\xE2\x80\xA6\"" + gap_rule},
       }) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_pattern_of(c.pattern);
    // Fatal, because print_warnings describes an accepted pattern here; with a refusal the
    // comparison below would only hide the real cause.
    ASSERT_EQ(pattern.result.status, Pattern_status::ok);
    File err = temporary_stream();
    // The one-word text gives no cause for a warning of its own, so whatever is printed comes from
    // the pattern. The temporary Text lives until the end of this full expression, which keeps the
    // table valid for the length of the call.
    print_warnings(err.get(), *read_text_of("x"), *pattern.sentence,
                   pattern.result);
    EXPECT_EQ(contents_of(err.get()), c.notes);
  }
}

TEST(ReadPattern, WordIsCutAtFortyNineBytesOfWholeCharacters) {
  // 48 letters and a two-byte umlaut would need 50 bytes, one more than a slot keeps, so the
  // umlaut goes as a whole and 48 bytes remain, marked as cut. The 49 letters of the second word
  // fit exactly and are not marked.
  const Pattern pattern =
      read_pattern_of(S(48, 'w') + "\xC3\xA4 " + S(49, 'v'));
  EXPECT_EQ(slots_of(*pattern.sentence),
            (std::vector<Slot>{{S(48, 'w'), 0}, {S(49, 'v'), 0}}));
  EXPECT_TRUE(pattern.result.word_cut[0]);
  EXPECT_FALSE(pattern.result.word_cut[1]);
}

TEST(ReadPattern, WordLongerThanFortyNineBytesKeepsItsFirstFortyNine) {
  // The long word stands between two that fit, so the marks show that the cut is recorded for its
  // own slot, index 1, and does not spill over to a neighbour.
  const Pattern pattern = read_pattern_of("x " + S(60, 'w') + " " + S(49, 'v'));
  EXPECT_EQ(pattern.result.status, Pattern_status::ok);
  EXPECT_EQ(slots_of(*pattern.sentence),
            (std::vector<Slot>{{"x", 0}, {S(49, 'w'), 0}, {S(49, 'v'), 0}}));
  EXPECT_FALSE(pattern.result.word_cut[0]);
  EXPECT_TRUE(pattern.result.word_cut[1]);
  EXPECT_FALSE(pattern.result.word_cut[2]);
}

TEST(HugeWord, PatternWordOfMoreThanTwoGibibytesStaysInItsSlot) {
#ifdef __GLIBC__
  // Like the text's huge word, but with the pattern's limit of 49 bytes. The "x" behind it has to
  // become the second slot, and the status stays ok: a long word is cut and not refused.
  Synthetic_stream stream{huge_word, 'w', " x"};
  File file = open_synthetic(stream);
  ASSERT_NE(file, nullptr);
  Pattern pattern{std::make_unique<Gap_sentence>(), {}};
  pattern.result = read_pattern(file.get(), *pattern.sentence);
  EXPECT_EQ(pattern.result.status, Pattern_status::ok);
  EXPECT_EQ(slots_of(*pattern.sentence),
            (std::vector<Slot>{{S(49, 'w'), 0}, {"x", 0}}));
  EXPECT_TRUE(pattern.result.word_cut[0]);
#else
  GTEST_SKIP() << "needs fopencookie";
#endif
}

TEST(ReadPattern, PatternWithoutAnyWordIsRefused) {
  // Covers the ways to end up without a word: nothing at all, only white space, a byte order mark
  // alone, gaps alone, and tokens whose bytes are all dropped, such as a dash or a full stop
  // beside a gap. The zero byte is given with its length, or the string would be empty and repeat
  // the first case.
  for (const std::string &no_word :
       {S(""), S("_"), S("_ _ _"), S("___"), S("\xEF\xBB\xBF"), S("\n"),
        S("\r\n"), S("\xEF\xBB\xBF\r\n"), S(" "), S("_  _"),
        S("\xE2\x80\x93 _ ."), S("\0", 1)}) {
    const Pattern pattern = read_pattern_of(no_word);
    EXPECT_EQ(pattern.result.status, Pattern_status::no_word)
        << test_support::hex(no_word);
  }
  // One letter is enough, wherever the gaps stand. In the last string a zero byte is dropped in
  // front of the "x", and the word still counts.
  for (const std::string &word :
       {S("a"), S("_ a"), S("a _"), S(" a "), S("_\n_ a"), S("\0x", 2)}) {
    EXPECT_EQ(read_pattern_of(word).result.status, Pattern_status::ok)
        << test_support::hex(word);
  }
}

TEST(ReadPattern, HundredSlotsAreKeptAndTheHundredAndFirstIsRefused) {
  const std::string hundred = repeated_words("a", 99) + " a";
  const Pattern kept = read_pattern_of(hundred + "\n");
  EXPECT_EQ(kept.result.status, Pattern_status::ok);
  EXPECT_EQ(kept.sentence->length, 100);

  // White space after the hundredth slot must not open another one, or a pattern of the full size
  // would be refused for the blanks at its end.
  EXPECT_EQ(read_pattern_of(hundred + "  \n").result.status,
            Pattern_status::ok);
  // A gap takes a slot just as a word does, so the hundred and first is refused in either form.
  for (const std::string &over : {hundred + " a", hundred + " _"}) {
    const Pattern refused = read_pattern_of(over);
    EXPECT_EQ(refused.result.status, Pattern_status::too_many_slots)
        << over.size();
  }
}

TEST(ReadPattern, GapOfMoreThanTwoHundredFiftyFiveIsRefused) {
  // One more than the largest gap: in a single run, at the start of the pattern, and as 200 + 56
  // in two runs. The last shows that the limit holds for the sum after merging and not for each
  // run by itself.
  for (const std::string &over :
       {"a " + S(256, '_'), S(256, '_'),
        "a " + S(200, '_') + " " + S(56, '_') + " b"}) {
    const Pattern refused = read_pattern_of(over);
    EXPECT_EQ(refused.result.status, Pattern_status::gap_too_long)
        << over.size();
  }
}

// ---------------------------------------------------------------------------
// The search

struct Search_case {
  const char *name;
  std::string text;
  std::string pattern;
  // Word indices in the text, counted from 0 and ascending; each is where the pattern's first slot
  // falls, even if that slot is a gap.
  std::vector<int> positions;
};

// Failure output names the case instead of dumping its bytes.
void PrintTo(const Search_case &c, std::ostream *os) { *os << c.name; }

class Search : public ::testing::TestWithParam<Search_case> {};

// The pattern's status is not checked, and the cases include patterns without a word, which
// read_pattern refuses. search is run on them all the same and has to find nothing.
TEST_P(Search, FindsThePositions) {
  const Search_case &c = GetParam();
  EXPECT_EQ(search_of(read_text_of(c.text), read_pattern_of(c.pattern)),
            c.positions);
}

// One byte longer than a text slot keeps, so the table holds "Geburtstagsgeschenk" with the cut
// mark. A pattern slot keeps up to 49 bytes and so has the word whole; the cases built on it turn
// on this difference.
const std::string cut_word = "Geburtstagsgeschenke";  // 20 bytes

// In the worked example words 2 to 8 are "sah sie den alten Hund im Garten". "sah _ den" needs
// "den" two words after "sah", which holds at 2 and 10. The long pattern also needs "Garten" six
// words after "sah": from 2 that is word 8, but from 10 it would be word 16 in a text of 15 words,
// so only 2 remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    ::testing::Values(
        Search_case{"WorkedExampleLongPattern",
                    worked_example,
                    "sah _ den _ _ _ Garten",
                    {2}},
        Search_case{"WorkedExampleShortPattern",
                    worked_example,
                    "sah _ den",
                    {2, 10}},
        Search_case{"PatternWithFinalLineFeedStillMatches",
                    worked_example,
                    "sah _ den\n",
                    {2, 10}},
        Search_case{"RunOfLineEndsAtTheEndIsNotPattern",
                    worked_example,
                    "sah _ den\r\n\n",
                    {2, 10}},
        Search_case{"CaseIsIgnored", worked_example, "SAH _ dEN", {2, 10}},
        Search_case{"CaseOfUmlautsIsIgnored",
                    "\xC3\xA4pfel und Birnen",
                    "\xC3\x84PFEL UND",
                    {0}},
        Search_case{"OneWordThatOccursNowhere", worked_example, "Katze", {}},
        Search_case{"OneWordGivesEverySlotHoldingIt",
                    worked_example,
                    "den",
                    {4, 12}},
        Search_case{"OverlappingMatches", "a a a a", "a _ a", {0, 1}},
        Search_case{"PatternWordWithPunctuationMatchesAsTheBookStoresIt",
                    "sah \xE2\x80\x9E"
                    "den.",
                    "\xC2\xBB"
                    "den.\xE2\x80\x9C",
                    {1}},
        Search_case{"CharacterOfWhichTheFilterKeepsAByteMatchesNothingHalf",
                    "Caf\xC3\xA9\xE2\x80\x9C",
                    "Caf\xC3\x9C",
                    {}},
        Search_case{"GapAtTheEndMatchesWithFewerWordsLeft",
                    worked_example,
                    "Hund _ _ _",
                    {6, 13}},
        Search_case{"FinalLineFeedAfterAGapStillMatches",
                    worked_example,
                    "sah _ den _\n",
                    {2, 10}},
        Search_case{"ZeroByteEndsNoWord", S("ab\0cd ef", 8), "abcd ef", {0}},
        Search_case{"ZeroByteMakesNoEmptyWord", S("ab \0 ef", 7), "ab ef", {0}},
        Search_case{"EmphasisCopiedFromTheBook",
                    "Es war _sehr_ _un_wichtig.",
                    "war _sehr_ _un_wichtig.",
                    {1}},
        Search_case{"TabsAndNoBreakSpacesFindWhatSpacesFind",
                    worked_example,
                    "sah\t_\xC2\xA0"
                    "den\xE3\x80\x80_\r_ _\xE2\x80\xAFGarten",
                    {2}}),
    [](const ::testing::TestParamInfo<Search_case> &info) {
      return info.param.name;
    });

// A leading gap of k words puts the position k words before the first word.
INSTANTIATE_TEST_SUITE_P(
    LeadingGap, Search,
    ::testing::Values(
        Search_case{"PositionIsBeforeTheFirstWord",
                    worked_example,
                    "_ den",
                    {3, 11}},
        Search_case{"GapOfThree", worked_example, "_ _ _ Hund", {3, 10}},
        Search_case{"NoPositionBeforeTheText", worked_example, "_ _ Abend", {}},
        Search_case{"GapReachingTheFirstWord",
                    worked_example,
                    "_ Abend sah",
                    {0}},
        Search_case{"WordsAfterTheFirstAreCompared",
                    worked_example,
                    "_ den Hund",
                    {11}},
        Search_case{"GapsInARowAddUp", worked_example, "_ _\n_ Hund", {3, 10}},
        Search_case{"GapsAroundTheWord", worked_example, "_ den _ _", {3, 11}}),
    [](const ::testing::TestParamInfo<Search_case> &info) {
      return info.param.name;
    });

// No word slot matches at or after the text's last word; a gap may still
// reach past the end.
INSTANTIATE_TEST_SUITE_P(
    EndOfText, Search,
    ::testing::Values(
        Search_case{"SpacesAroundThePatternAreNotPattern",
                    "lange Sommertage",
                    " Sommertage ",
                    {1}},
        Search_case{"TwoSpacesAreOneSeparator", "a b", "a  b", {0}},
        Search_case{"WordAfterAGapPastTheEndDoesNotMatch", "a b", "a _ b", {}},
        Search_case{"WordSlotAtTheEndDoesNotMatch", "a b", "b b", {}},
        Search_case{"GapPastTheEndMatches", "a b", "b _ _", {1}},
        Search_case{"PatternWithoutWordFindsNothing", "a b", "_", {}},
        Search_case{"OnlyEmptyWordsFindNothing", "a b", "  ", {}}),
    [](const ::testing::TestParamInfo<Search_case> &info) {
      return info.param.name;
    });

// A text word cut to 19 bytes matches exactly the pattern words longer than
// 19 bytes that begin with its 19 bytes, without regard to case.
INSTANTIATE_TEST_SUITE_P(
    CutWord, Search,
    ::testing::Values(
        Search_case{"WholeWordMatches", cut_word + " und", cut_word, {0}},
        Search_case{"FirstNineteenBytesAloneDoNotMatch",
                    cut_word,
                    cut_word.substr(0, 19),
                    {}},
        Search_case{"LongerWordWithTheSameNineteenBytesMatches",
                    cut_word,
                    "GEBURTSTAGSGESCHENKEN",
                    {0}},
        Search_case{"DifferentNineteenBytesDoNotMatch",
                    cut_word,
                    "Geburtstagsgeschenxe",
                    {}},
        Search_case{"UncutWordDoesNotMatchALongerPatternWord",
                    "Geburtstagsgeschenk",
                    cut_word,
                    {}},
        Search_case{"CutBeforeACharacterThatDoesNotFit",
                    S(18, 'a') + "\xC3\x9C"
                                 "x",
                    S(18, 'A') + "\xC3\xBC"
                                 "y",
                    {0}},
        Search_case{"CutPatternWordMatchesByItsFirstNineteenBytes",
                    S(30, 'x'),
                    S(60, 'X'),
                    {0}}),
    [](const ::testing::TestParamInfo<Search_case> &info) {
      return info.param.name;
    });

// The program against the reference of its rules, on random books and
// patterns made of the pieces that its rules treat apart: ASCII letters in
// both cases (the search decides some pairs by their first byte alone),
// the umlauts, bytes of characters the filter drops, separators,
// underscores and long words.
TEST(Search, AgreesWithTheReferenceOnRandomBooksAndPatterns) {
  // The space stands in the list twice, so it is drawn twice as often as any other piece. The lone
  // bytes C3 and A4 may meet and form an umlaut or stay invalid, which also exercises the refusal.
  // 17 letters and a two-byte character reach exactly 19 bytes, 25 letters go past the text's
  // limit, and two such pieces go past the pattern's 49.
  const std::vector<std::string> pieces = {"a",
                                           "A",
                                           "b",
                                           "B",
                                           "z",
                                           "0",
                                           "\xC3\xA4",
                                           "\xC3\x84",
                                           "\xC3\x9F",
                                           "\xC3",
                                           "\xA4",
                                           "\xC3\xA9",
                                           "\xE2\x80\x9C",
                                           "\xD0\x93",
                                           ".",
                                           S("\0", 1),
                                           "\t",
                                           "\r",
                                           " ",
                                           " ",
                                           "\n",
                                           "_",
                                           S(17, 'x'),
                                           S(25, 'x')};
  // A fixed seed gives the same books and patterns on every run. The standard lays down the
  // numbers of std::mt19937, and the remainder is used instead of a distribution, whose results
  // may differ between libraries, so a failure can be repeated elsewhere.
  std::mt19937 random(19);
  auto piece = [&]() { return pieces[random() % pieces.size()]; };
  int compared = 0;
  for (int round = 0; round < 3000; round++) {
    std::string book;
    std::string pattern;
    for (int k = 0; k < 60; k++) {
      book += piece();
    }
    for (int k = 0, n = 1 + static_cast<int>(random() % 8); k < n; k++) {
      pattern += piece();
    }
    const Pattern read = read_pattern_of(pattern);
    const gapsearch_reference::Pattern expected =
        gapsearch_reference::read_pattern(pattern);
    // The two status types are separate enums and are compared by number, so their enumerators
    // have to stand in the same order; a value inserted into one alone would shift this
    // comparison.
    ASSERT_EQ(static_cast<int>(read.result.status),
              static_cast<int>(expected.status))
        << test_support::hex(pattern);
    // The refusals have just been compared by their status, and there is nothing to search for, so
    // only accepted patterns go on to the comparison of the output.
    if (read.result.status != Pattern_status::ok) {
      continue;
    }
    compared++;
    // Compares the whole printed output, so the search, the positions, the line numbers and both
    // renderings of the words are checked in one step. The message gives book and pattern in hex,
    // since they may hold zero and invalid bytes.
    ASSERT_EQ(printed(read_text_of(book), read),
              gapsearch_reference::output(book, pattern))
        << test_support::hex(book) << " / " << test_support::hex(pattern);
  }
  // Keeps the test from passing without testing: if nearly all patterns were refused, the loop
  // would compare hardly any output and still succeed.
  EXPECT_GT(compared, 500);
}

TEST(Search, EveryPositionIsKept) {
  const std::vector<int> positions =
      search_of(read_text_of(repeated_words("a", 150)), read_pattern_of("A"));
  // Fatal, because the loop below indexes 150 entries and would read past a shorter vector.
  ASSERT_EQ(positions.size(), 150u);
  for (int k = 0; k < 150; k++) {
    EXPECT_EQ(positions[k], k);
  }
}

TEST(Search, GapReachingPastTheLastSlotStillMatches) {
  const Text full = read_text_of(repeated_words("w", 30000));
  // The gap of 255 may hang over the end, so even the last word, with nothing behind it, still
  // matches and all 30000 positions count.
  EXPECT_EQ(search_of(full, read_pattern_of("w " + S(255, '_'))).size(),
            30000u);
  // A word slot at offset 30000 or more never matches, and is not read.
  EXPECT_EQ(search_of(full, read_pattern_of("w w")).size(), 29999u);
  // The second word has to stand 256 slots after the first and within the table, so the first can
  // be at 0 to 29743, which is 30000 - 256 positions. Here the gap may not hang over the end,
  // because a word follows it.
  EXPECT_EQ(search_of(full, read_pattern_of("w " + S(255, '_') + " w")).size(),
            30000u - 256);
  // With the gap in front, the word itself can be at 255 at the earliest. The position is that of
  // the gap's first word, so the matches run from 0 to 29744, which makes 30000 - 255 of them.
  const std::vector<int> leading =
      search_of(full, read_pattern_of(S(255, '_') + " w"));
  ASSERT_EQ(leading.size(), 30000u - 255);
  EXPECT_EQ(leading.front(), 0);
}

// Each of the book's lines with emphasis (underscores: _sehr_, Gesetz._),
// copied whole with the lines of its paragraph just before and after it,
// is found at the position and on the line that the reference's count of
// the book's words gives; and with tabs and no-break spaces for its spaces
// at the same places.
TEST(Search, EveryLineOfTheBookWithEmphasisIsFoundAsCopied) {
  REQUIRE_SHARED_DATA(book, "Alice_im_Wunderland.txt");
  const std::string bytes = test_support::read_file(book);
  const std::vector<std::string> lines = test_support::lines_of(bytes);
  const gapsearch_reference::Text counted =
      gapsearch_reference::read_text(bytes);
  const Text text = read_text_of(bytes);
  // Treats a carriage return like a space, so an empty line of a file with CR LF line ends still
  // counts as the border of a paragraph.
  auto blank = [](const std::string &line) {
    return line.find_first_not_of(" \r") == std::string::npos;
  };
  int emphasised = 0;
  for (std::size_t n = 0; n < lines.size(); n++) {
    if (lines[n].find('_') == std::string::npos) {
      continue;
    }
    emphasised++;
    // The neighbours are taken in only within the paragraph. The tests of n come first in both
    // conditions, so the first and the last line of the book do not look beyond the vector.
    const std::size_t first = n > 0 && !blank(lines[n - 1]) ? n - 1 : n;
    const std::size_t last =
        n + 1 < lines.size() && !blank(lines[n + 1]) ? n + 1 : n;
    std::string copied;
    for (std::size_t k = first; k <= last; k++) {
      copied += lines[k] + "\n";
    }
    SCOPED_TRACE("line " + std::to_string(n + 1) + ": " + lines[n]);
    // The book's first word on or after the copy's first line.
    std::size_t position = 0;
    // The reference numbers lines from 1, while first is an index from 0, hence the + 1. The word
    // may begin on a later line than the copy does, if the copy's first line holds no word, which
    // is why the comparison is with "less than" and not with equality.
    while (counted.words[position].line < static_cast<long long>(first + 1)) {
      position++;
    }
    const std::string expected = std::to_string(position) + "\t" +
                                 std::to_string(counted.words[position].line) +
                                 "\t";
    const std::string found = printed(text, read_pattern_of(copied));
    EXPECT_NE(("\n" + found).find("\n" + expected), std::string::npos) << found;

    std::string pasted;
    for (char c : copied) {
      // Replaces a space by a tab when the length so far is even and by a no-break space when it
      // is odd, so both turn up in one pattern without random numbers. The no-break space has two
      // bytes and leaves the parity as it is; a tab changes it.
      pasted += c != ' '                 ? std::string(1, c)
                : pasted.size() % 2 == 0 ? "\t"
                                         : "\xC2\xA0";
    }
    // Compared with the first output and not with a new expectation: the kind of white space must
    // change nothing, including any further places found.
    EXPECT_EQ(printed(text, read_pattern_of(pasted)), found);
  }
  // Pins the number of lines examined. Without it, a book without underscores or a loop that
  // skipped lines would let the test pass after checking little or nothing.
  EXPECT_EQ(emphasised, 98);
}

// ---------------------------------------------------------------------------
// The printed lines

struct Print_case {
  const char *name;
  std::string text;
  std::string pattern;
  // The full output: for each position its word index, its line, the words as stored and the
  // book's own text, separated by tabs and ended by a line feed.
  std::string output;
};

// Failure output names the case instead of dumping its bytes.
void PrintTo(const Print_case &c, std::ostream *os) { *os << c.name; }

class Print : public ::testing::TestWithParam<Print_case> {};

TEST_P(Print, WritesOneLinePerPosition) {
  const Print_case &c = GetParam();
  EXPECT_EQ(printed(read_text_of(c.text), read_pattern_of(c.pattern)),
            c.output);
}

// The third and fourth fields differ where the book has more than words. "Hund _ _ _" at word 13
// has only "bellen" left for its gap of three: the words show [bellen], and the book's text adds
// an ellipsis for the places past the end. A gap that begins past the end has nothing to show and
// gets the ellipsis in both fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, Print,
    ::testing::Values(
        Print_case{
            "WorkedExampleBracketsTheWordsOfEachGap", worked_example,
            "sah _ den _ _ _ Garten",
            "2\t1\tsah [sie] den [alten Hund im] Garten\tsah [sie] den [alten Hund im] Garten\n"},
        Print_case{
            "EveryPositionInAscendingOrder", worked_example, "sah _ den",
            "2\t1\tsah [sie] den\tsah [sie] den\n10\t2\tsah [dann] den\tsah [dann] den\n"},
        Print_case{"WordsAsStoredNotAsWritten", "Am Abend", "am",
                   "0\t1\tAm\tAm\n"},
        Print_case{
            "LeadingGapIsBracketedLikeAnyOther", worked_example, "_ _ den",
            "2\t1\t[sah sie] den\t[sah sie] den\n10\t2\t[sah dann] den\t[sah dann] den\n"},
        Print_case{"GapReachingPastTheEndShowsTheWordsWithinTheText",
                   worked_example, "Hund _ _ _",
                   "6\t1\tHund [im Garten und]\tHund [im Garten und]\n"
                   "13\t2\tHund [bellen]\tHund [bellen \xE2\x80\xA6]\n"},
        Print_case{"GapWhollyPastTheEndIsShownUnfilled", worked_example,
                   "bellen _ _",
                   "14\t2\tbellen [\xE2\x80\xA6]\tbellen [\xE2\x80\xA6]\n"},
        Print_case{"CutWordIsMarked", "ein " + cut_word, "_ " + cut_word,
                   "0\t1\t[ein] Geburtstagsgeschenk\xE2\x80\xA6\t[ein] " +
                       cut_word + "\n"},
        Print_case{"LineOfTheWordAtThePosition",
                   "Am Abend\r\n\nsah sie\n den alten", "_ sie _",
                   "2\t3\t[sah] sie [den]\t[sah] sie [den]\n"},
        Print_case{
            "WordsOfDroppedCharactersAreValidUtf8",
            "O\xC3\xB9 est ma chatte \xD0\x93\xD0\xB4\xD0\xB5 \xCE\xB1 ist Caf\xC3\xA9\xE2\x80\x9C",
            "_ est _ _ ist _",
            "0\t1\t[O] est [ma chatte] ist [Caf]\t[O\xC3\xB9] est [ma chatte] "
            "\xD0\x93\xD0\xB4\xD0\xB5 \xCE\xB1 ist [Caf\xC3\xA9\xE2\x80\x9C]\n"},
        // The book's text as printed: punctuation, quotes and emphasis kept,
        // line breaks (CR LF too) and runs of spaces as one space, a dash
        // between words kept, the gap's words in brackets.
        Print_case{
            "BookTextBesideTheWords",
            "\xC2\xBBWat soll's sind?\r\n's  is \xE2\x80\x93 en _Arm_, Euer\r\n\r\nJnaden!\xC2\xAB\r\n",
            "wat _ sind s _ _ arm _ jnaden",
            "0\t1\tWat [solls] sind s [is en] Arm [Euer] Jnaden\t"
            "\xC2\xBBWat [soll's] sind? 's [is \xE2\x80\x93 en] _Arm_, [Euer] Jnaden!\xC2\xAB\n"},
        // Tabs, escapes and the controls that reorder text are escaped, so
        // that the line keeps its four fields and the terminal its order.
        Print_case{
            "BookControlsAreEscaped",
            "ab\tcd \x1B[1mfett \xE2\x80\xAEtxet\xE2\x80\xAC \xD8\x9C"
            "x \xC2\x85y \xFFz",
            "abcd _ _ _ _ z",
            "0\t1\tabcd [1mfett txet x y] z\tab\\x09cd [\\x1B[1mfett "
            "\\xE2\\x80\\xAEtxet\\xE2\\x80\\xAC \\xD8\\x9Cx \\xC2\\x85y] \\xFFz\n"},
        // A run of the book's bytes longer than is kept ends in "…", never
        // inside a character.
        Print_case{"LongRunsAreCut",
                   S(46, '-') + "\xC3\xA4\xC3\xA4x y " + S(30, '*') + " z",
                   "\xC3\xA4\xC3\xA4x y z",
                   "0\t1\t\xC3\xA4\xC3\xA4x y z\t" + S(46, '-') +
                       "\xC3\xA4\xE2\x80\xA6 y " + S(24, '*') +
                       "\xE2\x80\xA6 z\n"},
        Print_case{"NoPositionPrintsNothing", worked_example, "Katze", ""}),
    [](const ::testing::TestParamInfo<Print_case> &info) {
      return info.param.name;
    });

// Word 150 is the last of 151 and matches "a _" too, since a gap may reach past the text. The loop
// therefore builds the 150 lines whose gap holds a word, and the last line is added apart with its
// unfilled gap.
TEST(Print, PositionsBeyondTheHundredthArePrintedToo) {
  std::string expected;
  for (int k = 0; k < 150; k++) {
    expected += std::to_string(k) + "\t1\ta [a]\ta [a]\n";
  }
  // The gap of the last position lies past the text.
  expected += "150\t1\ta [\xE2\x80\xA6]\ta [\xE2\x80\xA6]\n";
  EXPECT_EQ(
      printed(read_text_of(repeated_words("a", 151)), read_pattern_of("a _")),
      expected);
}

// ---------------------------------------------------------------------------
// Warnings

struct Warning_case {
  const char *name;
  std::string pattern;
  std::vector<std::string> lines;  // a piece that each line must hold
};

class Warnings : public ::testing::TestWithParam<Warning_case> {};

TEST_P(Warnings, OneLinePerWordTheUserCanMend) {
  const Warning_case &c = GetParam();
  // The text's cut word is no reason to warn: the user cannot change it.
  const Text text = read_text_of(worked_example + (" " + cut_word));
  const Pattern pattern = read_pattern_of(c.pattern);
  File err = temporary_stream();
  print_warnings(err.get(), *text, *pattern.sentence, pattern.result);
  const std::vector<std::string> lines =
      test_support::lines_of(contents_of(err.get()));
  // An expected list of none still asks for one line, so lines_of has to count what follows the
  // last line feed, here an empty rest; the + 1 stands for it. The check is fatal because the loop
  // below indexes the lines.
  ASSERT_EQ(lines.size(), c.lines.size() + 1) << contents_of(err.get());
  for (std::size_t k = 0; k < c.lines.size(); k++) {
    EXPECT_NE(lines[k].find(c.lines[k]), std::string::npos) << lines[k];
    // rfind with the start position 0 can match only at 0, so this tests for the prefix and does
    // not search the rest of the line.
    EXPECT_EQ(lines[k].rfind("Warnung: ", 0), 0u) << lines[k];
  }
}

// A word of 20 bytes is quoted whole, because the pattern slot still holds all of it. Of 50 bytes
// only 49 are stored, so the quotation ends in three dots. The last case has a word of each kind
// and needs two lines in the order of the pattern.
INSTANTIATE_TEST_SUITE_P(
    Cases, Warnings,
    ::testing::Values(
        Warning_case{"NoneForAnOrdinaryPattern", " sah  _ den _ \n", {}},
        Warning_case{
            "WordLongerThanNineteenBytes",
            "ein " + cut_word,
            {"\"" + cut_word + "\" des Musters ist länger als 19 Bytes"}},
        Warning_case{
            "WordLongerThanFortyNineBytes",
            S(50, 'w'),
            {"\"" + S(49, 'w') + "...\" des Musters ist länger als 49 Bytes"}},
        Warning_case{"EachWordItsOwnLine",
                     cut_word + " a " + S(50, 'w'),
                     {"länger als 19", "länger als 49"}}),
    [](const ::testing::TestParamInfo<Warning_case> &info) {
      return info.param.name;
    });

// Everything print_warnings writes for the pattern, over the worked example.
std::string warnings_of(const std::string &pattern_bytes) {
  // Accepts only patterns that read_pattern takes; for a refused one the check fails with the
  // bytes in hex. The worked example is short and has no cut word, so the text adds nothing to the
  // output.
  const Pattern pattern = read_pattern_of(pattern_bytes);
  EXPECT_EQ(pattern.result.status, Pattern_status::ok)
      << test_support::hex(pattern_bytes);
  File err = temporary_stream();
  print_warnings(err.get(), *read_text_of(worked_example), *pattern.sentence,
                 pattern.result);
  return contents_of(err.get());
}

const char notes_begin[] = "Hinweis: Gesucht wird ";
const char notes_end[] =
    " (nur Buchstaben, Ziffern und Umlaute z\xC3\xA4hlen, wie im Buch).\n";

// Words are quoted as whole characters; control characters and the format
// controls that reorder text as \xNN, so that standard error stays valid
// UTF-8 and the terminal shows what was written in its order.
TEST(Warnings, QuoteWordsAsValidUtf8WithoutControlCharacters) {
  struct Case {
    const char *name;
    std::string pattern;
    std::string warnings;
  };
  // With the comma in front of it this makes 62 bytes, so the umlaut that follows would take the
  // 63rd and 64th. The expected quotation ends after 62 and leaves the umlaut out whole rather
  // than keep its first byte.
  const std::string a61(61, 'a');
  // The quotation shows what was written and the part after "als" what is searched for, so dropped
  // controls appear only in the first, as \xNN. The word of 64 bytes gets a note for its comma
  // case and a warning for the cut. In the last case 65535 spaces put the two bytes of the umlaut
  // at offsets 65535 and 65536, on either side of a 64 KiB border.
  for (const Case &c : {
           Case{"ZeroByte", S("Al\0ice", 6),
                S(notes_begin) + "\"Al\\x00ice\" als \"Alice\"" + notes_end},
           Case{"EscapeSequence", "\x1B[31mrot\x7F",
                S(notes_begin) + "\"\\x1B[31mrot\\x7F\" als \"31mrot\"" +
                    notes_end},
           Case{"C1Control", "\xC2\x9Bx",
                S(notes_begin) + "\"\\xC2\\x9Bx\" als \"x\"" + notes_end},
           Case{"RightToLeftOverride",
                "ab\xE2\x80\xAE"
                "cd",
                S(notes_begin) + "\"ab\\xE2\\x80\\xAEcd\" als \"abcd\"" +
                    notes_end},
           Case{
               "EveryReorderingControl",
               "a\xE2\x80\x8E"
               "b\xE2\x80\x8F"
               "c\xE2\x80\xAA"
               "d\xE2\x81\xA6"
               "e\xE2\x81\xA9"
               "f\xD8\x9C"
               "g",
               S(notes_begin) +
                   "\"a\\xE2\\x80\\x8Eb\\xE2\\x80\\x8Fc\\xE2\\x80\\xAAd\\xE2\\x81\\xA6"
                   "e\\xE2\\x81\\xA9"
                   "f\\xD8\\x9Cg\" als \"abcdefg\"" +
                   notes_end},
           Case{"OtherFormatCharactersStay",
                "a\xE2\x80\x8B"
                "b",
                S(notes_begin) +
                    "\"a\xE2\x80\x8B"
                    "b\" als \"ab\"" +
                    notes_end},
           Case{
               "CutInsideACharacter", "," + a61 + "\xC3\xA4z",
               S(notes_begin) + "\"," + a61 + "...\" als \"" + S(49, 'a') +
                   "\"" + notes_end + "Warnung: Das Wort \"" + S(49, 'a') +
                   "...\" des Musters ist l\xC3\xA4nger als 49 "
                   "Bytes und wurde gek\xC3\xBCrzt; verglichen werden nur seine ersten 19 Bytes, "
                   "mit W\xC3\xB6rtern des Textes, die l\xC3\xA4nger als 19 Bytes sind.\n"},
           Case{"ValidAcrossTheReadersBlocks", S(65535, ' ') + "\xC3\xA4", ""},
       }) {
    SCOPED_TRACE(c.name);
    const std::string warnings = warnings_of(c.pattern);
    EXPECT_EQ(warnings, c.warnings);
    // Checked besides the exact comparison, because an expected string typed into the table could
    // itself contain a broken character.
    EXPECT_TRUE(gapsearch_reference::is_clean_text(warnings)) << warnings;
  }
}

// A pattern that is not UTF-8 is refused at its first bad byte, with what
// its bytes show it to be.
TEST(ReadPattern, PatternThatIsNotUtf8IsRefused) {
  struct Case {
    const char *name;
    std::string pattern;
    // Counted from 0, and the offset of the lead byte when a character is incomplete: in "den "
    // followed by E2 80 it is 4, not the end of the input where the third byte is missed.
    long long first_bad;
    Pattern_encoding encoding;
  };
  // Seven characters of two bytes each, low byte first. The ASCII letters and their zero bytes are
  // valid UTF-8, so the first invalid byte is the sharp s at offset 12, although the zero bytes
  // start at offset 1.
  const std::string utf16 = S("u\0n\0d\0 \0d\0a\0\xDF\0", 14);
  // A byte order mark counts towards the offset, so FF after it and "sah " is at 3 + 4 = 7. 120
  // one-letter words with single spaces take 240 bytes up to the bad one: the encoding is reported
  // and not the hundred slots exceeded long before. "d", "e", "n" with zero bytes is valid UTF-8
  // but refused as UTF-16, with the first zero byte at 1 as its offset.
  for (const Case &c : {
           Case{"Latin1", "K\xF6nigin", 1, Pattern_encoding::single_byte},
           Case{"Latin1AfterMatchingWords", "und da\xDF", 6,
                Pattern_encoding::single_byte},
           Case{"Windows1252Quotes",
                "\x84"
                "Gr\xF6\xDF"
                "e\x93",
                0, Pattern_encoding::single_byte},
           Case{"Utf16WithByteOrderMark", "\xFF\xFE" + utf16, 0,
                Pattern_encoding::utf16_byte_order_mark},
           Case{"Utf16BigEndianWithByteOrderMark", S("\xFE\xFF\0d\0a", 6), 0,
                Pattern_encoding::utf16_byte_order_mark},
           Case{"Utf16WithoutByteOrderMark", utf16, 12,
                Pattern_encoding::utf16_zero_bytes},
           Case{"Utf16OfAsciiAloneIsValidButRefused", S("d\0e\0n\0", 6), 1,
                Pattern_encoding::utf16_zero_bytes},
           Case{"AfterAByteOrderMark", "\xEF\xBB\xBFsah \xFF", 7,
                Pattern_encoding::unknown},
           Case{"StrayContinuationAfterAnUmlaut", "\xC3\xA4\x80x", 2,
                Pattern_encoding::unknown},
           Case{"CutAtTheEnd", "den \xE2\x80", 4,
                Pattern_encoding::single_byte},
           Case{"UnderscoreBetweenTheBytesOfAnUmlaut", "K\xC3_\xB6nig", 1,
                Pattern_encoding::single_byte},
           Case{"Surrogate", "\xED\xA0\x80x", 0, Pattern_encoding::single_byte},
           Case{"AboveUnicodeAfterAValidFourByteCharacter",
                "x \xF0\x9F\x90\x88 \xF4\x90\x80\x80", 7,
                Pattern_encoding::unknown},
           Case{"CutAcrossTheReadersBlocks",
                S(65535, ' ') + "\xC3"
                                "a",
                65535, Pattern_encoding::single_byte},
           Case{"AfterMoreThanAHundredSlots",
                repeated_words("a", 120) + " \xE4", 240,
                Pattern_encoding::single_byte},
       }) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_pattern_of(c.pattern);
    EXPECT_EQ(pattern.result.status, Pattern_status::not_utf8);
    EXPECT_EQ(pattern.result.first_invalid_byte, c.first_bad);
    EXPECT_EQ(pattern.result.encoding, c.encoding);
    // Holds the reference to the same refusal, so that the random comparison with it does not rest
    // on a reference that judges these inputs differently.
    EXPECT_EQ(gapsearch_reference::read_pattern(c.pattern).status,
              gapsearch_reference::Status::not_utf8);
  }
  // One zero byte, or a pair of bytes, shows no UTF-16.
  EXPECT_EQ(read_pattern_of(S("Al\0ice", 6)).result.status, Pattern_status::ok);
  EXPECT_EQ(read_pattern_of(S("\0x", 2)).result.status, Pattern_status::ok);
}

// The refusal fits a terminal: lines of at most 80 columns after the one
// that names the file, the offset, the guess, and how to save the file.
TEST(ReadPattern, RefusalOfAPatternThatIsNotUtf8SaysWhatToDo) {
  struct Case {
    std::string pattern;
    std::string guess;  // a piece of the message, "" for none
    std::string convert;
  };
  for (const Case &c : {
           Case{"und da\xDF", "Latin-1 oder Windows-1252",
                "iconv -f WINDOWS-1252 -t UTF-8 foovandrel.txt"},
           Case{"\xFF\xFEu\0", "Byte-Order-Mark von UTF-16",
                "iconv -f UTF-16 -t UTF-8 foovandrel.txt"},
           Case{S("d\0e\0n\0", 6), "jedes zweite Byte ist ein Nullbyte",
                "iconv -f UTF-16"},
           Case{"\xC3\xA4\x80x", "", ""},
       }) {
    SCOPED_TRACE(test_support::hex(c.pattern));
    const Pattern pattern = read_pattern_of(c.pattern);
    File err = temporary_stream();
    print_pattern_refusal(err.get(), "/daten/foovandrel.txt", pattern.result);
    const std::string message = contents_of(err.get());
    // Only the beginning is compared in full, which also makes sure that nothing is printed before
    // the line naming the file. The other parts are looked up one by one, so the line breaks
    // between them can move.
    EXPECT_EQ(
        message.rfind(
            "Fehler: /daten/foovandrel.txt: kein g\xC3\xBCltiges UTF-8", 0),
        0u)
        << message;
    EXPECT_NE(message.find("Position " +
                           std::to_string(pattern.result.first_invalid_byte) +
                           " (von 0 an gez\xC3\xA4hlt)"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("mit der Kodierung UTF-8 speichern"),
              std::string::npos)
        << message;
    // An empty piece is skipped because find would report it at position 0 and the check would
    // prove nothing.
    for (const std::string &piece : {c.guess, c.convert}) {
      if (!piece.empty()) {
        EXPECT_NE(message.find(piece), std::string::npos) << message;
      }
    }
    if (c.guess.empty()) {
      // Where the bytes point to no encoding, the message must not offer a guess either, and this
      // word would give one away.
      EXPECT_EQ(message.find("wohl"), std::string::npos) << message;
    }
    const std::vector<std::string> lines = test_support::lines_of(message);
    // Starts at 1 because the first line holds the path of the file, whose length the message
    // cannot choose.
    for (std::size_t k = 1; k < lines.size(); k++) {
      EXPECT_LE(utf8len(lines[k].c_str()), 80u) << lines[k];
    }
    EXPECT_TRUE(gapsearch_reference::is_clean_text(message)) << message;
  }
}

TEST(Warnings, AreCleanTextForAnyPatternBytes) {
  std::mt19937 random(25);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 2000; round++) {
    // The leading word makes sure that a pattern can be accepted at all, whatever random bytes
    // follow it.
    std::string pattern = "x ";
    for (int k = 0, n = 1 + static_cast<int>(random() % 80); k < n; k++) {
      // Even rounds draw from the whole byte range and mostly meet the refusal of invalid UTF-8.
      // Odd rounds draw from eight bytes only: parts of characters, an underscore, a space, an
      // escape and a zero byte, so valid and broken characters, gaps and controls meet far more
      // often. The zero byte is the eighth element, at index 7.
      pattern += static_cast<char>(
          round % 2 == 0 ? byte(random)
                         : "\xC3\xA4\x80\xE2_ \x1B\0"[random() % 8]);
    }
    const Pattern read = read_pattern_of(pattern);
    File err = temporary_stream();
    // Called whatever the status is, so the output is checked for refused patterns as well, with
    // whatever sentence and result the reader left behind.
    print_warnings(err.get(), *read_text_of("x"), *read.sentence, read.result);
    const std::string warnings = contents_of(err.get());
    ASSERT_TRUE(gapsearch_reference::is_clean_text(warnings))
        << test_support::hex(pattern) << "\n"
        << warnings;
  }
}

// No place found: a note says so, and names each pattern word that stands
// nowhere in the book with the book's words it may have meant: the same
// word transcribed (ss and ß, ae and ä, oe and ö, ue and ü, both ways),
// then at most three words one edit away, the most frequent first; when
// every word stands in the book, that they never stand so.
TEST(Warnings, NothingFoundIsExplained) {
  const std::string none =
      "Hinweis: Das Muster passt an keiner Stelle des Buches.\n";
  const std::string apart =
      "Hinweis: Die Suche h\xC3\xA4lt ss und \xC3\x9F, ae und \xC3\xA4, oe und \xC3\xB6, ue und "
      "\xC3\xBC auseinander.\n";
  const std::string in_order =
      "Hinweis: Jedes Wort des Musters steht im Buch, aber nirgends in dieser Folge mit "
      "diesen L\xC3\xBC"
      "cken.\n";
  // Builds the line for one missing word in its two forms: with the words that may have been
  // meant, or with the statement that none is similar. The quotes and counts of the suggestions
  // are part of the argument, so each case spells them out.
  auto missing = [](const std::string &word, const std::string &meant) {
    return "Hinweis: \"" + word + "\" steht nicht im Buch" +
           (meant.empty()
                ? ", und kein Wort des Buches ist ihm \xC3\xA4hnlich.\n"
                : "; gemeint ist vielleicht " + meant + ".\n");
  };
  struct Case {
    const char *name;
    std::string text;
    std::string pattern;
    std::string notes;  // after the first line
  };
  // Built for the counts: "mu\xC3\x9F" stands in it twice, and "merkw\xC3\xBCrdig" also twice,
  // once in capitals, since case is ignored. "merkw\xC3\xBCrdige" is a word of its own and two
  // edits away from the misspelt pattern word, so it is not suggested.
  const std::string book =
      "Ich mu\xC3\x9F den Schl\xC3\xBCssel finden, mu\xC3\x9F ich? Aepfel und "
      "merkw\xC3\xBCrdig, MERKW\xC3\x9CRDIG und merkw\xC3\xBCrdige Dinge.";
  // For "Hnd" the words Hund, Hand and Hind are one letter away and are ordered by 3, 2 and 1
  // occurrences; Rund and Hemd need two edits and stay out. Two swapped neighbours count as one
  // edit. The line on ss and \xC3\x9F follows only where a transcription was suggested, and once
  // even for two such words.
  for (const Case &c : {
           Case{"SsForSharpS", book, "muss",
                missing("muss", "\"mu\xC3\x9F\" (2-mal)") + apart},
           Case{"TwoLettersForAnUmlaut", book, "Schluessel",
                missing("Schluessel", "\"Schl\xC3\xBCssel\" (1-mal)") + apart},
           Case{"UmlautForTwoLetters", book, "\xC3\x84pfel",
                missing("\xC3\x84pfel", "\"Aepfel\" (1-mal)") + apart},
           Case{"OneLetterLeftOut", book, "merkw\xC3\xBCrdg",
                missing("merkw\xC3\xBCrdg", "\"merkw\xC3\xBCrdig\" (2-mal)")},
           Case{"NeighboursSwapped", book, "Dnige",
                missing("Dnige", "\"Dinge\" (1-mal)")},
           Case{"EachMissingWordItsLine", book, "muss den Schluessel",
                missing("muss", "\"mu\xC3\x9F\" (2-mal)") +
                    missing("Schluessel", "\"Schl\xC3\xBCssel\" (1-mal)") +
                    apart},
           Case{"NothingLikeIt", book, "Zebra", missing("Zebra", "")},
           Case{
               "TheMostFrequentThreeFirst",
               "Hand Hund Hind Hund Rund Hemd Hund Hand", "Hnd",
               missing("Hnd",
                       "\"Hund\" (3-mal), \"Hand\" (2-mal), \"Hind\" (1-mal)")},
           Case{"SpelledLikeThePatternWord",
                "Das Mu\xC3\x9F. Er mu\xC3\x9F, mu\xC3\x9F es.", "muss",
                missing("muss", "\"mu\xC3\x9F\" (3-mal)") + apart},
           Case{"EveryWordButNotInThatOrder", book, "ich _ finden", in_order},
       }) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_pattern_of(c.pattern);
    const Text text = read_text_of(c.text);
    // The explanation only makes sense for a search without a result, so this is made sure of
    // first. A case that matched by accident stops here with the positions found.
    ASSERT_EQ(search_of(text, pattern), std::vector<int>{});
    File err = temporary_stream();
    print_not_found(err.get(), *text, *pattern.sentence);
    EXPECT_EQ(contents_of(err.get()), none + c.notes);
  }
}

TEST(Warnings, TextOfMoreThanThirtyThousandWords) {
  // One word more than the table has slots, the smallest text that sets words_dropped. The pattern
  // is an ordinary word, so the single warning can only be about the text.
  const Text text = read_text_of(repeated_words("w", 30001));
  const Pattern pattern = read_pattern_of("w");
  File err = temporary_stream();
  print_warnings(err.get(), *text, *pattern.sentence, pattern.result);
  const std::string warnings = contents_of(err.get());
  EXPECT_EQ(test_support::lines_of(warnings).size(), 2u) << warnings;
  EXPECT_NE(warnings.find("30000"), std::string::npos) << warnings;
}

// ---------------------------------------------------------------------------
// Opening the data files

TEST(OpenDataFile, OnlyARegularFileCanBeOpened) {
  namespace fs = std::filesystem;
  const fs::path dir_path =
      fs::temp_directory_path() /
      ("gapsearch_test." + std::to_string(std::random_device()()));
  // create_directory returns true only if it made the directory. The check therefore also stops
  // the test when the random name is taken, and the listing and the removal below do not touch
  // files of someone else.
  ASSERT_TRUE(fs::create_directory(dir_path)) << dir_path;
  const std::string dir_name = dir_path.string();
  ASSERT_TRUE(fs::create_directory(dir_path / "sub"));
  const Data_dir dir = open_data_dir(dir_name.c_str());
  ASSERT_EQ(dir.error, 0);

  EXPECT_EQ(open_data_file(dir, "sub", Data_file_use::read).failure,
            Open_failure::directory);
  EXPECT_EQ(open_data_file(dir, "sub", Data_file_use::debug).failure,
            Open_failure::directory);
  // The name is absent but its directory exists, so this reason belongs to the file itself; the
  // directory that does not exist is tried at the end.
  const Data_file missing =
      open_data_file(dir, "missing.txt", Data_file_use::read);
  EXPECT_EQ(missing.file, nullptr);
  EXPECT_EQ(missing.failure, Open_failure::missing);
  // Opening for debug creates the file. The handle comes as a plain FILE pointer, and the test
  // closes it itself, which also writes out the buffered "Hund" before the file is opened again
  // for reading.
  const Data_file written =
      open_data_file(dir, "file.txt", Data_file_use::debug);
  ASSERT_NE(written.file, nullptr);
  std::fputs("Hund", written.file);
  std::fclose(written.file);
  const Data_file read = open_data_file(dir, "file.txt", Data_file_use::read);
  ASSERT_NE(read.file, nullptr);
  EXPECT_EQ(std::fgetc(read.file), 'H');
  std::fclose(read.file);
  // A directory iterator gives its entries in no fixed order, so they are collected in a set.
  // Comparing the whole listing also catches files that the test does not know by name.
  EXPECT_EQ(std::set<fs::path>(fs::directory_iterator(dir_path),
                               fs::directory_iterator()),
            (std::set<fs::path>{dir_path / "sub", dir_path / "file.txt"}))
      << "the fresh file's own name is left behind";

  // A data directory that cannot be opened fails each of its files alike.
  const std::string gone = dir_name + "/gone";
  // The error of this directory is not checked here. What counts is that it can be passed on to
  // open_data_file, which then reports the same reason for reading and for the debug file, without
  // creating anything.
  const Data_dir missing_dir = open_data_dir(gone.c_str());
  EXPECT_EQ(
      open_data_file(missing_dir, "file.txt", Data_file_use::read).failure,
      Open_failure::missing);
  EXPECT_EQ(
      open_data_file(missing_dir, "debug.txt", Data_file_use::debug).failure,
      Open_failure::missing);
  fs::remove_all(dir_path);
}

}  // namespace
