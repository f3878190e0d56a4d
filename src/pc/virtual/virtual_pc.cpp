// The virtual PC: every device of the seam as plain state that tests set and read.
#include "pc/virtual/virtual_pc.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <stdexcept>

#include "pc/video_ram.h"

namespace vpc {
namespace {

struct ScriptItem {
  bool isMouse;
  uint8_t code;
  uint16_t x, y, buttons;
};

struct Machine {
  uint16_t equipment = 0x0020;
  pc::Date date{2005, 5, 5, 4};
  uint8_t cursorStart = 6, cursorEnd = 7, cursorColumn = 0, cursorRow = 0;
  std::deque<ScriptItem> script;
  int idlePollLimit = 100, idlePolls = 0;
  MouseState mouse{true, false, 320, 100, 0};
  uint64_t now = 0;
  std::function<void(uint16_t)> onSleep;
  std::function<void()> onKeyRead;
  std::vector<Tone> tones;
  bool toneOn = false;
  int bells = 0;
  std::size_t freeMemory = std::numeric_limits<std::size_t>::max() / 2, allocated = 0;
  std::map<void*, std::size_t> blocks;  // owned by the machine: a reset frees them
  std::vector<std::string> log;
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
    machine.mouse.x = item.x;
    machine.mouse.y = item.y;
    machine.mouse.buttons = item.buttons;
    machine.script.pop_front();
  }
}

uint16_t ActiveSegment() {
  return (machine.equipment & 0x30) == 0x30 ? pc::MonochromeSegment : pc::ColourSegment;
}

}  // namespace

void Reset() {
  for (const auto& [block, size] : machine.blocks) std::free(block);
  machine = Machine{};
  pc::ClearVideoRam(0x07);
}

void SetEquipment(uint16_t word) { machine.equipment = word; }
void SetDate(pc::Date date) { machine.date = date; }
void SetFreeMemory(std::size_t bytes) { machine.freeMemory = bytes; }
std::size_t AllocatedBytes() { return machine.allocated; }

void PushKeys(std::string_view codes) {
  for (char c : codes) PushKey(static_cast<uint8_t>(c));
}
void PushKey(uint8_t code) { machine.script.push_back({false, code, 0, 0, 0}); }
void PushExtended(uint8_t scanCode) {
  PushKey(0);
  PushKey(scanCode);
}
void PushMouse(uint16_t x, uint16_t y, uint16_t buttons) {
  machine.script.push_back({true, 0, x, y, buttons});
}
void SetIdlePolls(int polls) { machine.idlePollLimit = polls; }
std::size_t KeysLeft() {
  std::size_t n = 0;
  for (const ScriptItem& item : machine.script) n += item.isMouse ? 0 : 1;
  return n;
}

void SetMouseInstalled(bool installed) { machine.mouse.installed = installed; }
MouseState Mouse() { return machine.mouse; }

uint64_t NowMs() { return machine.now; }
void OnSleep(std::function<void(uint16_t)> hook) { machine.onSleep = std::move(hook); }
void OnKeyRead(std::function<void()> hook) { machine.onKeyRead = std::move(hook); }
const std::vector<Tone>& Tones() { return machine.tones; }
int Bells() { return machine.bells; }

uint8_t CursorStart() { return machine.cursorStart; }
uint8_t CursorEnd() { return machine.cursorEnd; }
bool CursorVisible() { return (machine.cursorStart & 0x60) == 0 && machine.cursorStart < 14; }
uint8_t CursorColumn() { return machine.cursorColumn + 1; }
uint8_t CursorRow() { return machine.cursorRow + 1; }

uint8_t CharAt(int column, int row) {
  return pc::VisiblePage(ActiveSegment())[(row - 1) * 160 + (column - 1) * 2];
}
uint8_t AttrAt(int column, int row) {
  return pc::VisiblePage(ActiveSegment())[(row - 1) * 160 + (column - 1) * 2 + 1];
}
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
  const uint8_t* page = pc::VisiblePage(ActiveSegment());
  return std::vector<uint8_t>(page, page + pc::PageBytes);
}

const std::vector<std::string>& Log() { return machine.log; }

}  // namespace vpc

namespace pc {

using vpc::machine;

uint16_t BiosEquipment() { return machine.equipment; }

void BiosSetCursorShape(uint8_t start, uint8_t end) {
  machine.cursorStart = start;
  machine.cursorEnd = end;
  vpc::Note("shape " + vpc::Hex(start) + " " + vpc::Hex(end));
}
void BiosSetCursorPosition(uint8_t column, uint8_t row) {
  machine.cursorColumn = column;
  machine.cursorRow = row;
}
void BiosGetCursorPosition(uint8_t& column, uint8_t& row) {
  column = machine.cursorColumn;
  row = machine.cursorRow;
}

bool KeyWaiting() {
  vpc::ApplyMouseEvents();
  if (!machine.script.empty()) {
    machine.idlePolls = 0;
    return true;
  }
  if (++machine.idlePolls > machine.idlePollLimit) throw vpc::ScriptEnded{};
  return false;
}

uint8_t ReadKeyCode() {
  if (machine.onKeyRead) machine.onKeyRead();
  vpc::ApplyMouseEvents();
  if (machine.script.empty()) throw vpc::ScriptEnded{};
  uint8_t code = machine.script.front().code;
  machine.script.pop_front();
  vpc::ApplyMouseEvents();
  return code;
}

void MouseInterrupt(MouseRegisters& r) {
  vpc::MouseState& m = machine.mouse;
  if (!m.installed) return;
  switch (r.ax) {
    case 0:
      r.ax = 0xFFFF;
      r.bx = 2;
      m.visible = false;
      m.x = 320;
      m.y = 100;
      vpc::Note("mouse reset");
      break;
    case 1:
      m.visible = true;
      vpc::Note("mouse show");
      break;
    case 2:
      m.visible = false;
      vpc::Note("mouse hide");
      break;
    case 3:
      r.bx = m.buttons;
      r.cx = m.x;
      r.dx = m.y;
      break;
    case 4:
      m.x = r.cx > 639 ? 639 : r.cx;
      m.y = r.dx > 199 ? 199 : r.dx;
      vpc::Note("mouse setpos " + std::to_string(r.cx) + " " + std::to_string(r.dx));
      break;
  }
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
