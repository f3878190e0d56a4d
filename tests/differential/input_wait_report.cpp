// Preloaded into the real program by the differential test: each time the program is about to
// wait for its terminal with no time limit and nothing at hand, it says so on the descriptor
// named by INPUT_WAIT_REPORT_FD, as "<bytes read from the terminal> <bytes written to it>\n".
// The test knows what it sent: once the program has read all of it and waits, it is quiet.
// The calls are passed on unchanged.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int TerminalIn = 0;

std::atomic<unsigned long long> bytesIn{0}, bytesOut{0};

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int ReportFd() {
  static int fd = [] {
    const char* value = std::getenv("INPUT_WAIT_REPORT_FD");
    return value != nullptr ? std::atoi(value) : -1;
  }();
  return fd;
}

bool WatchesTerminal(const pollfd* fds, nfds_t count) {
  for (nfds_t i = 0; i < count; ++i)
    if (fds[i].fd == TerminalIn && (fds[i].events & POLLIN)) return true;
  return false;
}

void Report() {
  char line[64];
  int length = std::snprintf(line, sizeof line, "%llu %llu\n", bytesIn.load(), bytesOut.load());
  static auto write = Next<ssize_t (*)(int, const void*, size_t)>("write");
  int saved = errno;
  if (write(ReportFd(), line, static_cast<size_t>(length)) < 0) {
  }
  errno = saved;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t count) {
  static auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
  ssize_t n = next(fd, buffer, count);
  if (fd == TerminalIn && n > 0) bytesIn += static_cast<unsigned long long>(n);
  return n;
}

ssize_t write(int fd, const void* buffer, size_t count) {
  static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  ssize_t n = next(fd, buffer, count);
  if ((fd == 0 || fd == 1) && n > 0) bytesOut += static_cast<unsigned long long>(n);
  return n;
}

int poll(pollfd* fds, nfds_t count, int timeoutMs) {
  static auto next = Next<int (*)(pollfd*, nfds_t, int)>("poll");
  if (timeoutMs < 0 && ReportFd() >= 0 && WatchesTerminal(fds, count)) {
    int ready = next(fds, count, 0);
    if (ready != 0) return ready;
    Report();
  }
  return next(fds, count, timeoutMs);
}

int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  static auto next = Next<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
  if (timeout == nullptr && ReportFd() >= 0 && WatchesTerminal(fds, count)) {
    const timespec now{0, 0};
    int ready = next(fds, count, &now, mask);
    if (ready != 0) return ready;
    Report();
  }
  return next(fds, count, timeout, mask);
}

}  // extern "C"
