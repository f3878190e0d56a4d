// The terminal PC's session: the state that its frames, its input and its devices share, and
// the operations between them. Used by the terminal PC's own files only.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/terminal/input_decoder.h"
#include "pc/terminal/mouse_driver.h"
#include "pc/terminal/renderer.h"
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

struct Terminal {
  RenderMode mode;
  bool alternateScreen = false;  // the program's screen is up on a UTF-8 terminal
  bool userScreen = false;       // the user's screen is back (closing)
  bool given = false;            // the terminal is in raw mode, ours
  bool ending = false;
  int columns = 80, rows = 25;
  bool noticeShown = false;
  TerminalState shown;
  LastFrame last;
  std::string pending;  // bytes that go out with the next frame
  DecoderState* decoder = nullptr;
  std::deque<uint8_t> keys;
  bool secondCodeNext = false, dropSecondCode = false;  // an extended key's pair, kept or dropped whole
  MouseDriver mouse;
  int pointerColumn = -1, pointerRow = -1;
  uint16_t equipment = 0x0020;
  uint8_t cursorStart = 6, cursorEnd = 7, cursorColumn = 0, cursorRow = 0;
  uint8_t startColumn = 0, startRow = 0;  // cursor at start, 0-based, within 80 x 25
  int realStartColumn = 0, realStartRow = 0;
  bool toneOn = false;
  int lateReports = 0;  // probe answers that may still come in over a slow line
};

extern Terminal terminal;

inline uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
inline bool Utf8() { return terminal.mode.charset == Charset::Utf8; }
inline uint16_t ActiveSegment() {
  return (terminal.equipment & 0x30) == 0x30 ? pc::MonochromeSegment : pc::ColourSegment;
}

// Frames (frames.cpp).
void ForgetShown();  // nothing is known of what the terminal shows: the next frame draws all
// Brings the terminal up to date. programScreen: show the program's page as it is, on the
// terminal's own screen (a halt that leaves the program's last screen, as on a PC).
void Present(bool programScreen = false);
void Redraw();  // the whole screen anew (after a resize)

// Taking and giving back the terminal (lifecycle.cpp).
void EnterScreen();  // the screen modes of a running program, also after a stop
void GiveBack(bool drain);
void UpdateEmergencySequence();
void Send(std::string& bytes);  // writes and empties bytes; a hang-up ends the program
[[noreturn]] void HangUp();
void TakeSize();
void HandleSignals();

// Input (input_pump.cpp).
void Feed(const uint8_t* bytes, std::size_t count, std::vector<InputEvent>& events);
void TakeEvents(std::vector<InputEvent>& events);
void Pump(int timeoutMs);  // waits up to timeoutMs (-1: no limit) for input or a signal

}  // namespace term
