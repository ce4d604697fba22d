// The phases of the gap search program on small in-memory inputs: the text
// reader's byte filter and word table, the pattern reader's slots, the search
// over all 30000 slots, and the printed lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "gapsearch.h"

namespace {

// A stream holding exactly the given bytes, positioned at the start.
struct File_closer {
  void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, File_closer>;

File stream_of(const std::string &bytes) {
  File file(std::tmpfile());
  if (file == nullptr) {
    ADD_FAILURE() << "tmpfile failed";
    return file;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file.get());
  std::rewind(file.get());
  return file;
}

// The 600 kB word table lives on the heap, zero at start.
struct Word_table_holder {
  Word_table table;
};

struct Text {
  std::unique_ptr<Word_table_holder> holder;
  Text_read_result result;
  const Word_table &words() const { return holder->table; }
};

Text read_text_of(const std::string &bytes) {
  Text text{std::make_unique<Word_table_holder>(), {}};
  File file = stream_of(bytes);
  text.result = read_text(file.get(), text.holder->table);
  return text;
}

struct Pattern {
  std::unique_ptr<Gap_sentence> sentence;
  Pattern_read_result result;
};

Pattern read_pattern_of(const std::string &bytes) {
  Pattern pattern{std::make_unique<Gap_sentence>(), {}};
  File file = stream_of(bytes);
  pattern.result = read_pattern(file.get(), *pattern.sentence);
  return pattern;
}

// The bytes of a fixed-size slot up to its last non-zero byte, so that a
// stored zero byte inside a word shows.
std::string slot_bytes(const char *slot, int size) {
  int end = size;
  while (end > 0 && slot[end - 1] == '\0') {
    end--;
  }
  return std::string(slot, end);
}

std::vector<std::string> stored_words(const Word_table &words) {
  int used = text_word_slots;
  while (used > 0 && slot_bytes(words[used - 1], text_word_bytes).empty()) {
    used--;
  }
  std::vector<std::string> result;
  for (int n = 0; n < used; n++) {
    result.push_back(slot_bytes(words[n], text_word_bytes));
  }
  return result;
}

struct Slot {
  std::string word;
  int gap;
  bool operator==(const Slot &other) const {
    return word == other.word && gap == other.gap;
  }
};

std::ostream &operator<<(std::ostream &out, const Slot &slot) {
  out << "{\"";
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
  for (int k = 0; k < sentence.length && k < pattern_slots; k++) {
    result.push_back(
        {slot_bytes(sentence.words[k], pattern_word_bytes), sentence.gapsizes[k]});
  }
  for (int k = sentence.length; k < pattern_slots; k++) {
    EXPECT_EQ(slot_bytes(sentence.words[k], pattern_word_bytes), "") << "slot " << k;
    EXPECT_EQ(sentence.gapsizes[k], 0) << "slot " << k;
  }
  return result;
}

struct Search_result {
  std::vector<int> kept;
  int total;
};

Search_result search_of(const Text &text, const Pattern &pattern) {
  std::int32_t sentence_occurances[kept_occurances];
  std::memset(sentence_occurances, 0xAB, sizeof sentence_occurances);
  std::int32_t sentence_occurance_index = -7;
  Search_result result;
  result.total = search(text.words(), *pattern.sentence, sentence_occurances,
                        sentence_occurance_index);
  EXPECT_GE(sentence_occurance_index, 0);
  EXPECT_LE(sentence_occurance_index, kept_occurances);
  for (int k = 0; k < sentence_occurance_index && k < kept_occurances; k++) {
    result.kept.push_back(sentence_occurances[k]);
  }
  return result;
}

// Everything print_occurances writes for the positions search finds.
std::string printed(const Text &text, const Pattern &pattern) {
  std::int32_t sentence_occurances[kept_occurances] = {};
  std::int32_t sentence_occurance_index = 0;
  const int total = search(text.words(), *pattern.sentence, sentence_occurances,
                           sentence_occurance_index);
  File out(std::tmpfile());
  print_occurances(out.get(), text.words(), text.result.word_count,
                   *pattern.sentence, sentence_occurances,
                   sentence_occurance_index, total);
  std::string bytes(static_cast<std::size_t>(std::ftell(out.get())), '\0');
  std::rewind(out.get());
  const std::size_t got = std::fread(&bytes[0], 1, bytes.size(), out.get());
  bytes.resize(got);
  return bytes;
}

std::string repeated_words(const std::string &word, int count) {
  std::string text;
  for (int n = 0; n < count; n++) {
    text += word + " ";
  }
  return text;
}

const char worked_example[] =
    "Am Abend sah sie den alten Hund im Garten und sah dann den Hund bellen";

// ---------------------------------------------------------------------------
// The set of accepted text bytes

TEST(AllowedChars, HoldsExactlyTheLettersDigitsSpaceLineFeedZeroAndUmlautBytes) {
  std::set<int> expected = {0x00, 0x0A, 0x20, 0xC3, 0xA4, 0xB6, 0xBC,
                            0x84, 0x96, 0x9C, 0x9F};
  for (int c = '0'; c <= '9'; c++) expected.insert(c);
  for (int c = 'A'; c <= 'Z'; c++) expected.insert(c);
  for (int c = 'a'; c <= 'z'; c++) expected.insert(c);
  ASSERT_EQ(expected.size(), 73u);
  for (int c = 0; c < 256; c++) {
    EXPECT_EQ(arrContains(static_cast<char>(c), allowedChars, 79),
              expected.count(c) ? 1 : 0)
        << "byte 0x" << std::hex << c;
  }
}

TEST(ArrContains, IsBoundedByTheCountAloneNotByAZeroByte) {
  const char bytes[] = {'a', '\0', 'b', 'c'};
  EXPECT_EQ(arrContains('b', bytes, 3), 1);   // walks past the zero byte
  EXPECT_EQ(arrContains('c', bytes, 3), 0);   // but not past the count
  EXPECT_EQ(arrContains('\0', bytes, 2), 1);
  EXPECT_EQ(arrContains('a', bytes, 0), 0);
  EXPECT_EQ(arrContains('a', bytes, -1), 0);
  const char high[] = {'\x41', '\xC3'};
  EXPECT_EQ(arrContains('\xC3', high, 2), 1);  // compared as bytes
}

// ---------------------------------------------------------------------------
// Reading the text

struct Text_case {
  const char *name;
  std::string input;
  std::vector<std::string> words;
};

// Failure output names the case instead of dumping its bytes.
void PrintTo(const Text_case &c, std::ostream *os) { *os << c.name; }

class ReadText : public ::testing::TestWithParam<Text_case> {};

TEST_P(ReadText, StoresTheFilteredWords) {
  const Text_case &c = GetParam();
  const Text text = read_text_of(c.input);
  EXPECT_EQ(stored_words(text.words()), c.words);
  EXPECT_EQ(text.result.word_count, static_cast<int>(c.words.size()));
  EXPECT_FALSE(text.result.word_cut);
  EXPECT_FALSE(text.result.words_dropped);
}

using S = std::string;

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadText,
    ::testing::Values(
        Text_case{"SpacesAndLineFeedsSeparate", "Am Abend\nsah sie",
                  {"Am", "Abend", "sah", "sie"}},
        Text_case{"LeadingAndRepeatedSeparatorsMakeNoEmptyWords",
                  "  \n\nAm  \n  Abend \n\n ", {"Am", "Abend"}},
        Text_case{"CarriageReturnLineFeedGivesTheSameWordsAsLineFeed",
                  "Am Abend\r\nsah\r\n\r\nsie\r\n", {"Am", "Abend", "sah", "sie"}},
        Text_case{"PunctuationJoinsWords", "Hallo,Welt! Nord-S\xC3\xBC" "d",
                  {"HalloWelt", "NordS\xC3\xBC" "d"}},
        Text_case{"TabCarriageReturnAndNoBreakSpaceJoinWords",
                  "ab\tcd ef\rgh ij\xC2\xA0kl", {"abcd", "efgh", "ijkl"}},
        Text_case{"LowQuotationMarkVanishes", "\xE2\x80\x9E" "Hallo",
                  {"Hallo"}},
        Text_case{"PartlyAcceptedCharactersLeaveTheirAcceptedBytes",
                  "Caf\xC3\xA9\xE2\x80\x9C", {"Caf\xC3\x9C"}},
        Text_case{"UmlautsAndSharpSAreKept",
                  "\xC3\xA4\xC3\xB6\xC3\xBC \xC3\x84\xC3\x96\xC3\x9C \xC3\x9F",
                  {"\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\x84\xC3\x96\xC3\x9C", "\xC3\x9F"}},
        Text_case{"ByteFFIsDataNotEndOfFile", "ab\xFF" "cd \xFF\xFF ef",
                  {"abcd", "ef"}},
        Text_case{"ByteOrderMarkAtTheStartIsDropped", "\xEF\xBB\xBF" "Erstes Kapitel",
                  {"Erstes", "Kapitel"}},
        Text_case{"ZeroByteInsideAWordIsStored", S("ab\0cd ef", 8),
                  {S("ab\0cd", 5), "ef"}},
        Text_case{"LastWordWithoutSeparatorIsKept", "Garten und", {"Garten", "und"}},
        Text_case{"EmptyTextHasNoWords", "", {}},
        Text_case{"OnlyDroppedBytesAndSeparatorsHaveNoWords", " .,\r\n\t- ", {}},
        Text_case{"WordOfNineteenBytesIsKeptWhole", "abcdefghijklmnopqrs t",
                  {"abcdefghijklmnopqrs", "t"}}),
    [](const ::testing::TestParamInfo<Text_case> &info) { return info.param.name; });

TEST(ReadText, WordLongerThanNineteenBytesKeepsItsFirstNineteenAndOneSlot) {
  const Text text = read_text_of("Geburtstagsgeschenke und");
  EXPECT_EQ(stored_words(text.words()),
            (std::vector<std::string>{"Geburtstagsgeschenk", "und"}));
  EXPECT_TRUE(text.result.word_cut);
  EXPECT_EQ(text.result.word_count, 2);
}

TEST(ReadText, MillionByteWordTakesOneSlot) {
  const Text text = read_text_of(std::string(1000000, 'x') + "\nende");
  EXPECT_EQ(stored_words(text.words()),
            (std::vector<std::string>{std::string(19, 'x'), "ende"}));
  EXPECT_TRUE(text.result.word_cut);
}

TEST(ReadText, WordsAfterTheThirtyThousandthAreNotStored) {
  const Text exact = read_text_of(repeated_words("w", 29999) + "letzt\n\n");
  EXPECT_FALSE(exact.result.words_dropped);
  EXPECT_EQ(exact.result.word_count, 30000);
  EXPECT_STREQ((exact.words())[29999], "letzt");

  const Text over = read_text_of(repeated_words("w", 29999) + "letzt mehr noch");
  EXPECT_TRUE(over.result.words_dropped);
  EXPECT_FALSE(over.result.word_cut);
  EXPECT_EQ(over.result.word_count, 30000);
  EXPECT_STREQ((over.words())[29999], "letzt");
}

// ---------------------------------------------------------------------------
// Reading the pattern

struct Pattern_case {
  const char *name;
  std::string input;
  std::vector<Slot> slots;
};

// Failure output names the case instead of dumping its bytes.
void PrintTo(const Pattern_case &c, std::ostream *os) { *os << c.name; }

class ReadPattern : public ::testing::TestWithParam<Pattern_case> {};

TEST_P(ReadPattern, GivesTheSlots) {
  const Pattern_case &c = GetParam();
  const Pattern pattern = read_pattern_of(c.input);
  EXPECT_EQ(pattern.result.status, Pattern_status::ok);
  EXPECT_FALSE(pattern.result.word_cut);
  EXPECT_EQ(pattern.sentence->length, c.slots.size());
  EXPECT_EQ(slots_of(*pattern.sentence), c.slots);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ReadPattern,
    ::testing::Values(
        Pattern_case{"UnderscoresSeparatedBySpacesMergeIntoOneGap",
                     "sah _ den _ _ _ im",
                     {{"sah", 0}, {"", 1}, {"den", 0}, {"", 3}, {"im", 0}}},
        Pattern_case{"AdjacentUnderscoresCountTheSame", "sah ___ im",
                     {{"sah", 0}, {"", 3}, {"im", 0}}},
        Pattern_case{"FinalLineFeedIsNotPartOfThePattern", "sah _ den\n",
                     {{"sah", 0}, {"", 1}, {"den", 0}}},
        Pattern_case{"TwoSpacesGiveAnEmptyWord", "sah  den",
                     {{"sah", 0}, {"", 0}, {"den", 0}}},
        Pattern_case{"UnderscoreAfterWordBytesMakesAGapSlot", "sah_ den",
                     {{"sah", 1}, {"den", 0}}},
        Pattern_case{"WordBytesAfterAnUnderscoreJoinTheEarlierOnes", "a__b c",
                     {{"ab", 2}, {"c", 0}}},
        Pattern_case{"SpaceAtTheEndGivesAnEmptyWord", "sah ",
                     {{"sah", 0}, {"", 0}}},
        Pattern_case{"UnderscoreAtTheStartIsAGapWithAnEmptyWord", "_ den",
                     {{"", 1}, {"den", 0}}},
        Pattern_case{"SpaceAtTheStartGivesAnEmptyWord", " sah",
                     {{"", 0}, {"sah", 0}}},
        Pattern_case{"EmptyFileIsOneEmptyWord", "", {{"", 0}}}),
    [](const ::testing::TestParamInfo<Pattern_case> &info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ReadPattern,
    ::testing::Values(
        Pattern_case{"SecondFinalLineFeedStaysAWordByte", "sah _ den\n\n",
                     {{"sah", 0}, {"", 1}, {"den\n", 0}}},
        Pattern_case{"FinalCarriageReturnLineFeedIsNotPartOfThePattern",
                     "sah _ den\r\n", {{"sah", 0}, {"", 1}, {"den", 0}}},
        Pattern_case{"LoneFinalCarriageReturnStaysAWordByte", "sah _ den\r",
                     {{"sah", 0}, {"", 1}, {"den\r", 0}}},
        Pattern_case{"LineFeedInsideThePatternIsAWordByte", "sah\nden",
                     {{"sah\nden", 0}}},
        Pattern_case{"LineFeedAloneIsAnEmptyPattern", "\n", {{"", 0}}},
        Pattern_case{"ByteOrderMarkAtTheStartIsNotPartOfThePattern",
                     "\xEF\xBB\xBF" "sah _ den\r\n", {{"sah", 0}, {"", 1}, {"den", 0}}},
        Pattern_case{"ByteOrderMarkAloneIsAnEmptyPattern", "\xEF\xBB\xBF", {{"", 0}}},
        Pattern_case{"ByteOrderMarkElsewhereIsWordBytes", "sah \xEF\xBB\xBF",
                     {{"sah", 0}, {"\xEF\xBB\xBF", 0}}},
        Pattern_case{"PartialByteOrderMarkIsWordBytes", "\xEF\xBB" "a",
                     {{"\xEF\xBB" "a", 0}}},
        Pattern_case{"NoByteIsFiltered", S("a\tb\0c\xFF.,-\r", 10),
                     {{S("a\tb\0c\xFF.,-\r", 10), 0}}},
        Pattern_case{"FinalLineFeedAfterAGapIsDropped", "sah _ den _\n",
                     {{"sah", 0}, {"", 1}, {"den", 0}, {"", 1}}},
        Pattern_case{"SpaceAfterAGapSlotWithWordBytesOpensANewSlot", "x_ _",
                     {{"x", 1}, {"", 1}}},
        Pattern_case{"SpacedAndAdjacentUnderscoresAddUp", "a ___ _ __ b",
                     {{"a", 0}, {"", 6}, {"b", 0}}},
        Pattern_case{"GapOfTwoHundredFiftyFiveIsKept", "a " + S(255, '_'),
                     {{"a", 0}, {"", 255}}},
        Pattern_case{"WordOfFortyNineBytesIsKeptWhole", S(49, 'w') + " x",
                     {{S(49, 'w'), 0}, {"x", 0}}}),
    [](const ::testing::TestParamInfo<Pattern_case> &info) { return info.param.name; });

TEST(ReadPattern, WordLongerThanFortyNineBytesKeepsItsFirstFortyNine) {
  const Pattern pattern = read_pattern_of(S(60, 'w') + " x");
  EXPECT_EQ(pattern.result.status, Pattern_status::ok);
  EXPECT_TRUE(pattern.result.word_cut);
  EXPECT_EQ(slots_of(*pattern.sentence),
            (std::vector<Slot>{{S(49, 'w'), 0}, {"x", 0}}));
}

TEST(ReadPattern, HundredSlotsAreKeptAndTheHundredAndFirstIsRefused) {
  const std::string hundred = repeated_words("a", 99) + "a";
  const Pattern kept = read_pattern_of(hundred + "\n");
  EXPECT_EQ(kept.result.status, Pattern_status::ok);
  EXPECT_EQ(kept.sentence->length, 100);

  for (const std::string &over : {hundred + " a", hundred + " ", hundred + " _"}) {
    const Pattern refused = read_pattern_of(over);
    EXPECT_EQ(refused.result.status, Pattern_status::too_many_slots) << over.size();
    EXPECT_NE(pattern_error_message(refused.result.status), nullptr);
  }
}

TEST(ReadPattern, GapOfMoreThanTwoHundredFiftyFiveIsRefused) {
  for (const std::string &over :
       {"a " + S(256, '_'), S(256, '_'), "a " + S(200, '_') + " " + S(56, '_') + " b"}) {
    const Pattern refused = read_pattern_of(over);
    EXPECT_EQ(refused.result.status, Pattern_status::gap_too_long) << over.size();
    EXPECT_NE(pattern_error_message(refused.result.status), nullptr);
  }
  EXPECT_EQ(pattern_error_message(Pattern_status::ok), nullptr);
}

// ---------------------------------------------------------------------------
// The search

struct Search_case {
  const char *name;
  std::string text;
  std::string pattern;
  std::vector<int> positions;
};

// Failure output names the case instead of dumping its bytes.
void PrintTo(const Search_case &c, std::ostream *os) { *os << c.name; }

class Search : public ::testing::TestWithParam<Search_case> {};

TEST_P(Search, FindsThePositions) {
  const Search_case &c = GetParam();
  const Search_result result =
      search_of(read_text_of(c.text), read_pattern_of(c.pattern));
  EXPECT_EQ(result.kept, c.positions);
  EXPECT_EQ(result.total, static_cast<int>(c.positions.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    ::testing::Values(
        Search_case{"WorkedExampleLongPattern", worked_example,
                    "sah _ den _ _ _ Garten", {2}},
        Search_case{"WorkedExampleShortPattern", worked_example, "sah _ den", {2, 10}},
        Search_case{"PatternWithFinalLineFeedStillMatches", worked_example,
                    "sah _ den\n", {2, 10}},
        Search_case{"SecondFinalLineFeedIsPartOfTheWord", worked_example,
                    "sah _ den\n\n", {}},
        Search_case{"CaseIsIgnored", worked_example, "SAH _ dEN", {2, 10}},
        Search_case{"CaseOfUmlautsIsIgnored", "\xC3\xA4pfel und Birnen",
                    "\xC3\x84PFEL UND", {0}},
        Search_case{"OneWordThatOccursNowhere", worked_example, "Katze", {}},
        Search_case{"OneWordGivesEverySlotHoldingIt", worked_example, "den", {4, 12}},
        Search_case{"OverlappingMatches", "a a a a", "a _ a", {0, 1}},
        Search_case{"PatternWordWithPunctuationNeverMatches", "sah den.", "den.", {}},
        Search_case{"GapAtTheEndMatchesWithFewerWordsLeft", worked_example,
                    "Hund _ _ _", {6, 13}},
        Search_case{"FinalLineFeedAfterAGapStillMatches", worked_example,
                    "sah _ den _\n", {2, 10}},
        Search_case{"GapCountOfSlotZeroIsNotLookedAt", worked_example,
                    "sah_ sie", {2}},
        Search_case{"WordBytesOfAGapSlotAreNotLookedAt", worked_example,
                    "sah x_ den", {2, 10}},
        Search_case{"EmptyPatternWordMatchesAnEmptySlotAfterTheText", "a b",
                    "b ", {1}},
        Search_case{"EmptyPatternWordDoesNotMatchAWord", "a x b", "a  b", {}},
        Search_case{"PatternStartingWithASpaceFindsOnlyEmptySlots", "a b", " b", {}},
        Search_case{"WordStartingWithAZeroByteIsAnEmptySlot", S("\0x b", 4), " b", {0}},
        Search_case{"ZeroByteEndsTheStoredWordForComparing", S("ab\0cd ef", 8),
                    "ab ef", {0}},
        Search_case{"BytesAfterAZeroByteDoNotCount", S("ab\0cd ef", 8), "abcd", {}},
        Search_case{"WordCutToNineteenBytesMatchesItsFirstNineteen",
                    "Geburtstagsgeschenke", "geburtstagsgeschenk", {0}},
        Search_case{"WordCutToNineteenBytesNoLongerMatchesWhole",
                    "Geburtstagsgeschenke", "Geburtstagsgeschenke", {}}),
    [](const ::testing::TestParamInfo<Search_case> &info) { return info.param.name; });

TEST(Search, EmptyFirstWordFindsEverySlotAfterTheTextAndKeepsTheFirstHundred) {
  // "_" is one gap slot with an empty word; slot 0 is compared as a word, so
  // it matches the empty slots 15 to 29999.
  const Search_result result =
      search_of(read_text_of(worked_example), read_pattern_of("_"));
  EXPECT_EQ(result.total, 30000 - 15);
  ASSERT_EQ(result.kept.size(), 100u);
  EXPECT_EQ(result.kept.front(), 15);
  EXPECT_EQ(result.kept.back(), 114);

  // Two empty word slots: the second one at offset 30000 never matches.
  EXPECT_EQ(search_of(read_text_of(worked_example), read_pattern_of(" ")).total,
            30000 - 15 - 1);
}

TEST(Search, MoreThanHundredPositionsAreCountedAndTheFirstHundredKept) {
  const Search_result result =
      search_of(read_text_of(repeated_words("a", 150)), read_pattern_of("A"));
  EXPECT_EQ(result.total, 150);
  ASSERT_EQ(result.kept.size(), 100u);
  for (int k = 0; k < 100; k++) {
    EXPECT_EQ(result.kept[k], k);
  }
}

TEST(Search, GapReachingPastTheLastSlotStillMatches) {
  const Text full = read_text_of(repeated_words("w", 30000));
  const Search_result gap = search_of(full, read_pattern_of("w " + S(255, '_')));
  EXPECT_EQ(gap.total, 30000);

  // A word slot at offset 30000 or more never matches, and is not read.
  const Search_result word = search_of(full, read_pattern_of("w w"));
  EXPECT_EQ(word.total, 29999);
  const Search_result after_gap = search_of(full, read_pattern_of("w " + S(255, '_') + " w"));
  EXPECT_EQ(after_gap.total, 30000 - 256);
}

// ---------------------------------------------------------------------------
// The printed lines

struct Print_case {
  const char *name;
  std::string text;
  std::string pattern;
  std::string output;
};

// Failure output names the case instead of dumping its bytes.
void PrintTo(const Print_case &c, std::ostream *os) { *os << c.name; }

class Print : public ::testing::TestWithParam<Print_case> {};

TEST_P(Print, WritesOneLinePerPosition) {
  const Print_case &c = GetParam();
  EXPECT_EQ(printed(read_text_of(c.text), read_pattern_of(c.pattern)), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Print,
    ::testing::Values(
        Print_case{"WorkedExampleBracketsTheWordsOfEachGap", worked_example,
                   "sah _ den _ _ _ Garten",
                   "2\tsah [sie] den [alten Hund im] Garten\n"},
        Print_case{"EveryPositionInAscendingOrder", worked_example, "sah _ den",
                   "2\tsah [sie] den\n10\tsah [dann] den\n"},
        Print_case{"WordsAsStoredNotAsWritten", "Am Abend", "am",
                   "0\tAm\n"},
        Print_case{"GapReachingPastTheEndShowsTheWordsWithinTheText",
                   worked_example, "Hund _ _ _",
                   "6\tHund [im Garten und]\n13\tHund [bellen]\n"},
        Print_case{"GapWhollyPastTheEndPrintsNothing", worked_example,
                   "bellen _ _", "14\tbellen\n"},
        Print_case{"EmptyWordPastTheEndPrintsNothing", worked_example,
                   "bellen ", "14\tbellen\n"},
        Print_case{"NoPositionPrintsNothing", worked_example, "Katze", ""}),
    [](const ::testing::TestParamInfo<Print_case> &info) { return info.param.name; });

TEST(Print, PositionWhollyPastTheEndPrintsPositionAndTab) {
  Text text = read_text_of("a b");
  const Pattern pattern = read_pattern_of("b  ");
  File out(std::tmpfile());
  print_occurance(out.get(), text.words(), text.result.word_count,
                  *pattern.sentence, 5);
  std::rewind(out.get());
  char line[32] = {};
  ASSERT_NE(std::fgets(line, sizeof line, out.get()), nullptr);
  EXPECT_STREQ(line, "5\t\n");
}

TEST(Print, PositionsBeyondTheHundredthArePrintedToo) {
  std::string expected;
  for (int k = 0; k < 150; k++) {
    expected += std::to_string(k) + "\ta [a]\n";
  }
  expected += "150\ta\n";  // the gap of the last position lies past the text
  EXPECT_EQ(printed(read_text_of(repeated_words("a", 151)), read_pattern_of("a _")),
            expected);
}

// ---------------------------------------------------------------------------
// Warnings and opening

TEST(Warnings, OneLinePerKindOfCut) {
  const auto warnings = [](bool text_cut, bool dropped, bool pattern_cut) {
    File err(std::tmpfile());
    print_warnings(err.get(), Text_read_result{0, text_cut, dropped},
                   Pattern_read_result{Pattern_status::ok, pattern_cut});
    std::vector<std::string> lines;
    std::rewind(err.get());
    char line[512];
    while (std::fgets(line, sizeof line, err.get()) != nullptr) {
      lines.push_back(line);
    }
    return lines;
  };
  EXPECT_TRUE(warnings(false, false, false).empty());
  const std::vector<std::string> text_cut = warnings(true, false, false);
  const std::vector<std::string> dropped = warnings(false, true, false);
  const std::vector<std::string> pattern_cut = warnings(false, false, true);
  ASSERT_EQ(text_cut.size(), 1u);
  ASSERT_EQ(dropped.size(), 1u);
  ASSERT_EQ(pattern_cut.size(), 1u);
  EXPECT_NE(text_cut[0].find("19"), std::string::npos) << text_cut[0];
  EXPECT_NE(dropped[0].find("30000"), std::string::npos) << dropped[0];
  EXPECT_NE(pattern_cut[0].find("49"), std::string::npos) << pattern_cut[0];
  EXPECT_EQ(warnings(true, true, true),
            (std::vector<std::string>{text_cut[0], dropped[0], pattern_cut[0]}));
}

TEST(OpenDataFile, DirectoryCountsAsAFileThatCannotBeOpened) {
  char dir[] = "/tmp/gapsearch_test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/file.txt";
  const std::string sub = std::string(dir) + "/sub";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);

  EXPECT_EQ(open_data_file(dir, "r"), nullptr);
  EXPECT_EQ(open_data_file(sub.c_str(), "w"), nullptr);
  EXPECT_EQ(open_data_file((std::string(dir) + "/missing.txt").c_str(), "r"), nullptr);
  std::FILE *written = open_data_file(file.c_str(), "w");
  ASSERT_NE(written, nullptr);
  std::fputs("Hund", written);
  std::fclose(written);
  std::FILE *read = open_data_file(file.c_str(), "r");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::fgetc(read), 'H');
  std::fclose(read);

  std::remove(file.c_str());
  rmdir(sub.c_str());
  rmdir(dir);
}

}  // namespace
