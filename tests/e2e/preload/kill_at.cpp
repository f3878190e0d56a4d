// Fault injection for the end-to-end tests, preloaded into kslapp (LD_PRELOAD): the program is
// killed at one step of a save, as kill -9 or a crash of the node would end it there.
//   KSL_KILL_AT=append   half-way through the first write into the file that KSL.APP names
//   KSL_KILL_AT=write    at that write, before its first byte (after the append's record)
//   KSL_KILL_AT=forget   as the record of an append is removed, after the report reached the disk
//   KSL_KILL_AT=unspool  as a spool file is removed, after its report reached the disk
#include <dlfcn.h>
#include <signal.h>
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
  struct stat open {}, named {};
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

extern "C" int fremovexattr(int descriptor, const char* name) {
  static const auto real = Real<int (*)(int, const char*)>("fremovexattr");
  if (KillAt("forget") && std::strcmp(name, "user.kslapp.end") == 0) ::kill(::getpid(), SIGKILL);
  return real(descriptor, name);
}

extern "C" int unlink(const char* path) {
  static const auto real = Real<int (*)(const char*)>("unlink");
  if (KillAt("unspool") && std::strncmp(path, "KSL.APP.spool-", 14) == 0) ::kill(::getpid(), SIGKILL);
  return real(path);
}
