// The terminal PC: every device of the emulated PC on the real terminal. The screen is brought
// up to date whenever the program polls or reads a key, pauses, or ends.
#include "pc/terminal/terminal_pc.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "pc/terminal/session/environment.h"
#include "pc/terminal/session/probe_terminal.h"
#include "pc/terminal/session/session.h"
#include "pc/terminal/session/tty.h"

namespace term {
Terminal terminal;
}  // namespace term

namespace {

using namespace term;

constexpr int ProbeTimeoutMs = 500;
using pc::NoCursorAddressingExitCode;
// How long a terminal that terminfo does not know has, after the probe's time, to send
// anything at all before it is taken for one that cannot answer: a caller over a slow line
// answers late, and is then drawn on (see StartInput for the late answer).
constexpr int UnknownTerminalGraceMs = 2500;

// A paste into a full field is hundreds of refused keys at once: the terminal rings for the
// first, and again only when this much time has passed (a PC's refusal tone lasts 25 ms).
constexpr uint64_t BellGapMs = 100;

void RingBell() {
  const uint64_t now = NowMs();
  if (terminal.lastBellMs != 0 && now - terminal.lastBellMs < BellGapMs) return;
  terminal.lastBellMs = now;
  terminal.pending += '\a';
}

// A terminal that cannot place the cursor would get a screen of escape codes: the program does
// not start there, and says why on standard error.
enum class Refusal : bool { NoAnswer, TerminfoSaysSo };
[[noreturn]] void RefuseTerminal(Refusal refusal) {
  if (terminal.screen.taken) {
    RestoreModes();
    GaveBack(terminal.screen);
  }
  const char* name = std::getenv("TERM");
  std::string why;
  if (refusal == Refusal::TerminfoSaysSo)
    why = "TERM=" + std::string(name) + " has none";
  else if (name == nullptr || name[0] == '\0')
    why = "TERM is not set and the terminal did not answer";
  else
    why = "TERM=" + std::string(name) + " is unknown to terminfo and the terminal did not answer";
  std::string text = "kslapp needs a terminal with cursor addressing (" + why +
                     "); run it in a terminal such as xterm, or set TERM to the terminal's name.\n";
  if (write(2, text.data(), text.size()) < 0) {
  }
  // A caller on a board's line sees no standard error.
  if (terminal.socketLine) WriteAll(text.substr(0, text.size() - 1) + "\r\n");
  EndRun(NoCursorAddressingExitCode);
}

// The intro's key prompt and the menu poll the keyboard and the mouse in a loop that never
// pauses. Where only input can change a poll's answer, it waits for that (or a signal, or the
// input decoder's own deadline) instead of letting the loop spin; never while a key typed ahead
// waits in the keyboard (see quiet_polls.h). Input wakes the wait at once, and the pointer
// follows the mouse meanwhile (see TakeEvents). The decoder hands over every key it has
// finished at once, so the keyboard holds them all.
bool OnlyInputCanAnswer() {
  return term::OnlyInputCanAnswer(terminal.quietPolls, terminal.inputsTaken, KeyBuffered(terminal.keyboard));
}

// Once the caller's time is out, or Esc was pressed under the notice of a terminal too small,
// a wait for a key or the mouse ends the run as a quit does (see pc::TimeIsUp).
bool RunEnds() { return terminal.timeUp || terminal.quitUnderNotice; }
void EndIfTimeUp() {
  if (RunEnds()) throw pc::TimeIsUp{};
}

// While the notice of a terminal too small stands in for the screen, the program waits where
// it is, taking nothing but Esc, until the terminal is big enough again (or the run ends).
void WaitForRoom() {
  while (terminal.screen.notice && !RunEnds()) Pump(-1);
}

// Where the run ended under the notice, the closing screens were not seen: a line says goodbye
// on the user's screen instead.
void SayGoodbyeUnderNotice() {
  if (!terminal.quitUnderNotice || !terminal.screen.notice) return;
  const std::string size =
      std::to_string(terminal.screen.columns) + " x " + std::to_string(terminal.screen.rows);
  WriteAll("Bye from KsL! (" + size + " was too small for the closing screens.)\r\n");
}

// A board's caller whose terminal is plain ASCII would get a screen of escape codes: told so in
// plain text, as a terminal without cursor addressing is.
[[noreturn]] void RefuseAsciiCaller(int out) {
  const std::string text =
      "This door needs a terminal with cursor addressing (ANSI), and yours is set to plain ASCII.\r\n"
      "Choose ANSI in the board's settings and open the door again.\r\n";
  // A caller already gone is no reason to die of SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  if (write(out, text.data(), text.size()) < 0) {
  }
  EndRun(NoCursorAddressingExitCode);
}

// Takes the terminal for the program, or ends it where there is none to take.
void TakeTerminalOrEnd(int socket, bool telnet, int out) {
  term::InstallSignalHandlers();
  if (socket >= 0) {
    Take(terminal.screen);
    TakeSocketLine(socket, telnet);
  } else if (!term::TakeTerminal(0, out)) {
    std::fputs("kslapp: standard input is not a terminal; start kslapp in a terminal.\n", stderr);
    std::exit(2);
  }
  Take(terminal.screen);
  // Known to terminfo as unable (TERM=dumb): not even the probe goes out.
  if (!term::AddressesCursor(true, out)) RefuseTerminal(Refusal::TerminfoSaysSo);
  UpdateEmergencySequence();
}

// Whether the terminal sends something within ms; nothing is read.
bool InputWithin(int ms) {
  return WaitUntil(ClockMs() + static_cast<uint64_t>(ms), [](int msLeft) {
    pollfd fd{InputFd(), POLLIN, 0};
    return poll(&fd, 1, msLeft) > 0;
  });
}

// Asks the terminal what it is; its size too where the system does not know it.
term::ProbeResult ProbeAndSize(int out) {
  TakeSize();
  winsize size{};
  bool sizeKnown =
      terminal.sizeFromLine || (ioctl(out, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0);
  // The probe character goes on the alternate screen of a terminal that may get one, as a
  // UTF-8 terminal would. Its question goes out with the first where terminfo knows the
  // terminal to have that screen (and to place the cursor: see TakeTerminalOrEnd), else only
  // once the terminal has answered.
  bool alternate = term::HasAlternateScreen(true, out);
  term::Asking asking =
      alternate && term::KnownToTerminfo(out) ? term::Asking::Together : term::Asking::Apart;
  std::string enterAlternate = alternate ? term::ChooseSequences(true, out).enterAlternate : "";
  // Together, the questions about the colours go with them, on the alternate screen (where a
  // terminal that shows them as text shows nothing of the user's screen) and before the probe
  // character's, whose answer comes after theirs: they cost no wait of their own.
  const std::string colourQuestions = asking == term::Asking::Together ? term::ColourQuestions(out) : "";
  terminal.coloursAsked = !colourQuestions.empty();
  term::ProbeResult probe =
      term::ProbeTerminal(!sizeKnown, enterAlternate + colourQuestions, asking, ProbeTimeoutMs);
  const term::ProbeAnswers& answers = probe.answers;
  if (!term::AddressesCursor(!answers.startOut, out) && !InputWithin(UnknownTerminalGraceMs))
    RefuseTerminal(Refusal::NoAnswer);
  if (!sizeKnown && answers.columns > 0 && answers.rows > 0)
    Resize(terminal.screen, answers.columns, answers.rows);
  return probe;
}

// What the terminal is given, and the PC that it shows: a monochrome adapter on a terminal
// without colours, a mouse driver where the terminal reports the mouse. Until the probe
// character's answer comes, the locale's guess, and the probe's alternate screen stays up.
void ChooseModes(const term::ProbeResult& probe, int out) {
  terminal.mouse.installed = term::ReportsMouse(term::Utf8Charset(probe.answers.charset), out);
  term::ChooseCharset(probe.answers.charset, probe.answers.charsetOut && probe.alternateScreen);
  terminal.probe = probe.answers;
  // What is written before the first frame goes with it, in one write.
  terminal.pending += probe.withFirstOutput;
  TakeProbeScreen(terminal.screen, probe.alternateScreen, terminal.pending);
  const bool monochrome = terminal.screen.mode.colours == Colours::Monochrome;
  terminal.bios = pc::PowerOnBios(monochrome ? pc::MonochromeEquipment : pc::ColourEquipment);
}

// The BIOS cursor starts where the user's cursor is, within 80 x 25.
void PlaceStartCursor(const term::ProbeAnswers& answers) {
  if (answers.startRow > 0) PlaceUserCursor(terminal.screen, answers.startColumn, answers.startRow);
  StartCursorAtUsers(terminal.screen, terminal.bios);
}

// The user's screen, as the program finds it: blanks of attribute 07h, in the one cell that
// the program itself never writes (see UserCellChar).
void FillUserScreen() {
  pc::ClearVideoRam(0x07);
  uint8_t userPage[pc::PageBytes];
  term::FillWithUserScreen(userPage);
  pc::VideoWrite(pc::MonochromeSegment, 0, userPage, sizeof userPage);
  pc::VideoWrite(pc::ColourSegment, 0, userPage, sizeof userPage);
}

// The decoder (set up for the character set by ChooseModes), with what came in during the
// probe that was not its answer.
void StartInput(const term::ProbeResult& probe) {
  // Answers that come after the probe's time are answers still, not function keys.
  if (terminal.probe.Waiting()) terminal.decoder.ExpectCursorReport(true);
  // So are the answers about the colours that came with the probe's, and those still to come.
  terminal.decoder.ExpectAnswerStrings(terminal.coloursAsked);
  std::vector<term::InputEvent> events;
  if (!probe.otherInput.empty())
    Feed(reinterpret_cast<const uint8_t*>(probe.otherInput.data()), probe.otherInput.size(), events);
  ExpectColourAnswers();
  TakeEvents(events);
}

}  // namespace

namespace pc {

void PowerOn(const DoorSession& door) {
  int out = door.socket >= 0 ? door.socket : isatty(1) ? 1 : 0;
  terminal.doorSession = door.board;
  SetDoorLog(door.logFd, door.node, door.handle);
  if (!door.cursorAddressing) RefuseAsciiCaller(door.socket >= 0 ? door.socket : 1);
  TakeTerminalOrEnd(door.socket, door.socketTelnet, out);
  term::ProbeResult probe = ProbeAndSize(out);
  ChooseModes(probe, out);
  PlaceStartCursor(probe.answers);
  FillUserScreen();
  StartInput(probe);
  EnterModes(terminal.screen, terminal.pending);
  // A code page 437 caller's terminal may show the glyphs of control codes: CTerm says so in
  // its device attributes. Until it has answered (or if it never does), stand-ins are drawn.
  if (!term::Utf8()) terminal.pending += term::sequence::AskDeviceAttributes;
  // A fault before the first frame goes out still gives back what the probe took.
  UpdateEmergencySequence();
  terminal.running = true;
  SetSessionLimits(door.idleSeconds, door.secondsLeft);
}

uint16_t BiosEquipment() { return terminal.bios.equipment; }

// The terminal shows the cursor as the BIOS state has it at the next frame.
void BiosSetCursorShape(uint8_t start, uint8_t end) { SetCursorShape(terminal.bios, start, end); }
void BiosSetCursorPosition(uint8_t column, uint8_t row) { SetCursorPosition(terminal.bios, column, row); }
void BiosGetCursorPosition(uint8_t& column, uint8_t& row) { GetCursorPosition(terminal.bios, column, row); }

// Keys typed ahead are worked off first and the screen is drawn once they are (see
// ReadKeyCode).
bool KeyWaiting() {
  EndIfTimeUp();
  if (!KeyBuffered(terminal.keyboard)) Present();
  WaitForRoom();
  EndIfTimeUp();
  if (!KeyBuffered(terminal.keyboard)) Pump(OnlyInputCanAnswer() ? -1 : 0);
  WaitForRoom();
  EndIfTimeUp();
  return KeyBuffered(terminal.keyboard);
}

uint8_t ReadKeyCode() {
  EndIfTimeUp();
  // Keys typed ahead (a paste) are worked off first and the screen is drawn once they are, as
  // each would only draw over the last one's frame.
  if (!KeyBuffered(terminal.keyboard)) Present();
  for (WaitForRoom(); !KeyBuffered(terminal.keyboard); WaitForRoom()) {
    EndIfTimeUp();
    Pump(-1);
    EndIfTimeUp();
  }
  EndIfTimeUp();
  // A note left standing (ShowNote) has been read once a key typed after it comes; those typed
  // before it (fewer, where some have been dropped since) go first.
  if (terminal.noteStands) {
    terminal.keysBeforeNote = std::min(terminal.keysBeforeNote, KeysBuffered(terminal.keyboard));
    if (terminal.keysBeforeNote > 0) {
      --terminal.keysBeforeNote;
    } else {
      terminal.noteStands = false;
      terminal.note.clear();
    }
  }
  return TakeKey(terminal.keyboard);
}

void MouseInterrupt(MouseRegisters& registers) {
  if (registers.ax == MouseReadState && terminal.mouse.installed && OnlyInputCanAnswer()) {
    Present();
    Pump(-1);
  }
  if (registers.ax == MouseReadState) EndIfTimeUp();
  CallMouseDriver(terminal.mouse, registers);
}

void SpeakerOn(uint16_t) {
  // No speaker on a terminal: the bell, once per tone.
  if (!terminal.toneOn) RingBell();
  terminal.toneOn = true;
}
void SpeakerOff() { terminal.toneOn = false; }
void Bell() { RingBell(); }

Date Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
              static_cast<uint8_t>(local.tm_mday), static_cast<uint8_t>(local.tm_wday)};
}

void Sleep(uint16_t milliseconds) {
  Present();
  // The closing screens' pauses show nothing under the notice after Esc there.
  if (terminal.quitUnderNotice && terminal.screen.notice) return;
  WaitForRoom();
  WaitUntil(ClockMs() + milliseconds, [](int msLeft) {
    Pump(msLeft);
    return false;
  });
}

void* AllocateBlock(std::size_t size) { return std::malloc(size); }
void FreeBlock(void* block, std::size_t) { std::free(block); }

void Halt(int exitCode) {
  StartEnding(terminal.screen);
  // The pointer goes with the program; the screen it leaves shows no trace of it.
  MouseRegisters hide{.ax = MouseHidePointer};
  CallMouseDriver(terminal.mouse, hide);
  if (terminal.screen.taken) Present(terminal.screen.page != term::Page::User);
  GiveBack(LateInput::Drain);
  SayGoodbyeUnderNotice();
  if (terminal.timeUp) SayParting("Your time on the board is up: the session has ended. Back to the board.");
  EndRun(exitCode);
}

void HaltWithReport(int exitCode, std::string_view report) {
  StartEnding(terminal.screen);
  GiveBack(LateInput::Drain);
  std::string text(report);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  text += '\n';
  if (write(2, text.data(), text.size()) < 0) {
  }
  EndRun(exitCode);
}

}  // namespace pc
