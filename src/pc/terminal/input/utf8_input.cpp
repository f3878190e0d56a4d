// The input decoder's UTF-8: a well-formed character of two to four bytes to its code page
// 437 code.
#include "common/cp437.h"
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

void Utf8Character(Events& events, char32_t c) {
  int code = cp437::FromUnicode(c);
  if (code < 0x20 || code == 0x7F) return;  // none, or the glyph of a control code
  Key(events, static_cast<uint8_t>(code));
}

}  // namespace

void Utf8Lead(DecoderState& s, uint8_t b, uint64_t nowMs) {
  for (const Utf8LeadRange& range : Utf8LeadRanges) {
    if (b < range.first || b > range.last) continue;
    Begin(s, Phase::Utf8, nowMs);
    s.utf8Value = b & (0x3F >> range.missing);
    s.utf8Missing = range.missing;
    s.utf8Low = range.low;
    s.utf8High = range.high;
    return;
  }
  // A stray continuation byte, C0, C1 or F5h-FFh: nothing.
}

void Utf8Step(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  if (b < s.utf8Low || b > s.utf8High) {
    ToGround(s);
    GroundStep(s, events, b, nowMs);
    return;
  }
  s.utf8Value = (s.utf8Value << 6) | (b & 0x3F);
  s.utf8Low = 0x80;
  s.utf8High = 0xBF;
  if (--s.utf8Missing == 0) {
    ToGround(s);
    Utf8Character(events, s.utf8Value);
  }
}

}  // namespace term::decoder
