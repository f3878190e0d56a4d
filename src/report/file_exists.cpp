// The existence test: open for reading and writing and close again at once.
#include "report/file_exists.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

bool FileExists(std::string_view name) {
  // A name with a NUL byte would name a different, shorter file to the system.
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  const int savedError = errno;
  const std::string path(name);
  // Non-blocking, so that a FIFO or a terminal line never holds the test up.
  const int descriptor = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  const bool exists = descriptor >= 0 && ::close(descriptor) == 0;
  errno = savedError;
  return exists;
}
