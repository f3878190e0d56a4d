// The terminal input decoder: xterm, Linux console and ANSI-BBS key sequences, SGR/X10/urxvt
// mouse reports, cursor-position answers and UTF-8 or code page 437 text, to PC key codes.

// Choices that a caller may want to know:
// - CR, LF and CR LF are all one Enter (13): LF (or NUL, which telnet sends after a bare CR)
//   right after a CR (within the sequence timeout, so a line end split over two reads still
//   counts once) is the second half of that line end.
// - The sequence timeout runs from the ESC [ or ESC O, not from the last byte; a sequence that
//   has not ended by then is dropped whole, and what follows is read afresh.
// - NUL alone is Ctrl+@, which a PC delivers as the extended key 0, 03h.
// - ESC followed by a byte that starts no sequence (xterm's Alt+key) is Esc, then that key.
// - A UTF-8 character whose code page 437 byte is a control code (☺ ◘ ○ ◙ ← ⌂ ...) is dropped,
//   so that typing or pasting a glyph never acts as Backspace, Enter or Esc.
// - Inside a bracketed paste only text gets through: Esc, key sequences and mouse reports in
//   the pasted text are dropped. A paste whose end marker never comes ends after a second of
//   silence, so a lost marker cannot swallow Esc for good.
// - Mouse coordinates out of range are clamped to the 80 x 25 screen (so no press or release is
//   lost); reports with missing or extra fields are dropped. A motion report with no button
//   says no button is held, which heals a release that got lost. The UTF-8 coordinate form
//   (mode 1005) is not read: it cannot be told from X10 with raw high bytes, and SGR is asked for.
#include "pc/terminal/input_decoder.h"

#include <algorithm>

#include "common/cp437.h"

namespace term {
namespace {

enum class Phase : uint8_t {
  Ground,
  Escape,     // ESC seen, waiting to know whether a sequence follows
  Csi,        // ESC [ and the parameter bytes so far
  Ss3,        // ESC O and the parameter bytes so far
  LinuxFKey,  // ESC [ [ (Linux console F1-F5)
  X10Mouse,   // ESC [ M and up to three raw bytes
  Discard,    // an over-long CSI: swallowed up to its final byte
  Utf8,       // a UTF-8 lead byte and some continuation bytes
};

// Long enough for any report this decoder knows (ESC[<66;65535;65535M is 18); anything longer
// is junk.
constexpr std::size_t kMaxSequence = 32;
constexpr uint32_t kMaxNumber = 65535;
constexpr int kMaxParams = 4;

constexpr uint8_t kEsc = 0x1B;

// PC scan codes of the extended keys.
enum Scan : uint8_t {
  ScanShiftTab = 0x0F,
  ScanF1 = 0x3B,
  ScanF2 = 0x3C,
  ScanF3 = 0x3D,
  ScanF4 = 0x3E,
  ScanF5 = 0x3F,
  ScanF6 = 0x40,
  ScanF7 = 0x41,
  ScanF8 = 0x42,
  ScanF9 = 0x43,
  ScanF10 = 0x44,
  ScanHome = 0x47,
  ScanUp = 0x48,
  ScanPgUp = 0x49,
  ScanLeft = 0x4B,
  ScanRight = 0x4D,
  ScanEnd = 0x4F,
  ScanDown = 0x50,
  ScanPgDn = 0x51,
  ScanInsert = 0x52,
  ScanDelete = 0x53,
  ScanF11 = 0x85,
  ScanF12 = 0x86,
};

struct Params {
  uint32_t value[kMaxParams] = {};
  bool present[kMaxParams] = {};
  int count = 0;       // 0 for no parameter bytes at all; "1;" is two, the second missing
  uint8_t prefix = 0;  // a private marker before the numbers: '<', '?', '>' or '='
  bool valid = true;   // false: intermediates, sub-parameters, too many fields
};

}  // namespace

struct DecoderState {
  DecoderOptions options;
  Phase phase = Phase::Ground;
  uint64_t phaseStartMs = 0;  // when the ESC, the introducer or the UTF-8 lead byte came
  uint8_t buffer[kMaxSequence] = {};
  std::size_t length = 0;

  // The UTF-8 character being read.
  char32_t utf8Value = 0;
  uint8_t utf8Missing = 0;
  uint8_t utf8Low = 0x80, utf8High = 0xBF;  // the range of the next continuation byte

  bool afterCr = false;
  uint64_t crMs = 0;
  bool inPaste = false;
  uint64_t lastInputMs = 0;
  bool expectCursorReport = false;
  uint16_t buttons = 0;
};

namespace {

void Key(std::vector<InputEvent>& events, uint8_t code) {
  InputEvent e;
  e.kind = InputEvent::Key;
  e.code = code;
  events.push_back(e);
}

// Keys that come from sequences; pasted text that happens to hold one is not a key press.
void Extended(DecoderState& s, std::vector<InputEvent>& events, uint8_t scan) {
  if (s.inPaste) return;
  Key(events, 0);
  Key(events, scan);
}

void SequenceKey(DecoderState& s, std::vector<InputEvent>& events, uint8_t code) {
  if (!s.inPaste) Key(events, code);
}

void ToGround(DecoderState& s) {
  s.phase = Phase::Ground;
  s.length = 0;
}

void Begin(DecoderState& s, Phase phase, uint64_t nowMs) {
  s.phase = phase;
  s.phaseStartMs = nowMs;
  s.length = 0;
}

uint64_t Deadline(const DecoderState& s) {
  switch (s.phase) {
    case Phase::Ground: return 0;
    case Phase::Escape: return s.phaseStartMs + s.options.escapeDelayMs;
    default: return s.phaseStartMs + s.options.sequenceTimeoutMs;
  }
}

Params ParseParams(const uint8_t* bytes, std::size_t length) {
  Params p;
  std::size_t i = 0;
  if (length > 0 && bytes[0] >= '<' && bytes[0] <= '?') p.prefix = bytes[i++];
  if (i == length) return p;
  p.count = 1;
  for (; i < length; ++i) {
    uint8_t b = bytes[i];
    int k = p.count - 1;
    if (b >= '0' && b <= '9') {
      p.value[k] = std::min<uint32_t>(p.value[k] * 10 + (b - '0'), kMaxNumber);
      p.present[k] = true;
    } else if (b == ';') {
      if (p.count == kMaxParams) {
        p.valid = false;
        return p;
      }
      ++p.count;
    } else {
      p.valid = false;  // ':' sub-parameters, a second private marker, intermediates
      return p;
    }
  }
  return p;
}

// Plain or xterm-modified (1;mod) form of a key that takes no number of its own.
bool PlainOrModified(const Params& p) {
  if (p.prefix != 0) return false;
  if (p.count == 0) return true;
  return p.count == 2 && (!p.present[0] || p.value[0] == 1);
}

uint16_t Clamp(uint32_t v, uint16_t high) { return static_cast<uint16_t>(std::clamp<uint32_t>(v, 1, high)); }

uint16_t ButtonBit(uint32_t b) {
  switch (b & 3) {
    case 0: return 1;  // left
    case 1: return 4;  // middle
    case 2: return 2;  // right
    default: return 0;
  }
}

// One mouse report: b is the xterm button byte without its offset.
void MouseReport(DecoderState& s, std::vector<InputEvent>& events, uint32_t b, uint32_t x, uint32_t y,
                 bool sgrRelease) {
  if (s.inPaste) return;
  if (b & 64) {
    // Wheel (64/65) and the extra buttons (128 and up) change no held button.
  } else if (b & 32) {
    if ((b & 3) == 3)
      s.buttons = 0;
    else
      s.buttons |= ButtonBit(b);
  } else if (sgrRelease) {
    if ((b & 3) == 3)
      s.buttons = 0;
    else
      s.buttons &= ~ButtonBit(b);
  } else if ((b & 3) == 3) {
    s.buttons = 0;  // X10 and urxvt do not say which button went up
  } else {
    s.buttons |= ButtonBit(b);
  }
  InputEvent e;
  e.kind = InputEvent::Mouse;
  e.column = Clamp(x, 80);
  e.row = Clamp(y, 25);
  e.buttons = s.buttons;
  events.push_back(e);
}

void TildeKey(DecoderState& s, std::vector<InputEvent>& events, const Params& p) {
  if (p.prefix != 0 || p.count < 1 || p.count > 2 || !p.present[0]) return;
  uint32_t n = p.value[0];
  if (n == 200 && p.count == 1) {
    s.inPaste = true;
    return;
  }
  if (n == 201 && p.count == 1) {
    s.inPaste = false;
    return;
  }
  uint8_t scan = 0;
  switch (n) {
    case 1:
    case 7: scan = ScanHome; break;
    case 2: scan = ScanInsert; break;
    case 3: scan = ScanDelete; break;
    case 4:
    case 8: scan = ScanEnd; break;
    case 5: scan = ScanPgUp; break;
    case 6: scan = ScanPgDn; break;
    case 11: scan = ScanF1; break;
    case 12: scan = ScanF2; break;
    case 13: scan = ScanF3; break;
    case 14: scan = ScanF4; break;
    case 15: scan = ScanF5; break;
    case 17: scan = ScanF6; break;
    case 18: scan = ScanF7; break;
    case 19: scan = ScanF8; break;
    case 20: scan = ScanF9; break;
    case 21: scan = ScanF10; break;
    case 23: scan = ScanF11; break;
    case 24: scan = ScanF12; break;
    default: return;
  }
  Extended(s, events, scan);
}

void CursorOrF3(DecoderState& s, std::vector<InputEvent>& events, const Params& p) {
  if (p.prefix != 0) return;
  bool modifiedF3 =
      p.count == 2 && p.present[0] && p.value[0] == 1 && p.present[1] && p.value[1] >= 2 && p.value[1] <= 16;
  if (p.count == 0 || (modifiedF3 && !s.expectCursorReport)) {
    Extended(s, events, ScanF3);
    return;
  }
  if (p.count != 2 || !p.present[0] || !p.present[1] || p.value[0] == 0 || p.value[1] == 0) return;
  s.expectCursorReport = false;
  if (s.inPaste) return;
  InputEvent e;
  e.kind = InputEvent::CursorReport;
  e.row = static_cast<uint16_t>(p.value[0]);
  e.column = static_cast<uint16_t>(p.value[1]);
  events.push_back(e);
}

void DispatchCsi(DecoderState& s, std::vector<InputEvent>& events, uint8_t final) {
  Params p = ParseParams(s.buffer, s.length);
  if (!p.valid) return;
  if (p.prefix == '<') {
    if ((final == 'M' || final == 'm') && p.count == 3 && p.present[0] && p.present[1] && p.present[2])
      MouseReport(s, events, p.value[0], p.value[1], p.value[2], final == 'm');
    return;
  }
  switch (final) {
    case '~': TildeKey(s, events, p); return;
    case 'R': CursorOrF3(s, events, p); return;
    case 'M':
      // urxvt's decimal form: ESC[b;x;yM with b offset by 32.
      if (p.prefix == 0 && p.count == 3 && p.present[0] && p.present[1] && p.present[2] && p.value[0] >= 32)
        MouseReport(s, events, p.value[0] - 32, p.value[1], p.value[2], false);
      return;
    default: break;
  }
  if (!PlainOrModified(p)) return;
  switch (final) {
    case 'A': Extended(s, events, ScanUp); break;
    case 'B': Extended(s, events, ScanDown); break;
    case 'C': Extended(s, events, ScanRight); break;
    case 'D': Extended(s, events, ScanLeft); break;
    case 'H': Extended(s, events, ScanHome); break;
    case 'F':
    case 'K': Extended(s, events, ScanEnd); break;
    case 'V': Extended(s, events, ScanPgUp); break;
    case 'U': Extended(s, events, ScanPgDn); break;
    case '@': Extended(s, events, ScanInsert); break;
    case 'Z': Extended(s, events, ScanShiftTab); break;
    case 'P': Extended(s, events, ScanF1); break;
    case 'Q': Extended(s, events, ScanF2); break;
    case 'S': Extended(s, events, ScanF4); break;
    default: break;  // focus reports (I, O) and everything unknown
  }
}

void DispatchSs3(DecoderState& s, std::vector<InputEvent>& events, uint8_t final) {
  Params p = ParseParams(s.buffer, s.length);
  if (!p.valid || p.prefix != 0) return;
  switch (final) {
    case 'A': Extended(s, events, ScanUp); return;
    case 'B': Extended(s, events, ScanDown); return;
    case 'C': Extended(s, events, ScanRight); return;
    case 'D': Extended(s, events, ScanLeft); return;
    case 'H': Extended(s, events, ScanHome); return;
    case 'F': Extended(s, events, ScanEnd); return;
    case 'P': Extended(s, events, ScanF1); return;
    case 'Q': Extended(s, events, ScanF2); return;
    case 'R': Extended(s, events, ScanF3); return;
    case 'S': Extended(s, events, ScanF4); return;
    case 'M': SequenceKey(s, events, 13); return;  // keypad Enter in application mode
    default: break;
  }
  // The rest of the application keypad: ESC O j..y are * + , - . / 0..9.
  if (final >= 'j' && final <= 'y' && p.count == 0)
    SequenceKey(s, events, static_cast<uint8_t>(final - 'j' + '*'));
}

// A byte of plain text (ASCII or, from a code page 437 terminal, any byte but ESC).
void TextByte(DecoderState& s, std::vector<InputEvent>& events, uint8_t b, uint64_t nowMs) {
  bool lineEndTail = s.afterCr && nowMs - s.crMs < s.options.sequenceTimeoutMs;
  s.afterCr = false;
  switch (b) {
    case 0x0D:
      s.afterCr = true;
      s.crMs = nowMs;
      Key(events, 13);
      return;
    case 0x0A:
      if (!lineEndTail) Key(events, 13);
      return;
    case 0x00:
      if (!lineEndTail && !s.inPaste) {
        Key(events, 0);
        Key(events, 0x03);
      }
      return;
    case 0x08:
    case 0x7F: Key(events, 8); return;
    default: Key(events, b); return;
  }
}

void Utf8Lead(DecoderState& s, uint8_t b, uint64_t nowMs) {
  // Only leads of well-formed sequences: no overlong forms, surrogates or values past 10FFFFh.
  uint8_t missing = 0, low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    missing = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    missing = 2;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    missing = 3;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return;  // a stray continuation byte, C0, C1 or F5h-FFh
  }
  Begin(s, Phase::Utf8, nowMs);
  s.utf8Value = b & (0x3F >> missing);
  s.utf8Missing = missing;
  s.utf8Low = low;
  s.utf8High = high;
}

void Utf8Character(std::vector<InputEvent>& events, char32_t c) {
  int code = cp437::FromUnicode(c);
  if (code < 0x20 || code == 0x7F) return;  // none, or the glyph of a control code
  Key(events, static_cast<uint8_t>(code));
}

void Ground(DecoderState& s, std::vector<InputEvent>& events, uint8_t b, uint64_t nowMs) {
  if (b == kEsc) {
    s.afterCr = false;
    Begin(s, Phase::Escape, nowMs);
    return;
  }
  if (b < 0x80 || !s.options.utf8) {
    TextByte(s, events, b, nowMs);
    return;
  }
  s.afterCr = false;
  Utf8Lead(s, b, nowMs);
}

void Step(DecoderState& s, std::vector<InputEvent>& events, uint8_t b, uint64_t nowMs) {
  switch (s.phase) {
    case Phase::Ground: Ground(s, events, b, nowMs); return;

    case Phase::Escape:
      if (b == '[') {
        Begin(s, Phase::Csi, nowMs);
      } else if (b == 'O') {
        Begin(s, Phase::Ss3, nowMs);
      } else {
        SequenceKey(s, events, 27);
        ToGround(s);
        Ground(s, events, b, nowMs);
      }
      return;

    case Phase::Csi:
      if (s.length == 0 && b == 'M') {
        s.phase = Phase::X10Mouse;
      } else if (s.length == 0 && b == '[') {
        s.phase = Phase::LinuxFKey;
      } else if (b >= 0x20 && b <= 0x3F) {
        if (s.length == kMaxSequence)
          s.phase = Phase::Discard;
        else
          s.buffer[s.length++] = b;
      } else if (b >= 0x40 && b <= 0x7E) {
        DispatchCsi(s, events, b);
        ToGround(s);
      } else {
        // A control or non-ASCII byte cannot be part of the sequence: drop it, read the byte afresh.
        ToGround(s);
        Ground(s, events, b, nowMs);
      }
      return;

    case Phase::Ss3:
      if (b >= 0x20 && b <= 0x3F) {
        if (s.length == kMaxSequence)
          s.phase = Phase::Discard;
        else
          s.buffer[s.length++] = b;
      } else if (b >= 0x40 && b <= 0x7E) {
        DispatchSs3(s, events, b);
        ToGround(s);
      } else {
        ToGround(s);
        Ground(s, events, b, nowMs);
      }
      return;

    case Phase::LinuxFKey:
      if (b >= 'A' && b <= 'E') {
        Extended(s, events, static_cast<uint8_t>(ScanF1 + (b - 'A')));
        ToGround(s);
      } else if (b >= 0x20 && b <= 0x7E) {
        ToGround(s);
      } else {
        ToGround(s);
        Ground(s, events, b, nowMs);
      }
      return;

    case Phase::X10Mouse:
      // Three raw bytes, each offset by 32; any value may come, so none is read as text.
      s.buffer[s.length++] = b;
      if (s.length == 3) {
        if (s.buffer[0] >= 32) {
          auto coordinate = [](uint8_t v) { return v > 32 ? static_cast<uint32_t>(v - 32) : 0u; };
          MouseReport(s, events, s.buffer[0] - 32u, coordinate(s.buffer[1]), coordinate(s.buffer[2]), false);
        }
        ToGround(s);
      }
      return;

    case Phase::Discard:
      if (b >= 0x20 && b <= 0x3F) return;
      ToGround(s);
      if (b < 0x40 || b > 0x7E) Ground(s, events, b, nowMs);
      return;

    case Phase::Utf8:
      if (b < s.utf8Low || b > s.utf8High) {
        ToGround(s);
        Ground(s, events, b, nowMs);
        return;
      }
      s.utf8Value = (s.utf8Value << 6) | (b & 0x3F);
      s.utf8Low = 0x80;
      s.utf8High = 0xBF;
      if (--s.utf8Missing == 0) {
        ToGround(s);
        Utf8Character(events, s.utf8Value);
      }
      return;
  }
}

// Ends what time has ended: a paste whose end marker never came, a lone Esc, a stale sequence.
void Expire(DecoderState& s, uint64_t nowMs, std::vector<InputEvent>& events) {
  if (s.inPaste && nowMs >= s.lastInputMs && nowMs - s.lastInputMs >= s.options.sequenceTimeoutMs)
    s.inPaste = false;
  if (s.phase == Phase::Ground || nowMs < Deadline(s)) return;
  if (s.phase == Phase::Escape) SequenceKey(s, events, 27);
  ToGround(s);
}

}  // namespace

DecoderState* NewDecoder(const DecoderOptions& options) {
  auto* s = new DecoderState;
  s->options = options;
  return s;
}

void FreeDecoder(DecoderState* state) { delete state; }

void SetDecoderOptions(DecoderState* state, const DecoderOptions& options) {
  state->options = options;
  if (state->phase == Phase::Utf8) ToGround(*state);
}

void ExpectCursorReport(DecoderState* state, bool expect) { state->expectCursorReport = expect; }

void FeedInput(DecoderState* state, const uint8_t* bytes, std::size_t count, uint64_t nowMs,
               std::vector<InputEvent>& events) {
  if (count == 0) return;
  Expire(*state, nowMs, events);
  for (std::size_t i = 0; i < count; ++i) Step(*state, events, bytes[i], nowMs);
  state->lastInputMs = nowMs;
}

void FeedTime(DecoderState* state, uint64_t nowMs, std::vector<InputEvent>& events) {
  Expire(*state, nowMs, events);
}

uint64_t InputDeadline(const DecoderState* state) {
  if (state->phase == Phase::Ground) return 0;
  return std::max<uint64_t>(Deadline(*state), 1);
}

}  // namespace term
