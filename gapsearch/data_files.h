// SPDX-License-Identifier: MIT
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

// What stood at the debug file's name when a fresh file was put there.
enum class Replaced {
  nothing,  // no entry, or a regular file (whose permission bits are kept)
  symbolic_link,
  fifo,
  device,
  socket,
};

struct Data_file {
  std::FILE *file;  // null when it could not be opened
  Open_failure failure;
  int error;  // errno, for Open_failure::other
  Replaced replaced;
};

// The data directory, opened once where the platform can open files
// relative to a directory: then a directory that is a symbolic link, changed
// during a run, cannot mix the files of two directories.
struct Data_dir {
  const char *path;
  int fd;  // -1 when it could not be opened, and where files are opened by path
  int error;  // errno of the failed open, 0 otherwise
};

Data_dir open_data_dir(const char *path);

enum class Data_file_use { read, debug };

// Opens the data file name in dir: the book or the pattern for reading, or
// the debug file for writing, empty. Only a regular file counts as
// openable. Where the directory's entries may be changed, the debug file is
// a fresh file, made under a name of this run's own and renamed over name,
// so that runs at the same time do not stand in each other's way; it takes
// the permission bits of a regular file that it replaces. Elsewhere the
// existing file is emptied, when it is a regular file with no other name
// and not a symbolic link.
Data_file open_data_file(const Data_dir &dir, const char *name,
                         Data_file_use use);

// Opens /dev/null on each of the descriptors 0 to 2 that is closed, so that
// no file opened later takes the place of standard output or standard
// error. False when that cannot be done.
bool open_standard_descriptors();

// Puts standard output and standard error into binary mode, so that the
// program writes the same bytes on every platform (Windows' text mode would
// write each LF as CR LF). Nothing to do where there is no text mode.
void binary_standard_streams();

// One line naming the file and why it could not be opened; nothing for a
// file that was opened.
void print_open_failure(std::FILE *err, const char *path,
                        const Data_file &file);

// One line when the debug file replaced something that was not a regular
// file (a symbolic link, a FIFO, a device, a socket); nothing otherwise.
void print_replacement(std::FILE *err, const char *path, const Data_file &file);

#endif
