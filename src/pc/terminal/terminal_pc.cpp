// The terminal PC: every device of the emulated PC on the real terminal. The screen is brought
// up to date whenever the program polls or reads a key, pauses, or ends.
#include "pc/terminal/terminal_pc.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/terminal/environment.h"
#include "pc/terminal/input_decoder.h"
#include "pc/terminal/mouse_driver.h"
#include "pc/terminal/probe.h"
#include "pc/terminal/renderer.h"
#include "pc/terminal/tty.h"
#include "pc/video_ram.h"

namespace {

using term::Charset;
using term::Colours;

constexpr const char* MouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* MouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr int ProbeTimeoutMs = 500;
constexpr int IdlePollMs = 10;
constexpr int DrainMs = 200;
constexpr int HangUpExitCode = 128 + 1;

// What the last frame was made of, to skip frames that would write nothing.
struct Snapshot {
  int pointerColumn, pointerRow;
  uint8_t cursorStart, cursorColumn, cursorRow;
  bool operator==(const Snapshot&) const = default;
};
struct LastFrame {
  bool valid = false;
  Snapshot snapshot{};
  uint8_t page[pc::PageBytes];
};

struct Terminal {
  term::RenderMode mode;
  bool alternateScreen = false;  // the program's screen is up on a UTF-8 terminal
  bool userScreen = false;       // the user's screen is back (closing)
  bool given = false;            // the terminal is in raw mode, ours
  bool ending = false;
  int columns = 80, rows = 25;
  bool noticeShown = false;
  term::TerminalState shown;
  LastFrame last;
  std::string pending;  // bytes that go out with the next frame
  term::DecoderState* decoder = nullptr;
  std::deque<uint8_t> keys;
  term::MouseDriver mouse;
  int pointerColumn = -1, pointerRow = -1;
  uint16_t equipment = 0x0020;
  uint8_t cursorStart = 6, cursorEnd = 7, cursorColumn = 0, cursorRow = 0;
  uint8_t startColumn = 0, startRow = 0;  // cursor at start, 0-based, within 80 x 25
  int realStartColumn = 0, realStartRow = 0;
  bool toneOn = false;
  int lateReports = 0;  // probe answers that may still come in over a slow line
};

Terminal terminal;

// Nothing is known of what the terminal shows: the next frame draws everything.
void ForgetShown() {
  term::Forget(terminal.shown);
  terminal.last.valid = false;
}

uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

bool Utf8() { return terminal.mode.charset == Charset::Utf8; }

uint16_t ActiveSegment() {
  return (terminal.equipment & 0x30) == 0x30 ? pc::MonochromeSegment : pc::ColourSegment;
}

// What gives the terminal back: the same bytes on every way out.
std::string GiveBackSequence() {
  std::string s;
  if (terminal.mouse.installed) s += MouseOff;
  s += "\x1b[0m";
  if (terminal.mode.cursorShapes) s += "\x1b[0 q";
  s += "\x1b[?25h\x1b[?7h";
  if (terminal.alternateScreen) s += "\x1b[?1049l";
  return s;
}

void UpdateEmergencySequence() { term::SetEmergencySequence(GiveBackSequence()); }

// Input still on its way (late mouse reports, answers) must not reach the user's shell.
void DrainInput() {
  uint64_t end = NowMs() + DrainMs;
  for (uint64_t now = NowMs(); now < end; now = NowMs()) {
    pollfd fd{term::InputFd(), POLLIN, 0};
    int quiet = static_cast<int>(end - now < 50 ? end - now : 50);
    if (poll(&fd, 1, quiet) <= 0) return;
    char buffer[512];
    if (read(term::InputFd(), buffer, sizeof buffer) <= 0) return;
  }
}

void GiveBack(bool drain) {
  if (!terminal.given) return;
  bool written = term::WriteAll(GiveBackSequence());
  terminal.alternateScreen = false;
  if (drain && written) DrainInput();
  term::RestoreModes();
  terminal.given = false;
  UpdateEmergencySequence();
}

[[noreturn]] void HangUp() {
  terminal.ending = true;
  GiveBack(false);
  std::exit(HangUpExitCode);
}

void Send(std::string& bytes) {
  if (bytes.empty()) return;
  bool ok = term::WriteAll(bytes);
  bytes.clear();
  if (!ok && !terminal.ending) HangUp();
}

void TakeSize() {
  winsize size{};
  if (ioctl(term::OutputFd(), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    terminal.columns = size.ws_col;
    terminal.rows = size.ws_row;
  }
}

// Enters the screen modes of a running program (also after a stop).
void EnterScreen() {
  std::string s;
  if (Utf8() && !terminal.userScreen) {
    s += "\x1b[?1049h";
    terminal.alternateScreen = true;
  }
  s += "\x1b[?7l\x1b[0m";
  if (!terminal.userScreen) s += "\x1b[2J";
  if (terminal.mouse.installed) s += MouseOn;
  ForgetShown();
  terminal.shown.shapeSet = false;
  terminal.noticeShown = false;
  UpdateEmergencySequence();
  Send(s);
}

int UserCells(const uint8_t* page) {
  int n = 0;
  for (int i = 0; i < term::Cells; ++i)
    n += page[2 * i] == term::UserCellChar && page[2 * i + 1] == term::UserCellAttribute;
  return n;
}

bool CursorShown() { return (terminal.cursorStart & 0x60) == 0 && terminal.cursorStart < 0x14; }

// Brings the terminal up to date. programScreen: show the program's page as it is, on the
// terminal's own screen (a halt that leaves the program's last screen, as on a PC).
void Present(bool programScreen = false) {
  const uint8_t* page = pc::VisiblePage(ActiveSegment());
  // The menu polls a hundred times a second: an unchanged screen costs one comparison.
  int pointerColumn = -1, pointerRow = -1;
  term::PointerCell(terminal.mouse, pointerColumn, pointerRow);
  Snapshot now{pointerColumn, pointerRow, terminal.cursorStart, terminal.cursorColumn, terminal.cursorRow};
  if (!programScreen && terminal.pending.empty() && terminal.last.valid && now == terminal.last.snapshot &&
      std::memcmp(page, terminal.last.page, pc::PageBytes) == 0)
    return;
  bool user = programScreen || UserCells(page) >= term::Columns;
  if (user != terminal.userScreen) {
    terminal.userScreen = user;
    if (terminal.alternateScreen == user && Utf8()) {
      terminal.pending += user ? "\x1b[?1049l" : "\x1b[?1049h\x1b[2J";
      terminal.alternateScreen = !user;
      ForgetShown();
      UpdateEmergencySequence();
    }
  }
  bool tooSmall = terminal.columns < term::Columns || terminal.rows < term::Rows;
  if (tooSmall) {
    // The user's screen is not wiped for a notice; on the program's screen the notice stands in.
    if (!terminal.noticeShown && !(terminal.userScreen && Utf8())) {
      term::RenderTooSmall(terminal.shown, terminal.columns, terminal.rows, terminal.pending);
      terminal.noticeShown = true;
    }
    Send(terminal.pending);
    return;
  }
  if (terminal.noticeShown) {
    terminal.pending += "\x1b[0m\x1b[2J";
    ForgetShown();
    terminal.noticeShown = false;
  }
  term::Frame frame;
  frame.page = page;
  frame.cursorVisible = CursorShown();
  frame.cursorColumn = terminal.cursorColumn < term::Columns ? terminal.cursorColumn : term::Columns - 1;
  frame.cursorRow = terminal.cursorRow < term::Rows ? terminal.cursorRow : term::Rows - 1;
  if (terminal.userScreen && terminal.cursorColumn == terminal.startColumn &&
      terminal.cursorRow == terminal.startRow) {
    // Back where the user's cursor was, also outside the top-left 80 x 25.
    frame.cursorColumn = terminal.realStartColumn;
    frame.cursorRow = terminal.realStartRow;
  }
  frame.keepUserCells = terminal.userScreen && !programScreen;
  terminal.pointerColumn = terminal.pointerRow = -1;
  if (term::PointerCell(terminal.mouse, terminal.pointerColumn, terminal.pointerRow)) {
    frame.pointerColumn = terminal.pointerColumn;
    frame.pointerRow = terminal.pointerRow;
  }
  term::Render(terminal.shown, frame, terminal.mode, terminal.pending);
  Send(terminal.pending);
  std::memcpy(terminal.last.page, page, pc::PageBytes);
  terminal.last.snapshot = now;
  terminal.last.valid = true;
}

void Redraw() {
  if (!terminal.userScreen || !Utf8()) terminal.pending += "\x1b[0m\x1b[2J";
  ForgetShown();
  terminal.noticeShown = false;
  Present();
}

[[noreturn]] void EndBySignal(int signal) {
  terminal.ending = true;
  GiveBack(signal != SIGHUP);
  std::exit(128 + signal);
}

void HandleSignals() {
  while (int signal = term::TakeSignal()) {
    switch (signal) {
      case SIGTERM:
      case SIGHUP:
      case SIGQUIT: EndBySignal(signal);
      case SIGTSTP:
        GiveBack(true);
        term::StopWithDefault(SIGTSTP);
        [[fallthrough]];
      case SIGCONT:
        // Taken again, whatever the shell did with the terminal meanwhile.
        term::SetRawMode();
        terminal.given = true;
        TakeSize();
        EnterScreen();
        Present();
        break;
      case SIGWINCH:
        TakeSize();
        Redraw();
        break;
      default: break;
    }
  }
}

void TakeEvents(std::vector<term::InputEvent>& events) {
  for (const term::InputEvent& event : events) {
    if (event.kind == term::InputEvent::Key)
      terminal.keys.push_back(event.code);
    else if (event.kind == term::InputEvent::Mouse)
      term::MouseReport(terminal.mouse, event.column, event.row, event.buttons);
    // A late answer to a probe says nothing more (see Feed).
  }
  events.clear();
  // A shown pointer follows the mouse at once, even while the program waits for a key.
  int column, row;
  if (term::PointerCell(terminal.mouse, column, row) &&
      (column != terminal.pointerColumn || row != terminal.pointerRow))
    Present();
}

// Hands input to the decoder. While probe answers may still come in late, byte by byte, so
// that the decoder expects each of them: ESC[1;3R is also Alt+F3.
void Feed(const uint8_t* bytes, std::size_t count, std::vector<term::InputEvent>& events) {
  std::size_t i = 0;
  for (; i < count && terminal.lateReports > 0; ++i) {
    std::size_t before = events.size();
    term::FeedInput(terminal.decoder, bytes + i, 1, NowMs(), events);
    if (events.size() > before && events.back().kind == term::InputEvent::CursorReport &&
        --terminal.lateReports > 0)
      term::ExpectCursorReport(terminal.decoder, true);
  }
  if (i < count) term::FeedInput(terminal.decoder, bytes + i, count - i, NowMs(), events);
}

// Waits up to timeoutMs for input or a signal and handles what came.
void Pump(int timeoutMs) {
  uint64_t deadline = term::InputDeadline(terminal.decoder);
  uint64_t now = NowMs();
  if (deadline != 0) {
    int untilDeadline = deadline > now ? static_cast<int>(deadline - now) : 0;
    if (timeoutMs < 0 || untilDeadline < timeoutMs) timeoutMs = untilDeadline;
  }
  pollfd fds[2] = {{term::InputFd(), POLLIN, 0}, {term::SignalFd(), POLLIN, 0}};
  int ready = poll(fds, 2, timeoutMs);
  std::vector<term::InputEvent> events;
  if (ready > 0 && (fds[1].revents & POLLIN)) HandleSignals();
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
    uint8_t buffer[4096];
    ssize_t n = read(term::InputFd(), buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) HangUp();
    if (n > 0) Feed(buffer, static_cast<std::size_t>(n), events);
  }
  term::FeedTime(terminal.decoder, NowMs(), events);
  TakeEvents(events);
}

}  // namespace

namespace pc {

void PowerOn() {
  int out = isatty(1) ? 1 : 0;
  term::InstallSignalHandlers();
  if (!term::TakeTerminal(0, out)) {
    std::fputs("kslapp: standard input is not a terminal; start kslapp in a terminal.\n", stderr);
    std::exit(2);
  }
  terminal.given = true;
  UpdateEmergencySequence();

  TakeSize();
  winsize size{};
  bool sizeKnown = ioctl(out, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
  term::ProbeResult probe = term::ProbeTerminal(!sizeKnown, ProbeTimeoutMs);
  bool utf8 = probe.answered ? probe.utf8 : term::LocaleIsUtf8();
  if (!sizeKnown && probe.columns > 0) {
    terminal.columns = probe.columns;
    terminal.rows = probe.rows;
  }
  terminal.mode.charset = utf8 ? Charset::Utf8 : Charset::Cp437;
  terminal.mode.colours = term::ChooseColours(utf8, out);
  terminal.mode.cursorShapes = term::TakesCursorShapes(utf8);
  terminal.mouse.installed = utf8;
  terminal.equipment = terminal.mode.colours == Colours::Monochrome ? 0x0030 : 0x0020;
  if (terminal.mode.colours == Colours::Monochrome) {
    terminal.cursorStart = 0x0B;
    terminal.cursorEnd = 0x0C;
  }

  if (probe.startRow > 0) {
    terminal.realStartColumn = probe.startColumn - 1;
    terminal.realStartRow = probe.startRow - 1;
  }
  terminal.startColumn = static_cast<uint8_t>(terminal.realStartColumn < 80 ? terminal.realStartColumn : 79);
  terminal.startRow = static_cast<uint8_t>(terminal.realStartRow < 25 ? terminal.realStartRow : 24);
  terminal.cursorColumn = terminal.startColumn;
  terminal.cursorRow = terminal.startRow;

  // The user's screen, as the program finds it: blanks of attribute 07h, in the one cell that
  // the program itself never writes (see UserCellChar).
  pc::ClearVideoRam(0x07);
  uint8_t userPage[pc::PageBytes];
  for (int i = 0; i < term::Cells; ++i) {
    userPage[2 * i] = term::UserCellChar;
    userPage[2 * i + 1] = term::UserCellAttribute;
  }
  pc::VideoWrite(pc::MonochromeSegment, 0, userPage, sizeof userPage);
  pc::VideoWrite(pc::ColourSegment, 0, userPage, sizeof userPage);

  term::DecoderOptions options;
  options.utf8 = utf8;
  options.escapeDelayMs = term::EscapeDelay();
  terminal.decoder = term::NewDecoder(options);
  // Answers that come after the probe's time are answers still, not function keys.
  terminal.lateReports = probe.unanswered;
  if (terminal.lateReports > 0) term::ExpectCursorReport(terminal.decoder, true);
  std::vector<term::InputEvent> events;
  if (!probe.otherInput.empty())
    Feed(reinterpret_cast<const uint8_t*>(probe.otherInput.data()), probe.otherInput.size(), events);
  TakeEvents(events);

  EnterScreen();
}

uint16_t BiosEquipment() { return terminal.equipment; }

void BiosSetCursorShape(uint8_t start, uint8_t end) {
  terminal.cursorStart = start;
  terminal.cursorEnd = end;
}
void BiosSetCursorPosition(uint8_t column, uint8_t row) {
  terminal.cursorColumn = column;
  terminal.cursorRow = row;
}
void BiosGetCursorPosition(uint8_t& column, uint8_t& row) {
  column = terminal.cursorColumn;
  row = terminal.cursorRow;
}

bool KeyWaiting() {
  Present();
  // A short wait keeps a polling loop from spinning a whole core.
  if (terminal.keys.empty()) Pump(IdlePollMs);
  return !terminal.keys.empty();
}

uint8_t ReadKeyCode() {
  Present();
  while (terminal.keys.empty()) Pump(1000);
  uint8_t code = terminal.keys.front();
  terminal.keys.pop_front();
  return code;
}

void MouseInterrupt(MouseRegisters& registers) { term::MouseCall(terminal.mouse, registers); }

void SpeakerOn(uint16_t) {
  // No speaker on a terminal: the bell, once per tone.
  if (!terminal.toneOn) terminal.pending += '\a';
  terminal.toneOn = true;
}
void SpeakerOff() { terminal.toneOn = false; }
void Bell() { terminal.pending += '\a'; }

Date Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
              static_cast<uint8_t>(local.tm_mday), static_cast<uint8_t>(local.tm_wday)};
}

void Sleep(uint16_t milliseconds) {
  Present();
  uint64_t end = NowMs() + milliseconds;
  for (uint64_t now = NowMs(); now < end; now = NowMs()) Pump(static_cast<int>(end - now));
}

void* AllocateBlock(std::size_t size) { return std::malloc(size); }
void FreeBlock(void* block, std::size_t) { std::free(block); }

void Halt(int exitCode) {
  terminal.ending = true;
  // The pointer goes with the program; the screen it leaves shows no trace of it.
  terminal.mouse.visible = false;
  if (terminal.given) Present(!terminal.userScreen);
  GiveBack(true);
  std::exit(exitCode);
}

void HaltWithReport(int exitCode, std::string_view report) {
  terminal.ending = true;
  GiveBack(true);
  std::string text(report);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  text += '\n';
  if (write(2, text.data(), text.size()) < 0) {
  }
  std::exit(exitCode);
}

}  // namespace pc
