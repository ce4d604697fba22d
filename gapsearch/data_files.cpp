// Opening the data files: the part of the program that depends on the
// platform's file interface.
#include <sys/stat.h>

#include <cerrno>

#include "gapsearch.h"

namespace {

Open_failure failure_of(int error) {
  switch (error) {
  case ENOENT:
  case ENOTDIR:
    return Open_failure::missing;
  case EACCES:
  case EPERM:
    return Open_failure::no_permission;
  case EISDIR:
    return Open_failure::directory;
  default:
    return Open_failure::other;
  }
}

}  // namespace

Data_file open_data_file(const char *path, Data_file_use use) {
  std::FILE *file = std::fopen(path, use == Data_file_use::debug ? "wb" : "rb");
  if (file == nullptr) {
    const int error = errno;
    return {nullptr, failure_of(error), error};
  }
  // Opening a directory for reading succeeds on Linux, and reading it then
  // fails without a word.
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
    std::fclose(file);
    return {nullptr, Open_failure::directory, EISDIR};
  }
  return {file, Open_failure::none, 0};
}
