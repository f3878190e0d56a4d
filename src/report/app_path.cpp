// The file that KSL.APP stands for: a regular file of one name that no stranger can have
// planted, named directly or through a link that no stranger can have planted. Opened without
// following a link further, and checked again on the open descriptor, as the name may change
// under the program.
#include "report/app_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/retry_interrupted.h"
#include "report/app_file.h"
#include "report/beside_file.h"

namespace {

AppPath Failed(int error, std::string why = {}) {
  AppPath failed;
  failed.error = error;
  failed.why = std::move(why);
  return failed;
}

// A name that stands for nothing the user may write a report into; planted when someone the
// user cannot trust made what stands there.
AppPath Refused(int error, std::string why, bool planted) {
  AppPath refused = Failed(error, std::move(why));
  refused.untrusted = true;
  refused.planted = planted;
  return refused;
}

// Errors of the open itself that say the name was swapped since the lstat: for a link
// (O_NOFOLLOW), a pipe with no reader (O_NONBLOCK), a directory.
bool SwappedName(int error) { return error == ELOOP || error == ENXIO || error == EISDIR; }

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A directory whose setgid bit gives new files its group and that no one outside its owner
// and group may write: a board whose nodes run as several users of one group.
bool GroupBoard(const struct stat& directory) {
  return (directory.st_mode & S_ISGID) != 0 && (directory.st_mode & S_IWGRP) != 0 &&
         (directory.st_mode & S_IWOTH) == 0;
}

// Who may have made what stands at a name, after the kernel's protected_regular rule: the
// user, or the directory's owner, who could replace any file there anyway; in a board's group
// directory also a member of its group, where the thing keeps the directory's group.
bool TrustedOwner(const struct stat& status, const std::string& path) {
  struct stat directory {};
  if (status.st_uid == ::geteuid()) return true;
  if (::stat(DirectoryOf(path).c_str(), &directory) != 0) return false;
  return status.st_uid == directory.st_uid || (GroupBoard(directory) && status.st_gid == directory.st_gid);
}

// A directory keeps the system's own words ("Is a directory"); a device, pipe or socket
// would swallow the report or hold the program up, and is named.
AppPath NotARegularFile(mode_t mode, bool planted) {
  if (S_ISDIR(mode)) return Refused(EISDIR, {}, planted);
  const char* what = S_ISCHR(mode)    ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISFIFO(mode) ? "a named pipe"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "a special file";
  return Refused(ENODEV, std::string(what) + ", not a regular file", planted);
}

// The link's target; empty when it cannot be read or the link changed while it was read.
std::string LinkTarget(const char* name, const struct stat& link) {
  std::vector<char> target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1);
  const ssize_t length = ::readlink(name, target.data(), target.size());
  struct stat again {};
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size() || ::lstat(name, &again) != 0 ||
      !SameFile(again, link))
    return {};
  return std::string(target.data(), static_cast<std::size_t>(length));
}

// Where the kernel lets anyone link to any file (protected_hardlinks off), a second name in a
// directory that others may write can have been planted to lead the report into a file of the
// user's elsewhere; the sysop's own second name (ln KSL.APP sent) is in a directory of theirs.
bool PlantableSecondName(const std::string& path, const struct stat& status) {
  if (status.st_nlink <= 1) return false;
  struct stat holder {};
  return ::stat(DirectoryOf(path).c_str(), &holder) != 0 || (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The checks on a regular file, as the name's lstat or the descriptor's fstat saw it; a
// refusal keeps the path and the lstat that were found.
AppPath CheckFile(AppPath found, const struct stat& status) {
  AppPath refused;
  if (!S_ISREG(status.st_mode))
    refused = NotARegularFile(status.st_mode, !TrustedOwner(status, found.path));
  else if (!TrustedOwner(status, found.path))
    refused = Refused(EACCES, "a file of another user, not written", true);
  else if (PlantableSecondName(found.path, status))
    refused =
        Refused(EMLINK, "a file of several names in a directory that others may write, not written", true);
  else
    return found;
  refused.path = found.path;
  refused.status = found.status;
  return refused;
}

// The mode of a new KSL.APP: the user's alone, or in a board's group directory the group's
// too, as its other nodes write it; whatever the umask says.
mode_t NewFileMode(const std::string& path) {
  struct stat directory {};
  return ::stat(DirectoryOf(path).c_str(), &directory) == 0 && GroupBoard(directory) ? 0660 : 0600;
}

}  // namespace

AppPath FindAppPath() {
  AppPath found;
  found.path = AppFileName;
  if (::lstat(found.path.c_str(), &found.status) != 0) {
    if (errno != ENOENT) return Failed(errno);
    found.missing = true;
    return found;
  }
  if (S_ISLNK(found.status.st_mode)) {
    if (!TrustedOwner(found.status, found.path))
      return Refused(EACCES, "a link of another user, not followed", true);
    const struct stat link = found.status;
    found.path = LinkTarget(AppFileName.data(), link);
    if (found.path.empty()) return Refused(ENOENT, {}, false);  // changed while it was read
    if (::lstat(found.path.c_str(), &found.status) != 0) {
      if (errno != ENOENT) return Failed(errno);
      found.missing = true;
      return found;
    }
    if (S_ISLNK(found.status.st_mode)) return Refused(ELOOP, "a link to a link, not followed", false);
  }
  return CheckFile(found, found.status);
}

namespace {

// One look at the name and one open of what it stands for.
int OpenOnce(bool create, AppPath& refusal, bool& created) {
  created = false;
  const AppPath found = FindAppPath();
  refusal = found;
  if (found.error != 0) return -found.error;
  // Not blocking, so that a pipe put in the file's place since the lstat fails at once
  // instead of waiting for a reader; the writes later block as usual.
  int flags = O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  const bool make = create && found.missing;
  if (make) flags |= O_CREAT | O_EXCL;
  const mode_t mode = NewFileMode(found.path);
  // Made with its mode whatever the umask, as another node may open it the moment it is there.
  const mode_t umask = make ? ::umask(0) : 0;
  int descriptor = RetryInterrupted([&] { return ::open(found.path.c_str(), O_RDWR | flags, mode); });
  if (make) ::umask(umask);
  if (descriptor < 0 && errno == EACCES && !make)
    descriptor = RetryInterrupted([&] { return ::open(found.path.c_str(), O_WRONLY | flags, mode); });
  if (descriptor < 0) {
    refusal = SwappedName(errno) ? Refused(errno, {}, true) : Failed(errno);
    return -refusal.error;
  }
  created = make;
  struct stat opened {
  }, named{};
  int error = ::fstat(descriptor, &opened) != 0 ? errno : 0;
  if (error == 0 && make && ::fchmod(descriptor, mode) != 0) error = errno;
  if (error == 0) {
    // The file opened must be the one that was looked at (or made), and pass on its own.
    AppPath checked = CheckFile(found, opened);
    if (checked.error == 0 && !make && !SameFile(found.status, opened))
      checked = Refused(ESTALE, "a name swapped while it was opened, not written", true);
    if (checked.error == 0 && make && (::lstat(found.path.c_str(), &named) != 0 || !SameFile(named, opened)))
      checked = Refused(ESTALE, "a name swapped while it was opened, not written", true);
    if (checked.error != 0) {
      refusal = checked;
      error = checked.error;
    }
  }
  if (error == 0 && ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) < 0)
    error = errno;
  if (error != 0) {
    if (refusal.error == 0) refusal = Failed(error);
    ::close(descriptor);
    created = false;
    return -error;
  }
  return descriptor;
}

}  // namespace

int OpenAppPath(bool create, AppPath& refusal, bool& created) {
  // The sysop may move the file away between the look and the open, or another node make it:
  // then the name is looked at again.
  for (int attempt = 0;; ++attempt) {
    const int descriptor = OpenOnce(create, refusal, created);
    const bool moved = descriptor == -ENOENT && !refusal.untrusted;
    if ((!moved && descriptor != -EEXIST) || attempt == 3) return descriptor;
  }
}

bool StillNamed(const struct stat& opened) {
  const AppPath found = FindAppPath();
  // A second name given to the file since it was opened and checked leaves it the same file.
  const bool usable = found.error == 0 || found.error == EMLINK;
  return opened.st_nlink > 0 && usable && !found.missing && found.status.st_dev == opened.st_dev &&
         found.status.st_ino == opened.st_ino;
}
