// The caller's line goes away under a running program: runs it on a pseudo-terminal of
// 80 x 25 (a UTF-8 terminal that answers every ESC[6n), types the given keys once the output
// has settled, then closes the terminal's side of the pty and measures how the program ends.
//
//   fault_hangup [--no-ctty] [--stalled] [--keys TEXT] program [args...]
//     --no-ctty  the pty is not the program's controlling terminal, so no SIGHUP comes: the
//                program learns of the hang-up only from reading its input
//     --stalled  the line stalls instead: nothing more is read from the pty while resizes make
//                the program redraw until its output blocks, then SIGHUP comes with the pty
//                still open
//     --keys     typed after the start, each followed by a pause for the output to settle
//   Prints "exit_ms=N cpu_ms=N status=N": time from the close to the end, CPU time used in
//   that while, exit code (128 + signal when killed). A program still running 3 s after the
//   close is killed and reported with status=timeout.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int master = -1;
std::string output;

long NowMs() {
  using namespace std::chrono;
  return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Reads until the program has written nothing for quietMs, answering cursor probes.
void Settle(int quietMs, int limitMs) {
  const long until = NowMs() + limitMs;
  std::size_t answered = 0;
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, quietMs) <= 0 || NowMs() > until) return;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return;
    output.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t at; (at = output.find("\x1b[6n", answered)) != std::string::npos; answered = at + 4) {
      // One column moved for the two-byte probe character: a UTF-8 terminal.
      const char answer[] = "\x1b[1;2R";
      if (write(master, answer, sizeof answer - 1) < 0) std::perror("write");
    }
  }
}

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
  bool controlling = true, stalled = false;
  std::string keys;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "--no-ctty") == 0)
      controlling = false;
    else if (std::strcmp(argv[i], "--stalled") == 0)
      stalled = true;
    else if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc)
      keys = argv[++i];
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: %s [--no-ctty] [--stalled] [--keys TEXT] program [args...]\n", argv[0]);
    return 2;
  }
  int slave = -1;
  winsize size{25, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return 2;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (controlling) ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    close(slave);
    close(master);
    execvp(argv[i], argv + i);
    _exit(127);
  }
  close(slave);
  Settle(300, 5000);
  for (char key : keys) {
    if (write(master, &key, 1) < 0) std::perror("write");
    Settle(100, 3000);
  }

  if (stalled) {
    // Each resize is a whole screen anew, a few KiB, until the pty's buffer is full.
    for (int n = 0; n < 200; ++n) {
      winsize other{25, static_cast<unsigned short>(n % 2 == 0 ? 81 : 80), 0, 0};
      ioctl(master, TIOCSWINSZ, &other);
      usleep(5000);
    }
    usleep(300 * 1000);
  }
  const long cpuBefore = ProcCpuMs(pid);
  const long closedAt = NowMs();
  if (stalled)
    kill(pid, SIGHUP);
  else
    close(master);
  int status = 0;
  rusage usage{};
  pid_t ended = 0;
  while ((ended = wait4(pid, &status, WNOHANG, &usage)) == 0 && NowMs() - closedAt < 3000) usleep(2000);
  const long exitMs = NowMs() - closedAt;
  if (ended == 0) {
    const long cpu = ProcCpuMs(pid) - cpuBefore;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::printf("exit_ms=%ld cpu_ms=%ld status=timeout\n", exitMs, cpu);
    return 1;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("exit_ms=%ld cpu_ms=%ld status=%d\n", exitMs, CpuMs(usage) - cpuBefore, code);
  return 0;
}
