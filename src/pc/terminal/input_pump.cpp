// Input: bytes from the terminal through the decoder into the key queue and the mouse driver.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "pc/terminal/session.h"
#include "pc/terminal/tty.h"

namespace term {

namespace {

// Type-ahead beyond this is dropped, as a PC's keyboard buffer drops keys when full. It holds
// more than all the fields of a form, so a pasted answer always arrives whole, while a huge
// paste cannot keep the program busy with refused keys long after it has ended.
constexpr std::size_t TypeAheadLimit = 512;

// An extended key is two codes that are kept or dropped together.
void QueueKey(uint8_t code) {
  if (terminal.secondCodeNext) {
    terminal.secondCodeNext = false;
    if (!terminal.dropSecondCode) terminal.keys.push_back(code);
    return;
  }
  std::size_t room = code == 0 ? 2 : 1;
  terminal.secondCodeNext = code == 0;
  terminal.dropSecondCode = terminal.keys.size() + room > TypeAheadLimit;
  if (!terminal.dropSecondCode) terminal.keys.push_back(code);
}

}  // namespace

void TakeEvents(std::vector<InputEvent>& events) {
  for (const InputEvent& event : events) {
    if (event.kind == InputEvent::Key)
      QueueKey(event.code);
    else if (event.kind == InputEvent::Mouse)
      MouseReport(terminal.mouse, event.column, event.row, event.buttons);
    // A late answer to a probe says nothing more (see Feed).
  }
  events.clear();
  // A shown pointer follows the mouse at once, even while the program waits for a key.
  int column, row;
  if (PointerCell(terminal.mouse, column, row) &&
      (column != terminal.pointerColumn || row != terminal.pointerRow))
    Present();
}

// Hands input to the decoder. While probe answers may still come in late, byte by byte, so
// that the decoder expects each of them: ESC[1;3R is also Alt+F3.
void Feed(const uint8_t* bytes, std::size_t count, std::vector<InputEvent>& events) {
  std::size_t i = 0;
  for (; i < count && terminal.lateReports > 0; ++i) {
    std::size_t before = events.size();
    FeedInput(terminal.decoder, bytes + i, 1, NowMs(), events);
    if (events.size() > before && events.back().kind == InputEvent::CursorReport &&
        --terminal.lateReports > 0)
      ExpectCursorReport(terminal.decoder, true);
  }
  if (i < count) FeedInput(terminal.decoder, bytes + i, count - i, NowMs(), events);
}

// Waits up to timeoutMs for input or a signal and handles what came.
void Pump(int timeoutMs) {
  uint64_t deadline = InputDeadline(terminal.decoder);
  uint64_t now = NowMs();
  if (deadline != 0) {
    int untilDeadline = deadline > now ? static_cast<int>(deadline - now) : 0;
    if (timeoutMs < 0 || untilDeadline < timeoutMs) timeoutMs = untilDeadline;
  }
  pollfd fds[2] = {{InputFd(), POLLIN, 0}, {SignalFd(), POLLIN, 0}};
  int ready = poll(fds, 2, timeoutMs);
  std::vector<InputEvent> events;
  if (ready > 0 && (fds[1].revents & POLLIN)) HandleSignals();
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
    uint8_t buffer[4096];
    ssize_t n = read(InputFd(), buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) HangUp();
    if (n > 0) Feed(buffer, static_cast<std::size_t>(n), events);
  }
  FeedTime(terminal.decoder, NowMs(), events);
  TakeEvents(events);
}

}  // namespace term
