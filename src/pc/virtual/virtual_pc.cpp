// The virtual PC: every device of the seam as plain state that tests set and read.
#include "pc/virtual/virtual_pc.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <stdexcept>

#include "common/cell_offset.h"
#include "common/deadline.h"
#include "pc/bios.h"
#include "pc/keyboard_buffer.h"
#include "pc/lock_waiter.h"
#include "pc/mouse_driver.h"
#include "pc/video_ram.h"

namespace vpc {
namespace {

struct ScriptItem {
  bool isMouse;
  bool isTimeUp;
  uint8_t code;
  uint16_t x, y, buttons;
};

// The devices that the program drives, and what a test sets or observes around them.
struct Machine {
  pc::BiosState bios;
  pc::KeyboardBuffer keyboard;
  pc::MouseDriver mouse{.installed = true};
  pc::Date date{2005, 5, 5, 4};
  std::deque<ScriptItem> script;  // what is still to come from the keyboard and the mouse
  int idlePollLimit = 100, idlePolls = 0;
  bool timeUp = false;
  uint64_t now = 0;
  std::function<void(uint16_t)> onSleep;
  std::function<void()> onKeyRead;
  std::function<void()> onKeyPoll;
  std::vector<Tone> tones;
  bool toneOn = false;
  int bells = 0;
  std::size_t freeMemory = std::numeric_limits<std::size_t>::max() / 2, allocated = 0;
  std::map<void*, std::size_t> blocks;  // owned by the machine: a reset frees them
  std::vector<std::string> log;
  uint32_t lockPatienceMs = std::numeric_limits<uint32_t>::max();
};

Machine machine;

void Note(std::string event) { machine.log.push_back(std::move(event)); }

std::string Hex(unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", value);
  return buffer;
}

// Mouse states at the head of the script take effect as the keyboard reaches them.
void ApplyMouseEvents() {
  while (!machine.script.empty() && machine.script.front().isMouse) {
    const ScriptItem& item = machine.script.front();
    pc::ReportMouse(machine.mouse, item.x, item.y, item.buttons);
    machine.script.pop_front();
  }
}

// The script types its next key once the keyboard buffer is empty, so that each mouse state
// takes effect between the keys it stands between.
void TypeFromScript() {
  if (pc::KeyBuffered(machine.keyboard)) return;
  ApplyMouseEvents();
  if (machine.script.empty()) return;
  if (machine.script.front().isTimeUp) {
    machine.timeUp = true;
    machine.script.pop_front();
    return;
  }
  pc::TypeKey(machine.keyboard, machine.script.front().code);
  machine.script.pop_front();
}

const uint8_t* VisiblePage() { return pc::VisiblePage(pc::ActiveSegment(machine.bios)); }

}  // namespace

void Reset() {
  for (const auto& [block, size] : machine.blocks) std::free(block);
  machine = Machine{};
  pc::ClearVideoRam(0x07);
}

void SetEquipment(uint16_t word) { machine.bios.equipment = word; }
void SetDate(pc::Date date) { machine.date = date; }
void SetFreeMemory(std::size_t bytes) { machine.freeMemory = bytes; }
void SetLockPatience(uint32_t milliseconds) { machine.lockPatienceMs = milliseconds; }
std::size_t AllocatedBytes() { return machine.allocated; }

void PushKeys(std::string_view codes) {
  for (char c : codes) PushKey(static_cast<uint8_t>(c));
}
void PushKey(uint8_t code) { machine.script.push_back({false, false, code, 0, 0, 0}); }
void PushExtended(uint8_t scanCode) {
  PushKey(0);
  PushKey(scanCode);
}
void PushMouse(uint16_t x, uint16_t y, uint16_t buttons) {
  machine.script.push_back({true, false, 0, x, y, buttons});
}
void PushTimeUp() { machine.script.push_back({false, true, 0, 0, 0, 0}); }
void SetIdlePolls(int polls) { machine.idlePollLimit = polls; }
std::size_t KeysLeft() {
  std::size_t n = machine.keyboard.codes.size();
  for (const ScriptItem& item : machine.script) n += item.isMouse || item.isTimeUp ? 0 : 1;
  return n;
}

void SetMouseInstalled(bool installed) { machine.mouse.installed = installed; }
MouseState Mouse() {
  const pc::MouseDriver& m = machine.mouse;
  return MouseState{m.installed, m.visible, m.x, m.y, m.held};
}

uint64_t NowMs() { return machine.now; }
void OnSleep(std::function<void(uint16_t)> hook) { machine.onSleep = std::move(hook); }
void OnKeyRead(std::function<void()> hook) { machine.onKeyRead = std::move(hook); }
void OnKeyPoll(std::function<void()> hook) { machine.onKeyPoll = std::move(hook); }
const std::vector<Tone>& Tones() { return machine.tones; }
int Bells() { return machine.bells; }

uint8_t CursorStart() { return machine.bios.cursorStart; }
uint8_t CursorEnd() { return machine.bios.cursorEnd; }
bool CursorVisible() { return pc::CursorShown(machine.bios); }
uint8_t CursorColumn() { return machine.bios.cursorColumn + 1; }
uint8_t CursorRow() { return machine.bios.cursorRow + 1; }

uint8_t CharAt(int column, int row) { return VisiblePage()[CellOffset(column, row)]; }
uint8_t AttrAt(int column, int row) { return VisiblePage()[CellOffset(column, row) + 1]; }
std::string RowText(int row, int fromColumn, int toColumn) {
  std::string text;
  for (int column = fromColumn; column <= toColumn; ++column) text += static_cast<char>(CharAt(column, row));
  return text;
}
void Poke(uint16_t segment, uint16_t offset, uint8_t value) { pc::VideoWrite(segment, offset, &value, 1); }
uint8_t Peek(uint16_t segment, uint16_t offset) {
  uint8_t value = 0;
  pc::VideoRead(segment, offset, &value, 1);
  return value;
}
std::vector<uint8_t> Page() {
  const uint8_t* page = VisiblePage();
  return std::vector<uint8_t>(page, page + pc::PageBytes);
}

const std::vector<std::string>& Log() { return machine.log; }

}  // namespace vpc

namespace pc {

using vpc::machine;

uint16_t BiosEquipment() { return machine.bios.equipment; }

void BiosSetCursorShape(uint8_t start, uint8_t end) {
  SetCursorShape(machine.bios, start, end);
  vpc::Note("shape " + vpc::Hex(start) + " " + vpc::Hex(end));
}
void BiosSetCursorPosition(uint8_t column, uint8_t row) { SetCursorPosition(machine.bios, column, row); }
void BiosGetCursorPosition(uint8_t& column, uint8_t& row) { GetCursorPosition(machine.bios, column, row); }

bool KeyWaiting() {
  if (machine.onKeyPoll) machine.onKeyPoll();
  vpc::TypeFromScript();
  if (machine.timeUp) throw TimeIsUp{};
  if (KeyBuffered(machine.keyboard)) {
    machine.idlePolls = 0;
    return true;
  }
  if (++machine.idlePolls > machine.idlePollLimit) throw vpc::ScriptEnded{};
  return false;
}

uint8_t ReadKeyCode() {
  if (machine.onKeyRead) machine.onKeyRead();
  vpc::TypeFromScript();
  if (machine.timeUp) throw TimeIsUp{};
  if (!KeyBuffered(machine.keyboard)) throw vpc::ScriptEnded{};
  uint8_t code = TakeKey(machine.keyboard);
  // The mouse states right after the key take effect with it.
  vpc::ApplyMouseEvents();
  return code;
}

void MouseInterrupt(MouseRegisters& r) {
  // The log names the calls that reach a driver.
  if (machine.mouse.installed) {
    switch (r.ax) {
      case MouseResetDriver: vpc::Note("mouse reset"); break;
      case MouseShowPointer: vpc::Note("mouse show"); break;
      case MouseHidePointer: vpc::Note("mouse hide"); break;
      case MouseSetPosition:
        vpc::Note("mouse setpos " + std::to_string(r.cx) + " " + std::to_string(r.dx));
        break;
      default: break;
    }
  }
  CallMouseDriver(machine.mouse, r);
}

void SpeakerOn(uint16_t hertz) {
  machine.tones.push_back({machine.now, hertz, 0});
  machine.toneOn = true;
  vpc::Note("tone " + std::to_string(hertz));
}
void SpeakerOff() {
  if (machine.toneOn) machine.tones.back().durationMs = machine.now - machine.tones.back().startMs;
  machine.toneOn = false;
  vpc::Note("notone");
}
void Bell() {
  ++machine.bells;
  vpc::Note("bell");
}

Date Today() { return machine.date; }

void Sleep(uint16_t milliseconds) {
  vpc::Note("sleep " + std::to_string(milliseconds));
  if (machine.onSleep) machine.onSleep(milliseconds);
  machine.now += milliseconds;
}

bool LockFile(int descriptor, std::string_view note, uint32_t milliseconds) {
  // Real time: another process holds the lock. The clock moves on by the time waited, and by
  // all of the time asked for when the test's patience ran out first.
  bool waited = false;
  uint64_t start = 0;
  const bool locked = TakeLock(
      descriptor, std::min(milliseconds, machine.lockPatienceMs),
      [&] {
        waited = true;
        vpc::Note("lockwait " + std::string(note));
        start = ClockMs();
      },
      [](const LockWaiter& waiter, int msLeft) {
        pollfd fd{waiter.ready, POLLIN, 0};
        return ::poll(&fd, 1, msLeft) > 0;
      });
  if (!waited) return locked;
  const int error = errno;
  machine.now += locked ? ClockMs() - start : milliseconds;
  vpc::Note(locked ? "locked" : "lock timeout");
  errno = error;
  return locked;
}

void ShowNote(std::string_view note) { vpc::Note("note " + std::string(note)); }
void TellSysop(std::string_view line) { vpc::Note("sysop " + std::string(line)); }

void* AllocateBlock(std::size_t size) {
  if (size > machine.freeMemory) return nullptr;
  machine.freeMemory -= size;
  machine.allocated += size;
  void* block = std::malloc(size);
  machine.blocks[block] = size;
  return block;
}
// DOS gives back what it is told to: a size other than the one taken is a fault of the caller.
void FreeBlock(void* block, std::size_t size) {
  auto it = machine.blocks.find(block);
  if (it == machine.blocks.end()) throw std::logic_error("FreeBlock: not an allocated block");
  if (it->second != size) throw std::logic_error("FreeBlock: size differs from the allocation");
  machine.blocks.erase(it);
  machine.freeMemory += size;
  machine.allocated -= size;
  std::free(block);
}

void Halt(int exitCode) {
  vpc::Note("halt " + std::to_string(exitCode));
  throw vpc::Halted{exitCode, ""};
}
void HaltWithReport(int exitCode, std::string_view report) {
  vpc::Note("halt " + std::to_string(exitCode));
  throw vpc::Halted{exitCode, std::string(report)};
}

}  // namespace pc
