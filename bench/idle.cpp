// What kslapp costs while nobody types, at the intro's key prompt, in the menu, in a field of
// a form and in the form's confirmation window: over 5 s each, its wake-ups a second and its CPU time by the
// scheduler's clock
// (/proc/PID/schedstat; the clock-tick figure of /proc/PID/stat moves in steps of 0.2 % over
// 5 s), and the bytes it writes meanwhile.
#include <signal.h>

#include <cstdio>
#include <string>

#include "forms/field_table.h"
#include "pty_session.h"

namespace {

constexpr int IdleMs = 5000;

void Measure(bench::PtySession& session, const char* where) {
  bench::PumpFor(session, 200);  // whatever the last key started has settled
  double run = bench::RunSeconds(session.pid);
  long runs = bench::RunCount(session.pid);
  uint64_t bytes = session.bytesRead;
  bench::PumpFor(session, IdleMs);
  double seconds = IdleMs / 1000.0;
  if (runs >= 0) {
    std::printf("idle wake-ups in %s: %.1f /s\n", where,
                static_cast<double>(bench::RunCount(session.pid) - runs) / seconds);
    std::printf("idle cpu in %s by the scheduler clock: %.3f %% of a core\n", where,
                (bench::RunSeconds(session.pid) - run) / seconds * 100);
  } else {
    std::fprintf(stderr, "idle: the kernel keeps no /proc/PID/schedstat: no wake-ups or CPU\n");
  }
  std::printf("idle bytes written in %s: %llu B\n", where,
              static_cast<unsigned long long>(session.bytesRead - bytes));
}

int Fail(bench::PtySession& session, const char* what) {
  std::fprintf(stderr, "idle: %s did not show\n", what);
  if (session.pid > 0) bench::Stop(session, SIGKILL);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bench::PtySession session;
  if (!bench::Start(session, bench::ProgramPath(argc, argv))) return Fail(session, "the program");
  if (bench::WaitUntil(session, bench::IntroDrawn) == 0) return Fail(session, "the intro");
  Measure(session, "the intro");
  bench::Send(session, " ");
  if (bench::WaitUntil(session, bench::MenuDrawn) == 0) return Fail(session, "the menu");
  Measure(session, "the menu");

  int column, row;
  bench::FieldCell(0, 1, column, row);
  bench::Send(session, "1");
  if (bench::WaitUntil(session, [&](const bench::Screen& s) { return bench::CursorAt(s, column, row); }) == 0)
    return Fail(session, "the form");
  Measure(session, "a field");

  // Enter down the empty form to its confirmation window, which hides the cursor.
  for (int field = 2; field <= FinalLastWordsField; ++field) {
    bench::FieldCell(0, field, column, row);
    bench::Send(session, "\r");
    if (bench::WaitUntil(session, [&](const bench::Screen& s) { return bench::CursorAt(s, column, row); }) ==
        0)
      return Fail(session, "a field on the way to the confirmation");
  }
  bench::Send(session, "\r");
  if (bench::WaitUntil(session, [](const bench::Screen& s) {
        return !s.cursorVisible && bench::RowContains(s, 22, U"ress <Return> to proceed");
      }) == 0)
    return Fail(session, "the confirmation window");
  Measure(session, "the confirmation window");
  bench::Stop(session, SIGTERM);
  return 0;
}
