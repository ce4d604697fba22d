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
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#endif

#include "data_files.h"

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


// Opens a descriptor for the file at path; for the debug file one that no
// one else can have chosen. Where the program may change the directory's
// entries, the old name is removed and a fresh file created exclusively,
// not through a link: whatever stood at the name (a link to a file
// elsewhere, a file with further names) is left as it is. Only where the
// directory's entries cannot be changed (a directory that only root
// writes) is the existing file opened, never through a symbolic link.
int open_descriptor(const char *path, Data_file_use use, bool &fresh) {
  // Without blocking, so that a FIFO cannot hold the program on open; it is
  // turned away below.
  int flags = O_BINARY | O_CLOEXEC | O_NONBLOCK;
  fresh = false;
  if (use == Data_file_use::read) {
    return open(path, flags | O_RDONLY);
  }
  flags |= O_WRONLY;
#ifdef O_NOFOLLOW
  flags |= O_NOFOLLOW;
#endif
  // A name put back between the removal and the creation is removed again,
  // a few times, before the program gives up.
  for (int attempt = 0; attempt < 3; attempt++) {
    if (unlink(path) != 0 && errno != ENOENT) {
      if (errno == EACCES || errno == EPERM || errno == EROFS) {
        return open(path, flags);  // the directory's entries cannot be changed
      }
      return -1;
    }
    const int fd = open(path, flags | O_CREAT | O_EXCL, 0644);
    if (fd >= 0 || errno != EEXIST) {
      fresh = fd >= 0;
      return fd;
    }
  }
  return -1;
}

}  // namespace

Data_file open_data_file(const char *path, Data_file_use use) {
  const bool debug = use == Data_file_use::debug;
  bool fresh = false;
  const int fd = open_descriptor(path, use, fresh);
  if (fd < 0) {
    const int error = errno;
    // Windows refuses to open a directory with EACCES, and Linux to unlink
    // one with EISDIR.
    struct stat status;
    if ((error == EACCES || error == EISDIR) && stat(path, &status) == 0 &&
        S_ISDIR(status.st_mode)) {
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
  // An existing debug file is emptied only once it is known to be a
  // regular file with this one name.
  if (result.failure == Open_failure::none && debug && !fresh && ftruncate(fd, 0) != 0) {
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

void print_open_failure(std::FILE *err, const char *path, const Data_file &file) {
  const char *reason = "";
  switch (file.failure) {
  case Open_failure::missing:
    reason = "Die Datei gibt es nicht.";
    break;
  case Open_failure::no_permission:
    reason = "Keine Berechtigung.";
    break;
  case Open_failure::directory:
    reason = "Das ist ein Verzeichnis, keine Datei.";
    break;
  case Open_failure::not_regular:
    reason = "Das ist keine gewoehnliche Datei (sondern etwa eine benannte "
             "Pipe oder ein Geraet).";
    break;
  case Open_failure::symbolic_link:
    reason = "Das ist eine symbolische Verknuepfung; die Debug-Datei wird "
             "nicht ueber eine Verknuepfung geoeffnet.";
    break;
  case Open_failure::several_links:
    reason = "Die Datei hat weitere harte Verknuepfungen (Namen) und wird "
             "darum nicht geleert.";
    break;
  case Open_failure::other:
    std::fprintf(err, "Fehler: %s: %s (Fehler %d des Systems)\n", path,
                 std::strerror(file.error), file.error);
    return;
  case Open_failure::none:
    return;
  }
  std::fprintf(err, "Fehler: %s: %s\n", path, reason);
}
