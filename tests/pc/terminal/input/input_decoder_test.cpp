// The terminal input decoder: key sequences, mouse and cursor reports, UTF-8, pastes and
// garbage, fed on a virtual clock.
#include "pc/terminal/input/input_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Events as text: keys as hex bytes ("00 48" is Up), "m60,5,1" a mouse report (column, row,
// buttons), "r12,40" a cursor report (row, column), "cterm" CTerm's device attributes,
// "p1036,2" a private mode's setting (mode, setting), "colours1" an answer of 256 colours,
// "colours2" one of direct colour, "beep" a character refused.
std::string Describe(const std::vector<term::InputEvent>& events) {
  std::string out;
  char item[32];
  for (const term::InputEvent& e : events) {
    switch (e.kind) {
      case term::InputEvent::Key: std::snprintf(item, sizeof item, "%02X", e.code); break;
      case term::InputEvent::Mouse:
        std::snprintf(item, sizeof item, "m%u,%u,%u", e.column, e.row, e.buttons);
        break;
      case term::InputEvent::CursorReport: std::snprintf(item, sizeof item, "r%u,%u", e.row, e.column); break;
      case term::InputEvent::CTermAnswer: std::snprintf(item, sizeof item, "cterm"); break;
      case term::InputEvent::ModeReport: std::snprintf(item, sizeof item, "p%u,%u", e.mode, e.code); break;
      case term::InputEvent::ColourAnswer: std::snprintf(item, sizeof item, "colours%u", e.code); break;
      case term::InputEvent::Refused: std::snprintf(item, sizeof item, "beep"); break;
    }
    if (!out.empty()) out += ' ';
    out += item;
  }
  return out;
}

// One decoder on a virtual clock; every call returns what it produced, described.
class Decoder {
 public:
  explicit Decoder(term::DecoderOptions options = {}) : decoder_(options) {}

  // One read of these bytes.
  std::string Feed(const std::string& bytes, uint64_t nowMs) {
    std::vector<term::InputEvent> events;
    FeedEvents(bytes, nowMs, events);
    return Describe(events);
  }
  std::string Time(uint64_t nowMs) {
    std::vector<term::InputEvent> events;
    TickEvents(nowMs, events);
    return Describe(events);
  }
  void FeedEvents(const std::string& bytes, uint64_t nowMs, std::vector<term::InputEvent>& events) {
    decoder_.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nowMs, events);
    decoder_.EndOfRead();
  }
  void TickEvents(uint64_t nowMs, std::vector<term::InputEvent>& events) { decoder_.Tick(nowMs, events); }
  uint64_t Deadline() const { return decoder_.Deadline(); }
  void ExpectCursorReport(bool expect) { decoder_.ExpectCursorReport(expect); }
  void ExpectAnswerStrings(bool expect) { decoder_.ExpectAnswerStrings(expect); }

 private:
  term::InputDecoder decoder_;
};

std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " " + b;
}

struct DecodeCase {
  const char* name;
  std::string input;
  const char* events;
  bool utf8 = true;
  bool answerStrings = false;  // DCS and OSC answers are expected (see ExpectAnswerStrings)
};

const DecodeCase Cases[] = {
    // Line ends and control keys.
    {"Cr", "\r", "0D"},
    {"Lf", "\n", "0D"},
    {"CrLf", "\r\n", "0D"},
    {"CrNul", "\r\0"s, "0D"},
    {"CrCr", "\r\r", "0D 0D"},
    {"LfLf", "\n\n", "0D 0D"},
    {"LfCr", "\n\r", "0D 0D"},
    {"TwoCrLf", "a\r\nb\r\n", "61 0D 62 0D"},
    {"Backspace08", "\x08", "08"},
    {"Backspace7F", "\x7f", "08"},
    {"Tab", "\t", "09"},
    {"CtrlC", "\x03", "03"},
    {"CtrlAt", "\0"s, "00 03"},
    {"Printable", "a~ ", "61 7E 20"},
    // Esc alone and before a control byte.
    {"LoneEsc", "\x1b", "1B"},
    {"EscCtrlC", "\x1b\x03", "1B 03"},
    {"EscCtrlAt", "\x1b\0"s, "1B 00 03"},
    // ESC and a printable byte: Alt with that key, the PC's extended key for letters, the
    // digit row and the punctuation beside the letters, shifted or not.
    {"AltX", "\x1bx", "00 2D"},
    {"AltShiftX", "\x1bX", "00 2D"},
    {"AltQ", "\x1bq", "00 10"},
    {"AltP", "\x1bp", "00 19"},
    {"AltA", "\033a", "00 1E"},
    {"AltL", "\x1bl", "00 26"},
    {"AltZ", "\x1bz", "00 2C"},
    {"AltM", "\x1bm", "00 32"},
    {"Alt1", "\0331", "00 78"},
    {"Alt0", "\0330", "00 81"},
    {"AltMinus", "\x1b-", "00 82"},
    {"AltEquals", "\x1b=", "00 83"},
    {"AltShift1", "\x1b!", "00 78"},
    {"AltShiftEquals", "\x1b+", "00 83"},
    {"AltSpaceIsASpace", "\x1b ", "20"},
    {"AltComma", "\x1b,x", "00 33 78"},
    {"AltLeftBracketAfterAWait", "\x1b[", "00 1A"},
    {"AltRightBracket", "\x1b]", "00 1B"},
    {"AltLeftBrace", "\x1b{", "00 1A"},
    {"AltRightBrace", "\x1b}", "00 1B"},
    {"AltSemicolon", "\x1b;", "00 27"},
    {"AltColon", "\x1b:", "00 27"},
    {"AltQuote", "\x1b'", "00 28"},
    {"AltBackquote", "\x1b`", "00 29"},
    {"AltTilde", "\x1b~", "00 29"},
    {"AltBackslash", "\x1b\\", "00 2B"},
    {"AltBar", "\x1b|", "00 2B"},
    {"AltPeriod", "\x1b.", "00 34"},
    {"AltGreater", "\x1b>", "00 34"},
    {"AltSlash", "\x1b/", "00 35"},
    {"AltQuestionMark", "\x1b?", "00 35"},
    // Alt with a key that sends a control code: Backspace as DEL or BS is 00h 0Eh.
    {"AltBackspace", "\x1b\x7f", "00 0E"},
    {"AltBackspaceAsBs", "\x1b\x08", "00 0E"},
    {"AltBackspaceThenKeys", "\x1b\x7f\x7fx", "00 0E 08 78"},
    // Alt+Enter and Alt+Tab: 00h 1Ch and 00h A5h. Alt+Enter as CR LF or CR NUL is one key too.
    {"AltEnter", "\x1b\r", "00 1C"},
    {"AltEnterAsLf", "\x1b\n", "00 1C"},
    {"AltEnterAsCrLf", "\x1b\r\n", "00 1C"},
    {"AltEnterAsCrNul", "\x1b\r\0"s, "00 1C"},
    {"AltEnterThenEnter", "\x1b\r\r\n", "00 1C 0D"},
    {"AltEnterThenKeys", "\x1b\rab", "00 1C 61 62"},
    {"AltTab", "\x1b\t", "00 A5"},
    {"AltTabThenTab", "\x1b\t\t", "00 A5 09"},
    {"AltEnterInCp437", "\x1b\r", "00 1C", false},
    {"PasteKeepsEnterAndTabAfterAnEsc", "\x1b[200~\x1b\ra\x1b\t\x1b[201~", "0D 61 09"},
    // ESC O and ESC [ that no key goes on from are Alt+O and Alt+[, and the byte after them is
    // the next key; alone, they are Alt+O and Alt+[ once the sequence's time is up.
    {"AltOThenOtherKeys", "\x1bOef", "00 18 65 66"},
    {"AltOThenDigitRowKeyIsNoModifier", "\x1bO!", "00 18 21"},
    {"AltOAlone", "\x1bO", "00 18"},
    {"AltOThenEnter", "\x1bO\r", "00 18 0D"},
    {"AltOThenEsc", "\x1bO\x1b", "00 18 1B"},
    {"AltOThenAltO", "\x1bO\x1bOe", "00 18 00 18 65"},
    {"AltOThenUtf8", "\x1bO\xc3\xa9", "00 18 82"},
    {"AltOThenTilde", "\x1bO~a", "00 18 7E 61"},
    {"AltOThenUp", "\x1bO\x1b[A", "00 18 00 48"},
    {"AltBracketThenKeys", "\x1b[xy", "00 1A 78 79"},
    {"AltBracketThenTilde", "\x1b[~a", "00 1A 7E 61"},
    {"AltBracketThenSpace", "\x1b[ a", "00 1A 20 61"},
    {"AltBracketThenCapitalI", "\x1b[Ia", "00 1A 49 61"},
    {"AltBracketThenCapitalO", "\x1b[Oa", "00 1A 4F 61"},
    {"AltBracketThenEnter", "\x1b[\r", "00 1A 0D"},
    {"AltBracketThenBackspace", "\x1b[\x7f", "00 1A 08"},
    {"AltBracketThenAltX", "\x1b[\x1bx", "00 1A 00 2D"},
    {"AltBracketInCp437", "\x1b[x", "00 1A 78", false},
    {"AltThenKeys", "\x1bx1", "00 2D 31"},
    {"AltAltEsc", "\033x\0331\033", "00 2D 00 78 1B"},
    {"AltInCp437", "\x1bx", "00 2D", false},
    // The 8th-bit Meta form from a code page 437 caller is a character, as any high byte.
    {"Cp437MetaIsACharacter", "\xf8\xb1", "F8 B1", false},
    // ESC ESC is Alt+Esc, 00h 01h.
    {"AltEsc", "\x1b\x1b", "00 01"},
    {"AltEscThenEsc", "\x1b\x1b\x1b", "00 01 1B"},
    {"AltEscThenEnter", "\x1b\x1b\r", "00 01 0D"},
    {"AltEscThenX", "\x1b\x1bx", "00 01 78"},
    {"AltEscTwice", "\x1b\x1b\x1b\x1b", "00 01 00 01"},
    // ESC and a whole key sequence: Alt with that key, the PC's extended key.
    {"AltUp", "\x1b\x1b[A", "00 98"},
    {"AltDown", "\x1b\x1b[B", "00 A0"},
    {"AltLeft", "\x1b\x1b[D", "00 9B"},
    {"AltRight", "\x1b\x1b[C", "00 9D"},
    {"AltAppUp", "\x1b\x1bOA", "00 98"},
    {"AltAppLeft", "\x1b\x1bOD", "00 9B"},
    {"AltCtrlUp", "\x1b\x1b[1;5A", "00 98"},
    {"AltHome", "\x1b\x1b[1~", "00 97"},
    {"AltHomeH", "\x1b\x1b[H", "00 97"},
    {"AltRxvtHome", "\x1b\x1b[7~", "00 97"},
    {"AltEnd", "\x1b\x1b[4~", "00 9F"},
    {"AltEndF", "\x1b\x1bOF", "00 9F"},
    {"AltPgUp", "\x1b\x1b[5~", "00 99"},
    {"AltPgDn", "\x1b\x1b[6~", "00 A1"},
    {"AltInsert", "\x1b\x1b[2~", "00 A2"},
    {"AltDelete", "\x1b\x1b[3~", "00 A3"},
    {"AltUrxvtShiftDelete", "\x1b\x1b[3$a", "00 A3 61"},
    {"AltF1", "\x1b\x1bOP", "00 68"},
    {"AltF2", "\x1b\x1bOQ", "00 69"},
    {"AltF3", "\x1b\x1bOR", "00 6A"},
    {"AltF4", "\x1b\x1bOS", "00 6B"},
    {"AltF1Tilde", "\x1b\x1b[11~", "00 68"},
    {"AltF5", "\x1b\x1b[15~", "00 6C"},
    {"AltF6", "\x1b\x1b[17~", "00 6D"},
    {"AltF7", "\x1b\x1b[18~", "00 6E"},
    {"AltF8", "\x1b\x1b[19~", "00 6F"},
    {"AltF9", "\x1b\x1b[20~", "00 70"},
    {"AltF10", "\x1b\x1b[21~", "00 71"},
    {"AltF11", "\x1b\x1b[23~", "00 8B"},
    {"AltF12", "\x1b\x1b[24~", "00 8C"},
    {"AltLinuxF1", "\x1b\x1b[[A", "00 68"},
    {"AltUpThenKeys", "\x1b\x1b[A\x1b[Ax", "00 98 00 48 78"},
    {"AltUpInCp437", "\x1b\x1b[A", "00 98", false},
    // With Alt, keys the PC has no Alt code for give nothing; the next key is intact.
    {"AltShiftTabGivesNothing", "\x1b\x1b[Za", "61"},
    {"AltKeypadEnterGivesNothing", "\x1b\x1bOMa", "61"},
    // A sequence that names no key after ESC ESC: the first ESC was a lone Esc.
    {"EscBeforeSgrMouse", "\x1b\x1b[<0;5;5M", "1B m5,5,1"},
    {"EscBeforeX10Mouse", "\x1b\x1b[M\x20\x5c\x25", "1B m60,5,1"},
    {"EscBeforeCursorReport", "\x1b\x1b[12;40R", "1B r12,40"},
    {"EscBeforePaste", "\x1b\x1b[200~hi\x1b[201~", "1B 68 69"},
    {"EscBeforeUnknown", "\x1b\x1b[99~a", "1B 61"},
    {"EscBeforeAltBracket", "\x1b\x1b[Ia", "1B 00 1A 49 61"},
    {"EscBeforeAltO", "\x1b\x1bOe", "1B 00 18 65"},
    // Cursor keys, xterm and application forms, with and without modifiers.
    {"Up", "\x1b[A", "00 48"},
    {"Down", "\x1b[B", "00 50"},
    {"Right", "\x1b[C", "00 4D"},
    {"Left", "\x1b[D", "00 4B"},
    {"AppUp", "\x1bOA", "00 48"},
    {"AppDown", "\x1bOB", "00 50"},
    {"AppRight", "\x1bOC", "00 4D"},
    {"AppLeft", "\x1bOD", "00 4B"},
    // xterm's modifier parameter gives the PC's code of the key with Alt, else with Ctrl, else
    // with Shift; where the PC has none, the plain key.
    {"ShiftLeft", "\x1b[1;2D", "00 4B"},
    {"ShiftUp", "\x1b[1;2A", "00 48"},
    {"AltUpModified", "\x1b[1;3A", "00 98"},
    {"AltShiftUp", "\x1b[1;4A", "00 98"},
    {"CtrlUp", "\x1b[1;5A", "00 8D"},
    {"CtrlShiftUp", "\x1b[1;6A", "00 8D"},
    {"CtrlAltUp", "\x1b[1;7A", "00 98"},
    {"MetaUp", "\x1b[1;9A", "00 98"},
    {"MetaCtrlUp", "\x1b[1;13A", "00 98"},
    {"CtrlDown", "\x1b[1;5B", "00 91"},
    {"CtrlLeft", "\x1b[1;5D", "00 73"},
    {"CtrlRight", "\x1b[1;5C", "00 74"},
    {"AltDownModified", "\x1b[1;3B", "00 A0"},
    {"AltLeftModified", "\x1b[1;3D", "00 9B"},
    {"AltRightModified", "\x1b[1;3C", "00 9D"},
    {"AltAppUpModified", "\x1bO3A", "00 98"},
    {"ModifierOutOfRangeIsPlain", "\x1b[1;17A", "00 48"},
    {"ModifierOneIsPlain", "\x1b[1;1A", "00 48"},
    // Editing keys.
    {"HomeH", "\x1b[H", "00 47"},
    {"EndF", "\x1b[F", "00 4F"},
    {"AppHome", "\x1bOH", "00 47"},
    {"AppEnd", "\x1bOF", "00 4F"},
    {"Home1", "\x1b[1~", "00 47"},
    {"Insert", "\x1b[2~", "00 52"},
    {"Delete", "\x1b[3~", "00 53"},
    {"CtrlDelete", "\x1b[3;5~", "00 93"},
    {"AltDeleteModified", "\x1b[3;3~", "00 A3"},
    {"ShiftDelete", "\x1b[3;2~", "00 53"},
    {"CtrlInsert", "\x1b[2;5~", "00 92"},
    {"AltInsertModified", "\x1b[2;3~", "00 A2"},
    {"CtrlPgUp", "\x1b[5;5~", "00 84"},
    {"CtrlPgDn", "\x1b[6;5~", "00 76"},
    {"AltPgUpModified", "\x1b[5;3~", "00 99"},
    {"AltPgDnModified", "\x1b[6;3~", "00 A1"},
    {"End4", "\x1b[4~", "00 4F"},
    {"PgUp", "\x1b[5~", "00 49"},
    {"PgDn", "\x1b[6~", "00 51"},
    {"RxvtHome", "\x1b[7~", "00 47"},
    {"RxvtEnd", "\x1b[8~", "00 4F"},
    {"CtrlHome", "\x1b[1;5H", "00 77"},
    {"CtrlEnd", "\x1b[1;5F", "00 75"},
    {"AltHomeModified", "\x1b[1;3H", "00 97"},
    {"AltEndModified", "\x1b[1;3F", "00 9F"},
    {"CtrlHomeTilde", "\x1b[1;5~", "00 77"},
    // The keypad's 5 without Num Lock (xterm, PuTTY and the Linux console, application mode).
    {"KeypadCentre", "\x1b[E", "00 4C"},
    {"KeypadCentreG", "\x1b[G", "00 4C"},
    {"AppKeypadCentre", "\x1bOE", "00 4C"},
    {"CtrlKeypadCentre", "\x1b[1;5E", "00 8F"},
    {"AltKeypadCentreIsPlain", "\x1b[1;3E", "00 4C"},
    // urxvt's Shift ("$"), Ctrl ("^") and Ctrl+Shift ("@") forms, read at once: the key typed
    // next is not held up or lost. They give the PC's Shift or Ctrl code where it has one.
    {"UrxvtShiftDelete", "\x1b[3$a", "00 53 61"},
    {"UrxvtShiftEnd", "\x1b[8$a", "00 4F 61"},
    {"UrxvtShiftHome", "\x1b[7$a", "00 47 61"},
    {"UrxvtShiftInsert", "\x1b[2$", "00 52"},
    {"UrxvtShiftPgUp", "\x1b[5$", "00 49"},
    {"UrxvtShiftF12", "\x1b[24$", "00 88"},
    {"UrxvtShiftF1", "\x1b[11$", "00 54"},
    {"UrxvtCtrlDelete", "\x1b[3^a", "00 93 61"},
    {"UrxvtCtrlEnd", "\x1b[8^", "00 75"},
    {"UrxvtCtrlHome", "\x1b[7^", "00 77"},
    {"UrxvtCtrlF1", "\x1b[11^", "00 5E"},
    {"UrxvtCtrlPgDn", "\x1b[6^", "00 76"},
    {"UrxvtCtrlShiftDelete", "\x1b[3@a", "00 93 61"},
    {"UrxvtCtrlShiftHome", "\x1b[7@", "00 77"},
    {"UrxvtNoPasteMarker", "\x1b[200$a\x1b[201^b", "61 62"},
    {"UrxvtUnknownNumber", "\x1b[99$a", "61"},
    {"DollarAfterSemicolon", "\x1b[1;2$ya", "61"},
    {"BackTab", "\x1b[Z", "00 0F"},
    // Terminal answers that end in a lower-case letter are no urxvt keys.
    {"DeviceAttributesAnswer", "\x1b[?62;22cx", "78"},
    {"SecondaryDeviceAttributesAnswer", "\x1b[>41;390;0cx", "78"},
    // ANSI-BBS forms.
    {"BbsEnd", "\x1b[K", "00 4F"},
    {"BbsPgUp", "\x1b[V", "00 49"},
    {"BbsPgDn", "\x1b[U", "00 51"},
    {"BbsInsert", "\x1b[@", "00 52"},
    // Function keys.
    {"F1", "\x1bOP", "00 3B"},
    {"F2", "\x1bOQ", "00 3C"},
    {"F3", "\x1bOR", "00 3D"},
    {"F4", "\x1bOS", "00 3E"},
    {"F1Tilde", "\x1b[11~", "00 3B"},
    {"F2Tilde", "\x1b[12~", "00 3C"},
    {"F3Tilde", "\x1b[13~", "00 3D"},
    {"F4Tilde", "\x1b[14~", "00 3E"},
    {"F5", "\x1b[15~", "00 3F"},
    {"F6", "\x1b[17~", "00 40"},
    {"F7", "\x1b[18~", "00 41"},
    {"F8", "\x1b[19~", "00 42"},
    {"F9", "\x1b[20~", "00 43"},
    {"F10", "\x1b[21~", "00 44"},
    {"F11", "\x1b[23~", "00 85"},
    {"F12", "\x1b[24~", "00 86"},
    {"ShiftF1", "\x1b[1;2P", "00 54"},
    {"CtrlF1", "\x1b[1;5P", "00 5E"},
    {"AltF1Modified", "\x1b[1;3P", "00 68"},
    {"AltF4Modified", "\x1b[1;3S", "00 6B"},
    {"ShiftF5", "\x1b[15;2~", "00 58"},
    {"CtrlF5", "\x1b[15;5~", "00 62"},
    {"AltF5Modified", "\x1b[15;3~", "00 6C"},
    {"ShiftF10", "\x1b[21;2~", "00 5D"},
    {"CtrlF10", "\x1b[21;5~", "00 67"},
    {"ShiftF11", "\x1b[23;2~", "00 87"},
    {"CtrlF11", "\x1b[23;5~", "00 89"},
    {"AltF11Modified", "\x1b[23;3~", "00 8B"},
    {"CtrlF12", "\x1b[24;5~", "00 8A"},
    {"AltF12Modified", "\x1b[24;3~", "00 8C"},
    {"Ss3ModifiedF1", "\x1bO5P", "00 5E"},
    {"Ss3ModifiedF2", "\x1bO1;2Q", "00 55"},
    {"LinuxF1", "\x1b[[A", "00 3B"},
    {"LinuxF5", "\x1b[[E", "00 3F"},
    {"KeypadEnter", "\x1bOM", "0D"},
    // Unknown, broken and reports that are no keys: dropped whole, the next byte intact.
    {"GapF16", "\x1b[16~a", "61"},
    {"GapF22", "\x1b[22~a", "61"},
    {"UnknownTilde", "\x1b[99~a", "61"},
    {"NoNumberTilde", "\x1b[;~a", "61"},
    {"UnknownFinal", "\x1b[1xa", "61"},
    {"DeviceAttributes", "\x1b[?1;2ca", "61"},
    // CTerm's answer ("CTerm" as character codes, then its revision) says it shows control glyphs.
    {"CTermAttributes", "\x1b[=67;84;101;114;109;1;332ca", "cterm 61"},
    {"CTermAttributesNoRevision", "\x1b[=67;84;101;114;109c", "cterm"},
    {"OtherTermAttributes", "\x1b[=73;99;121;84;101;114;109;1ca", "61"},
    {"CTermNameTooShort", "\x1b[=67;84;101;114ca", "61"},
    // The answers to DECRQM about private modes: the mode and its setting.
    {"ModeReport", "\x1b[?1036;2$y", "p1036,2"},
    {"ModeReportSetForGood", "\x1b[?1039;3$ya", "p1039,3 61"},
    {"ModeReportNotRecognised", "\x1b[?1036;0$y", "p1036,0"},
    {"ModeReportUnknownSetting", "\x1b[?1036;5$ya", "61"},
    {"ModeReportMissingSetting", "\x1b[?1036$ya", "61"},
    {"AnsiModeReportIsNothing", "\x1b[4;2$ya", "61"},
    {"CTermNameRunsOn", "\x1b[=67;84;101;114;1090ca", "61"},
    {"SubParameters", "\x1b[1:2Aa", "61"},
    {"Intermediate", "\x1b[1 Aa", "61"},
    {"UnknownSs3", "\x1bO5~a", "61"},
    {"UnknownLinux", "\x1b[[Za", "61"},
    {"ControlBreaksCsi", "\x1b[1;\r", "0D"},
    {"EscRestartsCsi", "\x1b[1;\x1b[B", "00 50"},
    {"NonAsciiBreaksSs3", "\x1bO5\xc3\xa9", "82"},
    {"OverLong", "\x1b[" + std::string(200, '1') + "Aa", "61"},
    {"OverLongSemicolons", "\x1b[" + std::string(200, ';') + "~a", "61"},
    {"TooManyFields", "\x1b[1;1;1;1;1Aa", "61"},
    // Cursor-position reports (none expected: ESC[1;<mod>R is F3).
    {"CursorReport", "\x1b[12;40R", "r12,40"},
    {"CursorReportLarge", "\x1b[50;200R", "r50,200"},
    {"CursorReportHuge", "\x1b[999999;999999R", "r65535,65535"},
    {"CursorReportZero", "\x1b[0;5Ra", "61"},
    {"CursorReportMissing", "\x1b[;5Ra", "61"},
    {"ModifiedF3", "\x1b[1;5R", "00 60"},
    {"AltF3Modified", "\x1b[1;3R", "00 6A"},
    {"PlainCsiF3", "\x1b[R", "00 3D"},
    // SGR mouse.
    {"SgrLeft", "\x1b[<0;60;5M\x1b[<0;60;5m", "m60,5,1 m60,5,0"},
    {"SgrMiddle", "\x1b[<1;1;1M\x1b[<1;1;1m", "m1,1,4 m1,1,0"},
    {"SgrRight", "\x1b[<2;80;25M\x1b[<2;80;25m", "m80,25,2 m80,25,0"},
    {"SgrTwoButtons", "\x1b[<0;5;5M\x1b[<2;5;5M\x1b[<0;5;5m\x1b[<2;5;5m", "m5,5,1 m5,5,3 m5,5,2 m5,5,0"},
    {"SgrDrag", "\x1b[<0;5;5M\x1b[<32;6;5M\x1b[<32;7;6M\x1b[<0;7;6m", "m5,5,1 m6,5,1 m7,6,1 m7,6,0"},
    {"SgrMotionNoButton", "\x1b[<35;10;3M", "m10,3,0"},
    {"SgrMotionHealsLostRelease", "\x1b[<0;5;5M\x1b[<35;6;5M", "m5,5,1 m6,5,0"},
    {"SgrWheelIsNoButton", "\x1b[<0;5;5M\x1b[<64;5;5M\x1b[<65;5;5M", "m5,5,1 m5,5,1 m5,5,1"},
    {"SgrModifiers", "\x1b[<16;5;5M\x1b[<16;5;5m", "m5,5,1 m5,5,0"},
    {"SgrClampHigh", "\x1b[<0;300;99M", "m80,25,1"},
    {"SgrClampZero", "\x1b[<0;0;0M", "m1,1,1"},
    {"SgrClampHuge", "\x1b[<0;99999999999;5M", "m80,5,1"},
    {"SgrMissingField", "\x1b[<0;5Ma", "61"},
    {"SgrEmptyField", "\x1b[<0;;5Ma", "61"},
    {"SgrExtraField", "\x1b[<0;5;5;5Ma", "61"},
    {"SgrWrongFinal", "\x1b[<0;5;5Aa", "61"},
    // X10 and urxvt mouse.
    {"X10Click", "\x1b[M\x20\x5c\x25\x1b[M\x23\x5c\x25", "m60,5,1 m60,5,0"},
    {"X10Right", "\x1b[M\x22\x21\x21\x1b[M\x23\x21\x21", "m1,1,2 m1,1,0"},
    {"X10HighBytes", "\x1b[M\x20\xff\xff", "m80,25,1"},
    {"X10ZeroCoordinates", "\x1b[M\x20\x20\x20", "m1,1,1"},
    {"X10ControlCoordinates", "\x1b[M\x20\x1b\x0d", "m1,1,1"},
    {"X10BadButton",
     "\x1b[M\x10\x30\x30"
     "a",
     "61"},
    {"UrxvtClick", "\x1b[32;60;5M\x1b[35;60;5M", "m60,5,1 m60,5,0"},
    // UTF-8 text to code page 437.
    {"Utf8Latin", "\xc3\xa9\xc3\xbc\xc2\xa3\xc2\xbd", "82 81 9C AB"},
    {"Utf8Lines", "\xe2\x95\x90\xe2\x96\x88", "CD DB"},
    {"Utf8Greek", "\xce\xb1\xcf\x80", "E0 E3"},
    {"Utf8NoBreakSpace", "\xc2\xa0", "FF"},
    // What code page 437 lacks is refused, the euro sign, an emoji, ø and a C1 control alike.
    {"Utf8NotInCodePage",
     "\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xb8"
     "a",
     "beep beep beep 61"},
    {"Utf8C1",
     "\xc2\x9b"
     "a",
     "beep 61"},
    // The glyphs of the control codes are their codes (a♥b☺c⌂d§e¶f and ◙), as Ctrl types them on
    // a PC; those of Backspace, Enter and Esc (◘ ♪ ←) are refused, so that no glyph presses a key.
    {"Utf8ControlGlyphs",
     "a\xe2\x99\xa5"
     "b\xe2\x98\xba"
     "c\xe2\x8c\x82"
     "d\xc2\xa7"
     "e\xc2\xb6"
     "f\xe2\x97\x99",
     "61 03 62 01 63 7F 64 15 65 14 66 0A"},
    {"Utf8KeyGlyphsRefused",
     "\xe2\x97\x98\xe2\x99\xaa\xe2\x86\x90"
     "a",
     "beep beep beep 61"},
    {"Utf8Truncated",
     "\xc3"
     "a",
     "61"},
    {"Utf8TruncatedThree",
     "\xe2\x95"
     "a",
     "61"},
    {"Utf8StrayContinuation",
     "\x80\xbf"
     "a",
     "61"},
    {"Utf8Overlong",
     "\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf"
     "a",
     "61"},
    {"Utf8Surrogate",
     "\xed\xa0\x80"
     "a",
     "61"},
    {"Utf8BeyondUnicode",
     "\xf4\x90\x80\x80\xf5\x80"
     "a",
     "61"},
    {"Utf8InvalidLeads",
     "\xfe\xff"
     "a",
     "61"},
    {"Utf8BrokenThenChar", "\xc3\xc3\xa9", "82"},
    {"Utf8EscBreaks", "\xc3\x1b[A", "00 48"},
    // Code page 437 terminals: high bytes pass unchanged, sequences as before.
    {"Cp437High", "\x82\x81\x9c\xab\xcd\xff", "82 81 9C AB CD FF", false},
    {"Cp437NotCsi",
     "\x9b"
     "A",
     "9B 41", false},
    {"Cp437Keys", "\x1b[A\r\n\x7f", "00 48 0D 08", false},
    {"Cp437X10", "\x1b[M\x20\x5c\x25", "m60,5,1", false},
    // A UTF-8 caller through a board that converts only the output: each whole character of two
    // to four bytes is one, refused where code page 437 lacks it; other bytes stay code page 437.
    {"Cp437CallerUtf8", "\xc3\xab\xe2\x95\x90\xce\xb1\xe2\x99\xa5", "89 CD E0 03", false},
    {"Cp437CallerLacking", "\xe2\x82\xac\xf0\x9f\x98\x80\xe2\x97\x98", "beep beep beep", false},
    {"Cp437CallerLeadAlone",
     "\xc3"
     "a\xe2\x95"
     "b",
     "C3 61 E2 95 62", false},
    {"Cp437CallerLeadThenEsc", "\xc3\x1b[A", "C3 00 48", false},
    {"Cp437CallerLeadThenCr", "\xdb\r\n", "DB 0D", false},
    {"Cp437CallerC1Form", "\xc2\x9b\xc2\x80", "C2 9B C2 80", false},
    {"Cp437CallerOverlong", "\xc0\xaf\xe0\x80\xaf", "C0 AF E0 80 AF", false},
    // The price: box lines pasted in one read whose lead byte meets a continuation byte (═╗ is
    // CD BB, U+037B) are read as that character; typed, they come apart (see EscTiming).
    {"Cp437CallerPastedBoxLines", "\xc9\xcd\xbb\xba", "C9 beep BA", false},
    // Bracketed paste: markers vanish, text arrives as keys, anything else in it is dropped.
    {"Paste", "\x1b[200~hi\r\nyo\r\n\x1b[201~", "68 69 0D 79 6F 0D"},
    {"PasteLf", "\x1b[200~a\nb\n\x1b[201~", "61 0D 62 0D"},
    {"PasteUtf8", "\x1b[200~\xc3\xa9\x1b[201~", "82"},
    {"PasteDropsSequences", "\x1b[200~a\x1b[Ab\x1b\x1b[<0;5;5Mc\x1b\x1b[201~", "61 62 63"},
    {"PasteRefusesGlyphEsc",
     "\x1b[200~a\xe2\x86\x90"
     "b\x1b[201~",
     "61 beep 62"},
    {"AfterPaste", "\x1b[200~a\x1b[201~\x1b[A\x1b", "61 00 48 1B"},
    {"PasteEndAlone", "\x1b[201~a", "61"},
    {"PasteKeepsTheKeyOfAnAlt", "\x1b[200~\x1bx\x1b[201~", "78"},
    {"PasteDropsAltUp", "\x1b[200~\x1b\x1b[Ax\x1b\x1b\x1b[201~", "78"},
    {"PasteKeepsTheKeysAfterAnAltO", "\x1b[200~\x1bOcd\x1b[201~", "63 64"},
    {"PasteDropsAltBackspace", "\x1b[200~a\x1b\x7f\x1b[201~", "61 08"},
    // The terminal's answers about its colours, as terminals send them (see colour_answers.h),
    // and other DCS and OSC strings: never keys.
    {"XtermColours", "\x1bP1+r636f6c6f7273=323536\x1b\\", "colours1", true, true},
    {"OldXtermColoursUnencoded", "\x1bP1+r636f6c6f7273=256\x1b\\", "colours1", true, true},
    {"XtermDirectColour", "\x1bP1+r524742=38\x1b\\", "colours2", true, true},
    {"DirectColourBitsEachChannel", "\x1bP1+r524742=382F382F38\x1b\\", "colours2", true, true},
    {"KittyAndFootTc", "\x1bP1+r5463\x1b\\", "colours2", true, true},
    {"NameNotKnown", "\x1bP0+r5463\x1b\\", "", true, true},
    {"SixteenColours", "\x1bP1+r636f6c6f7273=3136\x1b\\", "", true, true},
    {"PaletteEntryAnsweredWithSt", "\x1b]4;130;rgb:afaf/5f5f/0000\x1b\\", "colours1", true, true},
    {"PaletteEntryAnsweredWithBel", "\x1b]4;130;rgb:afaf/5f5f/0000\x07", "colours1", true, true},
    {"AnsiPaletteEntry", "\x1b]4;1;rgb:cdcd/0000/0000\x07", "", true, true},
    {"BackgroundColourAnswer", "\x1b]11;rgb:0000/0000/0000\x1b\\", "", true, true},
    {"SgrStatusAnswer", "\x1bP1$r0m\x1b\\", "", true, true},
    {"AnswersAmongKeys", "a\x1b]4;130;rgb:af/5f/00\x1b\\b\x1bP1+r5463\x1b\\c", "61 colours1 62 colours2 63",
     true, true},
    {"AnswersBeforeTheProbesReport",
     "\x1bP1+r636f6c6f7273=323536\x1b\\\x1bP1+r524742=38\x1b\\\x1bP0+r5463\x1b\\"
     "\x1b]4;130;rgb:afaf/5f5f/0000\x1b\\\x1b[2;2R",
     "colours1 colours2 colours1 r2,2", true, true},
    // urxvt ends its OSC answer with a bare ESC (recorded in tests/e2e/answers/): before its
    // next answer, or last of all.
    {"UrxvtAnswerEndsInABareEsc", "\x1b]4;130;rgb:afaf/5f5f/0000\x1b\x1b[?1036;0$y", "colours1 p1036,0", true,
     true},
    {"UrxvtAnswerLastOfAll", "\x1b]4;130;rgb:afaf/5f5f/0000\x1b", "colours1", true, true},
    {"OverlongStringIsDropped", "\x1b]52;c;" + std::string(100, 'A') + "\x07z", "7A", true, true},
    {"EscEndsAStringUnfinished", "\x1bP1+r63\x1b[A", "00 48", true, true},
    {"CanCancelsAString", "\x1b]4;130;rgb\x18x", "78", true, true},
    // Expecting answers, ESC P and ESC ] that start no string are Alt+P and Alt+]; otherwise
    // they are so at once, whatever follows.
    {"AltShiftPThenAKey", "\x1bPx", "00 19 78", true, true},
    {"AltShiftPAlone", "\x1bP", "00 19", true, true},
    {"AltRightBracketThenAKey", "\x1b]x", "00 1B 78", true, true},
    {"AltRightBracketThenADigit", "\x1b]1", "00 1B 31"},
    {"AltShiftPThenADigit", "\x1bP1", "00 19 31"},
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {
 protected:
  term::DecoderOptions Options() const {
    term::DecoderOptions o;
    o.utf8 = GetParam().utf8;
    return o;
  }
};

TEST_P(DecodeTest, AllAtOnce) {
  Decoder d(Options());
  d.ExpectAnswerStrings(GetParam().answerStrings);
  std::string got = d.Feed(GetParam().input, 1000);
  got = Join(got, d.Time(5000));
  EXPECT_EQ(got, GetParam().events);
  EXPECT_EQ(d.Deadline(), 0u);
}

// Byte by byte as over a slow line: 10 ms after an ESC, and from a code page 437 terminal after
// a byte of a UTF-8 character (under the Esc delay), up to 90 ms otherwise, so that the whole
// input takes at most 900 ms.
TEST_P(DecodeTest, ByteByByteOnASlowLine) {
  Decoder d(Options());
  d.ExpectAnswerStrings(GetParam().answerStrings);
  std::string got;
  uint64_t now = 1000;
  const std::string& input = GetParam().input;
  const uint64_t step = std::min<uint64_t>(90, 890 / input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (i > 0) {
      const bool soon =
          input[i - 1] == '\x1b' || (!GetParam().utf8 && static_cast<uint8_t>(input[i - 1]) >= 0x80);
      uint64_t next = now + (soon ? std::min<uint64_t>(10, step) : step);
      // The caller wakes at every deadline that comes before the next byte.
      while (d.Deadline() != 0 && d.Deadline() <= next) got = Join(got, d.Time(d.Deadline()));
      now = next;
    }
    got = Join(got, d.Feed(input.substr(i, 1), now));
  }
  got = Join(got, d.Time(now + 5000));
  EXPECT_EQ(got, GetParam().events);
}

TEST_P(DecodeTest, RandomReadSplits) {
  std::mt19937 random(42);
  const std::string& input = GetParam().input;
  for (int round = 0; round < 20; ++round) {
    Decoder d(Options());
    d.ExpectAnswerStrings(GetParam().answerStrings);
    d.ExpectAnswerStrings(GetParam().answerStrings);
    std::string got;
    for (std::size_t i = 0; i < input.size();) {
      std::size_t n = std::uniform_int_distribution<std::size_t>(1, input.size() - i)(random);
      got = Join(got, d.Feed(input.substr(i, n), 1000));
      i += n;
    }
    got = Join(got, d.Time(5000));
    EXPECT_EQ(got, GetParam().events) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, DecodeTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// A lower-case letter right after ESC [ or ESC O: urxvt's Shift arrows (ESC [ a..d) and Ctrl
// arrows (ESC O a..d), the application keypad (ESC O j..y) when the terminal writes it as
// one key, in one read; Alt+[ or Alt+O and then a typed letter when a read ended between them.
struct ReadsCase {
  const char* name;
  std::string input;
  std::size_t cut;  // the first read ends after this many bytes; 0: all in one read
  const char* events;
  bool utf8 = true;
};

const ReadsCase ReadsCases[] = {
    {"UrxvtShiftUp", "\x1b[a", 0, "00 48"},
    {"UrxvtShiftDown", "\x1b[b", 0, "00 50"},
    {"UrxvtShiftRight", "\x1b[c", 0, "00 4D"},
    {"UrxvtShiftLeft", "\x1b[d", 0, "00 4B"},
    {"UrxvtCtrlUp", "\x1bOa", 0, "00 8D"},
    {"UrxvtCtrlDown", "\x1bOb", 0, "00 91"},
    {"UrxvtCtrlRight", "\x1bOc", 0, "00 74"},
    {"UrxvtCtrlLeft", "\x1bOd", 0, "00 73"},
    {"UrxvtCtrlRightThenKeys", "\x1bOcd", 0, "00 74 64"},
    {"UrxvtArrowsInABurst", "\x1bOc\x1bOd\x1b[a\x1b[bx", 0, "00 74 00 73 00 48 00 50 78"},
    {"UrxvtCtrlRightCutAfterIt", "\x1bOcd", 3, "00 74 64"},
    {"UrxvtCtrlRightCutAtTheEsc", "\x1bOc", 1, "00 74"},
    {"UrxvtCtrlRightAfterAKey", "x\x1bOc", 1, "78 00 74"},
    {"UrxvtCtrlRightInCp437", "\x1bOc", 0, "00 74", false},
    {"AltUrxvtCtrlRight", "\x1b\x1bOc", 0, "00 9D"},
    {"AltUrxvtShiftUp", "\x1b\x1b[a", 0, "00 98"},
    {"AltOThenKeys", "\x1bOcd", 2, "00 18 63 64"},
    {"AltOThenA", "\x1bOa", 2, "00 18 61"},
    {"AltBracketThenKeys", "\x1b[cd", 2, "00 1A 63 64"},
    {"AltBracketThenB", "\x1b[b", 2, "00 1A 62"},
    {"EscThenAltOThenC", "\x1b\x1bOc", 3, "1B 00 18 63"},
    {"AltOThenUrxvtCtrlRight", "\x1bO\x1bOc", 2, "00 18 00 74"},
    {"KeypadZero", "\x1bOp", 0, "30"},
    {"KeypadMinus", "\x1bOm", 0, "2D"},
    {"AltKeypadZeroGivesNothing", "\x1b\x1bOpa", 0, "61"},
    {"AltOThenP", "\x1bOp", 2, "00 18 70"},
    {"AltOThenM", "\x1bOm", 2, "00 18 6D"},
    // A capital after a read boundary is still the key: a slow line splits sequences anywhere.
    {"AppUpCutAfterTheIntroducer", "\x1bOA", 2, "00 48"},
    {"UpCutAfterTheIntroducer", "\x1b[A", 2, "00 48"},
    // Pasted text keeps its letters, however the paste is read.
    {"PastedAltOThenC", "\x1b[200~\x1bOcd\x1b[201~", 0, "63 64"},
    {"PastedAltOThenCCut", "\x1b[200~\x1bOcd\x1b[201~", 8, "63 64"},
};

void PrintTo(const ReadsCase& c, std::ostream* os) { *os << c.name; }

class ReadsTest : public ::testing::TestWithParam<ReadsCase> {};

TEST_P(ReadsTest, AsRead) {
  const ReadsCase& c = GetParam();
  term::DecoderOptions options;
  options.utf8 = c.utf8;
  Decoder d(options);
  std::string got;
  if (c.cut == 0) {
    got = d.Feed(c.input, 1000);
  } else {
    got = d.Feed(c.input.substr(0, c.cut), 1000);
    got = Join(got, d.Feed(c.input.substr(c.cut), 1010));
  }
  got = Join(got, d.Time(5000));
  EXPECT_EQ(got, c.events);
  EXPECT_EQ(d.Deadline(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReadsTest, ::testing::ValuesIn(ReadsCases),
                         [](const ::testing::TestParamInfo<ReadsCase>& info) { return info.param.name; });

// The boundary is what counts, not the time: Ctrl+Right read whole long after its ESC, and
// Alt+O with a letter read apart at once.
TEST(ReadBoundaries, DecideAloneNotTheClock) {
  Decoder d;
  EXPECT_EQ(d.Feed("\x1b", 0), "");
  EXPECT_EQ(d.Feed("Oc", 20), "00 74");
  EXPECT_EQ(d.Feed("\x1bO", 100), "");
  EXPECT_EQ(d.Feed("c", 100), "00 18 63");
}

// Bytes fed in pieces before the read ends are one read (the probe's answers are fed byte by
// byte).
TEST(ReadBoundaries, PiecesOfOneRead) {
  term::InputDecoder decoder;
  std::vector<term::InputEvent> events;
  const uint8_t bytes[] = {0x1b, 'O', 'c'};
  for (uint8_t b : bytes) decoder.Feed(&b, 1, 0, events);
  decoder.EndOfRead();
  EXPECT_EQ(Describe(events), "00 74");
}

TEST(EscTiming, LoneEscAfterTheDelayNotBefore) {
  Decoder d;
  EXPECT_EQ(d.Deadline(), 0u);
  EXPECT_EQ(d.Feed("\x1b", 100), "");
  EXPECT_EQ(d.Deadline(), 125u);
  EXPECT_EQ(d.Time(110), "");
  EXPECT_EQ(d.Time(124), "");
  EXPECT_EQ(d.Time(125), "1B");
  EXPECT_EQ(d.Deadline(), 0u);
  EXPECT_EQ(d.Time(500), "");
}

// The Esc wait decides between Alt+key and Esc, then the key: the key in a later read but
// within the wait is Alt with it; after the wait, the Esc is delivered alone.
TEST(EscTiming, KeyWithinTheWaitIsAltKeyAfterItEscThenKey) {
  Decoder d;
  EXPECT_EQ(d.Feed("\x1b", 100), "");
  EXPECT_EQ(d.Feed("x", 120), "00 2D");
  EXPECT_EQ(d.Deadline(), 0u);
  EXPECT_EQ(d.Feed("\x1b", 200), "");
  EXPECT_EQ(d.Time(225), "1B");
  EXPECT_EQ(d.Feed("x", 230), "78");
}

// Alt with a sequence key split over reads: each ESC within the wait of the one before it.
// An ESC after the wait starts afresh, and a sequence after the wait of ESC ESC is typed.
TEST(EscTiming, SequenceWithinTheWaitIsAltKeyAfterItEscThenKey) {
  Decoder d;
  EXPECT_EQ(d.Feed("\x1b", 100), "");
  EXPECT_EQ(d.Feed("\x1b", 120), "");
  EXPECT_EQ(d.Deadline(), 145u);
  EXPECT_EQ(d.Feed("[", 140), "");
  EXPECT_EQ(d.Feed("A", 150), "00 98");
  EXPECT_EQ(d.Deadline(), 0u);
  EXPECT_EQ(d.Feed("\x1b", 200), "");
  EXPECT_EQ(d.Feed("\x1b", 230), "1B");
  EXPECT_EQ(d.Feed("[A", 240), "00 48");
  EXPECT_EQ(d.Feed("\x1b\x1b", 300), "");
  EXPECT_EQ(d.Time(325), "00 01");
  EXPECT_EQ(d.Feed("[A", 330), "5B 41");
}

TEST(EscTiming, EscapeDelayIsAnOption) {
  term::DecoderOptions options;
  options.escapeDelayMs = 300;
  Decoder d(options);
  d.Feed("\x1b", 0);
  EXPECT_EQ(d.Deadline(), 300u);
  EXPECT_EQ(d.Time(299), "");
  EXPECT_EQ(d.Feed("[", 200), "");
  EXPECT_EQ(d.Feed("B", 400), "00 50");
}

TEST(EscTiming, ZeroDelayStillHasADeadline) {
  term::DecoderOptions options;
  options.escapeDelayMs = 0;
  Decoder d(options);
  d.Feed("\x1b", 0);
  EXPECT_NE(d.Deadline(), 0u);
  EXPECT_EQ(d.Time(d.Deadline()), "1B");
}

TEST(EscTiming, SequenceSplitOver900MsIsOneKey) {
  Decoder d;
  EXPECT_EQ(d.Feed("\x1b", 0), "");
  EXPECT_EQ(d.Feed("[", 20), "");
  EXPECT_EQ(d.Deadline(), 1020u);
  EXPECT_EQ(d.Time(25), "");
  EXPECT_EQ(d.Time(500), "");
  EXPECT_EQ(d.Feed("1", 600), "");
  EXPECT_EQ(d.Time(919), "");
  EXPECT_EQ(d.Feed("5~", 920), "00 3F");
}

TEST(EscTiming, Ss3SplitIsOneKey) {
  Decoder d;
  d.Feed("\x1b", 0);
  d.Feed("O", 5);
  EXPECT_EQ(d.Time(800), "");
  EXPECT_EQ(d.Feed("P", 900), "00 3B");
}

TEST(EscTiming, ByteAfterTheDelayIsTyped) {
  // Too late to belong to the Esc: the caller did not get round to FeedTime, the order stays.
  Decoder d;
  d.Feed("\x1b", 0);
  EXPECT_EQ(d.Feed("[A", 30), "1B 5B 41");
}

TEST(EscTiming, StaleSequenceIsDroppedNotTyped) {
  Decoder d;
  d.Feed("\x1b[1;", 0);
  EXPECT_EQ(d.Time(999), "");
  EXPECT_EQ(d.Time(1000), "");
  EXPECT_EQ(d.Deadline(), 0u);
  EXPECT_EQ(d.Feed("5A", 1100), "35 41");
}

TEST(EscTiming, LoneIntroducerIsAltWhenInputComesLate) {
  Decoder d;
  d.Feed("\x1b[", 0);
  EXPECT_EQ(d.Feed("Ax", 2000), "00 1A 41 78");
}

// Alt+O, then keys: what no key can go on from is the next key at once; a final byte that
// names a key (ESC O P is F1) is that key until the sequence's time is up, then Alt+O is alone.
TEST(EscTiming, AltOThenKeysTypedLater) {
  Decoder d;
  EXPECT_EQ(d.Feed("\x1bO", 0), "");
  EXPECT_EQ(d.Deadline(), 1000u);
  EXPECT_EQ(d.Feed("c", 150), "00 18 63");
  EXPECT_EQ(d.Deadline(), 0u);
  EXPECT_EQ(d.Feed("d", 300), "64");
  EXPECT_EQ(d.Feed("\x1bO", 400), "");
  EXPECT_EQ(d.Time(1399), "");
  EXPECT_EQ(d.Time(1400), "00 18");
  EXPECT_EQ(d.Feed("P", 1500), "50");
}

TEST(EscTiming, StaleUtf8IsDropped) {
  Decoder d;
  d.Feed("\xc3", 0);
  EXPECT_EQ(d.Deadline(), 1000u);
  EXPECT_EQ(d.Feed("\xa9", 500), "82");
  d.Feed("\xc3", 1000);
  EXPECT_EQ(d.Time(2000), "");
  EXPECT_EQ(d.Feed("\xa9"
                   "a",
                   2100),
            "61");
}

// From a code page 437 terminal a lead byte waits for the rest of its character no longer than
// an Esc waits for its key: a box-drawing character typed alone comes out then.
TEST(EscTiming, Cp437LeadAloneComesAfterTheEscDelay) {
  term::DecoderOptions options;
  options.utf8 = false;
  Decoder d(options);
  EXPECT_EQ(d.Feed("\xc3", 0), "");
  EXPECT_EQ(d.Deadline(), 25u);
  EXPECT_EQ(d.Time(24), "");
  EXPECT_EQ(d.Time(25), "C3");
  EXPECT_EQ(d.Feed("\xab", 30), "AB");
  // Split over two reads within the delay, it is one character still.
  EXPECT_EQ(d.Feed("\xc3", 100), "");
  EXPECT_EQ(d.Feed("\xab", 110), "89");
  // ═ and ╗ typed one after the other are two characters.
  EXPECT_EQ(d.Feed("\xcd", 1000), "");
  EXPECT_EQ(d.Feed("\xbb", 1150), "CD BB");
}

TEST(LineEnds, LfLongAfterCrIsAnotherEnter) {
  Decoder d;
  EXPECT_EQ(d.Feed("\r", 0), "0D");
  EXPECT_EQ(d.Feed("\n", 10), "");
  EXPECT_EQ(d.Feed("\r", 20), "0D");
  EXPECT_EQ(d.Feed("\n", 5000), "0D");
}

TEST(CursorReports, ExpectedReportWinsOverModifiedF3) {
  Decoder d;
  d.ExpectCursorReport(true);
  EXPECT_EQ(d.Feed("\x1b[1;5R", 0), "r1,5");
  // The flag went with the answer.
  EXPECT_EQ(d.Feed("\x1b[1;5R", 10), "00 60");
  d.ExpectCursorReport(true);
  d.ExpectCursorReport(false);
  EXPECT_EQ(d.Feed("\x1b[1;2R", 20), "00 56");
}

TEST(CursorReports, ReportAmongKeysIsNeverAKey) {
  Decoder d;
  d.ExpectCursorReport(true);
  EXPECT_EQ(d.Feed("a\x1b[25;80Rb", 0), "61 r25,80 62");
}

TEST(Mouse, QuickClickInOneReadGivesBothStatesInOrder) {
  Decoder d;
  EXPECT_EQ(d.Feed("\x1b[<0;60;5M\x1b[<0;60;5m\r", 0), "m60,5,1 m60,5,0 0D");
}

TEST(Mouse, HeldButtonsLastAcrossReads) {
  Decoder d;
  EXPECT_EQ(d.Feed("\x1b[<0;10;4M", 0), "m10,4,1");
  EXPECT_EQ(d.Feed("\x1b[<32;11;4M", 100), "m11,4,1");
  EXPECT_EQ(d.Feed("\x1b[<2;11;4M", 200), "m11,4,3");
  EXPECT_EQ(d.Feed("\x1b[<0;11;4m", 300), "m11,4,2");
  EXPECT_EQ(d.Feed("\x1b[M\x23\x2b\x24", 400), "m11,4,0");
}

TEST(Paste, LostEndMarkerEndsAfterSilence) {
  Decoder d;
  EXPECT_EQ(d.Feed("\x1b[200~abc", 0), "61 62 63");
  EXPECT_EQ(d.Feed("\x1b", 500), "");
  EXPECT_EQ(d.Time(525), "");
  EXPECT_EQ(d.Feed("\x1b", 2000), "");
  EXPECT_EQ(d.Time(2025), "1B");
}

void CheckEvents(const std::vector<term::InputEvent>& events) {
  for (const term::InputEvent& e : events) {
    ASSERT_TRUE(e.kind <= term::InputEvent::ModeReport || e.kind == term::InputEvent::Refused);
    if (e.kind == term::InputEvent::Mouse) {
      ASSERT_GE(e.column, 1);
      ASSERT_LE(e.column, 80);
      ASSERT_GE(e.row, 1);
      ASSERT_LE(e.row, 25);
      ASSERT_LE(e.buttons, 7);
    }
  }
}

// Random bytes, biased towards the ones that start and carry sequences.
std::string Garbage(std::mt19937& random, std::size_t n) {
  static const char Alphabet[] = "\x1b\x1b\x1b[[[OOO<;;;0123456789M~mRAH\r\n\xc3\xe2\x80\xa9";
  std::string s(n, '\0');
  for (char& c : s) {
    if (random() % 2)
      c = static_cast<char>(random());
    else
      c = Alphabet[random() % (sizeof Alphabet - 1)];
  }
  return s;
}

TEST(Garbage, RandomBytesNeverWedgeTheDecoder) {
  for (bool utf8 : {true, false}) {
    std::mt19937 random(utf8 ? 7 : 8);
    term::DecoderOptions options;
    options.utf8 = utf8;
    Decoder d(options);
    uint64_t now = 0;
    for (int chunk = 0; chunk < 20000; ++chunk) {
      std::string bytes = Garbage(random, 1 + random() % 64);
      std::vector<term::InputEvent> events;
      d.FeedEvents(bytes, now, events);
      now += random() % 40;
      d.TickEvents(now, events);
      CheckEvents(events);
      ASSERT_LE(events.size(), 3 * bytes.size() + 1);
      uint64_t deadline = d.Deadline();
      ASSERT_TRUE(deadline == 0 || deadline <= now + 1000);
    }
    // After a pause whatever was half-read has gone, and keys decode again.
    now += 2000;
    d.Time(now);
    EXPECT_EQ(d.Deadline(), 0u);
    EXPECT_EQ(d.Feed("x\x1b[B", now), "78 00 50") << "utf8 " << utf8;
    EXPECT_EQ(d.Feed("\x1b[<35;3;4M", now), "m3,4,0") << "utf8 " << utf8;
  }
}

TEST(Garbage, EndlessParametersStayBounded) {
  Decoder d;
  d.Feed("\x1b[", 0);
  std::string digits(100000, '7');
  for (int i = 0; i < 10; ++i) EXPECT_EQ(d.Feed(digits, 10 + i), "");
  EXPECT_EQ(d.Feed("Az", 20), "7A");
}

}  // namespace
