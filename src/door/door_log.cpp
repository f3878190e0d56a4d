// The door log's line and its file: opened once at the start (so that a path that cannot be
// used is said before the caller sees anything), written once at the end.
#include "door/door_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/retry_interrupted.h"

namespace door {

std::string EndOfRun(int exitCode, bool timeUp) {
  switch (exitCode) {
    case 0: return timeUp ? "time-up" : "quit";
    case 3: return "no-ansi";
    case 124: return "idle";
    case 129: return "hang-up";
    default: return exitCode > 128 ? "signal-" + std::to_string(exitCode - 128) : "error";
  }
}

std::string DoorLogLine(std::time_t when, unsigned node, std::string_view handle, unsigned saved,
                        std::string_view end, int exitCode) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::string name;
  for (char c : handle) name += static_cast<unsigned char>(c) <= 0x20 || c == 0x7f ? '_' : c;
  if (name.empty()) name.push_back('-');
  return std::string(stamp) + " node " + std::to_string(node) + " " + name + " saved " +
         std::to_string(saved) + " " + std::string(end) + " exit " + std::to_string(exitCode) + "\n";
}

int OpenDoorLog(const std::string& path, std::string& why) {
  const int fd = RetryInterrupted([&] {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  });
  if (fd < 0) {
    why = path + ": " + (errno == ELOOP ? "is a symbolic link" : std::strerror(errno));
    return -1;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    why = path + ": is not a regular file";
    errno = EINVAL;
    return -1;
  }
  return fd;
}

void WriteDoorLog(int fd, std::string_view line) {
  if (fd < 0) return;
  // A log that cannot be written loses its line; the run's end is the caller's all the same.
  if (RetryInterrupted([&] { return ::write(fd, line.data(), line.size()); }) < 0) {
  }
}

}  // namespace door
