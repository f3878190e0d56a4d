// Keys typed ahead faster than the program takes them: a burst of Enters that the menu ignores,
// then "4", in one write. From the write to the DistSite form drawn with the cursor in its
// first field, the time, and the writes the program made meanwhile (/proc/PID/io): a burst is
// worked off at full speed and drawn once after it.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pty_session.h"

namespace {

constexpr int Runs = 11;
constexpr int BurstSizes[] = {8, 64, 500};
constexpr int FormFields = 27;

int Fail(bench::PtySession& session, const char* what) { return bench::Abandon(session, "bursts", what); }

// The write calls a process has made so far.
long Writes(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = -1;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  bench::PtySession session;
  if (!bench::Start(session, bench::ProgramPath(argc, argv))) return Fail(session, "the program");
  if (const char* failed = bench::WalkToMenu(session)) return Fail(session, failed);
  int column, row;
  bench::FieldCell(3, 1, column, row);
  auto inForm = [&](const bench::Screen& s) {
    return bench::CursorAt(s, column, row) && bench::RowContains(s, 1, U"DistSite Application Form");
  };

  for (int size : BurstSizes) {
    std::vector<double> ms, writes;
    for (int run = 0; run < Runs; ++run) {
      bench::PumpFor(session, 50);  // the menu has gone to sleep
      long before = Writes(session.pid);
      uint64_t sent = bench::NowNs();
      bench::Send(session, std::string(static_cast<std::size_t>(size), '\r') + "4");
      uint64_t drawn = bench::WaitUntil(session, inForm);
      if (drawn == 0) return Fail(session, "the form after a burst");
      ms.push_back(static_cast<double>(drawn - sent) / 1e6);
      writes.push_back(static_cast<double>(Writes(session.pid) - before));
      // Through the form's fields and its confirmation back to the menu.
      bench::Send(session, std::string(FormFields + 1, '\r'));
      if (bench::WaitUntil(session, bench::MenuDrawn) == 0) return Fail(session, "the menu after a form");
    }
    std::printf("burst of %d ignored Enters and a menu key to the form drawn median: %.2f ms\n", size,
                bench::Percentile(ms, 50));
    std::printf("burst of %d ignored Enters and a menu key: writes to the terminal median: %.0f\n", size,
                bench::Percentile(writes, 50));
  }
  bench::Stop(session, SIGTERM);
  return 0;
}
