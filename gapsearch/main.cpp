// SPDX-License-Identifier: MIT
// gapsearch: reports every word position of the book at which the sentence
// of the pattern file could stand, each underscore of the pattern standing
// for one missing word. The files lie in the data directory fixed at build
// time (GAPSEARCH_DATA_DIR).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data_files.h"
#include "gapsearch.h"

#ifndef GAPSEARCH_DATA_DIR
#error "GAPSEARCH_DATA_DIR must name the data directory"
#endif
#ifndef GAPSEARCH_VERSION
#error "GAPSEARCH_VERSION must give the program's version"
#endif

namespace {

#define GAPSEARCH_DEBUG_NAME "debug.txt"
#define GAPSEARCH_TEXT_NAME "Alice_im_Wunderland.txt"
#define GAPSEARCH_PATTERN_NAME "foovandrel.txt"
const char debug_path[] = GAPSEARCH_DATA_DIR "/" GAPSEARCH_DEBUG_NAME;
const char text_path[] = GAPSEARCH_DATA_DIR "/" GAPSEARCH_TEXT_NAME;
const char pattern_path[] = GAPSEARCH_DATA_DIR "/" GAPSEARCH_PATTERN_NAME;

const int status_refused =
    -1;  // a file cannot be opened or read, or the pattern is refused
const int status_output_lost = 1;
const int status_usage = 2;

void print_usage(std::FILE *out) {
  std::fputs(
      "Aufruf: gapsearch [--help | --version]\n"
      "\n"
      "Sucht im Buch jede Stelle, an der der Satz der Musterdatei stehen kann.\n"
      "Jeder Unterstrich im Muster steht für genau ein fehlendes Wort, zum\n"
      "Beispiel: sah _ den. Groß- und Kleinschreibung zählen nicht; das\n"
      "Muster wird wie das Buch gelesen (nur Buchstaben, Ziffern und Umlaute;\n"
      "ss ist nicht ß, ue ist nicht ü).\n"
      "\n"
      "Die Dateien liegen im Datenverzeichnis " GAPSEARCH_DATA_DIR
      ":\n"
      "  Alice_im_Wunderland.txt  das Buch (UTF-8)\n"
      "  foovandrel.txt           das Muster, ein Satz mit Unterstrichen\n"
      "  debug.txt                wird bei jedem Lauf angelegt oder geleert\n"
      "\n"
      "Ausgabe: eine Zeile je Stelle, in aufsteigender Folge, vier Felder,\n"
      "durch Tabulatoren getrennt: die Wortposition im Buch (ab 0), die Zeile\n"
      "des Buches, in der das Wort an dieser Position steht (ab 1), dann die\n"
      "Wörter des Buches an dieser Stelle, wie sie gesucht werden, die Wörter\n"
      "jeder Lücke in eckigen Klammern, und zuletzt der Text des Buches selbst\n"
      "von da bis zum letzten Wort, mit Satzzeichen, die Lücken ebenso in\n"
      "eckigen Klammern. Hinweise, Warnungen und Fehler stehen auf der\n"
      "Standardfehlerausgabe.\n"
      "\n"
      "Exit-Status: 0 gesucht (auch ohne Fund); 1 die Ausgabe konnte nicht\n"
      "geschrieben werden; 2 falscher Aufruf; 255 eine Datei kann nicht\n"
      "geöffnet oder gelesen werden, oder das Muster wird abgelehnt.\n",
      out);
}

// Ends with status, unless what was written to standard output did not all
// reach it (a full disk, a closed descriptor): then with a message and
// status_output_lost, so that lost results never pass for success. The
// reason is that of the first write that failed: write_error when the
// caller saw it fail, else that of the flush, else that of the close.
int finish(int status, int write_error = 0) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  const int flush_error = errno != 0 ? errno : EIO;
  errno = 0;
  const bool closed = std::fclose(stdout) == 0;
  const int close_error = errno != 0 ? errno : EIO;
  if (write_error == 0 && flushed && closed) {
    return status;
  }
  const int reason = write_error != 0 ? write_error
                     : !flushed       ? flush_error
                                      : close_error;
  std::fprintf(stderr,
               "Fehler: Die Ausgabe konnte nicht vollständig geschrieben "
               "werden (%s).\n",
               std::strerror(reason));
  return status_output_lost;
}

// The program takes no arguments besides --help and --version; anything
// else is refused before any file is opened, so that no one believes their
// argument was searched.
int answer_arguments(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    print_usage(stdout);
    return finish(0);
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("gapsearch " GAPSEARCH_VERSION);
    return finish(0);
  }
  if (argc == 2) {
    std::fputs("gapsearch: unbekanntes Argument ", stderr);
    print_quoted(stderr, argv[1], std::strlen(argv[1]), false);
  } else {
    std::fputs("gapsearch: zu viele Argumente", stderr);
  }
  std::fprintf(stderr, "; das Muster steht in der Datei %s.\n\n", pattern_path);
  print_usage(stderr);
  return status_usage;
}

}  // namespace

int main(int argc, char **argv) {
  if (!open_standard_descriptors()) {
    std::fputs(
        "Fehler: /dev/null kann nicht an die Stelle einer geschlossenen "
        "Standardein- oder -ausgabe treten.\n",
        stderr);
    return status_refused;
  }
  binary_standard_streams();
  if (argc > 1) {
    return answer_arguments(argc, argv);
  }
  const char *const open_failed_message =
      "Datei konnte nicht geoeffnet werden.";
  static Text_table text = {};  // 630 kB, zero at start
  static Gap_sentence gap_sentence = {};
  static std::int32_t sentence_occurances[text_word_slots] = {};

  // All three files are opened before any result is looked at, so that a
  // missing text still leaves an empty debug file, and every file that
  // cannot be opened is named at once. The text and debug streams stay open
  // until the program ends.
  const Data_dir data_dir = open_data_dir(GAPSEARCH_DATA_DIR);
  const Data_file fpp =
      open_data_file(data_dir, GAPSEARCH_DEBUG_NAME, Data_file_use::debug);
  const Data_file fp =
      open_data_file(data_dir, GAPSEARCH_TEXT_NAME, Data_file_use::read);
  const Data_file gap_file =
      open_data_file(data_dir, GAPSEARCH_PATTERN_NAME, Data_file_use::read);
  print_replacement(stderr, debug_path, fpp);
  if (fpp.file == nullptr || fp.file == nullptr || gap_file.file == nullptr) {
    std::puts(open_failed_message);
    print_open_failure(stderr, debug_path, fpp);
    print_open_failure(stderr, text_path, fp);
    print_open_failure(stderr, pattern_path, gap_file);
    return status_refused;
  }
  read_text(fp.file, text);
  if (text.read_error != 0) {
    print_read_error(stderr, text_path, text.read_error);
    return status_refused;
  }

  const Pattern_read_result pattern = read_pattern(gap_file.file, gap_sentence);
  std::fclose(gap_file.file);

  if (pattern.status != Pattern_status::ok) {
    print_pattern_refusal(stderr, pattern_path, pattern);
    return status_refused;
  }
  print_warnings(stderr, text, gap_sentence, pattern);

  const int sentence_occurance_index =
      search(text, gap_sentence, sentence_occurances);
  const int write_error =
      print_occurances(stdout, text, gap_sentence, sentence_occurances,
                       sentence_occurance_index);
  if (sentence_occurance_index == 0) {
    print_not_found(stderr, text, gap_sentence);
  }
  return finish(0, write_error);
}
