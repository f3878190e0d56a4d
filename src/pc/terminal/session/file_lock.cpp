// A file's lock waited for on the terminal: the note on the screen, and the terminal served
// meanwhile (signals, a hang-up, a resize), while a helper process blocks in flock.
#include <cerrno>

#include "pc/lock_waiter.h"
#include "pc/terminal/session/session.h"

namespace {

using namespace term;

// Keys typed during the wait would act on whatever comes after it: they are dropped, and an
// extended key's second code goes with its first.
void DropKeysAfter(std::size_t kept) {
  pc::KeyboardBuffer& keyboard = terminal.keyboard;
  if (keyboard.codes.size() > kept) keyboard.codes.resize(kept);
  if (keyboard.secondCodeNext) keyboard.dropSecondCode = true;
}

}  // namespace

namespace pc {

bool LockFile(int descriptor, std::string_view note, uint32_t milliseconds) {
  if (TryLock(descriptor)) return true;
  if (errno != EWOULDBLOCK) return false;
  LockWaiter waiter;
  if (!StartLockWaiter(descriptor, waiter)) return false;
  terminal.note = note;
  Present();
  const std::size_t kept = terminal.keyboard.codes.size();
  const uint64_t deadline = NowMs() + milliseconds;
  bool locked = false;
  for (uint64_t now = NowMs(); !locked && now < deadline; now = NowMs()) {
    const bool ended = Pump(static_cast<int>(deadline - now), waiter.ready);
    DropKeysAfter(kept);
    if (!ended) continue;
    // The helper has the lock, or was ended by someone else: then another one waits on.
    locked = StopLockWaiter(waiter, descriptor);
    if (!locked && !StartLockWaiter(descriptor, waiter)) break;
  }
  if (!locked) locked = StopLockWaiter(waiter, descriptor);
  terminal.note.clear();
  Present();
  if (!locked) errno = EWOULDBLOCK;
  return locked;
}

}  // namespace pc
