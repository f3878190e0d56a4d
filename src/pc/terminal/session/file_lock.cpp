// A file's lock waited for on the terminal: the note on the screen, and the terminal served
// meanwhile (signals, a hang-up, a resize), while a helper process blocks in flock.
#include <cerrno>
#include <string>

#include "pc/lock_waiter.h"
#include "pc/terminal/session/session.h"

namespace pc {

using term::terminal;

bool LockFile(int descriptor, std::string_view note, uint32_t milliseconds) {
  if (TryLock(descriptor)) return true;
  if (errno != EWOULDBLOCK) return false;
  // The wait is not the caller's: it counts as no idle time, and the caller's time running out
  // meanwhile ends the run only after the save.
  door::SuspendLimits(terminal.limits, term::NowMs());
  const std::string before = terminal.note;
  terminal.note = note;
  term::Present();
  // Keys typed during the wait would act on whatever comes after it: they are dropped.
  const std::size_t kept = KeysBuffered(terminal.keyboard);
  const bool locked = WaitForLock(descriptor, milliseconds, [&](const LockWaiter& waiter, int msLeft) {
    const bool ready = term::Pump(msLeft, waiter.ready);
    DropKeysAfter(terminal.keyboard, kept);
    return ready;
  });
  const int error = errno;
  terminal.note = before;
  door::ResumeLimits(terminal.limits, term::NowMs());
  term::Present();
  errno = error;
  return locked;
}

// Cleared by ReadKeyCode; until then the door's own notes (time left, idle) wait.
void ShowNote(std::string_view note) {
  terminal.note = note;
  terminal.noteStands = true;
  term::Present();
}

}  // namespace pc
