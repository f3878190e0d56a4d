// The helper process of a lock wait. It blocks every signal, so that signals meant for the
// program (a hang-up, a resize sent to the whole process group) neither end it nor run the
// program's handlers in it, and it dies with the program.
#include "pc/lock_waiter.h"

#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "common/deadline.h"
#include "common/retry_interrupted.h"

namespace pc {

bool TryLock(int descriptor) {
  return RetryInterrupted([&] { return ::flock(descriptor, LOCK_EX | LOCK_NB); }) == 0;
}

bool StartLockWaiter(int descriptor, LockWaiter& waiter) {
  int ends[2];
  if (::pipe(ends) != 0) return false;
  sigset_t all, before;
  sigfillset(&all);
  // Blocked before the fork, so that no signal reaches the helper's copy of a handler.
  sigprocmask(SIG_SETMASK, &all, &before);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (::getppid() != parent) ::_exit(1);
    ::close(ends[0]);
    ::_exit(RetryInterrupted([&] { return ::flock(descriptor, LOCK_EX); }) == 0 ? 0 : 1);
  }
  const int error = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  ::close(ends[1]);
  if (pid < 0) {
    ::close(ends[0]);
    errno = error;
    return false;
  }
  waiter.pid = pid;
  waiter.ready = ends[0];
  return true;
}

bool StopLockWaiter(LockWaiter& waiter, int descriptor) {
  if (waiter.pid > 0) {
    ::kill(waiter.pid, SIGKILL);
    RetryInterrupted([&] { return ::waitpid(waiter.pid, nullptr, 0); });
  }
  if (waiter.ready >= 0) ::close(waiter.ready);
  waiter = LockWaiter{};
  // The helper may have got the lock just before it was ended.
  return TryLock(descriptor);
}

bool WaitForLock(int descriptor, uint32_t milliseconds, const LockWait& wait) {
  LockWaiter waiter;
  if (!StartLockWaiter(descriptor, waiter)) return false;
  bool locked = false, helperLost = false;
  WaitUntil(ClockMs() + milliseconds, [&](int msLeft) {
    if (!wait(waiter, msLeft)) return false;
    // The helper has the lock, or was ended by someone else: then another one waits on.
    locked = StopLockWaiter(waiter, descriptor);
    helperLost = !locked && !StartLockWaiter(descriptor, waiter);
    return locked || helperLost;
  });
  if (!locked) locked = StopLockWaiter(waiter, descriptor);
  if (!locked) errno = EWOULDBLOCK;
  return locked;
}

bool TakeLock(int descriptor, uint32_t milliseconds, const std::function<void()>& begin,
              const LockWait& wait) {
  if (TryLock(descriptor)) return true;
  if (errno != EWOULDBLOCK) return false;
  begin();
  return WaitForLock(descriptor, milliseconds, wait);
}

}  // namespace pc
