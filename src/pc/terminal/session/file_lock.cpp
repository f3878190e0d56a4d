// A file's lock waited for on the terminal: the note on the screen, and the terminal served
// meanwhile (signals, a hang-up, a resize), while a helper process blocks in flock.
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pc/lock_waiter.h"
#include "pc/terminal/session/session.h"

namespace pc {

using term::terminal;

bool LockFile(int descriptor, std::string_view note, uint32_t milliseconds) {
  term::CountSavedForm();
  bool waited = false;
  std::string before;
  std::size_t kept = 0;
  const bool locked = TakeLock(
      descriptor, milliseconds,
      [&] {
        // The wait is not the caller's: it counts as no idle time. The caller's time running
        // out meanwhile ends the run on time: the report waits in its spool file by then.
        waited = true;
        door::SuspendLimits(terminal.limits, term::NowMs());
        before = terminal.note;
        terminal.note = note;
        term::Present();
        // Keys typed during the wait would act on whatever comes after it: they are dropped.
        kept = KeysBuffered(terminal.keyboard);
      },
      [&](const LockWaiter& waiter, int msLeft) {
        const bool ready = term::Pump(msLeft, waiter.ready);
        DropKeysAfter(terminal.keyboard, kept);
        if (terminal.timeUp) {
          // The helper goes, and with it a lock it may just have got.
          if (StopLockWaiter(const_cast<LockWaiter&>(waiter), descriptor)) ::flock(descriptor, LOCK_UN);
          terminal.note = before;
          door::ResumeLimits(terminal.limits, term::NowMs());
          throw TimeIsUp{};
        }
        return ready;
      });
  if (!waited) return locked;
  const int error = errno;
  terminal.note = before;
  door::ResumeLimits(terminal.limits, term::NowMs());
  term::Present();
  errno = error;
  return locked;
}

// Cleared by ReadKeyCode once a key typed after the note is read; until then the door's own
// notes (time left, idle) wait. Keys typed before it (an Enter held past the end of a form)
// were not typed at it: what has come in by the time it shows is left to be read first.
void ShowNote(std::string_view note) {
  terminal.note = note;
  terminal.noteStands = true;
  term::Present();
  term::Pump(0);
  terminal.keysBeforeNote = KeysBuffered(terminal.keyboard);
}

// Standard error on the user's own terminal would be drawn over: then the screen's note says it.
void TellSysop(std::string_view line) {
  if (::isatty(STDERR_FILENO)) return;
  const std::string text = "kslapp: " + std::string(line) + "\n";
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace pc
