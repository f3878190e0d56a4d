// The input decoder's plain text: printable bytes, the control codes that are keys (Enter,
// Backspace, Ctrl+@) and the one line end that CR, LF and CR LF each make.
#include "common/key_codes.h"
#include "pc/terminal/input/decoder_parts.h"

namespace term::decoder {

// A byte of plain text (ASCII or, from a code page 437 terminal, any byte but ESC).
void TextByte(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  bool lineEndTail = s.afterCr && nowMs - s.crMs < s.options.sequenceTimeoutMs;
  s.afterCr = false;
  switch (b) {
    case 0x0D:
      s.afterCr = true;
      s.crMs = nowMs;
      Key(events, KeyEnter);
      return;
    case 0x0A:
      if (!lineEndTail) Key(events, KeyEnter);
      return;
    case 0x00:
      if (!lineEndTail && !s.inPaste) {
        Key(events, 0);
        Key(events, keys::ScanCtrlAt);
      }
      return;
    case 0x08:
    case 0x7F: Key(events, KeyBackspace); return;
    default: Key(events, b); return;
  }
}

void GroundStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  if (b == Esc) {
    s.afterCr = false;
    Begin(s, Phase::Escape, nowMs);
    return;
  }
  if (b < 0x80) {
    TextByte(s, events, b, nowMs);
    return;
  }
  s.afterCr = false;
  Utf8Lead(s, b, nowMs);
  // From a code page 437 terminal, a byte that leads no UTF-8 character is one of its own.
  if (s.phase == Phase::Ground && !s.options.utf8) Key(events, b);
}

}  // namespace term::decoder
