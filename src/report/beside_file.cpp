// Files of kslapp's own beside KSL.APP. A user who may create files in a shared directory
// can plant any name there, so what is read is checked on the open descriptor too.
#include "report/beside_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

#include "common/retry_interrupted.h"
#include "report/write_fully.h"

namespace {

// Opens an own file of that name as flags say, and checks the descriptor against the name.
int OpenOwnFile(const std::string& path, int flags) {
  struct stat named {
  }, opened{};
  if (::lstat(path.c_str(), &named) != 0 || !OwnFile(named)) return -1;
  // Not blocking: a name swapped for a pipe since the lstat must not hold the program up.
  const int file = RetryInterrupted(
      [&] { return ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (file < 0) return -1;
  if (::fstat(file, &opened) != 0 || !SameFile(named, opened) || !OwnFile(opened)) {
    ::close(file);
    return -1;
  }
  return file;
}

std::string Teller() {
  std::random_device random;
  char text[TellerLength + 1];
  std::snprintf(text, sizeof text, "-%08x", static_cast<unsigned>(random()));
  return text;
}

// One new file of exactly that name, or false with errno.
bool CreateExactly(const std::string& path, std::string_view content) {
  const int file = RetryInterrupted([&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  });
  if (file < 0) return false;
  // The mode is the user's alone whatever the umask says.
  int error = ::fchmod(file, 0600) != 0 ? errno : WriteFully(file, content);
  if (error == 0 && ::fsync(file) != 0) error = errno;
  ::close(file);
  if (error != 0) {
    ::unlink(path.c_str());
    errno = error;
    return false;
  }
  return true;
}

}  // namespace

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) &&
         a.st_nlink == b.st_nlink && a.st_uid == b.st_uid;
}

bool OwnFile(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == ::geteuid() &&
         (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<std::string> ReadOwnFile(std::string_view name, std::size_t limit) {
  const int file = OpenOwnFile(std::string(name), O_RDONLY);
  if (file < 0) return std::nullopt;
  std::optional<std::string> content;
  struct stat opened {};
  if (::fstat(file, &opened) == 0 && static_cast<std::size_t>(opened.st_size) <= limit) {
    std::string bytes(static_cast<std::size_t>(opened.st_size), '\0');
    std::size_t done = 0;
    for (ssize_t n = 1; n > 0 && done < bytes.size();) {
      n = RetryInterrupted([&] { return ::read(file, bytes.data() + done, bytes.size() - done); });
      if (n > 0) done += static_cast<std::size_t>(n);
    }
    if (done == bytes.size()) content = std::move(bytes);
  }
  ::close(file);
  return content;
}

std::string CreateOwnFile(std::string_view plain, std::string_view content) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string name = attempt == 0 ? std::string(plain) : std::string(plain) + Teller();
    if (CreateExactly(name, content)) {
      FlushCurrentDirectory();
      return name;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

bool AppendOwnFile(std::string_view name, std::string_view text) {
  const int file = OpenOwnFile(std::string(name), O_WRONLY | O_APPEND);
  if (file < 0) return false;
  const bool done = WriteFully(file, text) == 0 && ::fsync(file) == 0;
  ::close(file);
  return done;
}

void RemoveOwnFile(std::string_view name) {
  const std::string path(name);
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || !OwnFile(named)) return;
  if (::unlink(path.c_str()) == 0) FlushCurrentDirectory();
}

std::vector<std::string> OwnFilesNamed(const std::function<bool(std::string_view)>& named) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(".");
  if (directory == nullptr) return names;
  while (const dirent* entry = ::readdir(directory)) {
    struct stat status {};
    if (named(entry->d_name) &&
        ::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && OwnFile(status))
      names.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

bool IsTeller(std::string_view text) {
  return text.size() == TellerLength && text[0] == '-' &&
         std::all_of(text.begin() + 1, text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void FlushCurrentDirectory() {
  const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  ::fsync(directory);
  ::close(directory);
}
