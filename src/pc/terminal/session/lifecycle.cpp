// Taking the terminal and giving it back: the screen state's changes written out, the
// emergency way out kept up to date with them, the signals that the main flow handles.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "pc/terminal/session/session.h"
#include "pc/terminal/session/tty.h"

namespace term {
namespace {

constexpr int DrainMs = 200, QuietMs = 50;

// Input still on its way (late mouse reports, answers) must not reach the user's shell.
// It is read away until the line has been quiet for QuietMs, for DrainMs at most.
void DrainInput() {
  WaitUntil(ClockMs() + DrainMs, [](int msLeft) {
    pollfd fd{InputFd(), POLLIN, 0};
    char buffer[512];
    return poll(&fd, 1, std::min(msLeft, QuietMs)) <= 0 || read(InputFd(), buffer, sizeof buffer) <= 0;
  });
}

[[noreturn]] void EndBySignal(int signal) {
  StartEnding(terminal.screen);
  // A hung-up line has nothing more to send.
  GiveBack(signal == SIGHUP ? LateInput::Leave : LateInput::Drain);
  EndRun(128 + signal);
}

}  // namespace

// Rewritten only when it changes: the handlers read one buffer while the other is written.
void UpdateEmergencySequence() {
  static std::string last;
  std::string now = WayOut(terminal.screen);
  if (now == last) return;
  SetEmergencySequence(now);
  last = now;
}

void GiveBack(LateInput lateInput) {
  if (!terminal.screen.taken) return;
  bool written = WriteAll(WayOut(terminal.screen));
  GaveBack(terminal.screen);
  if (lateInput == LateInput::Drain && written) DrainInput();
  RestoreModes();
  UpdateEmergencySequence();
}

[[noreturn]] void HangUp() {
  StartEnding(terminal.screen);
  GiveBack(LateInput::Leave);
  EndRun(HangUpExitCode);
}

void Send(std::string& bytes) {
  if (bytes.empty()) return;
  UpdateEmergencySequence();
  bool ok = WriteAll(bytes);
  bytes.clear();
  if (!ok && !terminal.screen.ending) HangUp();
}

void TakeSize() {
  winsize size{};
  if (ioctl(OutputFd(), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
    Resize(terminal.screen, size.ws_col, size.ws_row);
}

void EnterScreen() {
  std::string s;
  EnterModes(terminal.screen, s);
  Send(s);
}

void HandleSignals() {
  while (int signal = TakeSignal()) {
    switch (signal) {
      case SIGTSTP:
      case SIGTTIN:
      case SIGTTOU:
        GiveBack(LateInput::Drain);
        StopWithDefault(signal);
        [[fallthrough]];
      case SIGCONT:
        SetRawMode();
        Retake(terminal.screen);
        TakeSize();
        EnterScreen();
        Present();
        break;
      case SIGWINCH:
        TakeSize();
        Redraw();
        break;
      default: EndBySignal(signal);
    }
  }
}

}  // namespace term
