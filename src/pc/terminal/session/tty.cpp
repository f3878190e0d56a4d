// Raw mode, robust writes and signal handling for the terminal PC.
#include "pc/terminal/session/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "common/deadline.h"
#include "common/retry_interrupted.h"

namespace term {
namespace {

int inFd = 0, outFd = 1;
WriteFilter writeFilter = nullptr;
ReadFilter readFilter = nullptr;
std::string typedAhead;
int lineWaitMs = -1;
termios savedModes;
volatile sig_atomic_t haveSavedModes = 0;
// Standard output on a terminal of its own (kslapp > /dev/pts/N): its output modes are
// ours too, or it would turn every line feed into CR LF.
termios savedOutputModes;
volatile sig_atomic_t haveSavedOutputModes = 0;

// Two buffers, so that a handler never reads one that is being rewritten.
char emergency[2][256];
volatile sig_atomic_t emergencyLength[2] = {0, 0};
volatile sig_atomic_t emergencyIndex = 0;

int signalPipe[2] = {-1, -1};
// Signals that end the program, whose default action would leave the terminal raw; the
// real-time signals from SIGRTMIN to SIGRTMAX come on top (their numbers are known only at run
// time). SIGALRM ends it too, through the handler of the deadline below.
constexpr int EndingSignals[] = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The stops come first: SIGTSTP from the keyboard or kill, SIGTTIN and SIGTTOU from kill (see
// OnJobControlStop for the kernel's own).
constexpr int OtherQueuedSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH};
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
volatile sig_atomic_t pending[NSIG];
volatile sig_atomic_t ending[NSIG];
// The first ending signal, which the deadline's exit code names.
volatile sig_atomic_t firstEnding = 0;

// Writes the emergency sequence and restores the modes; async-signal-safe.
void EmergencyRestore() {
  int index = emergencyIndex;
  const char* p = emergency[index];
  ssize_t left = emergencyLength[index];
  while (left > 0) {
    ssize_t n = write(outFd, p, static_cast<std::size_t>(left));
    if (n <= 0) break;
    p += n;
    left -= n;
  }
  if (haveSavedModes) tcsetattr(inFd, TCSAFLUSH, &savedModes);
  if (haveSavedOutputModes) tcsetattr(outFd, TCSANOW, &savedOutputModes);
}

void OnQueuedSignal(int signal) {
  int saved = errno;
  pending[signal] = 1;
  char byte = static_cast<char>(signal);
  if (write(signalPipe[1], &byte, 1) < 0) {
  }
  // An ending signal that the main flow does not take up within a second (its output stalled,
  // say) ends the program here, with the same exit code.
  if (ending[signal] && firstEnding == 0) {
    firstEnding = signal;
    alarm(1);
  }
  errno = saved;
}

// The kernel sends SIGTTIN or SIGTTOU to a program in the background that reads from its
// terminal or changes it (a kslapp continued by bg, or started with &): the terminal is the
// shell's then, with nothing of ours to give back, and the program stops as by default until
// it is in the foreground again; or ends, where it was continued only to be ended (kill %1
// sends SIGTERM and SIGCONT). Sent to a program in the foreground (kill -TTIN), it is a stop
// like SIGTSTP, which gives the terminal back first.
void OnJobControlStop(int signal) {
  pid_t foreground = tcgetpgrp(inFd);
  if (foreground < 0 || foreground == getpgrp()) {
    OnQueuedSignal(signal);
    return;
  }
  if (firstEnding != 0) _exit(128 + firstEnding);
  int saved = errno;
  StopWithDefault(signal);
  errno = saved;
}

void OnAlarm(int) {
  EmergencyRestore();
  _exit(128 + (firstEnding != 0 ? firstEnding : SIGALRM));
}

// The output modes of a raw terminal: bytes go out as they are.
void SetRawOutput(const termios& modes, int fd) {
  termios raw = modes;
  raw.c_oflag &= ~OPOST;
  tcsetattr(fd, TCSANOW, &raw);
}

bool OtherTerminal(int in, int out) {
  struct stat input {
  }, output{};
  return out != in && isatty(out) && fstat(in, &input) == 0 && fstat(out, &output) == 0 &&
         input.st_rdev != output.st_rdev;
}

void OnFault(int signal) {
  EmergencyRestore();
  // SA_RESETHAND made the action the default one: raised again, it ends the program as it would.
  raise(signal);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

}  // namespace

bool TakeTerminal(int in, int out) {
  inFd = in;
  outFd = out;
  if (!isatty(in) || tcgetattr(in, &savedModes) != 0) return false;
  haveSavedModes = 1;
  if (OtherTerminal(in, out) && tcgetattr(out, &savedOutputModes) == 0) haveSavedOutputModes = 1;
  SetRawMode();
  return true;
}

void SetRawMode() {
  termios raw = savedModes;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A read returns at least one byte: a read of 0 bytes then always means a hang-up.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(inFd, TCSANOW, &raw);
  if (haveSavedOutputModes) SetRawOutput(savedOutputModes, outFd);
}

void RestoreModes() {
  if (haveSavedModes) tcsetattr(inFd, TCSAFLUSH, &savedModes);
  if (haveSavedOutputModes) tcsetattr(outFd, TCSANOW, &savedOutputModes);
}

int InputFd() { return inFd; }
int OutputFd() { return outFd; }

void TakeSocket(int socket) { inFd = outFd = socket; }

void SetWriteFilter(WriteFilter filter) { writeFilter = filter; }
void SetReadFilter(ReadFilter filter) { readFilter = filter; }

void KeepTypedAhead(std::string_view bytes) { typedAhead += bytes; }

std::string TakeTypedAhead() { return std::exchange(typedAhead, {}); }

long ReadInput(uint8_t* buffer, std::size_t size) {
  ssize_t n = RetryInterrupted([&] { return read(inFd, buffer, size); });
  if (n == 0) errno = EPIPE;  // a read of 0 bytes in raw mode, or from a socket: hung up
  if (n <= 0) return -1;
  return static_cast<long>(readFilter != nullptr ? readFilter(buffer, static_cast<std::size_t>(n))
                                                 : static_cast<std::size_t>(n));
}

bool WriteAll(std::string_view data) {
  if (writeFilter == nullptr) return WriteRaw(data);
  return WriteRaw(writeFilter(data));
}

void SetLineWait(int ms) { lineWaitMs = ms; }

bool WriteRaw(std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = RetryInterrupted([&] {
      return lineWaitMs >= 0 ? send(outFd, p, left, MSG_DONTWAIT | MSG_NOSIGNAL) : write(outFd, p, left);
    });
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A signal does not cut the wait short.
      const int waitMs = lineWaitMs >= 0 ? lineWaitMs : 1000;
      if (!WaitUntil(ClockMs() + static_cast<uint64_t>(waitMs), [&](int msLeft) {
            pollfd fd{outFd, POLLOUT, 0};
            return poll(&fd, 1, msLeft) > 0;
          }))
        return false;
    } else {
      return false;  // EIO, EPIPE: the line is gone
    }
  }
  return true;
}

void SetEmergencySequence(std::string_view bytes) {
  int next = 1 - emergencyIndex;
  std::size_t length = bytes.size() < sizeof emergency[0] ? bytes.size() : sizeof emergency[0];
  std::memcpy(emergency[next], bytes.data(), length);
  emergencyLength[next] = static_cast<sig_atomic_t>(length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  emergencyIndex = next;
}

std::string_view EmergencySequence() {
  const int index = emergencyIndex;
  return {emergency[index], static_cast<std::size_t>(emergencyLength[index])};
}

void InstallSignalHandlers() {
  if (pipe(signalPipe) == 0) {
    for (int fd : signalPipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // The main flow learns of these through the pipe (poll is never restarted); the program's
  // other system calls are not to fail with EINTR because of them.
  for (int signal : EndingSignals) ending[signal] = 1;
  for (int signal = SIGRTMIN; signal <= SIGRTMAX && signal < NSIG; ++signal) ending[signal] = 1;
  for (int signal = 1; signal < NSIG; ++signal)
    if (ending[signal]) Install(signal, OnQueuedSignal, SA_RESTART);
  for (int signal : OtherQueuedSignals)
    Install(signal, signal == SIGTTIN || signal == SIGTTOU ? OnJobControlStop : OnQueuedSignal, SA_RESTART);
  Install(SIGALRM, OnAlarm, 0);
  for (int signal : FaultSignals) Install(signal, OnFault, SA_RESETHAND);
  Install(SIGINT, SIG_IGN, 0);
  Install(SIGPIPE, SIG_IGN, 0);
  // A shell's file-size limit is then a write failing with EFBIG, which the application file
  // reports and rolls back like any other write error, instead of a death in mid-append.
  Install(SIGXFSZ, SIG_IGN, 0);
}

int SignalFd() { return signalPipe[0]; }

int TakeSignal() {
  char buffer[64];
  while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
  }
  // Ending signals first, then a stop, then the rest.
  for (int signal = 1; signal < NSIG; ++signal) {
    if (ending[signal] && pending[signal]) {
      pending[signal] = 0;
      return signal;
    }
  }
  for (int signal : OtherQueuedSignals) {
    if (pending[signal]) {
      pending[signal] = 0;
      return signal;
    }
  }
  return 0;
}

// Async-signal-safe: also a handler's stop (see OnJobControlStop), which its own signal is
// blocked in until now.
void StopWithDefault(int signal) {
  struct sigaction own;
  sigaction(signal, nullptr, &own);
  Install(signal, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  sigaction(signal, &own, nullptr);
}

}  // namespace term
