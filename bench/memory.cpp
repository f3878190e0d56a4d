// Peak resident memory of a whole run of kslapp: intro, menu, one form filled and saved,
// quitting through the closing screens; beside it that of dialog and whiptail showing a
// message box and taking Enter.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "forms/field_table.h"
#include "peers.h"
#include "pty_session.h"

namespace {

int Fail(bench::PtySession& session, const char* what) { return bench::Abandon(session, "memory", what); }

}  // namespace

int main(int argc, char** argv) {
  bench::PtySession session;
  long own = bench::StatusKiB(0, "VmRSS:");
  if (!bench::Start(session, bench::ProgramPath(argc, argv))) return Fail(session, "the program");
  if (const char* failed = bench::WalkToMenu(session)) return Fail(session, failed);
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
  long hwm = bench::PeakUntilGone(session);
  rusage usage{};
  int status = bench::Finish(session, &usage);
  if (status != 0) {
    std::fprintf(stderr, "memory: kslapp ended with %d\n", status);
    return 1;
  }
  std::printf("peak resident memory (VmHWM): %.2f MiB\n", hwm / 1024.0);
  std::printf("peak resident memory (ru_maxrss): %.2f MiB\n", usage.ru_maxrss / 1024.0);
  std::printf("bench's own resident memory at the fork: %.2f MiB\n", own / 1024.0);
  for (const bench::Peer& peer : bench::InstalledPeers()) {
    long peak = bench::PeerPeakKiB(peer);
    if (peak == 0) {
      std::fprintf(stderr, "memory: %s showed no message box\n", peer.name.c_str());
      continue;
    }
    std::printf("peak resident memory of %s --msgbox (VmHWM): %.2f MiB\n", peer.name.c_str(), peak / 1024.0);
    std::printf("peak resident memory ratio to %s: %.2f\n", peer.name.c_str(),
                static_cast<double>(hwm) / static_cast<double>(peak));
  }
  return 0;
}
