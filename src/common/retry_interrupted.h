// A system call made again while a signal interrupts it, so that a caller sees only its real
// outcome.
#pragma once

#include <cerrno>

// Calls call until it returns something other than a failure with EINTR, and returns that.
template <typename Call>
auto RetryInterrupted(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}
