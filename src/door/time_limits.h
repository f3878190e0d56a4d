// The limits of a caller's session, as a value on a clock of milliseconds that its user feeds:
// the idle limit (no input for so long) and the time the board has left the caller, each with
// a note some seconds before.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace door {

// The exit code of a session ended for want of input.
inline constexpr int IdleExitCode = 124;
// With a drop file, where no --idle says otherwise.
inline constexpr uint32_t DefaultDoorIdleSeconds = 300;

struct TimeLimits {
  uint64_t idleMs = 0;          // 0: no idle limit
  uint64_t idleNoteLeadMs = 0;  // the idle note comes this long before the end
  bool timeLimited = false;
  uint64_t timeOverAtMs = 0, timeNoteAtMs = 0;  // on the same clock, where timeLimited
  uint64_t lastInputMs = 0;
  bool suspended = false;  // the clock stands still for the idle limit; only the time left falls due
  uint64_t suspendedAtMs = 0;
  bool idleNoted = false, timeNoted = false, timeOver = false;
};

enum class LimitEvent : uint8_t { None, IdleNote, IdleOver, TimeNote, TimeOver };

// now: the clock at the session's start; secondsLeft: the caller's time, none for no limit.
TimeLimits StartLimits(uint64_t now, uint32_t idleSeconds, std::optional<uint32_t> secondsLeft);
bool LimitsActive(const TimeLimits& limits);
// When something next falls due, 0 for never (while suspended only the end of the time left;
// a limit due at 0 is due at once all the same: TakeDueLimit).
uint64_t NextLimitMs(const TimeLimits& limits);
// What falls due by now, one event a call, the ends first; None when nothing more does.
LimitEvent TakeDueLimit(TimeLimits& limits, uint64_t now);
// Input of any kind: the idle limit counts again from now, and its note goes.
void LimitInput(TimeLimits& limits, uint64_t now);
// A wait that is not the caller's (for a file's lock): it does not count as idle time, and no
// note falls due meanwhile; the caller's time left runs out all the same.
void SuspendLimits(TimeLimits& limits, uint64_t now);
void ResumeLimits(TimeLimits& limits, uint64_t now);
// The note that stands (code page 437, one line of at most 78 characters), empty for none.
std::string LimitNote(const TimeLimits& limits);

}  // namespace door
