// A note left standing on the bottom row ("Still locked: report kept in ...") stays until a key
// typed after it is read: keys that were typed before it showed (an Enter held past the end of
// the form) act as ever but do not take it away, as the user has not seen it yet.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "pc/pc.h"
#include "pc/terminal/session/session.h"
#include "pc/terminal/session/tty.h"

namespace {

using term::terminal;

constexpr char Note[] = "Still locked: report kept in KSL.APP.spool-1, added at next save";

// The steps, in a child whose terminal is one end of a socket pair (its frames go into the
// other end, which also types the key that comes after the note). The exit code is the number
// of the first step that went wrong, 0 when none did.
int NoteStepsInChild(int typedBefore) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(10);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) _exit(100);
    term::TakeSocket(ends[1]);
    for (int i = 0; i < typedBefore; ++i) pc::TypeKey(terminal.keyboard, '\r');
    pc::ShowNote(Note);
    if (terminal.note != Note) _exit(1);
    for (int i = 0; i < typedBefore; ++i) {
      if (pc::ReadKeyCode() != '\r') _exit(2);
      if (terminal.note != Note) _exit(3);  // a key typed before the note took it away
    }
    if (write(ends[0], "z", 1) != 1) _exit(101);
    if (pc::ReadKeyCode() != 'z') _exit(4);
    if (!terminal.note.empty() || terminal.noteStands) _exit(5);  // read: it goes
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StandingNote, StaysUntilAKeyTypedAfterItIsRead) {
  for (int typedBefore : {0, 1, 3, 40})
    EXPECT_EQ(NoteStepsInChild(typedBefore), 0) << typedBefore << " typed before";
}

}  // namespace
