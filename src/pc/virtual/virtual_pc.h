// The virtual PC for tests: scripted keys and mouse, a settable clock and equipment word,
// inspectable video memory, and halts and beeps that a test observes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"

namespace vpc {

// Thrown by pc::Halt and pc::HaltWithReport.
struct Halted {
  int exitCode;
  std::string report;
};
// Thrown when the program waits for a key after the script has run out.
struct ScriptEnded {};

// Power on: video memory blank in 07h, cursor at the top left with the colour shape,
// colour equipment, 5 May 2005, clock at 0, empty script, mouse driver installed.
void Reset();

void SetEquipment(uint16_t word);
void SetDate(pc::Date date);
// Free DOS memory; a larger block is refused. Unlimited after Reset, which also frees the
// blocks still taken. Giving a block back with another size than it was taken with throws
// std::logic_error.
void SetFreeMemory(std::size_t bytes);
std::size_t AllocatedBytes();
// A lock wait (pc::LockFile) lasts at most this long in real time, whatever time the program
// gives it; after Reset, the program's own time.
void SetLockPatience(uint32_t milliseconds);

// The script. Keys are delivered in order; a mouse state takes effect when the keyboard
// reaches it in the script, and stays until the next one.
void PushKeys(std::string_view codes);
void PushKey(uint8_t code);
void PushExtended(uint8_t scanCode);
void PushMouse(uint16_t x, uint16_t y, uint16_t buttons);  // pixels
// The caller's time runs out when the keyboard reaches this point of the script: the next key
// wait or poll, and every one after it, throws pc::TimeIsUp.
void PushTimeUp();
// A key poll that finds the script empty answers false this many times, then ends the run.
void SetIdlePolls(int polls);
std::size_t KeysLeft();
// Called at every key read, before the code is taken from the script (for checks that must
// hold whenever the program waits for input).
void OnKeyRead(std::function<void()> hook);
// Called at every key poll, before the script is looked at.
void OnKeyPoll(std::function<void()> hook);

void SetMouseInstalled(bool installed);
struct MouseState {
  bool installed, visible;
  uint16_t x, y, buttons;  // buttons: those held in the last state the script set
};
MouseState Mouse();

// The clock: sleeping advances it without waiting.
uint64_t NowMs();
// Called at the start of every sleep, before the clock advances.
void OnSleep(std::function<void(uint16_t milliseconds)> hook);

struct Tone {
  uint64_t startMs;
  uint16_t hertz;
  uint64_t durationMs;
};
const std::vector<Tone>& Tones();
int Bells();

// Hardware cursor.
uint8_t CursorStart();
uint8_t CursorEnd();
bool CursorVisible();    // start line within a character cell
uint8_t CursorColumn();  // 1-based, absolute
uint8_t CursorRow();

// The visible page of the adapter that the equipment word selects (1-based positions).
uint8_t CharAt(int column, int row);
uint8_t AttrAt(int column, int row);
std::string RowText(int row, int fromColumn = 1, int toColumn = 80);
// Any segment, for presets and checks.
void Poke(uint16_t segment, uint16_t offset, uint8_t value);
uint8_t Peek(uint16_t segment, uint16_t offset);
std::vector<uint8_t> Page();

// Events in order: "shape 14 00", "sleep 2500", "tone 150", "notone", "bell", "halt 0",
// "lockwait <note>" then "locked" or "lock timeout", "note <note>" (ShowNote),
// "mouse reset|show|hide|setpos 415 31".
const std::vector<std::string>& Log();

}  // namespace vpc
