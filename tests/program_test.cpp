// Runs of the built gap search program. Each case has its own build of the
// program with its own data directory under the build tree compiled in; the
// test fills that directory, runs the program from an empty working
// directory and checks stdout, stderr, the exit status and that nothing was
// written anywhere but debug.txt in the data directory.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const char open_failed[] = "Datei konnte nicht geoeffnet werden.\n";
const char book_name[] = "Alice_im_Wunderland.txt";
const char pattern_name[] = "foovandrel.txt";
const char debug_name[] = "debug.txt";

struct Outcome {
  std::string out;
  std::string err;
  int status;  // exit status, or -1 when the program did not exit normally
};

void write_file(const fs::path &path, const std::string &bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << path;
}

std::set<std::string> entries(const fs::path &dir) {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// One build of the program and its data directory.
class Program {
 public:
  Program(const char *binary, const char *data_dir)
      : binary_(binary), dir_(data_dir), cwd_(std::string(data_dir) + "-cwd"),
        capture_(std::string(data_dir) + "-out") {
    for (const fs::path &path : {dir_, cwd_, capture_}) {
      if (fs::exists(path)) {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
      }
      fs::remove_all(path);
      fs::create_directories(path);
    }
  }

  const fs::path &dir() const { return dir_; }

  void write(const std::string &name, const std::string &bytes) const {
    write_file(dir_ / name, bytes);
  }

  // Runs the program; the data directory must then hold exactly the given
  // names, and the working directory must stay empty.
  Outcome run(const std::set<std::string> &files_after) const {
    const std::string command = "cd '" + cwd_.string() + "' && '" + binary_ +
                                "' >'" + (capture_ / "stdout").string() +
                                "' 2>'" + (capture_ / "stderr").string() + "'";
    const int raw = std::system(command.c_str());
    Outcome run;
    run.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
    run.out = test_support::read_file((capture_ / "stdout").string());
    run.err = test_support::read_file((capture_ / "stderr").string());
    EXPECT_EQ(entries(dir_), files_after) << "files in the data directory";
    EXPECT_TRUE(fs::is_empty(cwd_)) << "files in the working directory";
    return run;
  }

  std::string debug_file() const {
    EXPECT_TRUE(fs::is_regular_file(dir_ / debug_name));
    return test_support::read_file((dir_ / debug_name).string());
  }

 private:
  std::string binary_;
  fs::path dir_;
  fs::path cwd_;
  fs::path capture_;
};

#define PROGRAM(name) Program(GAPSEARCH_PROGRAM_##name, GAPSEARCH_DATA_##name)

std::vector<std::string> output_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string repeated_words(const std::string &word, int count) {
  std::string text;
  for (int n = 0; n < count; n++) {
    text += (n > 0 ? " " : "") + word;
  }
  return text;
}

const char worked_example[] =
    "Am Abend sah sie den alten Hund im Garten\nund sah dann den Hund bellen\n";

const std::set<std::string> all_three = {book_name, pattern_name, debug_name};

// ---------------------------------------------------------------------------
// Files that cannot be opened

TEST(ProgramOpen, TextMissingGivesTheMessageAndLeavesAnEmptyDebugFile) {
  const Program program = PROGRAM(missing_text);
  program.write(pattern_name, "sah _ den\n");
  const Outcome run = program.run({pattern_name, debug_name});
  EXPECT_EQ(run.out, open_failed);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(program.debug_file(), "");
}

TEST(ProgramOpen, PatternMissingGivesTheMessageAndEmptiesTheDebugFile) {
  const Program program = PROGRAM(missing_pattern);
  program.write(book_name, worked_example);
  program.write(debug_name, "from an earlier run\n");
  const Outcome run = program.run({book_name, debug_name});
  EXPECT_EQ(run.out, open_failed);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(program.debug_file(), "");
}

TEST(ProgramOpen, TextThatIsADirectoryCannotBeOpened) {
  const Program program = PROGRAM(text_directory);
  fs::create_directory(program.dir() / book_name);
  program.write(pattern_name, "_");  // would match every empty slot
  const Outcome run = program.run(all_three);
  EXPECT_EQ(run.out, open_failed);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(program.debug_file(), "");
}

TEST(ProgramOpen, PatternThatIsADirectoryCannotBeOpened) {
  const Program program = PROGRAM(pattern_directory);
  program.write(book_name, worked_example);
  fs::create_directory(program.dir() / pattern_name);
  const Outcome run = program.run(all_three);
  EXPECT_EQ(run.out, open_failed);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(program.debug_file(), "");
}

TEST(ProgramOpen, DebugFileThatCannotBeWrittenGivesTheMessage) {
  const Program program = PROGRAM(debug_unwritable);
  program.write(book_name, worked_example);
  program.write(pattern_name, "sah _ den\n");

  // debug.txt as a directory cannot be opened for writing, also as root.
  fs::create_directory(program.dir() / debug_name);
  Outcome run = program.run(all_three);
  EXPECT_EQ(run.out, open_failed);
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(fs::is_empty(program.dir() / debug_name));
  fs::remove(program.dir() / debug_name);

  // A data directory without write permission, where that stops writes.
  if (geteuid() == 0) {
    std::cout << "[ NOTE     ] running as root: write permission does not "
                 "stop the debug file; the read-only directory is not tried\n";
    return;
  }
  fs::permissions(program.dir(), fs::perms::owner_read | fs::perms::owner_exec);
  run = program.run({book_name, pattern_name});
  fs::permissions(program.dir(), fs::perms::owner_all);
  EXPECT_EQ(run.out, open_failed);
  EXPECT_EQ(run.status, 255);
}

// ---------------------------------------------------------------------------
// The book

// The expected positions were computed by a separate throwaway Python script
// that applies the byte filter to the book (keeping the 73 accepted byte
// values, splitting at space and line feed, cutting words to 19 bytes),
// compares lower-cased words slot by slot with each underscore skipping one
// slot over a table padded with empty slots to 30000, and prints the lines
// with the gap words in brackets and slots past the end left out. The book
// has 25100 words; one of them (Geburtstagsgeschenke) is cut.
TEST(ProgramBook, PrintsEveryPositionOfTwoPatterns) {
  REQUIRE_SHARED_DATA(book, book_name);
  const Program program = PROGRAM(book);
  fs::copy_file(book, program.dir() / book_name);

  program.write(pattern_name, "in ein _ Loch unter der _ schl\xC3\xBCpfen\n");
  Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "210\tin ein [gro\xC3\x9F" "es] Loch unter der [Hecke] schl\xC3\xBCpfen\n");
  EXPECT_EQ(output_lines(run.err).size(), 1u) << run.err;  // the cut word
  EXPECT_EQ(program.debug_file(), "");

  // Saved by an editor with a byte order mark and CR LF: 166 positions, in
  // mixed case (ihr, Ihr), the last one at 25093 whose gap of 7 reaches one
  // slot past the book's end.
  program.write(pattern_name, "\xEF\xBB\xBFIHR _ _ _ _ _ _ _\r\n");
  run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  const std::string expected = test_support::read_file(
      std::string(GAPSEARCH_FIXTURES) + "/book_ihr_gap7.txt");
  ASSERT_EQ(output_lines(expected).size(), 166u);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(output_lines(run.err).size(), 1u) << run.err;
}

// ---------------------------------------------------------------------------
// Input beyond the limits

TEST(ProgramLimits, MillionByteWordIsCutWithAWarningAndTheSearchStillRuns) {
  const Program program = PROGRAM(long_word);
  program.write(book_name, std::string(1000000, 'x') + " Ende\n");
  program.write(pattern_name, std::string(19, 'X') + " ende");
  const Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0\t" + std::string(19, 'x') + " Ende\n");
  const std::vector<std::string> warnings = output_lines(run.err);
  ASSERT_EQ(warnings.size(), 1u) << run.err;
  EXPECT_NE(warnings[0].find("19"), std::string::npos) << run.err;
}

TEST(ProgramLimits, WordsAfterTheThirtyThousandthAreLeftOutWithAWarning) {
  const Program program = PROGRAM(many_words);
  program.write(book_name, repeated_words("w", 29999) + " ziel ziel ziel\n");
  program.write(pattern_name, "ziel _");
  const Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "29999\tziel\n");
  const std::vector<std::string> warnings = output_lines(run.err);
  ASSERT_EQ(warnings.size(), 1u) << run.err;
  EXPECT_NE(warnings[0].find("30000"), std::string::npos) << run.err;
}

TEST(ProgramLimits, PatternOfMoreThanHundredSlotsIsRefused) {
  const Program program = PROGRAM(slot_limit);
  program.write(book_name, repeated_words("a", 100));

  program.write(pattern_name, repeated_words("A", 100) + "\n");
  Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0\t" + repeated_words("a", 100) + "\n");
  EXPECT_EQ(run.err, "");

  program.write(pattern_name, repeated_words("A", 101));
  run = program.run(all_three);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(output_lines(run.err).size(), 1u) << run.err;
  EXPECT_EQ(program.debug_file(), "");
}

TEST(ProgramLimits, GapOfMoreThanTwoHundredFiftyFiveUnderscoresIsRefused) {
  const Program program = PROGRAM(gap_limit);
  program.write(book_name, worked_example);

  program.write(pattern_name, "sah " + std::string(255, '_'));
  Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "2\tsah [sie den alten Hund im Garten und sah dann den Hund bellen]\n"
            "10\tsah [dann den Hund bellen]\n");
  EXPECT_EQ(run.err, "");

  program.write(pattern_name, "sah " + std::string(256, '_'));
  run = program.run(all_three);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(output_lines(run.err).size(), 1u) << run.err;
}

// Random pattern files, from all byte values and from the bytes that drive
// the pattern rules: each run either searches (status 0, well-formed lines
// in ascending order) or refuses (status 255, a message on stderr and
// nothing on stdout); none crashes.
TEST(ProgramBadInput, RandomPatternBytesGiveAClearOutcome) {
  const Program program = PROGRAM(random_pattern);
  program.write(book_name, worked_example);
  const std::string rule_bytes("a A_ _ \n\r\t\0\xFF\xC3\x84\xEF\xBB\xBF", 16);
  std::mt19937 random(20261222);
  int searched = 0;
  int refused = 0;
  for (int round = 0; round < 24; round++) {
    const bool any_byte = round % 2 == 0;
    std::uniform_int_distribution<int> size(0, any_byte ? 4000 : 1200);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, rule_bytes.size() - 1);
    std::string pattern(static_cast<std::size_t>(size(random)), '\0');
    for (char &c : pattern) {
      c = any_byte ? static_cast<char>(byte(random)) : rule_bytes[pick(random)];
    }
    program.write(pattern_name, pattern);
    const Outcome run = program.run(all_three);
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(run.status == 0 || run.status == 255) << run.status;
    if (run.status == 255) {
      refused++;
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err, "");
      continue;
    }
    searched++;
    long previous = -1;
    for (const std::string &line : output_lines(run.out)) {
      const std::size_t tab = line.find('\t');
      ASSERT_NE(tab, std::string::npos) << line;
      ASSERT_GT(tab, 0u) << line;
      ASSERT_EQ(line.find_first_not_of("0123456789"), tab) << line;
      const long position = std::stol(line.substr(0, tab));
      EXPECT_GT(position, previous);
      EXPECT_LT(position, 30000);
      previous = position;
    }
  }
  std::cout << "[ NOTE     ] " << searched << " searched, " << refused
            << " refused\n";
  EXPECT_GT(searched, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
