// The session's limits: the idle note and the time note, then the ends, on the caller's clock.
#include "door/time_limits.h"

#include <algorithm>

namespace door {
namespace {

// As door kits warn: the idle note 10 s before, the time note a minute before; half the limit
// where it is shorter than twice that.
constexpr uint64_t IdleNoteLeadMs = 10'000;
constexpr uint64_t TimeNoteLeadMs = 60'000;

uint64_t Lead(uint64_t limitMs, uint64_t leadMs) { return std::min(leadMs, limitMs / 2); }

uint64_t IdleOverAt(const TimeLimits& limits) { return limits.lastInputMs + limits.idleMs; }

std::string Seconds(uint64_t ms) {
  const uint64_t seconds = (ms + 999) / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

TimeLimits StartLimits(uint64_t now, uint32_t idleSeconds, std::optional<uint32_t> secondsLeft) {
  TimeLimits limits;
  limits.idleMs = uint64_t{idleSeconds} * 1000;
  limits.idleNoteLeadMs = Lead(limits.idleMs, IdleNoteLeadMs);
  limits.lastInputMs = now;
  if (secondsLeft) {
    const uint64_t leftMs = uint64_t{*secondsLeft} * 1000;
    limits.timeLimited = true;
    limits.timeOverAtMs = now + leftMs;
    limits.timeNoteAtMs = limits.timeOverAtMs - Lead(leftMs, TimeNoteLeadMs);
  }
  return limits;
}

bool LimitsActive(const TimeLimits& limits) { return limits.idleMs != 0 || limits.timeLimited; }

uint64_t NextLimitMs(const TimeLimits& limits) {
  if (limits.timeOver) return 0;
  // A wait that is not the caller's stops the idle count and the notes, not the board's clock.
  if (limits.suspended) return limits.timeLimited ? limits.timeOverAtMs : 0;
  uint64_t next = UINT64_MAX;
  auto consider = [&](uint64_t at) { next = std::min(next, at); };
  if (limits.timeLimited) consider(limits.timeNoted ? limits.timeOverAtMs : limits.timeNoteAtMs);
  if (limits.idleMs != 0)
    consider(limits.idleNoted ? IdleOverAt(limits) : IdleOverAt(limits) - limits.idleNoteLeadMs);
  return next == UINT64_MAX ? 0 : next;
}

LimitEvent TakeDueLimit(TimeLimits& limits, uint64_t now) {
  if (limits.timeOver) return LimitEvent::None;
  if (limits.timeLimited && now >= limits.timeOverAtMs) {
    limits.timeOver = true;
    return LimitEvent::TimeOver;
  }
  if (limits.suspended) return LimitEvent::None;
  if (limits.idleMs != 0 && now >= IdleOverAt(limits)) return LimitEvent::IdleOver;
  if (limits.timeLimited && !limits.timeNoted && now >= limits.timeNoteAtMs) {
    limits.timeNoted = true;
    return LimitEvent::TimeNote;
  }
  if (limits.idleMs != 0 && !limits.idleNoted && now >= IdleOverAt(limits) - limits.idleNoteLeadMs) {
    limits.idleNoted = true;
    return LimitEvent::IdleNote;
  }
  return LimitEvent::None;
}

void LimitInput(TimeLimits& limits, uint64_t now) {
  if (limits.suspended) return;
  limits.lastInputMs = std::max(limits.lastInputMs, now);
  limits.idleNoted = false;
}

void SuspendLimits(TimeLimits& limits, uint64_t now) {
  if (limits.suspended) return;
  limits.suspended = true;
  limits.suspendedAtMs = now;
}

void ResumeLimits(TimeLimits& limits, uint64_t now) {
  if (!limits.suspended) return;
  limits.suspended = false;
  if (now > limits.suspendedAtMs) limits.lastInputMs += now - limits.suspendedAtMs;
}

std::string LimitNote(const TimeLimits& limits) {
  if (limits.timeOver) return {};
  if (limits.idleNoted)
    return "No key for a while: without one within " + Seconds(limits.idleNoteLeadMs) + ", the session ends.";
  if (limits.timeNoted)
    return "Your time on the board is nearly up: the session ends within " +
           Seconds(limits.timeOverAtMs - limits.timeNoteAtMs) + ".";
  return {};
}

}  // namespace door
