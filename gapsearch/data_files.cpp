// SPDX-License-Identifier: MIT
// Opening the data files and making sure of the standard descriptors: the
// part of the program that depends on the platform's file interface. The
// flags that only some platforms have are used where they are defined.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#endif

#include "gapsearch.h"

#ifndef O_BINARY
#define O_BINARY 0  // bytes are read as they are (no CR LF or 0x1A rules)
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif

namespace {

Open_failure failure_of(int error, Data_file_use use) {
  switch (error) {
  case ENOENT:
  case ENOTDIR:
    return Open_failure::missing;
  case EACCES:
  case EPERM:
    return Open_failure::no_permission;
  case EISDIR:
    return Open_failure::directory;
  case ENXIO:  // a FIFO without a reader, opened for writing without blocking
    return Open_failure::not_regular;
  case ELOOP:  // O_NOFOLLOW met a symbolic link (or a loop of them)
#ifdef EMLINK
  case EMLINK:  // the same on some BSDs
#endif
    return use == Data_file_use::debug ? Open_failure::symbolic_link
                                       : Open_failure::other;
  default:
    return Open_failure::other;
  }
}

// Only a regular file can be opened; the debug file must also have no other
// name, which might lie anywhere on the file system.
Open_failure failure_of(const struct stat &status, Data_file_use use) {
  if (S_ISDIR(status.st_mode)) {
    return Open_failure::directory;
  }
  if (!S_ISREG(status.st_mode)) {
    return Open_failure::not_regular;
  }
  if (use == Data_file_use::debug && status.st_nlink > 1) {
    return Open_failure::several_links;
  }
  return Open_failure::none;
}

Data_file failed(Open_failure failure, int error) {
  return {nullptr, failure, error};
}

}  // namespace

Data_file open_data_file(const char *path, Data_file_use use) {
  const bool debug = use == Data_file_use::debug;
  // Without blocking, so that a FIFO cannot hold the program on open; it is
  // turned away below. The debug file is not opened through a symbolic
  // link, nor emptied before it is known to be a regular file, so that
  // whoever may write the data directory cannot make the user truncate or
  // create a file elsewhere.
  int flags = O_BINARY | O_CLOEXEC | O_NONBLOCK;
  if (debug) {
    flags |= O_WRONLY | O_CREAT;
#ifdef O_NOFOLLOW
    flags |= O_NOFOLLOW;
#endif
  } else {
    flags |= O_RDONLY;
  }
  const int fd = open(path, flags, 0644);
  if (fd < 0) {
    const int error = errno;
    // Windows refuses to open a directory with EACCES.
    struct stat status;
    if (error == EACCES && stat(path, &status) == 0 && S_ISDIR(status.st_mode)) {
      return failed(Open_failure::directory, EISDIR);
    }
    return failed(failure_of(error, use), error);
  }
  Data_file result{nullptr, Open_failure::none, 0};
  struct stat status;
  if (fstat(fd, &status) != 0) {
    result = failed(Open_failure::other, errno);
  } else {
    result.failure = failure_of(status, use);
  }
  if (result.failure == Open_failure::none && debug && ftruncate(fd, 0) != 0) {
    result = failed(Open_failure::other, errno);
  }
#if defined(F_GETFL) && defined(F_SETFL)
  if (result.failure == Open_failure::none) {
    const int open_flags = fcntl(fd, F_GETFL);
    if (open_flags == -1 || fcntl(fd, F_SETFL, open_flags & ~O_NONBLOCK) == -1) {
      result = failed(Open_failure::other, errno);
    }
  }
#endif
  if (result.failure == Open_failure::none) {
    result.file = fdopen(fd, debug ? "wb" : "rb");
    if (result.file == nullptr) {
      result = failed(Open_failure::other, errno);
    }
  }
  if (result.file == nullptr) {
    close(fd);
  }
  return result;
}

bool open_standard_descriptors() {
#ifdef F_GETFD
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // Read-only: what is written to a closed standard output fails, and
      // is reported as lost output, instead of vanishing.
      const int opened = open("/dev/null", O_RDONLY);
      if (opened != fd) {
        return false;
      }
    }
  }
#endif
  return true;
}

void binary_standard_streams() {
#if defined(_WIN32)
  _setmode(_fileno(stdout), O_BINARY);
  _setmode(_fileno(stderr), O_BINARY);
#endif
}
