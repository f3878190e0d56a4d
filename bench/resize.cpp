// Resize to redraw through a real pseudo-terminal with libvterm as the terminal: the window goes
// from 80 x 25 to 80 x 24 and back, and to 60 x 20 (the notice) and back, each resize at once
// after the redraw of the one before it (as a window dragged by its corner), in the intro, the
// menu, a field of a form, its confirmation window, the wait for the lock of KSL.APP and the
// closing texts (80 x 24 only: over the user's screen no notice is drawn). Each time runs from the pty's new
// size (which signals the program) to the first byte of the program's redraw, with no input between.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pty/vterm_pty.h"
#include "pty_session.h"

namespace {

constexpr int Rounds = 20;

double Ms(uint64_t from, uint64_t to) { return to > from ? static_cast<double>(to - from) / 1e6 : 0; }

// The window takes a new size; ms: the time until the first output after it, false when none
// came within the guard's time. Every cell counts as changed: libvterm moves rows of its own.
bool ResizeAndWait(bench::PtySession& session, int rows, int columns, std::vector<double>& ms) {
  vtpty::Resize(*session.terminal, rows, columns);
  session.terminal->damage = {0, bench::Rows, 0, bench::Columns};
  const uint64_t before = session.bytesRead;
  const uint64_t sent = bench::NowNs();
  const uint64_t first = bench::WaitUntil(
      session, [&](const bench::Screen&) { return session.bytesRead > before; }, 5000);
  // The rest of the redraw, so that the next resize follows this one's drawing.
  bench::PumpFor(session, 20);
  if (first == 0) return false;
  ms.push_back(Ms(sent, first));
  return true;
}

// Over the user's screen (the closing texts) no notice is drawn: the user's own screen stays.
enum class Notice : bool { Drawn, NotOnUsersScreen };

bool Measure(bench::PtySession& session, const char* where, Notice withNotice = Notice::Drawn) {
  std::vector<double> small, notice;
  for (int round = 0; round < Rounds; ++round) {
    if (!ResizeAndWait(session, 24, bench::Columns, small) ||
        !ResizeAndWait(session, bench::Rows, bench::Columns, small) ||
        (withNotice == Notice::Drawn && (!ResizeAndWait(session, 20, 60, notice) ||
                                         !ResizeAndWait(session, bench::Rows, bench::Columns, notice)))) {
      std::fprintf(stderr, "resize: no redraw after a resize in %s\n", where);
      return false;
    }
  }
  for (auto* samples : {&small, &notice}) {
    if (samples->empty()) continue;
    const char* what = samples == &small ? "80 x 24 and back" : "60 x 20 (notice) and back";
    std::printf("resize to redraw in %s, %s: median %.2f ms\n", where, what, bench::Percentile(*samples, 50));
    std::printf("resize to redraw in %s, %s: max %.2f ms\n", where, what, bench::Percentile(*samples, 100));
  }
  return true;
}

int Fail(bench::PtySession& session, const char* what) { return bench::Abandon(session, "resize", what); }

}  // namespace

int main(int argc, char** argv) {
  bench::PtySession session;
  if (!bench::Start(session, bench::ProgramPath(argc, argv))) return Fail(session, "the program");
  if (const char* missing = bench::WalkToConfirmation(
          session, [&](const char* where) { return Measure(session, where) ? nullptr : "a redraw"; }))
    return Fail(session, missing);

  // The save waits for KSL.APP, which another program has locked.
  const int holder = ::open((session.directory + "/KSL.APP").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (holder < 0 || ::flock(holder, LOCK_EX) != 0) return Fail(session, "the lock of KSL.APP");
  bench::Send(session, "\r");
  if (bench::WaitUntil(session, [](const bench::Screen& s) {
        return bench::RowContains(s, bench::Rows - 1, U"Waiting for KSL.APP");
      }) == 0)
    return Fail(session, "the lock wait");
  if (!Measure(session, "the lock wait")) return Fail(session, "a redraw");
  ::close(holder);
  if (bench::WaitUntil(session, bench::MenuDrawn) == 0) return Fail(session, "the menu after the save");

  // The closing texts stand over the user's screen for seconds.
  bench::Send(session, "\x1b");
  if (bench::WaitUntil(session,
                       [](const bench::Screen& s) { return bench::RowContains(s, 9, U"ART BY : "); }) == 0)
    return Fail(session, "the closing texts");
  if (!Measure(session, "the closing texts", Notice::NotOnUsersScreen)) return Fail(session, "a redraw");
  bench::Finish(session);
  return 0;
}
