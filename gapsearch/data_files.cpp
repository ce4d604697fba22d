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
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <dirent.h>
#include <signal.h>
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
  return {nullptr, failure, error, Replaced::nothing};
}

// Whether the directory's entries cannot be changed by this user, or on
// this file system, so that the existing debug file must be used.
bool entries_fixed(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

#if defined(_WIN32)

// Windows opens by path only, and replaces no file by renaming: the old
// name is removed and a fresh file created exclusively, a few times when
// another run puts the name back in between.
int open_debug(const Data_dir &dir, const char *name, int flags, bool &fresh,
               Replaced &) {
  const std::string path = std::string(dir.path) + "/" + name;
  for (int attempt = 0; attempt < 3; attempt++) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      const int error = errno;
      if (!entries_fixed(error)) {
        return -1;
      }
      const int existing = open(path.c_str(), flags);
      if (existing < 0 && errno == ENOENT) {
        errno =
            error;  // there is nothing to empty; the removal's reason counts
      }
      return existing;
    }
    const int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0644);
    if (fd >= 0 || errno != EEXIST) {
      fresh = fd >= 0;
      return fd;
    }
  }
  return -1;
}

int open_to_read(const Data_dir &dir, const char *name, int flags) {
  return open((std::string(dir.path) + "/" + name).c_str(), flags);
}

int stat_in(const Data_dir &dir, const char *name, struct stat &status) {
  return stat((std::string(dir.path) + "/" + name).c_str(), &status);
}

#else

Replaced kind_of(mode_t mode) {
  if (S_ISLNK(mode)) {
    return Replaced::symbolic_link;
  }
  if (S_ISFIFO(mode)) {
    return Replaced::fifo;
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return Replaced::device;
  }
  if (S_ISSOCK(mode)) {
    return Replaced::socket;
  }
  return Replaced::nothing;
}

// The process id in own_name when it is a name that open_debug gives a
// run's own file (".debug.txt.<pid>.<attempt>", both numbers in decimal
// digits only), else 0.
long pid_in_own_name(const char *own_name, const char *name) {
  const std::size_t name_size = std::strlen(name);
  if (own_name[0] != '.' || std::strncmp(own_name + 1, name, name_size) != 0 ||
      own_name[1 + name_size] != '.') {
    return 0;
  }
  const char *p = own_name + name_size + 2;
  long pid = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9' && digits < 10; p++, digits++) {
    pid = pid * 10 + (*p - '0');
  }
  if (digits == 0 || *p != '.') {
    return 0;
  }
  int attempt_digits = 0;
  for (p++; *p >= '0' && *p <= '9' && attempt_digits < 4; p++) {
    attempt_digits++;
  }
  return attempt_digits > 0 && *p == '\0' ? pid : 0;
}

// Removes the own files of runs that ended before renaming them (killed
// in between): regular files of this user under such a name, whose process
// no longer exists. Nothing else in the directory is touched; a directory
// that cannot be listed is left as it is.
void remove_stale_own_files(const Data_dir &dir, const char *name) {
  const int fd = openat(dir.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  DIR *entries = fdopendir(fd);
  if (entries == nullptr) {
    close(fd);
    return;
  }
  while (const struct dirent *entry = readdir(entries)) {
    const long pid = pid_in_own_name(entry->d_name, name);
    struct stat status;
    if (pid <= 0 || pid == static_cast<long>(getpid()) ||
        fstatat(dir.fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
      continue;
    }
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      unlinkat(dir.fd, entry->d_name, 0);
    }
  }
  closedir(entries);
}

// A fresh file under a name of this run's own, created exclusively and not
// through a link, then renamed over name: no other run can take the name in
// between (runs at the same time each put their own file there), and
// whatever stood at name (a link to a file elsewhere, a file with further
// names) is left as it is. Only where the directory's entries cannot be
// changed (a directory that only root writes), or where the existing file
// may not be replaced (another user's, in a directory with the sticky bit),
// is the existing file opened, never through a symbolic link.
int open_debug(const Data_dir &dir, const char *name, int flags, bool &fresh,
               Replaced &replaced) {
  remove_stale_own_files(dir, name);
  char own_name[96];
  int fd = -1;
  for (unsigned attempt = 0; attempt < 100; attempt++) {
    std::snprintf(own_name, sizeof own_name, ".%s.%ld.%u", name,
                  static_cast<long>(getpid()), attempt);
    fd = openat(dir.fd, own_name, flags | O_CREAT | O_EXCL, 0644);
    if (fd >= 0 || errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) {
    const int error = errno;
    if (!entries_fixed(error)) {
      return -1;
    }
    const int existing = openat(dir.fd, name, flags);
    if (existing < 0 && errno == ENOENT) {
      errno = error;  // there is nothing to empty; the creation's reason counts
    }
    return existing;
  }
  struct stat old;
  if (fstatat(dir.fd, name, &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISREG(old.st_mode)) {
      // Others may have been given the right to write the file.
      static_cast<void>(fchmod(fd, old.st_mode & 0777));
    } else {
      replaced = kind_of(old.st_mode);
    }
  }
  if (renameat(dir.fd, own_name, dir.fd, name) != 0) {
    const int error = errno;
    unlinkat(dir.fd, own_name, 0);
    close(fd);
    replaced = Replaced::nothing;
    if (error == EPERM || error == EACCES) {
      // Another user's file in a directory with the sticky bit: it is
      // written in place when this user may write it, and it is checked
      // like any existing debug file.
      const int existing = openat(dir.fd, name, flags);
      if (existing >= 0 || errno != ENOENT) {
        return existing;
      }
    }
    errno = error;
    return -1;
  }
  fresh = true;
  return fd;
}

int open_to_read(const Data_dir &dir, const char *name, int flags) {
  return openat(dir.fd, name, flags);
}

int stat_in(const Data_dir &dir, const char *name, struct stat &status) {
  return fstatat(dir.fd, name, &status, 0);
}

#endif

}  // namespace

Data_dir open_data_dir(const char *path) {
#if defined(_WIN32)
  return {path, -1, 0};
#else
#ifdef O_PATH
  const int flags =
      O_PATH | O_DIRECTORY | O_CLOEXEC;  // needs no read permission
#else
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
  const int fd = open(path, flags);
  return {path, fd, fd < 0 ? errno : 0};
#endif
}

Data_file open_data_file(const Data_dir &dir, const char *name,
                         Data_file_use use) {
  const bool debug = use == Data_file_use::debug;
  if (dir.error != 0) {
    return failed(failure_of(dir.error, use), dir.error);
  }
  // Without blocking, so that a FIFO cannot hold the program on open; it is
  // turned away below.
  int flags = O_BINARY | O_CLOEXEC | O_NONBLOCK;
  bool fresh = false;
  Replaced replaced = Replaced::nothing;
  int fd = -1;
  if (debug) {
    flags |= O_WRONLY;
#ifdef O_NOFOLLOW
    flags |= O_NOFOLLOW;
#endif
    fd = open_debug(dir, name, flags, fresh, replaced);
  } else {
    fd = open_to_read(dir, name, flags | O_RDONLY);
  }
  if (fd < 0) {
    const int error = errno;
    // Windows refuses to open a directory with EACCES, and Linux to rename
    // a file over one with EISDIR.
    struct stat status;
    if ((error == EACCES || error == EISDIR) &&
        stat_in(dir, name, status) == 0 && S_ISDIR(status.st_mode)) {
      return failed(Open_failure::directory, EISDIR);
    }
    return failed(failure_of(error, use), error);
  }
  Data_file result{nullptr, Open_failure::none, 0, replaced};
  struct stat status;
  if (fstat(fd, &status) != 0) {
    result = failed(Open_failure::other, errno);
  } else {
    result.failure = failure_of(status, use);
  }
  // An existing debug file is emptied only once it is known to be a
  // regular file with this one name.
  if (result.failure == Open_failure::none && debug && !fresh &&
      ftruncate(fd, 0) != 0) {
    result = failed(Open_failure::other, errno);
  }
#if defined(F_GETFL) && defined(F_SETFL)
  if (result.failure == Open_failure::none) {
    const int open_flags = fcntl(fd, F_GETFL);
    if (open_flags == -1 ||
        fcntl(fd, F_SETFL, open_flags & ~O_NONBLOCK) == -1) {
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

void print_open_failure(std::FILE *err, const char *path,
                        const Data_file &file) {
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
    reason =
        "Das ist keine gewöhnliche Datei (sondern etwa eine benannte "
        "Pipe oder ein Gerät).";
    break;
  case Open_failure::symbolic_link:
    reason =
        "Das ist eine symbolische Verknüpfung; die Debug-Datei wird "
        "nicht über eine Verknüpfung geöffnet.";
    break;
  case Open_failure::several_links:
    reason =
        "Die Datei hat weitere harte Verknüpfungen (Namen) und wird "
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

void print_replacement(std::FILE *err, const char *path,
                       const Data_file &file) {
  const char *what = nullptr;
  switch (file.replaced) {
  case Replaced::symbolic_link:
    what = "eine symbolische Verknüpfung";
    break;
  case Replaced::fifo:
    what = "eine benannte Pipe";
    break;
  case Replaced::device:
    what = "ein Gerät";
    break;
  case Replaced::socket:
    what = "ein Socket";
    break;
  case Replaced::nothing:
    return;
  }
  std::fprintf(err,
               "Hinweis: %s war %s, keine gewöhnliche Datei; an ihre Stelle "
               "ist eine leere Datei getreten.%s\n",
               path, what,
               file.replaced == Replaced::symbolic_link
                   ? " Die Datei, auf die sie zeigte, bleibt, wie sie ist."
                   : "");
}
