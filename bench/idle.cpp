// What kslapp costs while nobody types: CPU time over 5 s, as a share of one core, and the
// bytes it writes meanwhile, in the menu and in a field of a form.
#include <signal.h>

#include <cstdio>
#include <string>

#include "pty_session.h"

namespace {

constexpr int IdleMs = 5000;

void Measure(bench::PtySession& session, const char* where) {
  bench::PumpFor(session, 200);  // whatever the last key started has settled
  double cpu = bench::CpuSeconds(session.pid), run = bench::RunSeconds(session.pid);
  uint64_t bytes = session.bytesRead;
  bench::PumpFor(session, IdleMs);
  double seconds = IdleMs / 1000.0;
  std::printf("idle cpu in %s: %.2f %% of a core\n", where,
              (bench::CpuSeconds(session.pid) - cpu) / seconds * 100);
  if (run >= 0)
    std::printf("idle cpu in %s by the scheduler clock: %.3f %% of a core\n", where,
                (bench::RunSeconds(session.pid) - run) / seconds * 100);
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
  bench::Send(session, " ");
  if (bench::WaitUntil(session, bench::MenuDrawn) == 0) return Fail(session, "the menu");
  Measure(session, "the menu");

  int column, row;
  bench::FieldCell(0, 1, column, row);
  bench::Send(session, "1");
  if (bench::WaitUntil(session, [&](const bench::Screen& s) { return bench::CursorAt(s, column, row); }) == 0)
    return Fail(session, "the form");
  Measure(session, "a field");
  bench::Stop(session, SIGTERM);
  return 0;
}
