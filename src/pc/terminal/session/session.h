// The terminal PC's session: the state that its frames, its input and its devices share, and
// the operations between them. Used by the terminal PC's own files only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/deadline.h"
#include "door/telnet.h"
#include "door/time_limits.h"
#include "pc/bios.h"
#include "pc/keyboard_buffer.h"
#include "pc/mouse_driver.h"
#include "pc/pc.h"
#include "pc/terminal/input/input_decoder.h"
#include "pc/terminal/input/probe.h"
#include "pc/terminal/output/renderer.h"
#include "pc/terminal/output/row_mapping.h"
#include "pc/video_ram.h"

namespace term {

inline constexpr const char* MouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
inline constexpr const char* MouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
inline constexpr int HangUpExitCode = 128 + 1;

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

// Everything the terminal PC knows, in one place.
struct Terminal {
  // The terminal itself.
  RenderMode mode;              // what it understands: charset, colours, shapes, erasing
  int columns = 80, rows = 25;  // its size now
  bool taken = false;           // it is in raw mode, ours: giving it back has something to undo
  bool ending = false;          // the program is on its way out: a failed write no longer hangs up

  // Which screen is up.
  bool alternateAvailable = false;  // the program draws on an alternate screen of its own
  bool alternateScreen = false;     // the program's screen is up on the alternate screen
  bool cursorColour = false;        // the terminal takes the cursor's colour (OSC 12)
  bool cursorColourSet = false;     // the cursor's colour is ours, to be reset on the way out
  bool userScreen = false;          // the user's screen is back (closing)
  bool noticeShown = false;         // the too-small notice stands in for the program's screen
  RowMapping rowMapping;            // the page's rows on the terminal's (on 24 rows, one is left out)
  int bottomChange = -1;            // which of the page's rows 24 and 25 changed last (0-based)
  std::string note;                 // a line of the terminal PC's own over the bottom row, or empty
  // The user's cursor at start, as the terminal reported it (0-based, maybe beyond 80 x 25),
  // and as the BIOS cursor starts there, within 80 x 25.
  int userCursorColumn = 0, userCursorRow = 0;
  uint8_t startColumn = 0, startRow = 0;

  // Output.
  TerminalState shown;                      // what the terminal shows, as far as we know
  LastFrame last;                           // what the last frame was made of
  std::string pending;                      // bytes that go out with the next frame
  int pointerColumn = -1, pointerRow = -1;  // the cell where the last frame drew the pointer
  bool toneOn = false;                      // a tone sounds: its bell has rung
  uint64_t lastBellMs = 0;                  // when the terminal last rang, 0: never

  // Input.
  InputDecoder decoder;
  ProbeAnswers probe;  // answers that may still come in over a slow line
  // Keys and mouse reports taken so far, and how many polls in a row found no new one: the
  // program's polling loops are made to wait for input (see KeyWaiting).
  uint64_t inputsTaken = 0, inputsAtLastPoll = 0;
  int quietPolls = 0;

  // A board's door (door_line.cpp).
  bool running = false;       // started up: a change of size redraws
  bool telnetLine = false;    // the terminal is a caller on a board's telnet socket
  door::TelnetState telnet;   // the protocol on that socket
  bool sizeFromLine = false;  // the caller has told the window's size over the line
  door::TimeLimits limits;    // the caller's idle limit and time left
  bool timeUp = false;        // the caller's time is out: the next wait for a key ends the run

  // The emulated devices, fed from the terminal and drawn from.
  pc::BiosState bios;
  pc::KeyboardBuffer keyboard;
  pc::MouseDriver mouse;
};

extern Terminal terminal;

// The session's clock: the steady clock of every deadline wait, or in the terminal PC's tests a
// clock of their own that they step, so that what waits for time (the bell's gap) is tested
// without waiting.
inline uint64_t (*sessionClock)() = ClockMs;
inline uint64_t NowMs() { return sessionClock(); }
inline bool Utf8() { return terminal.mode.charset == Charset::Utf8; }

// Frames (frames.cpp).
void ForgetShown();  // nothing is known of what the terminal shows: the next frame draws all
// Brings the terminal up to date. programScreen: show the program's page as it is, on the
// terminal's own screen (a halt that leaves the program's last screen, as on a PC).
void Present(bool programScreen = false);
void Redraw();  // the whole screen anew (after a resize)

// Taking and giving back the terminal (lifecycle.cpp).
void EnterScreen();  // the screen modes of a running program, also after a stop
// Gives the terminal back to the user. Drain: input still on its way (late mouse reports,
// answers) is read away first, so that it does not reach the user's shell.
enum class LateInput : bool { Leave, Drain };
void GiveBack(LateInput lateInput);
std::string GiveBackSequence();  // the same bytes on every way out
void UpdateEmergencySequence();
void Send(std::string& bytes);  // writes and empties bytes; a hang-up ends the program
[[noreturn]] void HangUp();
void TakeSize();
void HandleSignals();

// The character set and what goes with it (charset.cpp).
void ChooseCharset(ProbedCharset charset);        // at start: the probe's answer, or the locale's guess
void TakeLateAnswer(const CursorReport& report);  // an answer after the start: switch, redraw

// Input (input_pump.cpp).
void Feed(const uint8_t* bytes, std::size_t count, std::vector<InputEvent>& events);
void TakeEvents(std::vector<InputEvent>& events);
// Waits up to timeoutMs (-1: no limit) for input or a signal, or for alsoFd to become readable
// (true when it has).
bool Pump(int timeoutMs, int alsoFd = -1);

// A board's door (door_line.cpp).
// The connected socket of a telnet door as the terminal: the door's options offered, and the
// caller's window size and terminal type waited for (a round trip, at most NegotiationMs).
void TakeTelnetLine(int socket);
void SetSessionLimits(uint32_t idleSeconds, std::optional<uint32_t> secondsLeft);
// timeoutMs (-1: none), cut to what falls due next of the session's limits.
int LimitTimeout(int timeoutMs);
// After a wait: input restarts the idle count; what has fallen due is done (a note shown or
// taken back, the end for want of input, or timeUp).
void ServeLimits(bool input);

}  // namespace term
