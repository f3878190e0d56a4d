// The terminal PC's session: the state that its frames, its input and its devices share, and
// the operations between them. Used by the terminal PC's own files only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/deadline.h"
#include "door/telnet.h"
#include "door/time_limits.h"
#include "pc/bios.h"
#include "pc/keyboard_buffer.h"
#include "pc/mouse_driver.h"
#include "pc/pc.h"
#include "pc/terminal/input/colour_answers.h"
#include "pc/terminal/input/input_decoder.h"
#include "pc/terminal/input/probe.h"
#include "pc/terminal/input/quiet_polls.h"
#include "pc/terminal/output/screen_state.h"
#include "pc/video_ram.h"

namespace term {

inline constexpr int HangUpExitCode = 128 + 1;

// Everything the terminal PC knows, in one place.
struct Terminal {
  ScreenState screen;              // what the terminal shows and takes, and what the way out must undo
  std::string note;                // a line of the terminal PC's own over the bottom row, or empty
  bool noteStands = false;         // the note stays until a key typed after it is read (pc::ShowNote)
  std::size_t keysBeforeNote = 0;  // codes that were typed before it and are still to be read

  // Output.
  std::string pending;      // bytes that go out with the next frame
  bool toneOn = false;      // a tone sounds: its bell has rung
  uint64_t lastBellMs = 0;  // when the terminal last rang, 0: never

  // Input.
  InputDecoder decoder;
  ProbeAnswers probe;  // answers that may still come in over a slow line
  // The colours the terminal was asked about with the probe, and the most that it has said it
  // shows so far (see colour_answers.h).
  bool coloursAsked = false;
  ColourDepth coloursAnswered = ColourDepth::Unknown;
  // Keys and mouse reports taken so far, and the polls that found no new one: the program's
  // polling loops are made to wait for input (see KeyWaiting).
  uint64_t inputsTaken = 0;
  QuietPolls quietPolls;

  // A board's door (door_line.cpp).
  bool running = false;       // started up: a change of size redraws
  bool doorSession = false;   // the terminal is a board's caller (a drop file was given)
  bool socketLine = false;    // the terminal is a caller on a board's socket
  bool telnetLine = false;    // that socket speaks telnet
  door::TelnetState telnet;   // the protocol on that socket
  bool sizeFromLine = false;  // the caller has told the window's size over the line
  door::TimeLimits limits;    // the caller's idle limit and time left
  bool timeUp = false;        // the caller's time is out: the next wait for a key ends the run
  // Esc under the notice of a terminal too small: the next wait for a key ends the run too.
  bool quitUnderNotice = false;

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
inline bool Utf8() { return terminal.screen.mode.charset == Charset::Utf8; }

// Frames (frames.cpp): the devices composed on the screen state, and the bytes sent.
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
// Writes and empties bytes; a hang-up ends the program. The emergency way out (signals) is
// brought up to date with the screen state first, which already holds what the bytes do.
void Send(std::string& bytes);
void UpdateEmergencySequence();
[[noreturn]] void HangUp();
void TakeSize();
void HandleSignals();

// The character set and what goes with it (charset.cpp).
// Whether the terminal is drawn in UTF-8: the probe's answer, or while that is out the locale's.
bool Utf8Charset(ProbedCharset charset);
// At start: the probe's answer, or the locale's guess. probeScreenUp: the probe's alternate
// screen is up while the character set's answer is still out, and stays the program's.
void ChooseCharset(ProbedCharset charset, bool probeScreenUp = false);
void TakeLateAnswer(const CursorReport& report);  // an answer after the start: switch, redraw
// Whether the answers to the questions about the colours may still come: they come before the
// probe character's answer (a terminal answers in order).
void ExpectColourAnswers();
// An answer that tells the terminal's colours: where they are more than those drawn in, the
// whole screen is to be drawn anew in them (true).
bool TakeColourAnswer(ColourDepth depth);

// Input (input_pump.cpp).
void Feed(const uint8_t* bytes, std::size_t count, std::vector<InputEvent>& events);
void TakeEvents(std::vector<InputEvent>& events);
// Waits up to timeoutMs (-1: no limit) for input or a signal, or for alsoFd to become readable
// (true when it has).
bool Pump(int timeoutMs, int alsoFd = -1);

// A board's door (door_line.cpp).
// The connected socket of a socket door as the terminal. telnet: the door's options offered,
// and the caller's window size and terminal type waited for (a round trip, at most
// NegotiationMs); else plain data, the board speaking telnet with the caller itself.
void TakeSocketLine(int socket, bool telnet);
// The door log's file (door/door_log.h), -1 for none, and what its line says of the caller.
void SetDoorLog(int fd, unsigned node, std::string_view handle);
// A form's report has gone into KSL.APP or its spool (for the door log).
void CountSavedForm();
// A board's caller is told on a line of its own why the door ended the session (after the screen
// is given back).
void SayParting(std::string_view why);
// Every end of a run: the door log's line, then exit.
[[noreturn]] void EndRun(int exitCode);
void SetSessionLimits(uint32_t idleSeconds, std::optional<uint32_t> secondsLeft);
// timeoutMs (-1: none), cut to what falls due next of the session's limits.
int LimitTimeout(int timeoutMs);
// After a wait: input restarts the idle count; what has fallen due is done (a note shown or
// taken back, the end for want of input, or timeUp).
void ServeLimits(bool input);

}  // namespace term
