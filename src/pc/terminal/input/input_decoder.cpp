// The terminal input decoder: xterm, Linux console and ANSI-BBS key sequences, SGR/X10/urxvt
// mouse reports, cursor-position answers and UTF-8 or code page 437 text, to PC key codes.

#include "pc/terminal/input/input_decoder.h"

#include <algorithm>
#include <string_view>

#include "common/cp437.h"
#include "common/key_codes.h"
#include "pc/terminal/input/colour_answers.h"

namespace term {
namespace {

using Phase = DecoderState::Phase;

constexpr uint32_t MaxNumber = 65535;
constexpr int MaxParams = 4;

constexpr uint8_t Esc = 0x1B;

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
  ScanCentre = 0x4C,  // the keypad's 5 without Num Lock
  ScanRight = 0x4D,
  ScanEnd = 0x4F,
  ScanDown = 0x50,
  ScanPgDn = 0x51,
  ScanInsert = 0x52,
  ScanDelete = 0x53,
  ScanF11 = 0x85,
  ScanF12 = 0x86,
};

// The scan codes that a key gives on a PC with Shift, Ctrl or Alt held (0: the PC has none; with
// Shift or Ctrl that is the plain key). The keys that a sequence names and that are not here
// (Shift+Tab) have no modified codes.
struct ModifiedScanCode {
  uint8_t scan;
  uint8_t shift, ctrl, alt;
};
constexpr ModifiedScanCode ModifiedScanCodes[] = {
    {ScanF1, 0x54, 0x5E, 0x68},  {ScanF2, 0x55, 0x5F, 0x69},  {ScanF3, 0x56, 0x60, 0x6A},
    {ScanF4, 0x57, 0x61, 0x6B},  {ScanF5, 0x58, 0x62, 0x6C},  {ScanF6, 0x59, 0x63, 0x6D},
    {ScanF7, 0x5A, 0x64, 0x6E},  {ScanF8, 0x5B, 0x65, 0x6F},  {ScanF9, 0x5C, 0x66, 0x70},
    {ScanF10, 0x5D, 0x67, 0x71}, {ScanF11, 0x87, 0x89, 0x8B}, {ScanF12, 0x88, 0x8A, 0x8C},
    {ScanHome, 0, 0x77, 0x97},   {ScanUp, 0, 0x8D, 0x98},     {ScanPgUp, 0, 0x84, 0x99},
    {ScanLeft, 0, 0x73, 0x9B},   {ScanCentre, 0, 0x8F, 0},    {ScanRight, 0, 0x74, 0x9D},
    {ScanEnd, 0, 0x75, 0x9F},    {ScanDown, 0, 0x91, 0xA0},   {ScanPgDn, 0, 0x76, 0xA1},
    {ScanInsert, 0, 0x92, 0xA2}, {ScanDelete, 0, 0x93, 0xA3},
};

// The modifiers held with a key, as xterm's modifier parameter (1 + these bits, Meta 8 read
// as Alt) or urxvt's final byte says.
enum Modifier : uint8_t { NoModifier = 0, Shift = 1, Alt = 2, Ctrl = 4 };

uint8_t XtermModifiers(uint32_t parameter) {
  if (parameter < 2 || parameter > 16) return NoModifier;
  uint32_t bits = parameter - 1;
  const uint32_t meta = (bits & 8) != 0 ? uint32_t{Alt} : 0;
  return static_cast<uint8_t>((bits & (Shift | Alt | Ctrl)) | meta);
}

struct Params {
  uint32_t value[MaxParams] = {};
  bool present[MaxParams] = {};
  int count = 0;       // 0 for no parameter bytes at all; "1;" is two, the second missing
  uint8_t prefix = 0;  // a private marker before the numbers: '<', '?', '>' or '='
  bool valid = true;   // false: intermediates, sub-parameters, too many fields
};

void Key(std::vector<InputEvent>& events, uint8_t code) {
  InputEvent e;
  e.kind = InputEvent::Key;
  e.code = code;
  events.push_back(e);
}

// Keys that come from sequences; pasted text that happens to hold one is not a key press.
// With modifiers the key is the PC's code for it with them, Alt before Ctrl before Shift, as the
// BIOS has it; where the PC has none, the plain key. After ESC ESC the key is Alt with it, and
// one that the PC has no Alt code for gives nothing.
void Extended(DecoderState& s, std::vector<InputEvent>& events, uint8_t scan,
              uint8_t modifiers = NoModifier) {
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
void AltEsc(DecoderState& s, std::vector<InputEvent>& events) {
  if (s.inPaste) return;
  Key(events, 0);
  Key(events, 0x01);
}

// A plain key that a sequence names (keypad Enter and characters); with Alt it gives nothing.
void SequenceKey(DecoderState& s, std::vector<InputEvent>& events, uint8_t code) {
  if (s.alt) {
    s.alt = false;
    return;
  }
  if (!s.inPaste) Key(events, code);
}

void ToGround(DecoderState& s) {
  s.phase = Phase::Ground;
  s.length = 0;
  s.alt = false;
}

void Begin(DecoderState& s, Phase phase, uint64_t nowMs) {
  s.phase = phase;
  s.phaseStartMs = nowMs;
  s.length = 0;
  s.alt = false;
  s.stringTooLong = false;
  s.introducerEndedRead = false;
}

// The end of a whole ESC [ or ESC O sequence, whose events start at mark. After ESC ESC a
// sequence that named no key (a report, a paste marker, an unknown one) was not Alt with a
// key: the first ESC was a lone Esc, which comes before what the sequence gave.
void EndSequence(DecoderState& s, std::vector<InputEvent>& events, std::size_t mark) {
  if (s.alt) {
    InputEvent esc;
    esc.code = KeyEsc;
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(mark), esc);
  }
  ToGround(s);
}

uint64_t PhaseDeadline(const DecoderState& s) {
  switch (s.phase) {
    case Phase::Ground: return 0;
    case Phase::Escape:
    case Phase::EscEscape: return s.phaseStartMs + s.options.escapeDelayMs;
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
      p.value[k] = std::min<uint32_t>(p.value[k] * 10 + (b - '0'), MaxNumber);
      p.present[k] = true;
    } else if (b == ';') {
      if (p.count == MaxParams) {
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

// The modifiers of xterm's second number (ESC [ 1 ; 3 A, ESC [ 3 ; 5 ~).
uint8_t SecondNumberModifiers(const Params& p) {
  return p.count == 2 && p.present[1] ? XtermModifiers(p.value[1]) : uint8_t{NoModifier};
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

// How a mouse report ends: SGR ends a release with m, every other report ends alike.
enum class Ending : bool { Press, SgrRelease };

// One mouse report: b is the xterm button byte without its offset.
void MouseEvent(DecoderState& s, std::vector<InputEvent>& events, uint32_t b, uint32_t x, uint32_t y,
                Ending ending) {
  if (s.inPaste) return;
  if (b & 64) {
    // Wheel (64/65) and the extra buttons (128 and up) change no held button.
  } else if (b & 32) {
    if ((b & 3) == 3)
      s.buttons = 0;
    else
      s.buttons |= ButtonBit(b);
  } else if (ending == Ending::SgrRelease) {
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

void TildeKey(DecoderState& s, std::vector<InputEvent>& events, const Params& p, uint8_t final) {
  if (p.prefix != 0 || p.count < 1 || p.count > 2 || !p.present[0]) return;
  if (final != '~' && p.count != 1) return;
  uint32_t n = p.value[0];
  if (final != '~' && (n == 200 || n == 201)) return;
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
  Extended(s, events, scan, TildeModifiers(p, final));
}

// The parameters of ESC [ ... R as a cursor report: two numbers, neither of them 0.
bool ReportOf(const Params& p, CursorReport& report) {
  if (!p.valid || p.prefix != 0 || p.count != 2 || !p.present[0] || !p.present[1] || p.value[0] == 0 ||
      p.value[1] == 0)
    return false;
  report = {static_cast<int>(p.value[0]), static_cast<int>(p.value[1])};
  return true;
}

void CursorOrF3(DecoderState& s, std::vector<InputEvent>& events, const Params& p) {
  if (p.prefix != 0) return;
  bool modifiedF3 =
      p.count == 2 && p.present[0] && p.value[0] == 1 && p.present[1] && p.value[1] >= 2 && p.value[1] <= 16;
  if (p.count == 0 || (modifiedF3 && !s.expectCursorReport)) {
    Extended(s, events, ScanF3, SecondNumberModifiers(p));
    return;
  }
  CursorReport report;
  if (!ReportOf(p, report)) return;
  s.expectCursorReport = false;
  if (s.inPaste) return;
  InputEvent e;
  e.kind = InputEvent::CursorReport;
  e.row = static_cast<uint16_t>(report.row);
  e.column = static_cast<uint16_t>(report.column);
  events.push_back(e);
}

// The keys that a final byte names after ESC [ (plain, or with xterm's 1;modifier) and after
// ESC O. ESC [ R is not here: it is also a cursor report (see CursorOrF3).
enum Introducer : uint8_t { AfterCsi = 1, AfterSs3 = 2, AfterEither = AfterCsi | AfterSs3 };
struct FinalByteKey {
  uint8_t final;
  uint8_t scan;
  uint8_t after;                   // Introducer bits
  uint8_t modifiers = NoModifier;  // held with the key, as the final byte itself says
};
constexpr FinalByteKey FinalByteKeys[] = {
    {'A', ScanUp, AfterEither},
    {'B', ScanDown, AfterEither},
    {'C', ScanRight, AfterEither},
    {'D', ScanLeft, AfterEither},
    {'H', ScanHome, AfterEither},
    {'F', ScanEnd, AfterEither},
    {'K', ScanEnd, AfterCsi},
    {'V', ScanPgUp, AfterCsi},
    {'U', ScanPgDn, AfterCsi},
    {'@', ScanInsert, AfterCsi},
    {'Z', ScanShiftTab, AfterCsi},
    {'P', ScanF1, AfterEither},
    {'Q', ScanF2, AfterEither},
    {'R', ScanF3, AfterSs3},
    {'S', ScanF4, AfterEither},
    {'E', ScanCentre, AfterEither},
    {'G', ScanCentre, AfterCsi},
    // urxvt's Shift and Ctrl arrows; lower-case, so only whole in one read (see TypedAfter).
    {'a', ScanUp, AfterCsi, Shift},
    {'b', ScanDown, AfterCsi, Shift},
    {'c', ScanRight, AfterCsi, Shift},
    {'d', ScanLeft, AfterCsi, Shift},
    {'a', ScanUp, AfterSs3, Ctrl},
    {'b', ScanDown, AfterSs3, Ctrl},
    {'c', ScanRight, AfterSs3, Ctrl},
    {'d', ScanLeft, AfterSs3, Ctrl},
};

bool NamesKey(uint8_t final, Introducer after) {
  return std::any_of(std::begin(FinalByteKeys), std::end(FinalByteKeys),
                     [&](const FinalByteKey& key) { return key.final == final && (key.after & after); });
}

// The extended key of a final byte, if it names one after this introducer. Focus reports
// (ESC [ I, ESC [ O) and everything unknown name none.
bool FinalKey(DecoderState& s, std::vector<InputEvent>& events, uint8_t final, Introducer after,
              uint8_t modifiers) {
  for (const FinalByteKey& key : FinalByteKeys)
    if (key.final == final && (key.after & after)) {
      Extended(s, events, key.scan, static_cast<uint8_t>(modifiers | key.modifiers));
      return true;
    }
  return false;
}

// CTerm answers ESC [ c with ESC [ = 67;84;101;114;109 (the codes of "CTerm"), then its
// revision, then c.
bool IsCTermAnswer(const DecoderState& s) {
  constexpr std::string_view name = "=67;84;101;114;109";
  return s.length >= name.size() && std::equal(name.begin(), name.end(), s.buffer) &&
         (s.length == name.size() || s.buffer[name.size()] == ';');
}

// DECRPM, the answer to DECRQM about a private mode: ESC [ ? mode ; setting $ y.
bool ModeReport(DecoderState& s, std::vector<InputEvent>& events, uint8_t final) {
  if (final != 'y' || s.length < 2 || s.buffer[0] != '?' || s.buffer[s.length - 1] != '$') return false;
  Params p = ParseParams(s.buffer, s.length - 1);
  if (!p.valid || p.count != 2 || !p.present[0] || !p.present[1] || p.value[1] > 4) return true;
  if (s.inPaste) return true;
  InputEvent e;
  e.kind = InputEvent::ModeReport;
  e.mode = static_cast<uint16_t>(p.value[0]);
  e.code = static_cast<uint8_t>(p.value[1]);
  events.push_back(e);
  return true;
}

void DispatchCsi(DecoderState& s, std::vector<InputEvent>& events, uint8_t final) {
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
void DispatchSs3(DecoderState& s, std::vector<InputEvent>& events, uint8_t final) {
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

// Alt with a key of the typewriter block comes from a terminal as ESC and the key's character,
// shifted or not. On a PC, Alt with a letter, a key of the digit row or of the punctuation
// beside the letters is an extended key, its scan code that of the key with Alt held; Alt with
// a space is a space.
struct AltKeyRow {
  const char* keys;
  uint8_t firstScan;
};
constexpr AltKeyRow AltKeyRows[] = {
    {"qwertyuiop[]", 0x10}, {"QWERTYUIOP{}", 0x10}, {"asdfghjkl;'`", 0x1E}, {"ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", 0x2B}, {"|ZXCVBNM<>?", 0x2B},  {"1234567890-=", 0x78}, {"!@#$%^&*()_+", 0x78},
};

// Alt with a key that sends a control code: Backspace (DEL or BS), Enter (CR, or LF as some
// terminals send Enter) and Tab.
struct AltControlKey {
  uint8_t byte;
  uint8_t scan;
};
constexpr AltControlKey AltControlKeys[] = {
    {0x7F, 0x0E}, {0x08, 0x0E}, {0x0D, 0x1C}, {0x0A, 0x1C}, {0x09, 0xA5}};

const AltControlKey* FindAltControlKey(uint8_t b) {
  for (const AltControlKey& key : AltControlKeys)
    if (key.byte == b) return &key;
  return nullptr;
}

// What ESC and then the printable b make: Alt with that key.
void AltKey(DecoderState& s, std::vector<InputEvent>& events, uint8_t b) {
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

// ESC [ or ESC O that no key goes on from (or that nothing followed in time) was Alt with "["
// or "O", which terminals send just so. After ESC ESC the first ESC was a lone Esc.
void EndAsAlt(DecoderState& s, std::vector<InputEvent>& events) {
  const bool loneEsc = s.alt;
  const uint8_t introducer = s.phase == Phase::Csi ? '[' : s.phase == Phase::Ss3 ? 'O' : s.stringKind;
  ToGround(s);
  if (loneEsc) SequenceKey(s, events, KeyEsc);
  AltKey(s, events, introducer);
}

// A byte of plain text (ASCII or, from a code page 437 terminal, any byte but ESC).
void TextByte(DecoderState& s, std::vector<InputEvent>& events, uint8_t b, uint64_t nowMs) {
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
        Key(events, 0x03);
      }
      return;
    case 0x08:
    case 0x7F: Key(events, KeyBackspace); return;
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
  if (b == Esc) {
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

// "$" is an intermediate byte to ECMA-48, but after ESC [ and digits alone it ends one of
// urxvt's Shift keys: waiting for a final byte would hold up (and drop) the keys after it.
bool UrxvtShiftKey(const DecoderState& s) {
  if (s.length == 0) return false;
  for (std::size_t i = 0; i < s.length; ++i)
    if (s.buffer[i] < '0' || s.buffer[i] > '9') return false;
  return true;
}

// A byte of an ESC [ or ESC O sequence: a parameter byte is kept, a final byte ends it.
void SequenceByte(DecoderState& s, std::vector<InputEvent>& events, uint8_t b, uint64_t nowMs) {
  const std::size_t mark = events.size();
  if (b == '$' && s.phase == Phase::Csi && UrxvtShiftKey(s)) {
    DispatchCsi(s, events, b);
    EndSequence(s, events, mark);
  } else if (b >= 0x20 && b <= 0x3F) {
    if (s.length == MaxSequence)
      s.phase = Phase::Discard;
    else
      s.buffer[s.length++] = b;
  } else if (b >= 0x40 && b <= 0x7E) {
    if (s.phase == Phase::Csi)
      DispatchCsi(s, events, b);
    else
      DispatchSs3(s, events, b);
    EndSequence(s, events, mark);
  } else {
    // A control or non-ASCII byte cannot be part of the sequence: drop it, read the byte afresh.
    ToGround(s);
    Ground(s, events, b, nowMs);
  }
}

// The end of a DCS or OSC string: what it says of the terminal's colours goes on.
void EndString(DecoderState& s, std::vector<InputEvent>& events) {
  std::string_view body(reinterpret_cast<const char*>(s.buffer), s.length);
  ColourDepth depth = s.stringKind == 'P' ? DepthOfDcs(body) : DepthOfOsc(body);
  if (depth != ColourDepth::Unknown && !s.stringTooLong && !s.inPaste) {
    InputEvent e;
    e.kind = InputEvent::ColourAnswer;
    e.code = static_cast<uint8_t>(depth);
    events.push_back(e);
  }
  ToGround(s);
}

void StringByte(DecoderState& s, uint8_t b) {
  if (s.length < MaxSequence)
    s.buffer[s.length++] = b;
  else
    s.stringTooLong = true;
}

void Step(DecoderState& s, std::vector<InputEvent>& events, uint8_t b, uint64_t nowMs) {
  switch (s.phase) {
    case Phase::Ground: Ground(s, events, b, nowMs); return;

    case Phase::Escape:
      if (b == '[') {
        Begin(s, Phase::Csi, nowMs);
      } else if (b == 'O') {
        Begin(s, Phase::Ss3, nowMs);
      } else if (b == Esc) {
        Begin(s, Phase::EscEscape, nowMs);
      } else if ((b == 'P' || b == ']') && s.expectStrings && !s.inPaste) {
        Begin(s, Phase::StringStart, nowMs);
        s.stringKind = b;
      } else if (const AltControlKey* key = FindAltControlKey(b); key != nullptr && !s.inPaste) {
        Extended(s, events, key->scan);
        ToGround(s);
        // Alt+Enter as CR LF or CR NUL (telnet) is one key, as Enter is.
        s.afterCr = b == 0x0D;
        s.crMs = nowMs;
      } else if (b >= 0x20 && b <= 0x7E && !s.inPaste) {
        // Within the Esc wait, so typed with it: Alt and that key, not Esc and then the key.
        AltKey(s, events, b);
        ToGround(s);
      } else {
        SequenceKey(s, events, KeyEsc);
        ToGround(s);
        Ground(s, events, b, nowMs);
      }
      return;

    case Phase::EscEscape:
      // Alt with a key that is itself a sequence: ESC and then that key's sequence. The key
      // takes the Alt (see Extended); inside a paste neither ESC is anything.
      if (b == '[' || b == 'O') {
        Begin(s, b == '[' ? Phase::Csi : Phase::Ss3, nowMs);
        s.alt = !s.inPaste;
      } else {
        // Alt+Esc, and b is the next key.
        AltEsc(s, events);
        ToGround(s);
        Ground(s, events, b, nowMs);
      }
      return;

    case Phase::Csi:
      if (s.length == 0 && b == 'M') {
        s.phase = Phase::X10Mouse;
      } else if (s.length == 0 && b == '[') {
        s.phase = Phase::LinuxFKey;
      } else if ((s.length == 0 && !StartsCsi(b)) || TypedAfter(s, b)) {
        EndAsAlt(s, events);
        Ground(s, events, b, nowMs);
      } else {
        SequenceByte(s, events, b, nowMs);
      }
      return;

    case Phase::Ss3:
      if ((s.length == 0 && !ContinuesSs3(b)) || TypedAfter(s, b)) {
        EndAsAlt(s, events);
        Ground(s, events, b, nowMs);
      } else {
        SequenceByte(s, events, b, nowMs);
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
        const std::size_t mark = events.size();
        if (s.buffer[0] >= 32) {
          auto coordinate = [](uint8_t v) { return v > 32 ? static_cast<uint32_t>(v - 32) : 0u; };
          MouseEvent(s, events, s.buffer[0] - 32u, coordinate(s.buffer[1]), coordinate(s.buffer[2]),
                     Ending::Press);
        }
        EndSequence(s, events, mark);
      }
      return;

    case Phase::Discard:
      if (b >= 0x20 && b <= 0x3F) return;
      ToGround(s);
      if (b < 0x40 || b > 0x7E) Ground(s, events, b, nowMs);
      return;

    case Phase::StringStart:
      // Every answer starts with a parameter byte (a digit, mostly); anything else was typed.
      if (b >= 0x30 && b <= 0x3F) {
        s.phase = Phase::String;
        StringByte(s, b);
      } else {
        EndAsAlt(s, events);
        Ground(s, events, b, nowMs);
      }
      return;

    case Phase::String:
      if (b == 0x07) {
        EndString(s, events);  // BEL, which OSC answers may end with
      } else if (b == Esc) {
        s.phase = Phase::StringEscape;
      } else if (b == 0x18 || b == 0x1A) {
        ToGround(s);  // CAN and SUB cancel it
      } else {
        StringByte(s, b);
      }
      return;

    case Phase::StringEscape:
      if (b == '\\') {
        EndString(s, events);
        return;
      }
      // ESC ends the string unfinished and starts what follows.
      ToGround(s);
      Ground(s, events, Esc, nowMs);
      Step(s, events, b, nowMs);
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
  if (s.phase == Phase::Ground || nowMs < PhaseDeadline(s)) return;
  if (((s.phase == Phase::Csi || s.phase == Phase::Ss3) && s.length == 0) || s.phase == Phase::StringStart) {
    EndAsAlt(s, events);
    return;
  }
  if (s.phase == Phase::EscEscape) AltEsc(s, events);
  if (s.phase == Phase::Escape) SequenceKey(s, events, KeyEsc);
  ToGround(s);
}

}  // namespace

void InputDecoder::Feed(const uint8_t* bytes, std::size_t count, uint64_t nowMs,
                        std::vector<InputEvent>& events) {
  if (count == 0) return;
  Expire(state_, nowMs, events);
  for (std::size_t i = 0; i < count; ++i) Step(state_, events, bytes[i], nowMs);
  state_.lastInputMs = nowMs;
}

void InputDecoder::Tick(uint64_t nowMs, std::vector<InputEvent>& events) { Expire(state_, nowMs, events); }

void InputDecoder::EndOfRead() {
  if ((state_.phase == Phase::Csi || state_.phase == Phase::Ss3) && state_.length == 0)
    state_.introducerEndedRead = true;
}

void InputDecoder::SetOptions(const DecoderOptions& options) {
  state_.options = options;
  if (state_.phase == Phase::Utf8) ToGround(state_);
}

uint64_t InputDecoder::Deadline() const {
  if (state_.phase == Phase::Ground) return 0;
  return std::max<uint64_t>(PhaseDeadline(state_), 1);
}

void ExtractCursorReports(std::string& bytes, std::vector<CursorReport>& reports) {
  std::string rest;
  std::size_t i = 0;
  while (i < bytes.size()) {
    // The parameter bytes of ESC [ up to its final byte, as the decoder collects them.
    std::size_t end = i + 2;
    if (bytes.compare(i, 2, "\x1b[") == 0) {
      while (end < bytes.size() && end - i - 2 < MaxSequence && bytes[end] >= 0x30 && bytes[end] <= 0x3F)
        ++end;
    }
    CursorReport report;
    if (end > i + 2 && end < bytes.size() && bytes[end] == 'R' &&
        ReportOf(ParseParams(reinterpret_cast<const uint8_t*>(bytes.data()) + i + 2, end - i - 2), report)) {
      reports.push_back(report);
      i = end + 1;
      continue;
    }
    rest += bytes[i++];
  }
  bytes = rest;
}

}  // namespace term
