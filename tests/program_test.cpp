// SPDX-License-Identifier: MIT
// Runs of the built gap search program. Each case has its own build of the
// program with its own data directory under the build tree compiled in; the
// test fills that directory, runs the program from an empty working
// directory and checks stdout, stderr, the exit status and that nothing was
// written anywhere but debug.txt in the data directory.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "program_fixtures.h"
#include "reference/gapsearch_reference.h"
#include "test_support.h"
#include "utf8.h"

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

// How to run the program: shell words put before it (such as a command that
// changes the user) and after it, and redirections that replace the
// captures of standard output and standard error.
struct Run_options {
  std::string arguments;
  std::string prefix;
  std::string stdout_redirect;
  std::string stderr_redirect;
  std::string stdin_redirect;
  bool files_may_change = false;  // another thread changes the data directory
  std::string capture =
      "";  // names the captures apart, for runs at the same time
};

Run_options with_arguments(const std::string &arguments) {
  Run_options options;
  options.arguments = arguments;
  return options;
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
  Outcome run(const std::set<std::string> &files_after,
              const Run_options &options = {}) const {
    const fs::path out = capture_ / ("stdout" + options.capture);
    const fs::path err = capture_ / ("stderr" + options.capture);
    fs::remove(out);
    fs::remove(err);
    Outcome run;
#if defined(_WIN32)
    // cmd.exe knows no single quotes; it gets absolute paths with
    // backslashes. Windows keeps all 32 bits of the exit code, so a return
    // of -1 arrives as -1, where a POSIX shell sees only its low eight bits.
    EXPECT_TRUE(options.prefix.empty() && options.stdout_redirect.empty() &&
                options.stderr_redirect.empty() &&
                options.stdin_redirect.empty())
        << "prefixes and redirections need a POSIX shell";
    auto quoted = [](const fs::path &path) {
      return "\"" + fs::absolute(path).make_preferred().string() + "\"";
    };
    const std::string command = "cd /d " + quoted(cwd_) + " && " +
                                quoted(binary_) + " " + options.arguments +
                                " >" + quoted(out) + " 2>" + quoted(err);
    run.status = std::system(command.c_str()) & 0xFF;
#else
    // GAPSEARCH_RUNNER: the emulator, when the tests run under qemu-user.
#if defined(GAPSEARCH_RUNNER)
    const std::string runner = GAPSEARCH_RUNNER;
#else
    const std::string runner;
#endif
    const std::string command =
        "cd '" + cwd_.string() + "' && " + options.prefix + " " + runner +
        " '" + binary_ + "' " + options.arguments + " " +
        (options.stdout_redirect.empty() ? ">'" + out.string() + "'"
                                         : options.stdout_redirect) +
        " " +
        (options.stderr_redirect.empty() ? "2>'" + err.string() + "'"
                                         : options.stderr_redirect) +
        " " + options.stdin_redirect;
    const int raw = std::system(command.c_str());
    run.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
#endif
    run.out = fs::exists(out) ? test_support::read_file(out.string()) : "";
    run.err = fs::exists(err) ? test_support::read_file(err.string()) : "";
    if (!options.files_may_change) {
      EXPECT_EQ(entries(dir_), files_after) << "files in the data directory";
    }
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

// Skips the rest of a test on Windows, saying what it needs.
#if defined(_WIN32)
#define POSIX_ONLY(what) GTEST_SKIP() << "Windows: " << (what)
#else
#define POSIX_ONLY(what) static_cast<void>(what)
#endif

using program_fixtures::repeated_words;
using program_fixtures::worked_example;
using test_support::
    lines_of;  // a text of n lines gives n + 1 pieces, the last one empty

const std::set<std::string> all_three = {book_name, pattern_name, debug_name};

// The program with the worked example as its book and sah _ den as its
// pattern.
Program with_sah_den(Program program) {
  program.write(book_name, worked_example);
  program.write(pattern_name, "sah _ den");
  return program;
}
// A printed line whose fourth field, the book's text, reads as the third
// (a book without punctuation).
std::string line_of(const std::string &position_and_line,
                    const std::string &words) {
  return position_and_line + "\t" + words + "\t" + words + "\n";
}

const std::string sah_den_lines =
    line_of("2\t1", "sah [sie] den") + line_of("10\t2", "sah [dann] den");

// ---------------------------------------------------------------------------
// Files that cannot be opened

// The line on stderr that names a file and why it could not be opened.
std::string open_failure(const Program &program, const char *name,
                         const std::string &reason) {
  // The data directory and the name joined by '/', as the program joins
  // them (path's / would put a backslash on Windows).
  return "Fehler: " + program.dir().string() + "/" + name + ": " + reason +
         "\n";
}

const char missing[] = "Die Datei gibt es nicht.";
const char directory[] = "Das ist ein Verzeichnis, keine Datei.";

// A run refused before it searched: the fixed message on stdout, err on
// stderr and status 255.
void expect_refused(const Outcome &run, const std::string &err) {
  EXPECT_EQ(run.out, open_failed);
  EXPECT_EQ(run.err, err);
  EXPECT_EQ(run.status, 255);
}

// Book or pattern missing, or a directory: the message, the file named, and
// an empty debug file, whether there was one before or not.
TEST(ProgramOpen, BookOrPatternThatCannotBeOpenedGivesTheMessage) {
  struct Case {
    Program program;
    const char *present;  // the one of book and pattern that is there
    const char *present_bytes;
    const char *absent;
    bool absent_is_directory;  // else it is missing
    bool earlier_debug_file;
  };
  for (const Case &c : {
           Case{PROGRAM(missing_text), pattern_name, "sah _ den\n", book_name,
                false, false},
           Case{PROGRAM(missing_pattern), book_name, worked_example,
                pattern_name, false, true},
           Case{PROGRAM(text_directory), pattern_name, "sah", book_name, true,
                false},
           Case{PROGRAM(pattern_directory), book_name, worked_example,
                pattern_name, true, false},
       }) {
    const char *reason = c.absent_is_directory ? directory : missing;
    SCOPED_TRACE(std::string(c.absent) + ": " + reason);
    std::set<std::string> files_after = {c.present, debug_name};
    if (c.absent_is_directory) {
      fs::create_directory(c.program.dir() / c.absent);
      files_after.insert(c.absent);
    }
    c.program.write(c.present, c.present_bytes);
    if (c.earlier_debug_file) {
      c.program.write(debug_name, "from an earlier run\n");
    }
    const Outcome run = c.program.run(files_after);
    expect_refused(run, open_failure(c.program, c.absent, reason));
    EXPECT_EQ(c.program.debug_file(), "");
  }
}

// Every file that cannot be opened is named at once, so that mending one
// does not only bring up the next.
TEST(ProgramOpen, EveryFileThatFailsIsNamed) {
  const Program program = PROGRAM(missing_all);
  Outcome run = program.run({debug_name});
  expect_refused(run, open_failure(program, book_name, missing) +
                          open_failure(program, pattern_name, missing));

  program.write(book_name, worked_example);
  fs::remove(program.dir() / debug_name);
  fs::create_directory(program.dir() / debug_name);
  run = program.run({book_name, debug_name});
  expect_refused(run, open_failure(program, debug_name, directory) +
                          open_failure(program, pattern_name, missing));
}

TEST(ProgramOpen, DebugFileThatCannotBeWrittenGivesTheMessage) {
  const Program program = PROGRAM(debug_unwritable);
  program.write(book_name, worked_example);
  program.write(pattern_name, "sah _ den\n");

  // debug.txt as a directory cannot be opened for writing, also as root.
  fs::create_directory(program.dir() / debug_name);
  Outcome run = program.run(all_three);
  expect_refused(run, open_failure(program, debug_name, directory));
  EXPECT_TRUE(fs::is_empty(program.dir() / debug_name));
  fs::remove(program.dir() / debug_name);

  // A data directory without write permission, where that stops writes.
#if defined(_WIN32)
  std::cout << "[ NOTE     ] Windows: a directory's permission bits do not "
               "stop writes; the read-only directory is not tried\n";
#else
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
#endif
}

// ---------------------------------------------------------------------------
// The book

// The expected lines of the second pattern are checked by an independent
// implementation of the rules in tests/book_examples.py (the test
// book_examples), which also checks the README's examples.
TEST(ProgramBook, PrintsEveryPositionOfTwoPatterns) {
  REQUIRE_SHARED_DATA(book, book_name);
  const Program program = PROGRAM(book);
  // A copy of the bytes: copy_file would keep the read-only mode of shared
  // data, and Windows removes no read-only file.
  program.write(book_name, test_support::read_file(book));

  program.write(pattern_name, "in ein _ Loch unter der _ schl\xC3\xBCpfen\n");
  Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, line_of("210\t25",
                             "in ein [gro\xC3\x9F"
                             "es] Loch unter der [Hecke] schl\xC3\xBCpfen"));
  EXPECT_EQ(run.err, "");  // the book's cut word is no reason to warn
  EXPECT_EQ(program.debug_file(), "");

  // A sentence copied from the book with its punctuation, over two lines,
  // is found where the book holds it: the position the reference counts,
  // on the line that a count of line feeds before the sentence gives.
  const std::string sentence =
      "\xC2\xBBMit wem redest du da?\xC2\xAB sagte der K\xC3\xB6nig,";
  const std::string book_bytes = test_support::read_file(book);
  const std::size_t at = book_bytes.find(sentence);
  ASSERT_NE(at, std::string::npos);
  const long line =
      1 + std::count(book_bytes.begin(),
                     book_bytes.begin() + static_cast<long>(at), '\n');
  const std::string copied = sentence +
                             " indem er an Alice herantrat\r\n"
                             "und mit gro\xC3\x9F"
                             "er Neugierde den Katzenkopf ansah.\r\n";
  const std::string expected_line =
      gapsearch_reference::output(book_bytes, copied);
  ASSERT_EQ(lines_of(expected_line).size(), 2u) << expected_line;
  EXPECT_EQ(expected_line.substr(
                expected_line.find('\t') + 1,
                expected_line.find('\t', expected_line.find('\t') + 1) -
                    expected_line.find('\t') - 1),
            std::to_string(line));
  program.write(pattern_name, copied);
  run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected_line);
  EXPECT_EQ(run.err, "");  // the punctuation copied with the words gets no note
  // The fourth field is the book's text as printed, the line break a space.
  EXPECT_NE(run.out.find("\t" + sentence +
                         " indem er an Alice herantrat und mit gro\xC3\x9F"
                         "er Neugierde den Katzenkopf ansah.\n"),
            std::string::npos)
      << run.out;

  // The book with Russian and Greek words besides its French ones: every
  // line printed is valid UTF-8, and the lines are the reference's.
  const std::string more =
      book_bytes +
      "\r\n\xD0\x93\xD0\xB4\xD0\xB5 \xD0\xBC\xD0\xBE\xD1\x8F \xD0\xBA\xD0\xBE\xD1\x88\xD0\xBA\xD0\xB0? "
      "\xCE\xA0\xCE\xBF\xE1\xBF\xA6 \xCE\xB5\xE1\xBC\xB6\xCE\xBD\xCE\xB1\xCE\xB9; "
      "O\xC3\xB9 est ma chatte? Caf\xC3\xA9\xE2\x80\x9C und\r\n";
  program.write(book_name, more);
  const std::string broad = "_ _ und _ _";
  program.write(pattern_name, broad);
  run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, gapsearch_reference::output(more, broad));
  const std::vector<std::string> lines = lines_of(run.out);
  EXPECT_GT(lines.size(), 500u);
  for (const std::string &printed_line : lines) {
    ASSERT_EQ(utf8valid(printed_line.c_str()), nullptr) << printed_line;
  }
  // The last gap lies past the end of the book: unfilled, in both fields.
  EXPECT_NE(
      run.out.find(
          "\t[chatte Caf] und [\xE2\x80\xA6]\t[chatte? Caf\xC3\xA9\xE2\x80\x9C] und "
          "[\xE2\x80\xA6]\n"),
      std::string::npos);
  program.write(book_name, book_bytes);

  // Saved by an editor with a byte order mark and CR LF: 166 positions, in
  // mixed case (ihr, Ihr), the last one at 25093 whose gap of 7 reaches one
  // slot past the book's end.
  program.write(pattern_name,
                test_support::read_file(std::string(GAPSEARCH_FIXTURES) +
                                        "/book_ihr_gap7.pattern"));
  run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  const std::string expected = test_support::read_file(
      std::string(GAPSEARCH_FIXTURES) + "/book_ihr_gap7.txt");
  ASSERT_EQ(lines_of(expected).size(), 167u);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
}

// ---------------------------------------------------------------------------
// Small texts and patterns: the lines, the status and one line on stderr per
// expected piece, each line holding its piece.

struct Run_case {
  const char *name;
  std::string book;
  std::string pattern;
  int status;
  std::string out;
  std::vector<std::string> err;
};

const char no_word[] = "Fehler: Das Muster enth\xC3\xA4lt kein Wort";
const char not_found[] =
    "Hinweis: Das Muster passt an keiner Stelle des Buches.";
const char in_order[] =
    "Hinweis: Jedes Wort des Musters steht im Buch, aber nirgends in dieser "
    "Folge mit diesen L\xC3\xBC"
    "cken.";
const std::string cut_book = "ein Geburtstagsgeschenke und";

TEST(ProgramCases, EachGivesItsLinesStatusAndMessages) {
  const Program program = PROGRAM(cases);
  const std::vector<Run_case> cases = {
      {"LeadingGapReportsThePositionBeforeTheFirstWord",
       worked_example,
       "_ den\n",
       0,
       line_of("3\t1", "[sie] den") + line_of("11\t2", "[dann] den"),
       {}},
      {"LeadingGapNeverBeforeTheText",
       worked_example,
       "_ _ Abend",
       0,
       "",
       {not_found, in_order}},
      {"OnlyAGap", worked_example, "_", 255, "", {no_word}},
      {"OnlyGapsSpaced", worked_example, "_ _ _\n", 255, "", {no_word}},
      {"OnlyGapsJoined", worked_example, "___", 255, "", {no_word}},
      {"EmptyFile", worked_example, "", 255, "", {no_word}},
      {"ByteOrderMarkOnly", worked_example, "\xEF\xBB\xBF", 255, "", {no_word}},
      {"LineEndingOnly", worked_example, "\r\n", 255, "", {no_word}},
      {"SpacesOnly", worked_example, "  ", 255, "", {no_word}},
      {"SpacesAndLineEndsAroundAreNotPattern",
       worked_example,
       " \n bellen \r\n\n",
       0,
       line_of("14\t2", "bellen"),
       {}},
      {"RunOfSpacesSeparatesLikeOne",
       worked_example,
       "Am  Abend",
       0,
       line_of("0\t1", "Am Abend"),
       {}},
      {"CopiedWordsAreReadThroughTheBooksFilter",
       "\xE2\x80\x9E"
       "Frosch-Lackei,\xE2\x80\x9C sagte sie. \xC2\xBBUnd",
       "FroschLackei sagte\tsie.\n\xC2\xBBUnd",
       0,
       "0\t1\tFroschLackei sagte sie Und\t\xE2\x80\x9E"
       "Frosch-Lackei,\xE2\x80\x9C sagte sie. \xC2\xBBUnd\n",
       {}},
      {"EmphasisIsReadAsTheBookReadsIt",
       "Es war _sehr_ _un_wichtig.",
       "war _sehr_ _un_wichtig.",
       0,
       "1\t1\twar sehr unwichtig\twar _sehr_ _un_wichtig.\n",
       {}},
      {"WordWithUnderscoresIsNoGap",
       worked_example,
       "nonexist_word_xyz",
       0,
       "",
       {not_found, "\"nonexistwordxyz\" steht nicht im Buch"}},
      {"BytesDroppedInsideAWordAreNoted",
       "Alice's Katze",
       "Alice's Katze",
       0,
       "0\t1\tAlices Katze\tAlice's Katze\n",
       {"Hinweis: Gesucht wird \"Alice's\" als \"Alices\" (nur Buchstaben, Ziffern und "
        "Umlaute z\xC3\xA4hlen, wie im Buch)."}},
      {"EllipsisIsNoGap",
       worked_example,
       "sah \xE2\x80\xA6 den",
       0,
       "",
       {"Hinweis: Ohne Buchstaben und Ziffern f\xC3\xA4llt weg: \"\xE2\x80\xA6\"; eine L\xC3\xBC"
        "cke schreibt man nur mit _.",
        not_found, in_order}},
      {"MissingWordGetsTheBooksSpelling",
       "Er mu\xC3\x9F den Schl\xC3\xBCssel finden.",
       "muss den Schl\xC3\xBCsel",
       0,
       "",
       {not_found,
        "\"muss\" steht nicht im Buch; gemeint ist vielleicht \"mu\xC3\x9F\" (1-mal).",
        "\"Schl\xC3\xBCsel\" steht nicht im Buch; gemeint ist vielleicht \"Schl\xC3\xBCssel\" (1-mal).",
        "Die Suche h\xC3\xA4lt ss und \xC3\x9F"}},
      {"TabsAndNoBreakSpacesSeparateWords",
       worked_example,
       "sah\t_\xC2\xA0"
       "den\xE2\x80\xAF",
       0,
       sah_den_lines,
       {}},
      // A pattern that is not UTF-8 is refused, and nothing is printed for
      // the words that its reading would leave (und da).
      {"PatternInLatin1",
       "und da\xC3\x9F und da",
       "und da\xDF",
       255,
       "",
       {"kein g\xC3\xBCltiges UTF-8; das Muster wird nicht durchsucht.",
        "Position 6 (von 0 an gez\xC3\xA4hlt).", "steht f\xC3\xBCr sich allein",
        "Latin-1 oder Windows-1252", "mit der Kodierung UTF-8 speichern",
        "umwandeln:",
        "    iconv -f WINDOWS-1252 -t UTF-8 foovandrel.txt > neu.txt",
        "    mv neu.txt foovandrel.txt"}},
      {"PatternInUtf16",
       "und da\xC3\x9F und da",
       std::string("\xFF\xFEu\0n\0d\0 \0d\0a\0\xDF\0", 16),
       255,
       "",
       {"kein g\xC3\xBCltiges UTF-8", "Position 0 (von 0",
        "Byte-Order-Mark von UTF-16", "UTF-16 gespeichert.", "Kodierung UTF-8",
        "umwandeln:", "iconv -f UTF-16 -t UTF-8", "mv neu.txt"}},
      {"ControlCharactersAreQuotedAsBytes",
       worked_example,
       "\x1B\x07"
       "bellen",
       0,
       line_of("14\t2", "bellen"),
       {"\"\\x1B\\x07"
        "bellen\" als \"bellen\""}},
      {"RightToLeftOverrideIsQuotedAsBytes",
       worked_example,
       "bel\xE2\x80\xAElen",
       0,
       line_of("14\t2", "bellen"),
       {"\"bel\\xE2\\x80\\xAElen\" als \"bellen\""}},
      {"UmlautAtTheStartAsTheBookWritesIt",
       "Aepfel und Birnen",
       "\xC3\x84pfel",
       0,
       "",
       {not_found,
        "\"\xC3\x84pfel\" steht nicht im Buch; gemeint ist vielleicht \"Aepfel\"",
        "Die Suche h\xC3\xA4lt"}},
      {"WordsOfOtherScriptsLeaveValidUtf8",
       "O\xC3\xB9 est ma chatte? \xD0\x93\xD0\xB4\xD0\xB5 \xCE\xB1\xCE\xB2\xCE\xB3 "
       "Caf\xC3\xA9\xE2\x80\x9C Stra\xC3\x9F"
       "e",
       "_ est _ _ _",
       0,
       "0\t1\t[O] est [ma chatte Caf]\t[O\xC3\xB9] est [ma chatte? \xD0\x93\xD0\xB4\xD0\xB5 "
       "\xCE\xB1\xCE\xB2\xCE\xB3 Caf\xC3\xA9\xE2\x80\x9C]\n",
       {}},
      {"ZeroByteIsDroppedWithoutEndingAWord",
       std::string("ab\0cd \0 ef", 10),
       "abcd ef",
       0,
       "0\t1\tabcd ef\tab\\x00cd \\x00 ef\n",
       {}},
      {"GapPastTheEndStillMatches",
       worked_example,
       "Hund _ _",
       0,
       line_of("6\t1", "Hund [im Garten]") +
           "13\t2\tHund [bellen]\tHund [bellen \xE2\x80\xA6]\n",
       {}},
      {"GapWhollyPastTheEndIsShownUnfilled",
       worked_example,
       "bellen _",
       0,
       line_of("14\t2", "bellen [\xE2\x80\xA6]"),
       {}},
      {"CutWordFoundByTheWholeWord",
       cut_book,
       "Geburtstagsgeschenke",
       0,
       "1\t1\tGeburtstagsgeschenk\xE2\x80\xA6\tGeburtstagsgeschenke\n",
       {"l\xC3\xA4nger als 19 Bytes"}},
      {"CutWordNotFoundByItsFirstNineteenBytes",
       cut_book,
       "Geburtstagsgeschenk",
       0,
       "",
       {not_found, "\"Geburtstagsgeschenk\" steht nicht im Buch"}},
      {"EveryPositionPrinted",
       repeated_words("a", 150),
       "a",
       0,
       [] {
         std::string lines;
         for (int k = 0; k < 150; k++)
           lines += line_of(std::to_string(k) + "\t1", "a");
         return lines;
       }(),
       {}},
  };
  for (const Run_case &c : cases) {
    SCOPED_TRACE(c.name);
    program.write(book_name, c.book);
    program.write(pattern_name, c.pattern);
    const Outcome run = program.run(all_three);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    const std::vector<std::string> lines = lines_of(run.err);
    EXPECT_EQ(lines.size(), c.err.size() + 1) << run.err;
    for (std::size_t k = 0; k < lines.size() && k < c.err.size(); k++) {
      EXPECT_NE(lines[k].find(c.err[k]), std::string::npos) << lines[k];
    }
    EXPECT_EQ(program.debug_file(), "");
  }
}

// ---------------------------------------------------------------------------
// Arguments: --help and --version answer, anything else is refused, and
// none of them opens a file.

TEST(ProgramArguments, HelpVersionAndOthers) {
  const Program program = PROGRAM(arguments);
  program.write(book_name, worked_example);
  program.write(pattern_name, "sah");
  const std::set<std::string> untouched = {book_name, pattern_name};

  Outcome run = program.run(untouched, with_arguments("--help"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const std::string &piece :
       {program.dir().string(), std::string(book_name),
        std::string(pattern_name), std::string(debug_name),
        std::string("Tabulator"), std::string("Exit-Status")}) {
    EXPECT_NE(run.out.find(piece), std::string::npos) << piece << " in\n"
                                                      << run.out;
  }
  // Real German, as the program asks of the reader: no transcribed umlauts.
  for (const char *transcribed :
       {"fuer", "Woert", "Gross", "zaehl", "Luecke", "oeffne"}) {
    EXPECT_EQ(run.out.find(transcribed), std::string::npos)
        << transcribed << " in\n"
        << run.out;
  }
  EXPECT_NE(run.out.find("vier Felder"), std::string::npos) << run.out;
  const std::string usage = run.out;

  run = program.run(untouched, with_arguments("--version"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "gapsearch " GAPSEARCH_VERSION "\n");
  EXPECT_EQ(run.err, "");

  for (const char *arguments :
       {"'sagte die Herzogin'", "-h", "--help --version", "--versio", "''"}) {
    SCOPED_TRACE(arguments);
    run = program.run(untouched, with_arguments(arguments));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(usage), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("gapsearch: ", 0), 0u) << run.err;
  }
}

// The files are read in binary mode: a byte 0x1A (which ends a stream read in
// text mode on Windows) is a byte like any other, in the book dropped by the
// filter, in the pattern too, and CR LF stays two bytes.
TEST(ProgramBinaryMode, ControlZAndCarriageReturnAreReadAsBytes) {
  const Program program = PROGRAM(binary_mode);
  program.write(book_name, "eins zwei\x1A drei\r\nvier\r\n");

  program.write(pattern_name, "zwei _ vier\r\n");
  Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "1\t1\tzwei [drei] vier\tzwei\\x1A [drei] vier\n");

  // The pattern's 0x1A is dropped as the book's is, which is noted (and
  // quoted as a control character).
  program.write(pattern_name, "zwei _ vier\x1A");
  run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "1\t1\tzwei [drei] vier\tzwei\\x1A [drei] vier\n");
  EXPECT_NE(run.err.find("\"vier\\x1A\" als \"vier\""), std::string::npos)
      << run.err;
}

// ---------------------------------------------------------------------------
// Input beyond the limits

TEST(ProgramLimits, MillionByteWordMatchesAPatternWordByTheFirstNineteenBytes) {
  const Program program = PROGRAM(long_word);
  program.write(book_name, std::string(1000000, 'x') + " Ende\n");
  program.write(pattern_name, std::string(19, 'X') + " ende");
  Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");  // 19 bytes cannot tell the cut word
  EXPECT_EQ(
      run.err,
      std::string(not_found) + "\nHinweis: \"" + std::string(19, 'X') +
          "\" steht nicht im Buch, und kein Wort des Buches ist ihm \xC3\xA4hnlich.\n");

  program.write(pattern_name, std::string(25, 'X') + " ende");
  run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0\t1\t" + std::string(19, 'x') + "\xE2\x80\xA6 Ende\t" +
                         std::string(48, 'x') + "\xE2\x80\xA6 Ende\n");
  const std::vector<std::string> warnings = lines_of(run.err);
  ASSERT_EQ(warnings.size(), 2u) << run.err;
  EXPECT_NE(warnings[0].find("19 Bytes"), std::string::npos) << run.err;
}

TEST(ProgramLimits, WordsAfterTheThirtyThousandthAreLeftOutWithAWarning) {
  const Program program = PROGRAM(many_words);
  program.write(book_name, repeated_words("w", 29999) + " ziel ziel ziel\n");
  program.write(pattern_name, "ziel _");
  const Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, line_of("29999\t1", "ziel [\xE2\x80\xA6]"));
  const std::vector<std::string> warnings = lines_of(run.err);
  ASSERT_EQ(warnings.size(), 2u) << run.err;
  EXPECT_NE(warnings[0].find("30000"), std::string::npos) << run.err;
}

TEST(ProgramLimits, PatternOfMoreThanHundredSlotsIsRefused) {
  const Program program = PROGRAM(slot_limit);
  program.write(book_name, repeated_words("a", 100));

  program.write(pattern_name, repeated_words("A", 100) + "\n");
  Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, line_of("0\t1", repeated_words("a", 100)));
  EXPECT_EQ(run.err, "");

  program.write(pattern_name, repeated_words("A", 101));
  run = program.run(all_three);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(lines_of(run.err).size(), 2u) << run.err;
  EXPECT_EQ(program.debug_file(), "");
}

TEST(ProgramLimits, GapOfMoreThanTwoHundredFiftyFiveUnderscoresIsRefused) {
  const Program program = PROGRAM(gap_limit);
  program.write(book_name, worked_example);

  program.write(pattern_name, "sah " + std::string(255, '_'));
  Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(
      run.out,
      "2\t1\tsah [sie den alten Hund im Garten und sah dann den Hund bellen]\t"
      "sah [sie den alten Hund im Garten und sah dann den Hund bellen \xE2\x80\xA6]\n"
      "10\t2\tsah [dann den Hund bellen]\tsah [dann den Hund bellen \xE2\x80\xA6]\n");
  EXPECT_EQ(run.err, "");

  program.write(pattern_name, "sah " + std::string(256, '_'));
  run = program.run(all_three);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(lines_of(run.err).size(), 2u) << run.err;
}

// A sparse book of more than 2^31 zero bytes, which are all dropped without
// ending a word, and then one word. Costs no disk.
TEST(ProgramLimits, MoreThanTwoGibibytesOfDroppedBytesAreReadThrough) {
  const Program program = PROGRAM(huge_word);
  program.write(book_name, "");
  fs::resize_file(program.dir() / book_name, (1ULL << 31) + 100);
  {
    std::ofstream book(program.dir() / book_name,
                       std::ios::binary | std::ios::app);
    book << " Ende\n";
  }
  program.write(pattern_name, "ende");
  const Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, line_of("0\t1", "Ende"));
  EXPECT_EQ(run.err, "");
}

// ---------------------------------------------------------------------------
// Hostile conditions

const char not_regular[] =
    "Das ist keine gew\xC3\xB6hnliche Datei (sondern etwa eine benannte Pipe oder ein Ger\xC3\xA4t).";
const char symbolic_link[] =
    "Das ist eine symbolische Verkn\xC3\xBCpfung; die Debug-Datei wird nicht \xC3\xBC"
    "ber "
    "eine Verkn\xC3\xBCpfung ge\xC3\xB6"
    "ffnet.";
const char output_lost[] =
    "Fehler: Die Ausgabe konnte nicht vollst\xC3\xA4ndig geschrieben werden";

// A run whose results could not be written: status 1, and the message
// first on stderr.
void expect_output_lost(const Outcome &run) {
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind(output_lost, 0), 0u) << run.err;
}

TEST(ProgramHostile, OutputThatCannotBeWrittenIsNoSuccess) {
  POSIX_ONLY("no /dev/full");
  const Program program = with_sah_den(PROGRAM(output_lost));
  Run_options full;
  full.stdout_redirect = ">/dev/full";
  Outcome run = program.run(all_three, full);
  expect_output_lost(run);
  EXPECT_EQ(lines_of(run.err).size(), 2u) << run.err;

  full.arguments = "--help";
  run = program.run(all_three, full);
  expect_output_lost(run);

  // Nothing to print is nothing lost.
  program.write(pattern_name, "Katze");
  full.arguments = "";
  run = program.run(all_three, full);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(
      run.err,
      std::string(not_found) +
          "\nHinweis: \"Katze\" steht nicht im Buch, und kein Wort des Buches ist "
          "ihm \xC3\xA4hnlich.\n");
}

// Output that a reader stops taking, or that a file-size limit cuts, ends
// the program as it ends cat and grep: by SIGPIPE (status 141 in the shell)
// or SIGXFSZ (153), without a message. Where the signal is ignored, the
// failed write is reported and the status is 1.
TEST(ProgramHostile, SignalsOfLostOutputEndTheProgramAsTheyEndCat) {
  POSIX_ONLY("no signals");
  const Program program = PROGRAM(signals);
  program.write(book_name, repeated_words("a", 30000));  // 30000 lines, 240 kB
  program.write(pattern_name, "a");
  const fs::path scratch = fs::temp_directory_path() /
                           ("gapsearch-signals." + std::to_string(getpid()));
  fs::create_directories(scratch);
  const std::string status_file = (scratch / "status").string();
  const std::string err_file = (scratch / "err").string();
  struct Case {
    const char *name;
    std::string prefix;
    std::string output;  // where standard output goes
    int status;
    bool message;
  };
  const std::string limited_file =
      "ulimit -f 8; ";  // 4 or 8 kB, as the shell counts
  const std::string to_file = ">'" + (scratch / "out").string() + "'";
  const std::string to_head = "| head -c1 >/dev/null";
  for (const Case &c :
       {Case{"reader gone", "", to_head, 141, false},
        Case{"reader gone, SIGPIPE ignored", "trap '' PIPE; ", to_head, 1,
             true},
        Case{"file-size limit", limited_file, to_file, 153, false},
        Case{"file-size limit, SIGXFSZ ignored",
             limited_file + "trap '' XFSZ; ", to_file, 1, true}}) {
    SCOPED_TRACE(c.name);
    fs::remove(status_file);
    Run_options options;
    options.prefix = "{ ( " + c.prefix;
    options.stdout_redirect = "2>'" + err_file + "'; echo $? >'" + status_file +
                              "'; ) " + c.output + "; }";
    options.stderr_redirect = " ";
    program.run(all_three, options);
    EXPECT_EQ(test_support::read_file(status_file),
              std::to_string(c.status) + "\n");
    const std::string err = test_support::read_file(err_file);
    if (c.message) {
      EXPECT_EQ(err.rfind(output_lost, 0), 0u) << err;
      EXPECT_EQ(lines_of(err).size(), 2u) << err;
    } else {
      // Nothing of the program's; a shell may name the signal there.
      EXPECT_EQ(err.find("Fehler"), std::string::npos) << err;
    }
  }
  fs::remove_all(scratch);
}

// A closed standard descriptor must not be taken by the debug file: the
// results and the warnings would land in it.
TEST(ProgramHostile, ClosedStandardDescriptorsAreNotTakenByTheDebugFile) {
  POSIX_ONLY("cmd.exe cannot close a standard descriptor (>&-)");
  const Program program = with_sah_den(PROGRAM(closed_streams));

  Run_options closed_out;
  closed_out.stdout_redirect = ">&-";
  Outcome run = program.run(all_three, closed_out);
  EXPECT_EQ(program.debug_file(), "");
  expect_output_lost(run);

  program.write(pattern_name, "bellen.");  // noted
  Run_options closed_err;
  closed_err.stderr_redirect = "2>&-";
  run = program.run(all_three, closed_err);
  EXPECT_EQ(program.debug_file(), "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, line_of("14\t2", "bellen"));

  program.write(pattern_name, "sah _ den");
  Run_options closed_in;
  closed_in.stdin_redirect = "<&-";
  run = program.run(all_three, closed_in);
  EXPECT_EQ(program.debug_file(), "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, sah_den_lines);

  Run_options all_closed = closed_out;
  all_closed.stderr_redirect = "2>&-";
  all_closed.stdin_redirect = "<&-";
  run = program.run(all_three, all_closed);
  EXPECT_EQ(program.debug_file(), "");
  EXPECT_EQ(run.status, 1);
}

// The note for a debug.txt that was not a regular file and was replaced.
std::string replaced(const Program &program, const std::string &what) {
  return "Hinweis: " + program.dir().string() + "/" + debug_name + " war " +
         what +
         ", keine gew\xC3\xB6hnliche Datei; an ihre Stelle ist eine leere Datei getreten." +
         (what == "eine symbolische Verkn\xC3\xBCpfung"
              ? " Die Datei, auf die sie zeigte, bleibt, wie sie ist."
              : "") +
         "\n";
}

// Whoever may write the data directory must not make the user truncate or
// create a file elsewhere through debug.txt: where the program may change the
// directory's entries, whatever stands at the name is removed and a fresh
// file created in its place.
TEST(ProgramHostile, DebugFileIsAFreshFileWhereverTheDirectoryIsWritable) {
  POSIX_ONLY("no O_NOFOLLOW, and links need privileges on Windows");
  const Program program = with_sah_den(PROGRAM(debug_links));
  const fs::path victim = program.dir().string() + "-victim";
  const fs::path not_created = program.dir().string() + "-not-created";
  const fs::path debug = program.dir() / debug_name;
  write_file(victim, "wertvoll\n");
  fs::remove(not_created);

  for (int kind = 0; kind < 3; kind++) {
    SCOPED_TRACE(kind == 0   ? "symbolic link"
                 : kind == 1 ? "dangling link"
                             : "hard link");
    fs::remove(debug);
    if (kind == 0) {
      fs::create_symlink(victim, debug);
    } else if (kind == 1) {
      fs::create_symlink(not_created, debug);
    } else {
      fs::create_hard_link(victim, debug);
    }
    const Outcome run = program.run(all_three);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, sah_den_lines);
    EXPECT_EQ(run.err,
              kind == 2
                  ? ""
                  : replaced(program, "eine symbolische Verkn\xC3\xBCpfung"));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(debug)));
    EXPECT_EQ(fs::hard_link_count(debug), 1u);
    EXPECT_EQ(program.debug_file(), "");
    EXPECT_EQ(test_support::read_file(victim.string()), "wertvoll\n");
    EXPECT_FALSE(fs::exists(not_created));
  }

  // The book and the pattern may be symbolic links.
  const fs::path book_elsewhere = program.dir().string() + "-book";
  write_file(book_elsewhere, worked_example);
  fs::remove(program.dir() / book_name);
  fs::create_symlink(book_elsewhere, program.dir() / book_name);
  const Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, sah_den_lines);
  EXPECT_EQ(program.debug_file(), "");
}

// A hard link made and removed again and again while the program runs, so
// that some runs open the file elsewhere through it and find it gone when
// they look at its link count: that file is never emptied.
TEST(ProgramHostile, DebugFileRacedByALinkEmptiesNothingElsewhere) {
  POSIX_ONLY("no link() on Windows");
#if defined(GAPSEARCH_RUNNER)
  // qemu-user stops every thread of the test while one forks, and a thread
  // racing link and unlink keeps it from stopping: the test hangs there.
  // Every native build runs it.
  GTEST_SKIP() << "under an emulator: a racing thread and fork hang it";
#endif
#if !defined(_WIN32)
  const Program program = with_sah_den(PROGRAM(debug_race));
  const fs::path victim = program.dir().string() + "-victim";
  const fs::path debug = program.dir() / debug_name;
  write_file(victim, "wertvoll\n");
  std::atomic<bool> stop{false};
  std::thread racer([&] {
    const std::string name = debug.string();
    while (!stop) {
      static_cast<void>(link(victim.c_str(), name.c_str()));
      static_cast<void>(unlink(name.c_str()));
    }
  });
  Run_options racing;
  racing.files_may_change = true;
  int emptied_at = -1;
  // At most 300 runs, and at most 20 seconds of them: under an emulator a
  // run takes long, and a few dozen rounds still catch the former
  // open-then-check at once.
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int round = 0; round < 300 && emptied_at < 0 &&
                      std::chrono::steady_clock::now() < give_up;
       round++) {
    program.run(all_three, racing);
    if (test_support::read_file(victim.string()) != "wertvoll\n") {
      emptied_at = round;
    }
  }
  stop = true;
  racer.join();
  EXPECT_EQ(emptied_at, -1) << "the file elsewhere was emptied";
  fs::remove(debug);
  program.write(debug_name, "");
#endif
}

// A FIFO would block the program on open or on reading, a device such as
// /dev/zero never ends; neither counts as a file that can be opened.
TEST(ProgramHostile, FilesThatAreNotRegularCannotBeOpened) {
  POSIX_ONLY("no FIFOs or /dev/zero in the file system");
  const Program program = PROGRAM(not_regular);
  Run_options limited;
  limited.prefix = "timeout 20";  // a blocked run ends with status 124
  struct Case {
    const char *name;
    bool fifo;  // else a symbolic link to /dev/zero
  };
  for (const Case &c : {Case{book_name, true}, Case{pattern_name, true},
                        Case{book_name, false}, Case{pattern_name, false}}) {
    SCOPED_TRACE(std::string(c.name) +
                 (c.fifo ? " as a FIFO" : " as /dev/zero"));
    for (const char *name : {book_name, pattern_name, debug_name}) {
      fs::remove(program.dir() / name);
    }
    program.write(book_name, worked_example);
    program.write(pattern_name, "sah _ den");
    fs::remove(program.dir() / c.name);
    if (c.fifo) {
#if !defined(_WIN32)
      ASSERT_EQ(mkfifo((program.dir() / c.name).c_str(), 0600), 0);
#endif
    } else {
      fs::create_symlink("/dev/zero", program.dir() / c.name);
    }
    const Outcome run = program.run(all_three, limited);
    expect_refused(run, open_failure(program, c.name, not_regular));
  }

  // In this writable directory a FIFO at debug.txt is replaced by a fresh
  // file, as every other thing at that name is, and a note says so.
  for (const char *name : {book_name, pattern_name, debug_name}) {
    fs::remove(program.dir() / name);
  }
  program.write(book_name, worked_example);
  program.write(pattern_name, "sah _ den");
#if !defined(_WIN32)
  ASSERT_EQ(mkfifo((program.dir() / debug_name).c_str(), 0600), 0);
#endif
  const Outcome run = program.run(all_three, limited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, sah_den_lines);
  EXPECT_EQ(run.err, replaced(program, "eine benannte Pipe"));
  EXPECT_EQ(program.debug_file(), "");
}

// A read error is no end of file: on the book (which /proc/self/mem gives
// at offset 0) or on the pattern, the file and the reason are named, and
// nothing is searched.
TEST(ProgramHostile, ReadErrorIsNamedAndNothingIsSearched) {
  POSIX_ONLY("no symbolic link to /proc/self/mem on Windows");
  if (!fs::exists("/proc/self/mem")) {
    GTEST_SKIP() << "no /proc/self/mem to fail a read";
  }
  const Program program = PROGRAM(read_error);
  for (const char *name : {book_name, pattern_name}) {
    SCOPED_TRACE(name);
    for (const char *file : {book_name, pattern_name, debug_name}) {
      fs::remove(program.dir() / file);
    }
    program.write(book_name, worked_example);
    program.write(pattern_name, "sah _ den");
    fs::remove(program.dir() / name);
    fs::create_symlink("/proc/self/mem", program.dir() / name);
    const Outcome run = program.run(all_three);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Fehler: " + (program.dir() / name).string() +
                           ": Lesefehler: " + std::strerror(EIO) + " (Fehler " +
                           std::to_string(EIO) + " des Systems)\n");
  }
}

// Runs as a user who is not root: as the current user when that is not
// root, else as nobody through setpriv where the machine allows it.
std::string non_root_prefix(const std::string &binary) {
#if defined(_WIN32)
  static_cast<void>(binary);
  return "";
#else
  if (geteuid() != 0) {
    return " ";
  }
  const std::string prefix =
      "setpriv --reuid=65534 --regid=65534 --clear-groups --";
  if (std::system((prefix + " test -x '" + binary + "' 2>/dev/null").c_str()) !=
      0) {
    return "";
  }
  return prefix;
#endif
}

TEST(ProgramHostile, AsAUserWhoIsNotRoot) {
  POSIX_ONLY("no setpriv, no root");
  const Program program = PROGRAM(non_root);
  const std::string prefix = non_root_prefix(GAPSEARCH_PROGRAM_non_root);
  if (prefix.empty()) {
    GTEST_SKIP() << "cannot run as a user who is not root here (setpriv to "
                    "nobody failed, or nobody cannot reach the program)";
  }
  Run_options as_user;
  as_user.prefix = prefix;
  program.write(book_name, worked_example);
  program.write(pattern_name, "sah _ den");

  // A world-writable data directory, where another user planted debug.txt
  // as a link to a file that this user may write.
  fs::permissions(program.dir(), fs::perms::all);
  const fs::path victim = program.dir().string() + "-victim";
  write_file(victim, "wertvoll\n");
#if !defined(_WIN32)
  if (geteuid() == 0) {
    ASSERT_EQ(chown(victim.c_str(), 65534, 65534), 0);
  }
#endif
  fs::create_symlink(victim, program.dir() / debug_name);
  Outcome run = program.run(all_three, as_user);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(fs::is_symlink(program.dir() / debug_name));
  EXPECT_EQ(test_support::read_file(victim.string()), "wertvoll\n");
  fs::remove(program.dir() / debug_name);

  // The normal run works for this user, and a book the user may not read
  // says so.
  run = program.run(all_three, as_user);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, sah_den_lines);
  fs::permissions(program.dir() / book_name, fs::perms::none);
  run = program.run(all_three, as_user);
  fs::permissions(program.dir() / book_name,
                  fs::perms::owner_read | fs::perms::owner_write |
                      fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, open_failure(program, book_name, "Keine Berechtigung."));

  // A data directory that the user may not write: no debug file, and an
  // existing one that the user may write (as a package brings it) is
  // emptied in place, but not through a symbolic link.
  const fs::perms read_only_dir =
      fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::remove(program.dir() / debug_name);
  fs::permissions(program.dir(), read_only_dir);
  run = program.run({book_name, pattern_name}, as_user);
  fs::permissions(program.dir(), fs::perms::owner_all);
  expect_refused(run, open_failure(program, debug_name, "Keine Berechtigung."));

  program.write(debug_name, "von gestern\n");
  fs::permissions(program.dir() / debug_name, fs::perms::all);
  fs::permissions(program.dir(), read_only_dir);
  run = program.run(all_three, as_user);
  fs::permissions(program.dir(), fs::perms::owner_all);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(program.debug_file(), "");

  fs::remove(program.dir() / debug_name);
  fs::create_symlink(victim, program.dir() / debug_name);
  fs::permissions(program.dir(), read_only_dir);
  run = program.run(all_three, as_user);
  fs::permissions(program.dir(), fs::perms::owner_all);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, open_failure(program, debug_name, symbolic_link));
  EXPECT_EQ(test_support::read_file(victim.string()), "wertvoll\n");
  fs::remove(program.dir() / debug_name);

  // A FIFO there is refused too, as it cannot be replaced.
#if !defined(_WIN32)
  ASSERT_EQ(mkfifo((program.dir() / debug_name).c_str(), 0600), 0);
#endif
  fs::permissions(program.dir() / debug_name, fs::perms::all);
  fs::permissions(program.dir(), read_only_dir);
  run = program.run(all_three, as_user);
  fs::permissions(program.dir(), fs::perms::owner_all);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, open_failure(program, debug_name, not_regular));
  fs::remove(program.dir() / debug_name);
}

#if !defined(_WIN32)
// Permission bits of a file that all may read (0644), and write (0666).
const fs::perms readable = fs::perms::owner_read | fs::perms::owner_write |
                           fs::perms::group_read | fs::perms::others_read;
const fs::perms everyone =
    readable | fs::perms::group_write | fs::perms::others_write;

// Skips the rest of a test unless it runs as root, saying why it needs to.
#define REQUIRE_ROOT(why)                                                      \
  if (geteuid() == 0) {                                                        \
  } else                                                                       \
    GTEST_SKIP() << "needs root: " << (why)

// The program of with_sah_den, its book and pattern readable by all.
Program readable_sah_den(Program program) {
  Program shared = with_sah_den(std::move(program));
  fs::permissions(shared.dir() / book_name, readable);
  fs::permissions(shared.dir() / pattern_name, readable);
  return shared;
}
#endif

// A shared data directory with the sticky bit (1777), whose debug.txt is
// root's and writable by all: another user may not rename a file over it,
// so that user's run writes it in place, with the checks of any existing
// debug file; root's run replaces it as everywhere.
TEST(ProgramHostile, StickySharedDirectoryKeepsOtherUsersDebugFile) {
  POSIX_ONLY("no sticky bit on Windows");
#if !defined(_WIN32)
  REQUIRE_ROOT("another user's debug.txt must stand in the sticky directory");
  const Program program = readable_sah_den(PROGRAM(sticky_dir));
  fs::permissions(program.dir(), fs::perms::all | fs::perms::sticky_bit);
  auto put_debug_file = [&](fs::perms perms) {
    program.write(debug_name, "von gestern\n");
    fs::permissions(program.dir() / debug_name, perms);
  };

  // Root's run replaces the file, as root may in any directory.
  put_debug_file(everyone);
  Outcome run = program.run(all_three);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, sah_den_lines);
  EXPECT_EQ(program.debug_file(), "");

  const std::string prefix = non_root_prefix(GAPSEARCH_PROGRAM_sticky_dir);
  if (prefix.empty()) {
    fs::permissions(program.dir(), fs::perms::owner_all);
    GTEST_SKIP() << "cannot run as nobody here to try another user's run";
  }
  Run_options as_user;
  as_user.prefix = prefix;
  struct stat before {};
  put_debug_file(everyone);
  ASSERT_EQ(stat((program.dir() / debug_name).c_str(), &before), 0);
  run = program.run(all_three, as_user);  // no file of the run's own is left
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, sah_den_lines);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(program.debug_file(), "");
  struct stat after {};
  ASSERT_EQ(stat((program.dir() / debug_name).c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  EXPECT_EQ(after.st_uid, 0u);

  // A file that user may not write, or a link, is refused as elsewhere.
  put_debug_file(readable);
  run = program.run(all_three, as_user);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, open_failure(program, debug_name, "Keine Berechtigung."));
  EXPECT_EQ(program.debug_file(), "von gestern\n");
  fs::remove(program.dir() / debug_name);
  const fs::path victim = program.dir().string() + "-victim";
  write_file(victim, "wertvoll\n");
  fs::permissions(victim, everyone);
  fs::create_symlink(victim, program.dir() / debug_name);
  run = program.run(all_three, as_user);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, open_failure(program, debug_name, symbolic_link));
  EXPECT_EQ(test_support::read_file(victim.string()), "wertvoll\n");
  fs::remove(program.dir() / debug_name);
  fs::permissions(program.dir(), fs::perms::owner_all);
#endif
}

// A run killed between making its own file and renaming it over debug.txt
// leaves that file behind; the next run of the same user removes it, and
// nothing else: not the files of live runs or of other users, not other
// names, not what is no regular file.
TEST(ProgramHostile, OwnFilesOfKilledRunsAreRemoved) {
  POSIX_ONLY(
      "Windows makes debug.txt in place, without a file of the run's own");
#if !defined(_WIN32)
  const Program program = with_sah_den(PROGRAM(stale_files));
  fs::permissions(program.dir(), fs::perms::all);
  const std::string dir = program.dir().string();
  // A shell that makes the file a run makes, under its own process id, and
  // is killed; returns the file's name.
  auto killed_run = [&](const std::string &prefix) {
    const std::string command =
        "(" + prefix + " sh -c 'echo $$ >\"" + dir + "/pid\"; : >\"" + dir +
        "/.debug.txt.$$.0\"; kill -KILL $$') 2>/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(raw != -1 && WIFEXITED(raw))
        << "the shell that ran it: " << raw;
    const std::string pid = test_support::read_file(dir + "/pid");
    fs::remove(dir + "/pid");
    return ".debug.txt." + pid.substr(0, pid.find('\n')) + ".0";
  };
  const std::string stale = killed_run("");
  ASSERT_TRUE(fs::exists(program.dir() / stale)) << stale;
  const std::string dead_pid = stale.substr(11, stale.size() - 13);
  const std::string live = ".debug.txt." + std::to_string(getpid()) + ".0";
  std::set<std::string> kept = {live,
                                ".debug.txt." + dead_pid,
                                ".debug.txt.x" + dead_pid + ".0",
                                "debug.txt." + dead_pid + ".0",
                                stale + ".bak",
                                ".debug.txt." + dead_pid + ".1"};
  for (const std::string &name : kept) {
    if (name == ".debug.txt." + dead_pid + ".1") {
      fs::create_directory(program.dir() / name);  // no regular file
    } else {
      program.write(name, "");
    }
  }
  std::set<std::string> after = all_three;
  after.insert(kept.begin(), kept.end());
  Outcome run = program.run(after);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, sah_den_lines);

  // As another user: only that user's own file goes, root's stays.
  const std::string prefix = non_root_prefix(GAPSEARCH_PROGRAM_stale_files);
  if (prefix.empty() || prefix == " ") {
    std::cout << "[ NOTE     ] not root, or cannot run as nobody: the files of "
                 "another user are not tried\n";
    return;
  }
  const std::string roots = killed_run("");
  const std::string nobodys = killed_run(prefix);
  ASSERT_TRUE(fs::exists(program.dir() / nobodys)) << nobodys;
  Run_options as_user;
  as_user.prefix = prefix;
  after.insert(roots);
  program.write(debug_name, "");
  fs::permissions(program.dir() / debug_name, fs::perms::all);
  run = program.run(after, as_user);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, sah_den_lines);
  fs::permissions(program.dir(), fs::perms::owner_all);
#endif
}

// Ten runs at a time on one data directory, each of which puts its own
// fresh debug.txt there: none fails because another ran, and each prints
// all its lines.
TEST(ProgramHostile, RunsAtTheSameTimeDoNotFail) {
  POSIX_ONLY(
      "Windows renames no file over another: its debug.txt is made in place");
#if defined(GAPSEARCH_RUNNER)
  // As in DebugFileRacedByALinkEmptiesNothingElsewhere: qemu-user stops
  // every thread while one forks, and threads that fork at once hang it.
  GTEST_SKIP() << "under an emulator: threads that fork at once hang it";
#endif
  const Program program = with_sah_den(PROGRAM(concurrent));
  std::atomic<int> failures{0};
  std::vector<std::thread> runners;
  for (int runner = 0; runner < 10; runner++) {
    runners.emplace_back([&, runner] {
      Run_options options;
      options.files_may_change = true;
      options.capture = "." + std::to_string(runner);
      for (int round = 0; round < 30; round++) {
        const Outcome run = program.run(all_three, options);
        if (run.status != 0 || run.out != sah_den_lines || !run.err.empty()) {
          failures++;
          ADD_FAILURE() << "status " << run.status << ": " << run.err;
        }
      }
    });
  }
  for (std::thread &runner : runners) {
    runner.join();
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(entries(program.dir()), all_three)
      << "a run's own file was left behind";
  EXPECT_EQ(program.debug_file(), "");
}

// The packaged layout: a data directory of root's, 0755, with a debug.txt
// that everyone may write. A run as root replaces it by a file with the
// same permission bits, so that other users' runs still work.
TEST(ProgramHostile, RunAsRootKeepsTheDebugFilesPermissions) {
  POSIX_ONLY("no root, no permission bits");
#if !defined(_WIN32)
  REQUIRE_ROOT("the test runs the program as root and then as nobody");
  const Program program = readable_sah_den(PROGRAM(root_run));
  program.write(debug_name, "von gestern\n");
  fs::permissions(program.dir() / debug_name, everyone);
  fs::permissions(program.dir(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec |
                                     fs::perms::others_read |
                                     fs::perms::others_exec);
  Run_options as_root;
  as_root.prefix = "umask 022;";
  Outcome run = program.run(all_three, as_root);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, sah_den_lines);
  EXPECT_EQ(
      fs::status(program.dir() / debug_name).permissions() & fs::perms::all,
      everyone);
  EXPECT_EQ(program.debug_file(), "");

  const std::string prefix = non_root_prefix(GAPSEARCH_PROGRAM_root_run);
  if (prefix.empty()) {
    GTEST_SKIP() << "cannot run as nobody here to try the run after root's";
  }
  Run_options as_user;
  as_user.prefix = prefix;
  program.write(debug_name, "von gestern\n");
  run = program.run(all_three, as_user);
  fs::permissions(program.dir(), fs::perms::owner_all);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, sah_den_lines);
  EXPECT_EQ(program.debug_file(), "");
#endif
}

// A data directory that is a symbolic link, switched between two
// directories again and again during the runs: each run reads the book and
// the pattern of one of them, never the book of one and the pattern of the
// other.
TEST(ProgramHostile, DataDirectorySwitchedDuringARunIsNotMixed) {
  POSIX_ONLY("no symbolic links to directories on Windows");
#if defined(GAPSEARCH_RUNNER)
  GTEST_SKIP() << "under an emulator: a racing thread and fork hang it";
#endif
#if !defined(_WIN32)
  const Program program = PROGRAM(switched_dir);
  const fs::path link = program.dir();
  const std::string base = link.string();
  const fs::path one = base + "-one";
  const fs::path two = base + "-two";
  for (const auto &dir : {std::pair<fs::path, const char *>{one, "alpha"},
                          std::pair<fs::path, const char *>{two, "gamma"}}) {
    fs::remove_all(dir.first);
    fs::create_directories(dir.first);
    write_file(dir.first / book_name,
               std::string("eins ") + dir.second + " zwei\n");
    write_file(dir.first / pattern_name, dir.second);
  }
  fs::remove_all(link);
  fs::create_directory_symlink(one, link);
  std::atomic<bool> stop{false};
  std::thread switcher([&] {
    const std::string next = base + "-next";
    for (bool to_two = true; !stop; to_two = !to_two) {
      static_cast<void>(unlink(next.c_str()));
      if (symlink((to_two ? two : one).c_str(), next.c_str()) == 0) {
        static_cast<void>(rename(next.c_str(), base.c_str()));
      }
    }
  });
  Run_options racing;
  racing.files_may_change = true;
  int mixed = 0;
  std::set<std::string> seen;
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int round = 0; round < 300 && std::chrono::steady_clock::now() < give_up;
       round++) {
    const Outcome run = program.run(all_three, racing);
    seen.insert(run.out);
    if (run.status != 0 || (run.out != line_of("1\t1", "alpha") &&
                            run.out != line_of("1\t1", "gamma"))) {
      mixed++;
    }
  }
  stop = true;
  switcher.join();
  EXPECT_EQ(mixed, 0);
  std::cout << "[ NOTE     ] " << seen.size() << " different outputs seen\n";
  fs::remove(link);
  fs::remove_all(one);
  fs::remove_all(two);
  fs::create_directories(link);
#endif
}

// On a read-only file system the reason is that of the file system, not
// that debug.txt is missing. Needs a mount namespace of its own (unshare).
TEST(ProgramHostile, ReadOnlyFileSystemIsNamedAsTheReason) {
  POSIX_ONLY("no mount namespaces");
#if !defined(_WIN32)
  const Program program = with_sah_den(PROGRAM(read_only));
  const std::string dir = program.dir().string();
  const std::string remount = "mount --bind '" + dir + "' '" + dir +
                              "' && mount -o remount,bind,ro '" + dir + "'";
  if (std::system(
          ("unshare -m sh -c \"" + remount + "\" 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP()
        << "cannot mount the data directory read-only here (unshare -m and "
           "mount need root or a user namespace)";
  }
  // The program (or the emulator, with its arguments) comes after the
  // prefix, as sh's $0 and $@.
  Run_options read_only;
  read_only.prefix =
      "unshare -m sh -c \"" + remount + " && exec \\\"\\$0\\\" \\\"\\$@\\\"\"";
  const Outcome run = program.run({book_name, pattern_name}, read_only);
  expect_refused(run,
                 open_failure(program, debug_name,
                              std::string(std::strerror(EROFS)) + " (Fehler " +
                                  std::to_string(EROFS) + " des Systems)"));
#endif
}

// Random pattern files, from all byte values and from the bytes that drive
// the pattern rules: each run either searches (status 0, well-formed lines
// in ascending order) or refuses (status 255, a message on stderr and
// nothing on stdout); none crashes.
TEST(ProgramBadInput, RandomPatternBytesGiveAClearOutcome) {
  const Program program = PROGRAM(random_pattern);
  program.write(book_name, worked_example);
  // Pieces of valid UTF-8, so that rounds of them are mostly searched.
  const std::vector<std::string> rule_pieces = {
      "a",        "A",           "_",  " ",
      "\n",       "\r",          "\t", std::string("\0", 1),
      "\xC3\x84", "\xEF\xBB\xBF"};
  std::mt19937 random(20261222);
  int searched = 0;
  int refused = 0;
  for (int round = 0; round < 24; round++) {
    const bool any_byte = round % 2 == 0;
    std::uniform_int_distribution<int> size(0, any_byte ? 4000 : 1200);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, rule_pieces.size() - 1);
    std::string pattern;
    for (int k = size(random); k > 0; k--) {
      pattern += any_byte ? std::string(1, static_cast<char>(byte(random)))
                          : rule_pieces[pick(random)];
    }
    program.write(pattern_name, pattern);
    const Outcome run = program.run(all_three);
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(run.status == 0 || run.status == 255) << run.status;
    EXPECT_TRUE(gapsearch_reference::is_clean_text(run.err)) << run.err;
    if (run.status == 255) {
      refused++;
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err, "");
      continue;
    }
    searched++;
    long previous = -1;
    for (const std::string &line : lines_of(run.out)) {
      if (line.empty()) {
        continue;  // after the last line feed
      }
      const std::size_t tab = line.find('\t');
      ASSERT_NE(tab, std::string::npos) << line;
      ASSERT_GT(tab, 0u) << line;
      ASSERT_EQ(line.find_first_not_of("0123456789"), tab) << line;
      ASSERT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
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
