// The caller's line goes away under a running program: runs it on a pseudo-terminal of
// 80 x 25 (libvterm, a UTF-8 terminal that answers), types the given keys once the output has
// settled, then closes the terminal's side of the pty and measures how the program ends.
//
//   fault_hangup [--no-ctty] [--stalled] [--keys TEXT] program [args...]
//     --no-ctty  the pty is not the program's controlling terminal, so no SIGHUP comes: the
//                program learns of the hang-up only from reading its input
//     --stalled  the line stalls instead: nothing more is read from the pty while resizes make
//                the program redraw until its output blocks, then SIGHUP comes with the pty
//                still open
//     --keys     typed after the start, each followed by a pause for the output to settle
//   The program's standard error is this one's. Prints "exit_ms=N cpu_ms=N status=N": time
//   from the close to the end, CPU time used in that while, exit code (128 + signal when
//   killed). A program still running 3 s after the close is killed and reported with
//   status=timeout.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "pty/vterm_pty.h"

namespace {

long CpuMs(const rusage& usage) {
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
}

// User and system time so far of a running process, from /proc.
long ProcCpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text{std::istreambuf_iterator<char>(stat), {}};
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  char* p = text.data() + close + 2;
  long ticks = 0;
  for (int field = 3; field <= 15; ++field) {
    const long value = std::strtol(p, &p, 10);
    if (field == 14 || field == 15) ticks += value;
    while (*p == ' ') ++p;
    if (field == 3) {  // the state is a letter, not a number
      while (*p && *p != ' ') ++p;
      while (*p == ' ') ++p;
    }
  }
  return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

}  // namespace

int main(int argc, char** argv) {
  vtpty::Options options;
  options.errorFile = "-";
  bool stalled = false;
  std::string keys;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "--no-ctty") == 0)
      options.noControllingTerminal = true;
    else if (std::strcmp(argv[i], "--stalled") == 0)
      stalled = true;
    else if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc)
      keys = argv[++i];
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: %s [--no-ctty] [--stalled] [--keys TEXT] program [args...]\n", argv[0]);
    return 2;
  }
  vtpty::Terminal t;
  if (!vtpty::Start(t, options, std::vector<std::string>(argv + i, argv + argc))) return 2;
  vtpty::Settle(t, 300, 5000);
  for (char key : keys) {
    vtpty::Type(t, std::string_view(&key, 1));
    vtpty::Settle(t, 100, 3000);
  }

  if (stalled) {
    // Each resize is a whole screen anew, a few KiB, until the pty's buffer is full.
    for (int n = 0; n < 200; ++n) {
      winsize other{25, static_cast<unsigned short>(n % 2 == 0 ? 81 : 80), 0, 0};
      ioctl(t.master, TIOCSWINSZ, &other);
      usleep(5000);
    }
    usleep(300 * 1000);
  }
  const pid_t pid = t.child;
  const long cpuBefore = ProcCpuMs(pid);
  const long closedAt = vtpty::NowMs();
  if (stalled)
    kill(pid, SIGHUP);
  else
    vtpty::HangUp(t);
  const int code = vtpty::WaitExit(t, 3000);
  const long exitMs = vtpty::NowMs() - closedAt;
  if (code < 0) {
    const long cpu = ProcCpuMs(pid) - cpuBefore;
    std::printf("exit_ms=%ld cpu_ms=%ld status=timeout\n", exitMs, cpu);
    return 1;
  }
  std::printf("exit_ms=%ld cpu_ms=%ld status=%d\n", exitMs, CpuMs(t.usage) - cpuBefore, code);
  return 0;
}
