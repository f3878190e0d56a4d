// All of a text written to a descriptor, across short writes and signals: the one write loop
// of KSL.APP, its records and its spool files.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "common/retry_interrupted.h"

// Returns 0, or the error number of the write that failed (EIO where one wrote nothing).
inline int WriteFully(int descriptor, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written =
        RetryInterrupted([&] { return ::write(descriptor, text.data() + done, text.size() - done); });
    if (written < 0) return errno;
    if (written == 0) return EIO;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}
