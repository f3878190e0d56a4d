// The one clock that every wait with a deadline reads, and the one loop that waits for one.
#pragma once

#include <chrono>
#include <cstdint>

// Milliseconds on the steady clock, which no change of the system's time moves.
inline uint64_t ClockMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// Calls wait with the milliseconds left (at least 1) until it says it is done or the deadline
// has passed: a wait cut short by a signal, by an event that is not the one waited for, or by
// the rounding of a timeout goes on for the rest of the time. True when wait said done.
template <typename Wait>
bool WaitUntil(uint64_t deadlineMs, Wait wait) {
  for (uint64_t now = ClockMs(); now < deadlineMs; now = ClockMs())
    if (wait(static_cast<int>(deadlineMs - now))) return true;
  return false;
}
