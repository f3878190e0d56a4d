// Waiting for a file's lock without blocking the PC: a helper process blocks in flock on the
// PC's behalf while the PC itself waits in poll, for the helper and for its own devices.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

namespace pc {

struct LockWaiter {
  pid_t pid = -1;
  int ready = -1;  // readable (at its end) once the helper has the lock or has gone
};

// Takes the exclusive lock at once if it is free. False, errno EWOULDBLOCK, while another
// holds it; false with another errno when the file cannot be locked at all.
bool TryLock(int descriptor);
// Starts the helper. The lock belongs to the open file, which the helper shares, so once the
// helper has it the PC holds it too.
bool StartLockWaiter(int descriptor, LockWaiter& waiter);
// Ends the helper, whether or not it got the lock, and says whether the lock is now held.
bool StopLockWaiter(LockWaiter& waiter, int descriptor);

// The wait that each PC supplies: blocks for at most msLeft until waiter.ready is readable,
// serving the PC's own devices meanwhile; true once it is readable.
using LockWait = std::function<bool(const LockWaiter& waiter, int msLeft)>;

// The lock waited for with a helper, for at most milliseconds. A helper that ends without the
// lock (ended by someone else) is replaced, and the wait goes on. False, errno EWOULDBLOCK,
// when the time is up with the lock still held elsewhere; false with another errno when no
// helper can be started.
bool WaitForLock(int descriptor, uint32_t milliseconds, const LockWait& wait);

// The one way either PC takes a file's lock: at once when it is free, else, after begin (which
// tells the user), waited for as WaitForLock does. False with errno as WaitForLock leaves it,
// or at once with the errno of a file that cannot be locked at all.
bool TakeLock(int descriptor, uint32_t milliseconds, const std::function<void()>& begin,
              const LockWait& wait);

}  // namespace pc
