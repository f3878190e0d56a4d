// Files of kslapp's own beside KSL.APP. A user who may create files in a shared directory
// can plant any name there, so what is read is checked on the open descriptor too.
#include "report/beside_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

#include "common/retry_interrupted.h"
#include "report/write_fully.h"

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool OwnFile(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == ::geteuid() &&
         (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<std::string> ReadOwnFile(std::string_view name, std::size_t limit) {
  const std::string path(name);
  struct stat named {
  }, opened{};
  if (::lstat(path.c_str(), &named) != 0 || !OwnFile(named)) return std::nullopt;
  // Not blocking: a name swapped for a pipe since the lstat must not hold the program up.
  const int file = RetryInterrupted(
      [&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (file < 0) return std::nullopt;
  std::optional<std::string> content;
  if (::fstat(file, &opened) == 0 && SameFile(named, opened) && OwnFile(opened) &&
      static_cast<std::size_t>(opened.st_size) <= limit) {
    std::string bytes(static_cast<std::size_t>(opened.st_size), '\0');
    std::size_t done = 0;
    for (ssize_t n = 1; n > 0 && done<bytes.size(); done += n> 0 ? static_cast<std::size_t>(n) : 0)
      n = RetryInterrupted([&] { return ::read(file, bytes.data() + done, bytes.size() - done); });
    if (done == bytes.size()) content = std::move(bytes);
  }
  ::close(file);
  return content;
}

bool CreateOwnFile(std::string_view name, std::string_view content) {
  const std::string path(name);
  const int file = RetryInterrupted([&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  });
  if (file < 0) return false;
  // The mode is the user's alone whatever the umask says.
  const bool made = ::fchmod(file, 0600) == 0 && WriteFully(file, content) == 0 && ::fsync(file) == 0;
  ::close(file);
  if (!made) {
    ::unlink(path.c_str());
    return false;
  }
  FlushCurrentDirectory();
  return true;
}

void RemoveOwnFile(std::string_view name) {
  const std::string path(name);
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || !OwnFile(named)) return;
  if (::unlink(path.c_str()) == 0) FlushCurrentDirectory();
}

std::string Teller() {
  std::random_device random;
  char text[TellerLength + 1];
  std::snprintf(text, sizeof text, "-%08x", static_cast<unsigned>(random()));
  return text;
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
