// Fault injection for the end-to-end tests, preloaded into kslapp (LD_PRELOAD): the program is
// killed at one step of a save, as kill -9 or a crash of the node would end it there.
//   KSL_KILL_AT=append   half-way through the first write into the file that KSL.APP names
//   KSL_KILL_AT=write    at that write, before its first byte (after the report was spooled)
//   KSL_KILL_AT=unspool  as a spool file is removed, after its report reached the disk
// and, for the tests of what another user can do meanwhile:
//   KSL_SWAP_AT_OPEN=NAME  NAME is renamed over KSL.APP just before kslapp opens KSL.APP (the
//                          race of a name swapped between the program's checks and its open)
//   KSL_SCAN_LOG=FILE      a line goes to FILE for each directory read while KSL.APP is locked
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool KillAt(const char* step) {
  const char* at = std::getenv("KSL_KILL_AT");
  return at != nullptr && std::strcmp(at, step) == 0;
}

bool IsAppFile(int descriptor) {
  struct stat open {
  }, named{};
  return ::fstat(descriptor, &open) == 0 && S_ISREG(open.st_mode) && ::stat("KSL.APP", &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int descriptor, const void* data, size_t size) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (KillAt("write") && size > 0 && IsAppFile(descriptor)) ::kill(::getpid(), SIGKILL);
  if (KillAt("append") && size > 1 && IsAppFile(descriptor)) {
    real(descriptor, data, size / 2);
    ::kill(::getpid(), SIGKILL);
  }
  return real(descriptor, data, size);
}

extern "C" int unlink(const char* path) {
  static const auto real = Real<int (*)(const char*)>("unlink");
  if (KillAt("unspool") && std::strncmp(path, "KSL.APP.spool-", 14) == 0) ::kill(::getpid(), SIGKILL);
  return real(path);
}

namespace {

int OpenSwapped(const char* path, int flags, mode_t mode, const char* which) {
  static bool swapped = false;
  const char* name = std::getenv("KSL_SWAP_AT_OPEN");
  // The open that follows the program's checks of the name is the one that refuses links.
  if (name != nullptr && !swapped && std::strcmp(path, "KSL.APP") == 0 && (flags & O_NOFOLLOW) != 0) {
    swapped = true;
    ::rename(name, "KSL.APP");
  }
  static const auto real = Real<int (*)(const char*, int, ...)>(which);
  return real(path, flags, mode);
}

int Locked = -1;  // the descriptor of KSL.APP while it is locked

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  return OpenSwapped(path, flags, mode, "open");
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  return OpenSwapped(path, flags, mode, "open64");
}

extern "C" int flock(int descriptor, int operation) {
  static const auto real = Real<int (*)(int, int)>("flock");
  const int result = real(descriptor, operation);
  if (result == 0 && (operation & LOCK_EX) != 0 && IsAppFile(descriptor)) Locked = descriptor;
  if (result == 0 && (operation & LOCK_UN) != 0 && descriptor == Locked) Locked = -1;
  return result;
}

extern "C" DIR* opendir(const char* path) {
  static const auto real = Real<DIR* (*)(const char*)>("opendir");
  const char* log = std::getenv("KSL_SCAN_LOG");
  if (log != nullptr && Locked >= 0) {
    if (FILE* out = ::fopen(log, "a")) {
      ::fprintf(out, "a directory read under the lock: %s\n", path);
      ::fclose(out);
    }
  }
  return real(path);
}
