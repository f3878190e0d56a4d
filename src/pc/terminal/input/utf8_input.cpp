// The input decoder's UTF-8: a well-formed character of two to four bytes to its code page
// 437 code, or refused where it has none; from a code page 437 terminal, bytes that make no
// such character stay code page 437.
#include "common/cp437.h"
#include "common/key_codes.h"
#include "pc/terminal/input/decoder_parts.h"

namespace term::decoder {
namespace {

// The bytes that may lead a well-formed sequence (no overlong forms, surrogates or values past
// 10FFFFh): how many continuation bytes follow, and the range of the first of them.
struct Utf8LeadRange {
  uint8_t first, last;
  uint8_t missing;
  uint8_t low, high;
};
constexpr Utf8LeadRange Utf8LeadRanges[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};

// The codes whose glyphs (◘ ♪ ←) would press Backspace, Enter or Esc.
bool IsKeyCode(int code) { return code == KeyBackspace || code == KeyEnter || code == KeyEsc; }

void Refuse(Events& events) {
  InputEvent e;
  e.kind = InputEvent::Refused;
  events.push_back(e);
}

void Utf8Character(Events& events, char32_t c) {
  const int code = cp437::FromUnicode(c);
  if (code < 0 || IsKeyCode(code))
    Refuse(events);
  else
    Key(events, static_cast<uint8_t>(code));
}

// The bytes read so far, from a code page 437 terminal: no UTF-8 character, each byte its own.
void AsCp437(DecoderState& s, Events& events) {
  for (std::size_t i = 0; i < s.length; ++i) Key(events, s.buffer[i]);
  ToGround(s);
}

// A C1 control (80h-9Fh) is no character that a caller types: from a code page 437 terminal
// its two bytes are rather two characters (┬ and an accented letter).
bool IsC1Control(char32_t c) { return c >= 0x80 && c <= 0x9F; }

}  // namespace

void Utf8Lead(DecoderState& s, uint8_t b, uint64_t nowMs) {
  for (const Utf8LeadRange& range : Utf8LeadRanges) {
    if (b < range.first || b > range.last) continue;
    Begin(s, Phase::Utf8, nowMs);
    s.buffer[s.length++] = b;
    s.utf8Value = b & (0x3F >> range.missing);
    s.utf8Missing = range.missing;
    s.utf8Low = range.low;
    s.utf8High = range.high;
    return;
  }
  // A stray continuation byte, C0, C1 or F5h-FFh: no character of a UTF-8 terminal's.
}

void Utf8Step(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  if (b < s.utf8Low || b > s.utf8High) {
    Utf8Unfinished(s, events);
    GroundStep(s, events, b, nowMs);
    return;
  }
  s.buffer[s.length++] = b;
  if (!s.options.utf8) s.phaseStartMs = nowMs;  // each byte soon after the one before
  s.utf8Value = (s.utf8Value << 6) | (b & 0x3F);
  s.utf8Low = 0x80;
  s.utf8High = 0xBF;
  if (--s.utf8Missing != 0) return;
  if (!s.options.utf8 && IsC1Control(s.utf8Value)) {
    AsCp437(s, events);
    return;
  }
  ToGround(s);
  Utf8Character(events, s.utf8Value);
}

void Utf8Unfinished(DecoderState& s, Events& events) {
  if (s.options.utf8)
    ToGround(s);
  else
    AsCp437(s, events);
}

}  // namespace term::decoder
