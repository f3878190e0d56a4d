// Input: bytes from the terminal through the decoder into the key queue and the mouse driver.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "common/retry_interrupted.h"
#include "pc/terminal/session/session.h"
#include "pc/terminal/session/tty.h"

namespace term {

namespace {
// The terminal shows the glyphs of control codes: the cells drawn as stand-ins are drawn again
// (their look has changed, so the next frame finds them), at once.
void ShowControlGlyphs() {
  ShowControlGlyphs(terminal.screen);
  Present();
}

// The first pixel of a 1-based cell.
uint16_t CellPixel(uint16_t cell) { return static_cast<uint16_t>((cell - 1) * pc::MouseCellPixels); }
}  // namespace

void TakeEvents(std::vector<InputEvent>& events) {
  bool recoloured = false;  // the terminal's answers give more colours: drawn once, in the most
  bool refused = false;     // a character typed that the PC has no code for: the refusal beep
  for (const InputEvent& event : events) {
    // Under the too-small notice nothing typed or clicked reaches the program, which cannot
    // be seen; an extended key's second code still goes with its first, and a button let go
    // is let go. Esc there ends the run, as a quit does.
    bool unseen = terminal.screen.notice;
    if (event.kind == InputEvent::Key && unseen && event.code == 27 && !terminal.keyboard.secondCodeNext)
      terminal.quitUnderNotice = true;
    else if (event.kind == InputEvent::Key && unseen)
      pc::DropKey(terminal.keyboard, event.code);
    else if (event.kind == InputEvent::Key)
      pc::TypeKey(terminal.keyboard, event.code);
    else if (event.kind == InputEvent::Mouse && unseen)
      pc::ReportButtonsUnseen(terminal.mouse, event.buttons);
    else if (event.kind == InputEvent::Mouse)
      pc::ReportMouse(terminal.mouse, CellPixel(event.column),
                      CellPixel(static_cast<uint16_t>(terminal.screen.rowMapping.PageRow(event.row - 1) + 1)),
                      event.buttons);
    else if (event.kind == InputEvent::CTermAnswer && !Utf8() && !terminal.screen.mode.controlGlyphs)
      ShowControlGlyphs();
    else if (event.kind == InputEvent::ModeReport)
      TakeModeReport(terminal.screen, event.mode, event.code);  // the way out gives back what it had
    else if (event.kind == InputEvent::ColourAnswer)
      recoloured = TakeColourAnswer(static_cast<ColourDepth>(event.code)) || recoloured;
    else if (event.kind == InputEvent::Refused)
      refused = refused || !unseen;
    if (event.kind != InputEvent::Key && event.kind != InputEvent::Mouse)
      continue;  // an answer, not input: a late one to a probe says nothing more (see Feed)
    ++terminal.inputsTaken;
  }
  events.clear();
  // The emergency way out follows what the answers changed of the screen state, as it does
  // before every write (Send).
  UpdateEmergencySequence();
  // The refusal beep sounds as the program's own does (the bell, at most one in its gap), and
  // holds up nothing: the keys after it are worked off at once.
  if (refused) pc::Bell();
  // A shown pointer follows the mouse at once, even while the program waits for a key.
  int column, row;
  if (((recoloured || refused) && terminal.running) ||
      (pc::PointerCell(terminal.mouse, column, row) &&
       (column != terminal.screen.pointerColumn || row != terminal.screen.pointerRow)))
    Present();
}

// Hands one read's input to the decoder. While probe answers may still come in late, byte by byte, so
// that the decoder expects each of them (ESC[1;3R is also Alt+F3) and the bytes after an
// answer are read in the character set it gives.
void Feed(const uint8_t* bytes, std::size_t count, std::vector<InputEvent>& events) {
  std::size_t i = 0;
  for (; i < count && terminal.probe.Waiting(); ++i) {
    std::size_t before = events.size();
    terminal.decoder.Feed(bytes + i, 1, NowMs(), events);
    if (events.size() > before && events.back().kind == InputEvent::CursorReport) {
      CursorReport report{events.back().row, events.back().column};
      events.pop_back();
      TakeLateAnswer(report);
      terminal.decoder.ExpectCursorReport(terminal.probe.Waiting());
      ExpectColourAnswers();
    }
  }
  if (i < count) terminal.decoder.Feed(bytes + i, count - i, NowMs(), events);
  terminal.decoder.EndOfRead();
}

// Waits up to timeoutMs for input or a signal and handles what came.
bool Pump(int timeoutMs, int alsoFd) {
  uint64_t deadline = terminal.decoder.Deadline();
  uint64_t now = NowMs();
  if (deadline != 0) {
    int untilDeadline = deadline > now ? static_cast<int>(deadline - now) : 0;
    if (timeoutMs < 0 || untilDeadline < timeoutMs) timeoutMs = untilDeadline;
  }
  timeoutMs = LimitTimeout(timeoutMs);
  pollfd fds[3] = {{InputFd(), POLLIN, 0}, {SignalFd(), POLLIN, 0}, {alsoFd, POLLIN, 0}};
  int ready = poll(fds, alsoFd >= 0 ? 3 : 2, timeoutMs);
  std::vector<InputEvent> events;
  if (ready > 0 && (fds[1].revents & POLLIN)) HandleSignals();
  const uint64_t taken = terminal.inputsTaken;
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
    uint8_t buffer[4096];
    long n = ReadInput(buffer, sizeof buffer);
    if (n < 0 && errno != EAGAIN) HangUp();
    if (n > 0) Feed(buffer, static_cast<std::size_t>(n), events);
  }
  terminal.decoder.Tick(NowMs(), events);
  TakeEvents(events);
  // Only a finished key or mouse report is the caller's doing: the bytes of a sequence that
  // never ends are not (one every few seconds would hold the node for ever).
  ServeLimits(terminal.inputsTaken != taken);
  return ready > 0 && alsoFd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace term
