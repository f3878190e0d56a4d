// What kslapp costs while nobody types, at the intro's key prompt, in the menu, in a field of
// a form and in the form's confirmation window: over 5 s each, its wake-ups a second and its CPU time by the
// scheduler's clock
// (/proc/PID/schedstat; the clock-tick figure of /proc/PID/stat moves in steps of 0.2 % over
// 5 s), and the bytes it writes meanwhile.
#include <signal.h>

#include <cstdio>
#include <string>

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

int Fail(bench::PtySession& session, const char* what) { return bench::Abandon(session, "idle", what); }

}  // namespace

int main(int argc, char** argv) {
  bench::PtySession session;
  if (!bench::Start(session, bench::ProgramPath(argc, argv))) return Fail(session, "the program");
  if (const char* missing = bench::WalkToConfirmation(session, [&](const char* where) {
        Measure(session, where);
        return static_cast<const char*>(nullptr);
      }))
    return Fail(session, missing);
  bench::Stop(session, SIGTERM);
  return 0;
}
