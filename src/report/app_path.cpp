// The file that KSL.APP stands for: a regular file, named directly or through a link that no
// stranger can have planted. Opened without following a link further, and checked again on
// the open descriptor, as the name may change under the program.
#include "report/app_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/retry_interrupted.h"
#include "report/app_file.h"

namespace {

AppPath Failed(int error, std::string why = {}) {
  AppPath failed;
  failed.error = error;
  failed.why = std::move(why);
  return failed;
}

// A name that stands for nothing the user may write a report into.
AppPath Refused(int error, std::string why = {}) {
  AppPath refused = Failed(error, std::move(why));
  refused.untrusted = true;
  return refused;
}

// Errors of the open itself that say the name was swapped since the lstat: for a link
// (O_NOFOLLOW), a pipe with no reader (O_NONBLOCK), a directory.
bool SwappedName(int error) { return error == ELOOP || error == ENXIO || error == EISDIR; }

// A directory keeps the system's own words ("Is a directory"); a device, pipe or socket
// would swallow the report or hold the program up, and is named.
AppPath NotARegularFile(mode_t mode) {
  if (S_ISDIR(mode)) return Refused(EISDIR);
  const char* what = S_ISCHR(mode)    ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISFIFO(mode) ? "a named pipe"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "a special file";
  return Refused(ENODEV, std::string(what) + ", not a regular file");
}

// The protected_symlinks rule, in every directory: a link counts only when it is the user's
// own or the directory owner's, who could put any file there anyway.
bool TrustedLink(const struct stat& link) {
  struct stat directory {};
  return link.st_uid == ::geteuid() || (::stat(".", &directory) == 0 && link.st_uid == directory.st_uid);
}

// The link's target; empty when it cannot be read or the link changed while it was read.
std::string LinkTarget(const char* name, const struct stat& link) {
  std::vector<char> target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1);
  const ssize_t length = ::readlink(name, target.data(), target.size());
  struct stat again {};
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size() || ::lstat(name, &again) != 0 ||
      again.st_dev != link.st_dev || again.st_ino != link.st_ino)
    return {};
  return std::string(target.data(), static_cast<std::size_t>(length));
}

// Where the kernel lets anyone link to any file (protected_hardlinks off), a second name in a
// directory that others may write can have been planted to lead the report into a file of the
// user's elsewhere; the sysop's own second name (ln KSL.APP sent) is in a directory of theirs.
bool PlantableSecondName(const std::string& path, const struct stat& status) {
  if (status.st_nlink <= 1) return false;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat holder {};
  return ::stat(directory.c_str(), &holder) != 0 || (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

AppPath FindAppPath() {
  AppPath found;
  found.path = AppFileName;
  struct stat status {};
  if (::lstat(found.path.c_str(), &status) != 0) {
    if (errno != ENOENT) return Failed(errno);
    found.missing = true;
    return found;
  }
  if (S_ISLNK(status.st_mode)) {
    if (!TrustedLink(status)) return Refused(EACCES, "a link of another user, not followed");
    found.path = LinkTarget(AppFileName.data(), status);
    if (found.path.empty()) return Refused(ENOENT);  // changed while it was read
    if (::lstat(found.path.c_str(), &status) != 0) {
      if (errno != ENOENT) return Failed(errno);
      found.missing = true;
      return found;
    }
    if (S_ISLNK(status.st_mode)) return Refused(ELOOP, "a link to a link, not followed");
  }
  if (!S_ISREG(status.st_mode)) return NotARegularFile(status.st_mode);
  if (PlantableSecondName(found.path, status)) {
    found.error = EMLINK;
    found.why = "a file of several names in a directory that others may write, not written";
    found.untrusted = true;
  }
  return found;
}

int OpenAppPath(bool create, AppPath& refusal) {
  const AppPath found = FindAppPath();
  refusal = found;
  if (found.error != 0) return -found.error;
  // Not blocking, so that a pipe put in the file's place since the lstat fails at once
  // instead of waiting for a reader; the writes later block as usual.
  int flags = O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  if (create) flags |= O_CREAT;
  int descriptor = RetryInterrupted([&] { return ::open(found.path.c_str(), O_RDWR | flags, 0666); });
  if (descriptor < 0 && errno == EACCES)
    descriptor = RetryInterrupted([&] { return ::open(found.path.c_str(), O_WRONLY | flags, 0666); });
  if (descriptor < 0) {
    refusal = SwappedName(errno) ? Refused(errno) : Failed(errno);
    return -refusal.error;
  }
  struct stat status {};
  int error = ::fstat(descriptor, &status) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(status.st_mode)) {
    refusal = NotARegularFile(status.st_mode);
    error = refusal.error;
  }
  if (error == 0 && ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) < 0)
    error = errno;
  if (error != 0) {
    if (refusal.error == 0) refusal = Failed(error);
    ::close(descriptor);
    return -error;
  }
  return descriptor;
}

bool StillNamed(const struct stat& opened) {
  const AppPath found = FindAppPath();
  struct stat named {};
  // A second name given to the file since it was opened and checked leaves it the same file.
  const bool usable = found.error == 0 || found.error == EMLINK;
  return opened.st_nlink > 0 && usable && !found.missing && ::lstat(found.path.c_str(), &named) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}
