// Opening the data files and making sure of the standard descriptors: the
// part of the program that depends on the platform's file interface.
#ifndef GAPSEARCH_DATA_FILES_H
#define GAPSEARCH_DATA_FILES_H

#include <cstdio>

// Why a data file could not be opened.
enum class Open_failure {
  none,
  missing,
  no_permission,
  directory,
  not_regular,    // a FIFO, a device, a socket
  symbolic_link,  // an existing debug file is not opened through one
  several_links,  // an existing debug file has further hard links
  other,          // another error of the system, kept in error
};

struct Data_file {
  std::FILE *file;  // null when it could not be opened
  Open_failure failure;
  int error;  // errno, for Open_failure::other
};

enum class Data_file_use { read, debug };

// Opens a data file: the book or the pattern for reading, or the debug file
// for writing, empty. Only a regular file counts as openable. Where the
// directory's entries may be changed, the debug file is a fresh file made
// in place of whatever stood at its name; elsewhere the existing file is
// emptied, when it is a regular file with no other name and not a symbolic
// link.
Data_file open_data_file(const char *path, Data_file_use use);

// Opens /dev/null on each of the descriptors 0 to 2 that is closed, so that
// no file opened later takes the place of standard output or standard
// error. False when that cannot be done.
bool open_standard_descriptors();

// Puts standard output and standard error into binary mode, so that the
// program writes the same bytes on every platform (Windows' text mode would
// write each LF as CR LF). Nothing to do where there is no text mode.
void binary_standard_streams();

// One line naming the file and why it could not be opened.
void print_open_failure(std::FILE *err, const char *path, const Data_file &file);

#endif
