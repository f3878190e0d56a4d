// The input decoder's mouse reports: SGR (ESC [ < b ; x ; y M or m), urxvt's decimal form and
// X10's raw bytes, to the cell and the buttons now held.
#include <algorithm>

#include "pc/terminal/input/decoder_parts.h"

namespace term::decoder {
namespace {

uint16_t Clamp(uint32_t v, uint16_t high) { return static_cast<uint16_t>(std::clamp<uint32_t>(v, 1, high)); }

uint16_t ButtonBit(uint32_t b) {
  switch (b & 3) {
    case 0: return 1;  // left
    case 1: return 4;  // middle
    case 2: return 2;  // right
    default: return 0;
  }
}

// The buttons held after a report of button byte b.
uint16_t ButtonsAfter(uint16_t held, uint32_t b, Ending ending) {
  if (b & 64) return held;     // wheel (64/65) and the extra buttons (128 and up) change no held button
  if ((b & 3) == 3) return 0;  // all up; X10 and urxvt do not say which button went up
  if (ending == Ending::SgrRelease && !(b & 32)) return static_cast<uint16_t>(held & ~ButtonBit(b));
  return static_cast<uint16_t>(held | ButtonBit(b));
}

}  // namespace

void MouseEvent(DecoderState& s, Events& events, uint32_t b, uint32_t x, uint32_t y, Ending ending) {
  if (s.inPaste) return;
  s.buttons = ButtonsAfter(s.buttons, b, ending);
  InputEvent e;
  e.kind = InputEvent::Mouse;
  e.column = Clamp(x, 80);
  e.row = Clamp(y, 25);
  e.buttons = s.buttons;
  events.push_back(e);
}

// ESC [ M and three raw bytes, each offset by 32; any value may come, so none is read as text.
void X10MouseStep(DecoderState& s, Events& events, uint8_t b, uint64_t) {
  s.buffer[s.length++] = b;
  if (s.length < 3) return;
  const std::size_t mark = events.size();
  if (s.buffer[0] >= 32) {
    auto coordinate = [](uint8_t v) { return v > 32 ? static_cast<uint32_t>(v - 32) : 0u; };
    MouseEvent(s, events, s.buffer[0] - 32u, coordinate(s.buffer[1]), coordinate(s.buffer[2]), Ending::Press);
  }
  EndSequence(s, events, mark);
}

}  // namespace term::decoder
