// The session's limits on a clock the test sets: notes before, the ends, input and lock waits.
#include "door/time_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using door::LimitEvent;

// Steps the clock from deadline to deadline, as a blocking wait with that deadline would wake,
// with input at the given times, and tells what fell due when.
std::string RunLimits(door::TimeLimits limits, std::vector<uint64_t> inputs, uint64_t until) {
  // The limits are a copy, so each run leaves the caller's object as it was. Inputs must be in
  // rising order, since they are taken one by one and the clock is set straight to each.
  std::string log;
  uint64_t now = 0;
  auto name = [](LimitEvent e) {
    switch (e) {
      case LimitEvent::IdleNote: return "idle-note";
      case LimitEvent::IdleOver: return "idle-over";
      case LimitEvent::TimeNote: return "time-note";
      case LimitEvent::TimeOver: return "time-over";
      default: return "none";
    }
  };
  std::size_t nextInput = 0;
  // Takes events until None comes, as more than one may be due at the same moment. True means a
  // session end was logged, which stops the run.
  auto due = [&] {
    for (LimitEvent e; (e = door::TakeDueLimit(limits, now)) != LimitEvent::None;) {
      log += std::string(name(e)) + "@" + std::to_string(now) + " ";
      if (e == LimitEvent::IdleOver || e == LimitEvent::TimeOver) return true;
    }
    return false;
  };
  // Checked before the clock moves: with 0 seconds left the end is due at 0, giving "time-over@0".
  if (due()) return log;
  while (now < until) {
    uint64_t deadline = door::NextLimitMs(limits);
    uint64_t input = nextInput < inputs.size() ? inputs[nextInput] : UINT64_MAX;
    // A deadline of 0 means that no limit is pending. With no key left either, nothing could move
    // the clock, so the run ends here.
    if (deadline == 0 && input == UINT64_MAX) break;
    // A key at the very time of a deadline comes after it, because the comparison is strict.
    if (deadline == 0 || input < deadline) {
      now = input;
      ++nextInput;
      door::LimitInput(limits, now);
      log += "key@" + std::to_string(now) + " ";
    } else {
      EXPECT_GT(deadline, now) << "a deadline that has passed would spin";
      now = deadline;
    }
    if (due()) return log;
  }
  return log;
}

TEST(TimeLimits, Table) {
  struct Case {
    const char* what;
    uint32_t idle;
    // An absent value is no time limit, while 0 is a limit that has already run out.
    std::optional<uint32_t> left;
    std::vector<uint64_t> inputs;
    std::string log;
  } cases[] = {
      {"no limits: nothing ever", 0, std::nullopt, {1000, 900000}, "key@1000 key@900000 "},
      {"idle 300 s: a note 10 s before", 300, std::nullopt, {}, "idle-note@290000 idle-over@300000 "},
      {"idle 4 s: the note at half", 4, std::nullopt, {}, "idle-note@2000 idle-over@4000 "},
      {"a key restarts the count",
       300,
       std::nullopt,
       {100000},
       "key@100000 idle-note@390000 idle-over@400000 "},
      {"a key after the note takes it back",
       300,
       std::nullopt,
       {295000},
       "idle-note@290000 key@295000 idle-note@585000 idle-over@595000 "},
      {"time left 42 min: a note a minute before", 0, 42 * 60, {}, "time-note@2460000 time-over@2520000 "},
      {"time left 6 s: the note at half", 0, 6, {}, "time-note@3000 time-over@6000 "},
      {"keys do not add time",
       0,
       6,
       {1000, 4000, 5999},
       "key@1000 time-note@3000 key@4000 key@5999 time-over@6000 "},
      {"no time left: over at once", 300, 0, {}, "time-over@0 "},
      {"time runs out before idle", 300, 60, {}, "time-note@30000 time-over@60000 "},
      {"idle before time", 20, 600, {}, "idle-note@10000 idle-over@20000 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bound of 10,000,000 ms lies well past the latest end in the table, 2,520,000 ms.
    EXPECT_EQ(RunLimits(door::StartLimits(0, c.idle, c.left), c.inputs, 10'000'000), c.log);
  }
}

// The report waits in its spool file during a lock wait: the caller's time ends it on time, while
// the idle count and the notes stand still.
TEST(TimeLimits, ALockWaitIsNoIdleTimeButTheTimeLeftRunsOut) {
  door::TimeLimits limits = door::StartLimits(0, 20, 30);
  door::SuspendLimits(limits, 5000);
  EXPECT_EQ(door::NextLimitMs(limits), 30000u);
  EXPECT_EQ(door::TakeDueLimit(limits, 29000), LimitEvent::None);  // no idle end, no time note
  EXPECT_EQ(door::TakeDueLimit(limits, 30000), LimitEvent::TimeOver);
  EXPECT_EQ(door::TakeDueLimit(limits, 90000), LimitEvent::None);
  EXPECT_EQ(door::NextLimitMs(limits), 0u);

  door::TimeLimits idle = door::StartLimits(0, 20, std::nullopt);
  door::SuspendLimits(idle, 5000);
  door::ResumeLimits(idle, 35000);
  EXPECT_EQ(door::NextLimitMs(idle), 40000u);  // 5 s before the wait and 15 s after it
}

TEST(TimeLimits, NotesSayWhenAndFitALine) {
  door::TimeLimits limits = door::StartLimits(0, 300, 600);
  EXPECT_EQ(door::LimitNote(limits), "");
  EXPECT_EQ(door::TakeDueLimit(limits, 290000), LimitEvent::IdleNote);
  std::string idle = door::LimitNote(limits);
  EXPECT_EQ(idle, "No key for a while: without one within 10 seconds, the session ends.");
  // The key withdraws the note and restarts the idle count, whose next note would be due at
  // 581000, after the time note at 540000.
  door::LimitInput(limits, 291000);
  EXPECT_EQ(door::LimitNote(limits), "");
  EXPECT_EQ(door::TakeDueLimit(limits, 540000), LimitEvent::TimeNote);
  std::string time = door::LimitNote(limits);
  EXPECT_EQ(time, "Your time on the board is nearly up: the session ends within 60 seconds.");
  // The idle end, 591000, has passed too by now; the end of the session time is the one reported.
  EXPECT_EQ(door::TakeDueLimit(limits, 600000), LimitEvent::TimeOver);
  EXPECT_EQ(door::LimitNote(limits), "");  // the closing screens come without it
  EXPECT_LE(idle.size(), 78u);
  EXPECT_LE(time.size(), 78u);
}

}  // namespace
