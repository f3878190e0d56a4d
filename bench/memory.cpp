// Peak resident memory of a whole run of kslapp: intro, menu, one form filled and saved,
// quitting through the closing screens.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "forms/field_table.h"
#include "pty_session.h"

namespace {

// A "Vm...:" figure of /proc/PID/status in KiB; 0 when the process has none (ended).
long StatusKiB(pid_t pid, const std::string& name) {
  std::ifstream in(pid > 0 ? "/proc/" + std::to_string(pid) + "/status" : "/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + name.size());
  return 0;
}

int Fail(bench::PtySession& session, const char* what) {
  std::fprintf(stderr, "memory: %s did not show\n", what);
  if (session.pid > 0) bench::Stop(session, SIGKILL);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bench::PtySession session;
  long own = StatusKiB(0, "VmRSS:");
  if (!bench::Start(session, bench::ProgramPath(argc, argv))) return Fail(session, "the program");
  if (bench::WaitUntil(session, bench::IntroDrawn) == 0) return Fail(session, "the intro");
  bench::Send(session, " ");
  if (bench::WaitUntil(session, bench::MenuDrawn) == 0) return Fail(session, "the menu");
  bench::Send(session, "1");
  for (int field = 1; field <= 27; ++field) {
    int column, row;
    bench::FieldCell(0, field, column, row);
    if (bench::WaitUntil(session, [&](const bench::Screen& s) { return bench::CursorAt(s, column, row); }) ==
        0)
      return Fail(session, "a field");
    bench::Send(session, field == 3 ? "7\r" : "ksl\r");
  }
  if (bench::WaitUntil(session, [](const bench::Screen& s) { return !s.cursorVisible; }) == 0)
    return Fail(session, "the confirmation");
  bench::Send(session, "\r");
  if (bench::WaitUntil(session, bench::MenuDrawn) == 0) return Fail(session, "the menu again");
  bench::Send(session, "\x1b");
  // The high-water mark of the program's own memory, read until it is gone: ru_maxrss below
  // also counts the forked bench from before the exec.
  long hwm = 0;
  for (long now; (now = StatusKiB(session.pid, "VmHWM:")) > 0;) {
    hwm = now;
    bench::PumpFor(session, 50);
  }
  rusage usage{};
  int status = bench::Finish(session, &usage);
  if (status != 0) {
    std::fprintf(stderr, "memory: kslapp ended with %d\n", status);
    return 1;
  }
  std::printf("peak resident memory (VmHWM): %.2f MiB\n", hwm / 1024.0);
  std::printf("peak resident memory (ru_maxrss): %.2f MiB\n", usage.ru_maxrss / 1024.0);
  std::printf("bench's own resident memory at the fork: %.2f MiB\n", own / 1024.0);
  return 0;
}
