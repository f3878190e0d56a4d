// The input decoder's keys: what a sequence or an Esc before a key gives as PC key codes.
#include <algorithm>
#include <iterator>

#include "pc/terminal/input/decoder_parts.h"

namespace term::decoder {

using namespace keys;

void Key(Events& events, uint8_t code) {
  InputEvent e;
  e.kind = InputEvent::Key;
  e.code = code;
  events.push_back(e);
}

uint8_t XtermModifiers(uint32_t parameter) {
  if (parameter < 2 || parameter > 16) return NoModifier;
  uint32_t bits = parameter - 1;
  const uint32_t meta = (bits & 8) != 0 ? uint32_t{Alt} : 0;
  return static_cast<uint8_t>((bits & (Shift | Alt | Ctrl)) | meta);
}

// Keys that come from sequences; pasted text that happens to hold one is not a key press.
// With modifiers the key is the PC's code for it with them, Alt before Ctrl before Shift, as the
// BIOS has it; where the PC has none, the plain key. After ESC ESC the key is Alt with it, and
// one that the PC has no Alt code for gives nothing.
void Extended(DecoderState& s, Events& events, uint8_t scan, uint8_t modifiers) {
  if (s.inPaste) return;
  const bool escAlt = s.alt;
  s.alt = false;
  const ModifiedScanCode* end = std::end(ModifiedScanCodes);
  const ModifiedScanCode* code = std::find_if(std::begin(ModifiedScanCodes), end,
                                              [scan](const ModifiedScanCode& c) { return c.scan == scan; });
  if (escAlt || (modifiers & Alt)) {
    if (code != end && code->alt != 0)
      scan = code->alt;
    else if (escAlt)
      return;
  } else if ((modifiers & Ctrl) && code != end && code->ctrl != 0) {
    scan = code->ctrl;
  } else if ((modifiers & Shift) && code != end && code->shift != 0) {
    scan = code->shift;
  }
  Key(events, 0);
  Key(events, scan);
}

// Alt+Esc, which terminals send as ESC ESC: on a PC the extended key 00h 01h.
void AltEsc(DecoderState& s, Events& events) {
  if (s.inPaste) return;
  Key(events, 0);
  Key(events, ScanAltEsc);
}

// A plain key that a sequence names (keypad Enter and characters); with Alt it gives nothing.
void SequenceKey(DecoderState& s, Events& events, uint8_t code) {
  if (s.alt) {
    s.alt = false;
    return;
  }
  if (!s.inPaste) Key(events, code);
}

const AltControlKey* FindAltControlKey(uint8_t b) {
  for (const AltControlKey& key : AltControlKeys)
    if (key.byte == b) return &key;
  return nullptr;
}

// What ESC and then the printable b make: Alt with that key.
void AltKey(DecoderState& s, Events& events, uint8_t b) {
  if (b == ' ') {
    SequenceKey(s, events, ' ');
    return;
  }
  for (const AltKeyRow& row : AltKeyRows)
    for (const char* key = row.keys; *key != 0; ++key)
      if (static_cast<uint8_t>(*key) == b) {
        Extended(s, events, static_cast<uint8_t>(row.firstScan + (key - row.keys)));
        return;
      }
}

bool NamesKey(uint8_t final, Introducer after) {
  return std::any_of(std::begin(FinalByteKeys), std::end(FinalByteKeys),
                     [&](const FinalByteKey& key) { return key.final == final && (key.after & after); });
}

// The extended key of a final byte, if it names one after this introducer. Focus reports
// (ESC [ I, ESC [ O) and everything unknown name none.
bool FinalKey(DecoderState& s, Events& events, uint8_t final, Introducer after, uint8_t modifiers) {
  for (const FinalByteKey& key : FinalByteKeys)
    if (key.final == final && (key.after & after)) {
      Extended(s, events, key.scan, static_cast<uint8_t>(modifiers | key.modifiers));
      return true;
    }
  return false;
}

namespace {

// ESC [ n ~, with xterm's modifier as a second number; urxvt ends the Shift, Ctrl and
// Ctrl+Shift forms of the same keys in "$", "^" and "@" instead (ESC [ 3 $ is Shift+Delete).
uint8_t TildeModifiers(const Params& p, uint8_t final) {
  switch (final) {
    case '$': return Shift;
    case '^': return Ctrl;
    case '@': return Ctrl | Shift;
    default: return SecondNumberModifiers(p);
  }
}

// The paste markers ESC [ 200 ~ and ESC [ 201 ~: true where p is one.
bool PasteMarker(DecoderState& s, const Params& p, uint8_t final) {
  const uint32_t n = p.value[0];
  if (n != 200 && n != 201) return false;
  if (final == '~' && p.count == 1) s.inPaste = n == 200;
  return true;
}

}  // namespace

void TildeKey(DecoderState& s, Events& events, const Params& p, uint8_t final) {
  if (p.prefix != 0 || p.count < 1 || p.count > 2 || !p.present[0]) return;
  if (final != '~' && p.count != 1) return;
  if (PasteMarker(s, p, final)) return;
  for (const TildeNumberKey& key : TildeNumberKeys)
    if (key.number == p.value[0]) {
      Extended(s, events, key.scan, TildeModifiers(p, final));
      return;
    }
}

}  // namespace term::decoder
