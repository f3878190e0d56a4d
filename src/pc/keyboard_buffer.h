// The keyboard buffer that both PCs fill: bounded, and an extended key's two codes are kept
// or dropped together. Pure state, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace pc {

// Type-ahead beyond this is dropped, as a PC's keyboard buffer drops keys when full. It holds
// more than all the fields of a form, so a pasted answer always arrives whole, while a huge
// paste cannot keep the program busy with refused keys long after it has ended.
inline constexpr std::size_t TypeAheadLimit = 512;

struct KeyboardBuffer {
  std::deque<uint8_t> codes;
  bool secondCodeNext = false;  // the last code typed was 0: its scan code comes next
  bool dropSecondCode = false;  // and goes where the 0 went, into the buffer or away
};

// A code arrives from the keyboard; it is dropped when the buffer is full.
void TypeKey(KeyboardBuffer& keyboard, uint8_t code);
bool KeyBuffered(const KeyboardBuffer& keyboard);
// Takes the oldest code; the buffer must hold one.
uint8_t TakeKey(KeyboardBuffer& keyboard);
std::size_t KeysBuffered(const KeyboardBuffer& keyboard);

// A code that arrives while the program cannot see what it would act on: dropped, but for the
// second code of an extended key whose first went in, which goes with it (that of one whose
// first was dropped goes too, and secondCodeNext says it is coming).
void DropKey(KeyboardBuffer& keyboard, uint8_t code);
// Drops the codes typed after the first kept ones; an extended key whose first code is among
// them loses its second code too, when it comes.
void DropKeysAfter(KeyboardBuffer& keyboard, std::size_t kept);

}  // namespace pc
