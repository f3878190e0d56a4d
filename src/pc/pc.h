// The emulated PC: the one door between the program and the machine it runs on.
// Exactly one implementation is linked per executable: the terminal PC or the virtual PC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pc {

// Text video memory. The window B000:0000-BFFFF is one 64 KiB area, as on a PC:
// B800:0000 is the same byte as B000:8000. The visible 80 x 25 page starts at offset 0
// of the adapter's segment.
inline constexpr uint16_t MonochromeSegment = 0xB000;
inline constexpr uint16_t ColourSegment = 0xB800;
void VideoWrite(uint16_t segment, uint16_t offset, const uint8_t* source, uint16_t count);
void VideoRead(uint16_t segment, uint16_t offset, uint8_t* target, uint16_t count);

// BIOS interrupt 11h: the equipment word. Bits 4-5 = 11b is an 80 x 25 monochrome adapter.
uint16_t BiosEquipment();

// BIOS interrupt 10h, function 01h: start and end scan line of the hardware cursor.
void BiosSetCursorShape(uint8_t start, uint8_t end);
// The hardware cursor position, 0-based column and row of page 0 (functions 02h/03h).
void BiosSetCursorPosition(uint8_t column, uint8_t row);
void BiosGetCursorPosition(uint8_t& column, uint8_t& row);

// The keyboard. An extended key arrives as 0 followed by its PC scan code.
bool KeyWaiting();
uint8_t ReadKeyCode();  // waits for a code

// Thrown by KeyWaiting, ReadKeyCode and a mouse state read once the time that a board has
// given its caller is out: the program ends as a quit does. Never thrown while a file's lock is
// waited for, so never in the middle of a save.
struct TimeIsUp {};

// Mouse driver, interrupt 33h, functions 0-4 (AX). Coordinates are pixels, 8 x 8 a text cell.
enum MouseFunction : uint16_t {
  MouseResetDriver = 0,  // answers AX = FFFFh when installed, BX = buttons; hides the pointer
  MouseShowPointer = 1,
  MouseHidePointer = 2,  // also forgets the presses kept for the next state read
  MouseReadState = 3,    // BX = buttons down now or pressed since the last read or hide
                         // (bit 0 left), CX = x, DX = y
  MouseSetPosition = 4,  // CX = x, DX = y
};
struct MouseRegisters {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
void MouseInterrupt(MouseRegisters& registers);

// The PC speaker, and the bell that the BIOS teletype output sounds for code 7.
void SpeakerOn(uint16_t hertz);
void SpeakerOff();
void Bell();

// The clock.
struct Date {
  uint16_t year = 0;  // four digits
  uint8_t month = 0;  // 1-12
  uint8_t day = 0;    // 1-31
  uint8_t weekday = 0;
};
Date Today();
void Sleep(uint16_t milliseconds);

// DOS memory: a block, or nullptr when the request is refused.
void* AllocateBlock(std::size_t size);
void FreeBlock(void* block, std::size_t size);

// An exclusive lock (flock) on an open file of the program's, waited for while another
// process holds it. The PC goes on meanwhile: note stands on its screen as a line of its own,
// its signals and hang-ups are handled, and keys typed during the wait are dropped. False
// after milliseconds with the lock still held (errno EWOULDBLOCK), or when the file cannot be
// locked (errno says why).
bool LockFile(int descriptor, std::string_view note, uint32_t milliseconds);
// A note of the PC's own, shown as the lock wait's note is, that stays until the next key is
// read (the key itself acts as ever), so that the user cannot miss what it says.
void ShowNote(std::string_view note);
// A line for the sysop on standard error, where that is not the user's own screen (a board's
// log): what the program did that the sysop must mend.
void TellSysop(std::string_view line);

// Ending the program. Halt ends it with an exit code; HaltWithReport first shows the report
// where the user can still read it after the program has ended.
[[noreturn]] void Halt(int exitCode);
[[noreturn]] void HaltWithReport(int exitCode, std::string_view report);

}  // namespace pc
