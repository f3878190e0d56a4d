// The session's process: forked on a new pseudo-terminal, which becomes its controlling
// terminal, so that closing the master side hangs it up as a line that has gone.
#include "web/visitor_process.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <vector>

namespace web {
namespace {

constexpr unsigned short PageColumns = 80, PageRows = 25;

// The session's environment: the page's terminal, not the server's (no NO_COLOR, no locale of
// the service's own); where terminfo is kept is passed on.
std::vector<std::string> SessionEnvironment() {
  std::vector<std::string> environment = {"TERM=xterm-256color", "COLORTERM=truecolor", "LC_ALL=C.UTF-8"};
  for (const char* name : {"PATH", "TERMINFO", "TERMINFO_DIRS", "ESCDELAY"})
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  return environment;
}

}  // namespace

std::optional<VisitorProcess> StartVisitorProcess(const std::string& program,
                                                  const std::vector<std::string>& options) {
  // Everything the child needs is made before the fork: it only execs.
  std::vector<std::string> arguments = {"kslapp"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  std::vector<std::string> environment = SessionEnvironment();
  std::vector<char*> argv, envp;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  winsize size{PageRows, PageColumns, 0, 0};
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    // The server's signal mask and its other visitors' sockets are no business of the session.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    close_range(3, ~0U, 0);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  return VisitorProcess{pid, master};
}

void ResizeTerminal(int terminal, unsigned columns, unsigned rows) {
  winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  ioctl(terminal, TIOCSWINSZ, &size);
}

}  // namespace web
