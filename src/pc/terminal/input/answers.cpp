// The input decoder's reading of the terminal's answers: cursor position reports, CTerm's
// device attributes, DECRPM mode reports, and DCS and OSC strings that tell its colours.
#include <algorithm>
#include <string>
#include <string_view>

#include "pc/terminal/input/colour_answers.h"
#include "pc/terminal/input/decoder_parts.h"

namespace term::decoder {

// The parameters of ESC [ ... R as a cursor report: two numbers, neither of them 0.
bool ReportOf(const Params& p, CursorReport& report) {
  if (!p.valid || p.prefix != 0 || p.count != 2 || !p.present[0] || !p.present[1] || p.value[0] == 0 ||
      p.value[1] == 0)
    return false;
  report = {static_cast<int>(p.value[0]), static_cast<int>(p.value[1])};
  return true;
}

void CursorOrF3(DecoderState& s, Events& events, const Params& p) {
  if (p.prefix != 0) return;
  bool modifiedF3 =
      p.count == 2 && p.present[0] && p.value[0] == 1 && p.present[1] && p.value[1] >= 2 && p.value[1] <= 16;
  if (p.count == 0 || (modifiedF3 && !s.expectCursorReport)) {
    Extended(s, events, keys::ScanF3, SecondNumberModifiers(p));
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

// CTerm answers ESC [ c with ESC [ = 67;84;101;114;109 (the codes of "CTerm"), then its
// revision, then c.
bool IsCTermAnswer(const DecoderState& s) {
  constexpr std::string_view name = "=67;84;101;114;109";
  return s.length >= name.size() && std::equal(name.begin(), name.end(), s.buffer) &&
         (s.length == name.size() || s.buffer[name.size()] == ';');
}

// DECRPM, the answer to DECRQM about a private mode: ESC [ ? mode ; setting $ y.
bool ModeReport(DecoderState& s, Events& events, uint8_t final) {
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

// The end of a DCS or OSC string: what it says of the terminal's colours goes on.
void EndString(DecoderState& s, Events& events) {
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

namespace {

void StringByte(DecoderState& s, uint8_t b) {
  if (s.length < MaxSequence)
    s.buffer[s.length++] = b;
  else
    s.stringTooLong = true;
}

}  // namespace

// ESC P or ESC ]: every answer starts with a parameter byte (a digit, mostly); anything else
// was typed.
void StringStartStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  if (b >= 0x30 && b <= 0x3F) {
    s.phase = Phase::String;
    StringByte(s, b);
    return;
  }
  EndAsAlt(s, events);
  GroundStep(s, events, b, nowMs);
}

void StringStep(DecoderState& s, Events& events, uint8_t b, uint64_t) {
  if (b == 0x07)
    EndString(s, events);  // BEL, which OSC answers may end with
  else if (b == Esc)
    s.phase = Phase::StringEscape;
  else if (b == 0x18 || b == 0x1A)
    ToGround(s);  // CAN and SUB cancel it
  else
    StringByte(s, b);
}

// ESC inside a string: ST with a backslash. urxvt ends its answer to a question that ended in
// ST with a bare ESC: ESC and another ESC (its next answer's), or nothing more before the
// sequence time runs out (see Expire), ends the string whole. Else the string ends unfinished
// and the ESC starts what follows.
void StringEscapeStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  if (b == '\\' || b == Esc) {
    EndString(s, events);
    if (b == Esc) Step(s, events, b, nowMs);
    return;
  }
  ToGround(s);
  GroundStep(s, events, Esc, nowMs);
  Step(s, events, b, nowMs);
}

}  // namespace term::decoder

namespace term {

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
        decoder::ReportOf(
            decoder::ParseParams(reinterpret_cast<const uint8_t*>(bytes.data()) + i + 2, end - i - 2),
            report)) {
      reports.push_back(report);
      i = end + 1;
      continue;
    }
    rest += bytes[i++];
  }
  bytes = rest;
}

}  // namespace term
