// Turns the bytes that a terminal sends into PC key codes and mouse reports. Pure: no I/O,
// time comes in as an argument, so it is tested byte by byte on a virtual clock.
//
// Choices that a caller may want to know:
// - CR, LF and CR LF are all one Enter (13): LF (or NUL, which telnet sends after a bare CR)
//   right after a CR (within the sequence timeout, so a line end split over two reads still
//   counts once) is the second half of that line end.
// - The sequence timeout runs from the ESC [ or ESC O, not from the last byte; a sequence that
//   has not ended by then is dropped whole, and what follows is read afresh.
// - NUL alone is Ctrl+@, which a PC delivers as the extended key 0, 03h.
// - ESC followed within the Esc delay by a printable byte that starts no sequence is Alt with
//   that key, as terminals send it: Alt+letter, Alt+digit-row key and Alt with the punctuation
//   beside the letters are the PC's extended keys (Alt+Q..] 10h-1Bh, Alt+A..` 1Eh-29h,
//   Alt+\ to Alt+/ 2Bh-35h, Alt+1..= 78h-83h), Alt+space is a space. ESC and DEL or BS is
//   Alt+Backspace (0Eh), ESC and CR (or LF) Alt+Enter (1Ch), ESC and TAB Alt+Tab (A5h); ESC
//   before another control byte stays Esc. Inside a paste the ESC is dropped and the byte is
//   text.
// - ESC O and ESC [ followed by a byte that no key's sequence goes on with (ESC O c, ESC [ x)
//   are Alt+O and Alt+[, and that byte is the next key; so are they when nothing follows
//   within the sequence timeout. What a sequence may go on with (ESC O P is F1) is taken so.
//   A lower-case letter right after them (urxvt's Shift and Ctrl arrows ESC [ a..d and
//   ESC O a..d, the application keypad ESC O j..y) is a key only in the same read as the
//   introducer; after a read boundary (EndOfRead) it was typed after Alt+[ or Alt+O.
// - ESC followed within the Esc delay by a whole key sequence (ESC ESC [ A, as rxvt, PuTTY and
//   xterm's metaSendsEscape send Alt+Up) is Alt with that key: the PC's extended key for the
//   cursor, editing and function keys (Alt+Up 98h, Alt+F1 68h, ...); keys the PC has no Alt
//   code for (Shift+Tab, the keypad's Enter and characters) give nothing. ESC ESC otherwise is
//   Alt+Esc (01h); before a sequence that names no key (a report, a paste marker) the first
//   ESC is a lone Esc.
// - xterm's modifier parameter (ESC [ 1 ; 3 A, ESC [ 5 ; 5 ~, Meta read as Alt) and urxvt's
//   Shift and Ctrl final bytes (ESC [ 3 $, ESC [ 5 ^, ESC [ c Shift+Right, ESC O c Ctrl+Right)
//   give the PC's code of the key with Alt, else Ctrl, else Shift held (Alt+Up 98h, Ctrl+Up
//   8Dh, Ctrl+Right 74h, Shift+F1 54h); where the PC has none, the plain key.
// - While answers to DCS or OSC questions may come (see ExpectAnswerStrings), DCS and OSC
//   strings (ESC P or ESC ], a parameter byte, and so on up to ST or BEL) are the terminal's
//   answers and never keys: an XTGETTCAP or OSC 4 answer about its colours is passed on, any
//   other is dropped, also one split over reads. ESC P and ESC ] followed by a byte that starts
//   no string, or by nothing within the sequence timeout, are Alt+P and Alt+]; at other times
//   they are Alt+P and Alt+] at once.
// - A UTF-8 character is its code page 437 code, the glyphs of the control codes included
//   (☺ is 01h, ♥ 03h, ⌂ 7Fh), as a PC types them with Ctrl. A character that code page 437
//   lacks (€, an emoji), and the glyphs of the three codes that are keys (◘ 08h Backspace,
//   ♪ 0Dh Enter, ← 1Bh Esc), are refused: typed or pasted, a glyph never presses a key.
// - From a code page 437 terminal (a board that converts its door's output for a UTF-8 caller
//   passes the caller's input on as it is) a whole UTF-8 character of two to four bytes is
//   still one character, read as above; bytes that make no such character (a lead byte alone,
//   or one whose next byte does not follow within the Esc delay, or the form of a C1 control) are
//   code page 437, each byte a character.
// - Inside a bracketed paste only text gets through: Esc, key sequences and mouse reports in
//   the pasted text are dropped. A paste whose end marker never comes ends after a second of
//   silence, so a lost marker cannot swallow Esc for good.
// - Mouse coordinates out of range are clamped to the 80 x 25 screen (so no press or release is
//   lost); reports with missing or extra fields are dropped. A motion report with no button
//   says no button is held, which heals a release that got lost. The UTF-8 coordinate form
//   (mode 1005) is not read: it cannot be told from X10 with raw high bytes, and SGR is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace term {

struct InputEvent {
  // CTermAnswer: the terminal answered the device-attributes request as CTerm (SyncTERM) does,
  // which shows the glyphs of the control codes it does not obey.
  // ModeReport: the terminal's answer to DECRQM (ESC[?mode$p) about a private mode.
  // ColourAnswer: it answered a question about its colours (see colour_answers.h).
  // Refused: a character was typed that the PC has no key code for (the refusal beep's).
  enum Kind : uint8_t { Key, Mouse, CursorReport, CTermAnswer, ModeReport, ColourAnswer, Refused } kind = Key;
  // Key: one PC key code; an extended key is two events, 0 then the scan code.
  // ModeReport: the setting (0 not known, 1 set, 2 reset, 3 and 4 for good).
  // ColourAnswer: the ColourDepth it tells.
  uint8_t code = 0;
  uint16_t mode = 0;  // ModeReport: the mode's number
  // Mouse: the cell (1-based, clamped to 1..80 / 1..25) and the buttons now held
  // (bit 0 left, bit 1 right, bit 2 middle).
  // CursorReport: the row and column the terminal answered to ESC[6n, as sent (not clamped).
  uint16_t column = 0, row = 0, buttons = 0;
};

// A cursor position report, ESC [ row ; column R: the terminal's answer to ESC[6n, 1-based and
// not clamped (numbers beyond 65535 read as 65535).
struct CursorReport {
  int row = 0, column = 0;
};

// Takes the cursor position reports out of bytes, each read as the decoder reads one, and
// appends them to reports; the other bytes stay, in order, and so does an unfinished report at
// the end. For bytes read before the character set is known, which the decoder gets later.
void ExtractCursorReports(std::string& bytes, std::vector<CursorReport>& reports);

struct DecoderOptions {
  bool utf8 = true;                   // false: bytes are code page 437 (but see above)
  unsigned escapeDelayMs = 25;        // a lone Esc is delivered after this long
  unsigned sequenceTimeoutMs = 1000;  // an ESC [ / ESC O sequence may take this long
};

// Long enough for any report the decoder knows (ESC[<66;65535;65535M is 18); anything longer
// is junk.
inline constexpr std::size_t MaxSequence = 32;

// What the decoder has read so far; its own business (input_decoder.cpp).
struct DecoderState {
  enum class Phase : uint8_t {
    Ground,
    Escape,        // ESC seen, waiting to know whether a sequence follows
    EscEscape,     // ESC ESC: two Escs, or Alt with a key that is itself a sequence
    Csi,           // ESC [ and the parameter bytes so far
    Ss3,           // ESC O and the parameter bytes so far
    LinuxFKey,     // ESC [ [ (Linux console F1-F5)
    X10Mouse,      // ESC [ M and up to three raw bytes
    Discard,       // an over-long CSI: swallowed up to its final byte
    Utf8,          // a UTF-8 lead byte and some continuation bytes
    StringStart,   // ESC P or ESC ]: a DCS or OSC string if a parameter byte follows
    String,        // the string's bytes so far (the first MaxSequence of them)
    StringEscape,  // ESC inside a string: ST if a backslash follows
  };
  DecoderOptions options;
  Phase phase = Phase::Ground;
  uint64_t phaseStartMs = 0;         // when the ESC, the introducer or the UTF-8 lead byte came
  uint8_t buffer[MaxSequence] = {};  // a sequence's parameter bytes, a string's, a UTF-8 character's
  std::size_t length = 0;
  bool alt = false;                  // the sequence being read came after ESC ESC: the key it names has Alt
  bool introducerEndedRead = false;  // a read ended right after the ESC [ or ESC O being read
  uint8_t stringKind = 0;            // 'P' (DCS) or ']' (OSC)
  bool stringTooLong = false;        // more than MaxSequence bytes: no answer of ours

  // The UTF-8 character being read.
  char32_t utf8Value = 0;
  uint8_t utf8Missing = 0;
  uint8_t utf8Low = 0x80, utf8High = 0xBF;  // the range of the next continuation byte

  bool afterCr = false;  // the last byte was a CR, at crMs: an LF or NUL now ends the same line
  uint64_t crMs = 0;
  bool inPaste = false;
  uint64_t lastInputMs = 0;
  bool expectCursorReport = false;
  bool expectStrings = false;
  uint16_t buttons = 0;  // the mouse buttons held, as the reports so far tell
};

class InputDecoder {
 public:
  explicit InputDecoder(const DecoderOptions& options = {}) { state_.options = options; }
  // Changes the options (once a late answer tells the terminal's character set); a half-read
  // UTF-8 character is dropped, anything else in progress is kept.
  void SetOptions(const DecoderOptions& options);

  // Feeds bytes that arrived at nowMs; appends the events they complete.
  void Feed(const uint8_t* bytes, std::size_t count, uint64_t nowMs, std::vector<InputEvent>& events);
  // The bytes fed since the last call were one read from the terminal: call it after each
  // read's bytes. A read is what the terminal wrote at once (one key's sequence, a paste, a
  // burst) or more; a person's next key comes in another. Lower-case final bytes after ESC [
  // and ESC O need it to tell a key from Alt+[ or Alt+O and a typed letter (see TypedAfter).
  void EndOfRead();
  // Time has passed without input: delivers a pending lone Esc or drops a stale sequence.
  void Tick(uint64_t nowMs, std::vector<InputEvent>& events);
  // The clock time by which Tick must be called, or 0 when nothing is pending.
  uint64_t Deadline() const;

  // ESC[1;5R is both a cursor report (row 1, column 5) and Ctrl+F3. While a probe is out, every
  // ESC[row;colR is read as a report; otherwise ESC[1;<2..16>R is F3. Call this with true just
  // before writing each ESC[6n (the UTF-8 probe's answers, ESC[1;2R and ESC[1;3R, are exactly
  // such reports), and with false when giving up on an answer; a report clears it by itself.
  // Other ESC[row;colR forms are reports whether expected or not, and never keys.
  void ExpectCursorReport(bool expect) { state_.expectCursorReport = expect; }

  // ESC ] is also Alt+], ESC P Alt+Shift+P. While the answers to questions asked as DCS or OSC
  // strings may come (until the answer to a cursor report asked after them), ESC P and ESC ]
  // start a string when a parameter byte follows; otherwise they are those keys.
  void ExpectAnswerStrings(bool expect) { state_.expectStrings = expect; }

 private:
  DecoderState state_;
};

}  // namespace term
