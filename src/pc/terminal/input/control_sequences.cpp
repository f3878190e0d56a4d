// The input decoder's ESC [ and ESC O sequences: keys, reports and mouse reports by their
// final byte, and an introducer that no key goes on from read as Alt with its letter.
#include "common/key_codes.h"
#include "pc/terminal/input/decoder_parts.h"

namespace term::decoder {

using namespace keys;

namespace {

// A whole ESC [ sequence, by its final byte: an answer of the terminal's, a mouse report or a key.
void DispatchCsi(DecoderState& s, Events& events, uint8_t final) {
  if (final == 'c' && IsCTermAnswer(s)) {
    InputEvent e;
    e.kind = InputEvent::CTermAnswer;
    events.push_back(e);
    return;
  }
  if (ModeReport(s, events, final)) return;
  Params p = ParseParams(s.buffer, s.length);
  if (!p.valid) return;
  if (p.prefix == '<') {
    if ((final == 'M' || final == 'm') && p.count == 3 && p.present[0] && p.present[1] && p.present[2])
      MouseEvent(s, events, p.value[0], p.value[1], p.value[2],
                 final == 'm' ? Ending::SgrRelease : Ending::Press);
    return;
  }
  switch (final) {
    case '~':
    case '$':
    case '^': TildeKey(s, events, p, final); return;
    case '@':
      if (p.count == 1) {
        TildeKey(s, events, p, final);
        return;
      }
      break;
    case 'R': CursorOrF3(s, events, p); return;
    case 'M':
      // urxvt's decimal form: ESC[b;x;yM with b offset by 32.
      if (p.prefix == 0 && p.count == 3 && p.present[0] && p.present[1] && p.present[2] && p.value[0] >= 32)
        MouseEvent(s, events, p.value[0] - 32, p.value[1], p.value[2], Ending::Press);
      return;
    default: break;
  }
  if (PlainOrModified(p)) FinalKey(s, events, final, AfterCsi, SecondNumberModifiers(p));
}

// Some terminals send a modified function key as ESC O, the modifier and the final (ESC O 5 P).
void DispatchSs3(DecoderState& s, Events& events, uint8_t final) {
  Params p = ParseParams(s.buffer, s.length);
  if (!p.valid || p.prefix != 0) return;
  uint8_t modifiers = p.count == 1 && p.present[0] ? XtermModifiers(p.value[0]) : SecondNumberModifiers(p);
  if (FinalKey(s, events, final, AfterSs3, modifiers)) return;
  if (final == 'M') {
    SequenceKey(s, events, KeyEnter);  // keypad Enter in application mode
    return;
  }
  // The rest of the application keypad: ESC O j..y are * + , - . / 0..9.
  if (final >= 'j' && final <= 'y' && p.count == 0)
    SequenceKey(s, events, static_cast<uint8_t>(final - 'j' + '*'));
}

// Whether b, right after ESC O, can go on to a key: the digits of a modifier, or a final byte
// that names a key after ESC O.
bool ContinuesSs3(uint8_t b) {
  return (b >= '0' && b <= '9') || b == ';' || NamesKey(b, AfterSs3) || b == 'M' || (b >= 'j' && b <= 'y');
}

// Whether b, right after ESC [, can start a key or a report: a parameter byte or private
// marker, the X10 mouse, the Linux console's function keys, a final byte that names a key.
bool StartsCsi(uint8_t b) {
  return (b >= 0x30 && b <= 0x3F) || b == 'M' || b == '[' || b == 'R' || NamesKey(b, AfterCsi);
}

// A lower-case final byte right after ESC [ or ESC O (urxvt's Shift and Ctrl arrows, ESC [ c
// and ESC O c, and the application keypad, ESC O j..y) is also what Alt+[ or Alt+O and then a
// typed letter send. A terminal writes a key's sequence at once, so it comes in one read; a
// person's Alt key and the next key come in two. So such a byte is a key's final byte only in
// the read of the introducer, and typed after Alt+[ or Alt+O when a read ended between them
// (see InputDecoder::EndOfRead). Inside a paste it is always text. Other final bytes may come
// in a later read (a slow line splits a sequence anywhere): a capital after Alt+O is not
// told from a key (ESC O P is F1) until the sequence's time is up.
bool TypedAfter(const DecoderState& s, uint8_t b) {
  return s.length == 0 && b >= 'a' && b <= 'z' && (s.introducerEndedRead || s.inPaste);
}

// "$" is an intermediate byte to ECMA-48, but after ESC [ and digits alone it ends one of
// urxvt's Shift keys: waiting for a final byte would hold up (and drop) the keys after it.
bool UrxvtShiftKey(const DecoderState& s) {
  if (s.length == 0) return false;
  for (std::size_t i = 0; i < s.length; ++i)
    if (s.buffer[i] < '0' || s.buffer[i] > '9') return false;
  return true;
}

void Dispatch(DecoderState& s, Events& events, uint8_t final) {
  const std::size_t mark = events.size();
  if (s.phase == Phase::Csi)
    DispatchCsi(s, events, final);
  else
    DispatchSs3(s, events, final);
  EndSequence(s, events, mark);
}

// A byte of an ESC [ or ESC O sequence: a parameter byte is kept, a final byte ends it.
void SequenceByte(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  if (b == '$' && s.phase == Phase::Csi && UrxvtShiftKey(s)) {
    Dispatch(s, events, b);
  } else if (b >= 0x20 && b <= 0x3F) {
    if (s.length == MaxSequence)
      s.phase = Phase::Discard;
    else
      s.buffer[s.length++] = b;
  } else if (b >= 0x40 && b <= 0x7E) {
    Dispatch(s, events, b);
  } else {
    // A control or non-ASCII byte cannot be part of the sequence: drop it, read the byte afresh.
    ToGround(s);
    GroundStep(s, events, b, nowMs);
  }
}

}  // namespace

// The end of a whole ESC [ or ESC O sequence, whose events start at mark. After ESC ESC a
// sequence that named no key (a report, a paste marker, an unknown one) was not Alt with a
// key: the first ESC was a lone Esc, which comes before what the sequence gave.
void EndSequence(DecoderState& s, Events& events, std::size_t mark) {
  if (s.alt) {
    InputEvent esc;
    esc.code = KeyEsc;
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(mark), esc);
  }
  ToGround(s);
}

// ESC [ or ESC O that no key goes on from (or that nothing followed in time) was Alt with "["
// or "O", which terminals send just so. After ESC ESC the first ESC was a lone Esc.
void EndAsAlt(DecoderState& s, Events& events) {
  const bool loneEsc = s.alt;
  const uint8_t introducer = s.phase == Phase::Csi ? '[' : s.phase == Phase::Ss3 ? 'O' : s.stringKind;
  ToGround(s);
  if (loneEsc) SequenceKey(s, events, KeyEsc);
  AltKey(s, events, introducer);
}

void CsiStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  if (s.length == 0 && b == 'M') {
    s.phase = Phase::X10Mouse;
  } else if (s.length == 0 && b == '[') {
    s.phase = Phase::LinuxFKey;
  } else if ((s.length == 0 && !StartsCsi(b)) || TypedAfter(s, b)) {
    EndAsAlt(s, events);
    GroundStep(s, events, b, nowMs);
  } else {
    SequenceByte(s, events, b, nowMs);
  }
}

void Ss3Step(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  if ((s.length == 0 && !ContinuesSs3(b)) || TypedAfter(s, b)) {
    EndAsAlt(s, events);
    GroundStep(s, events, b, nowMs);
  } else {
    SequenceByte(s, events, b, nowMs);
  }
}

// ESC [ [ and A to E: the Linux console's F1 to F5.
void LinuxFKeyStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  const bool printable = b >= 0x20 && b <= 0x7E;
  if (b >= 'A' && b <= 'E') Extended(s, events, static_cast<uint8_t>(ScanF1 + (b - 'A')));
  ToGround(s);
  if (!printable) GroundStep(s, events, b, nowMs);
}

// An over-long CSI, swallowed up to its final byte.
void DiscardStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  if (b >= 0x20 && b <= 0x3F) return;
  ToGround(s);
  if (b < 0x40 || b > 0x7E) GroundStep(s, events, b, nowMs);
}

}  // namespace term::decoder
