// The keyboard buffer that both PCs fill: bounded, with extended keys kept whole.
#include "pc/keyboard_buffer.h"

namespace pc {

void TypeKey(KeyboardBuffer& keyboard, uint8_t code) {
  if (keyboard.secondCodeNext) {
    keyboard.secondCodeNext = false;
    if (!keyboard.dropSecondCode) keyboard.codes.push_back(code);
    return;
  }
  // An extended key needs room for both of its codes, or neither goes in.
  std::size_t room = code == 0 ? 2 : 1;
  keyboard.secondCodeNext = code == 0;
  keyboard.dropSecondCode = keyboard.codes.size() + room > TypeAheadLimit;
  if (!keyboard.dropSecondCode) keyboard.codes.push_back(code);
}

bool KeyBuffered(const KeyboardBuffer& keyboard) { return !keyboard.codes.empty(); }

std::size_t KeysBuffered(const KeyboardBuffer& keyboard) { return keyboard.codes.size(); }

void DropKey(KeyboardBuffer& keyboard, uint8_t code) {
  if (keyboard.secondCodeNext) {
    TypeKey(keyboard, code);
  } else if (code == 0) {
    // Dropped whole: its second code is known for one when it comes (it may be 1Bh, Esc's code).
    keyboard.secondCodeNext = true;
    keyboard.dropSecondCode = true;
  }
}

void DropKeysAfter(KeyboardBuffer& keyboard, std::size_t kept) {
  if (keyboard.codes.size() > kept) keyboard.codes.resize(kept);
  if (keyboard.secondCodeNext) keyboard.dropSecondCode = true;
}

uint8_t TakeKey(KeyboardBuffer& keyboard) {
  uint8_t code = keyboard.codes.front();
  keyboard.codes.pop_front();
  return code;
}

}  // namespace pc
