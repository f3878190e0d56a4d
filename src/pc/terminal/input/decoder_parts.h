// The input decoder's parts, shared by its files: each phase of the decoder is a step that
// takes one byte, and these are the steps and what they build on. Used by the decoder only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/terminal/input/input_decoder.h"
#include "pc/terminal/input/key_tables.h"

namespace term::decoder {

using Phase = DecoderState::Phase;
using Events = std::vector<InputEvent>;

inline constexpr uint8_t Esc = 0x1B;

// One byte b, come at nowMs, in the decoder's present phase.
using PhaseStep = void (*)(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);

// Phases (input_decoder.cpp).
void ToGround(DecoderState& s);
void Begin(DecoderState& s, Phase phase, uint64_t nowMs);
uint64_t PhaseDeadline(const DecoderState& s);

// Keys (keys.cpp).
void Key(Events& events, uint8_t code);
// A key that a sequence names: with modifiers the PC's code for it with them; after ESC ESC
// Alt with it. Inside a paste nothing.
void Extended(DecoderState& s, Events& events, uint8_t scan, uint8_t modifiers = keys::NoModifier);
void AltEsc(DecoderState& s, Events& events);
void SequenceKey(DecoderState& s, Events& events, uint8_t code);
void AltKey(DecoderState& s, Events& events, uint8_t b);
const keys::AltControlKey* FindAltControlKey(uint8_t b);
bool NamesKey(uint8_t final, keys::Introducer after);
bool FinalKey(DecoderState& s, Events& events, uint8_t final, keys::Introducer after, uint8_t modifiers);
uint8_t XtermModifiers(uint32_t parameter);

// The numbers of a sequence (sequence_params.cpp).
inline constexpr int MaxParams = 4;
struct Params {
  uint32_t value[MaxParams] = {};
  bool present[MaxParams] = {};
  int count = 0;       // 0 for no parameter bytes at all; "1;" is two, the second missing
  uint8_t prefix = 0;  // a private marker before the numbers: '<', '?', '>' or '='
  bool valid = true;   // false: intermediates, sub-parameters, too many fields
};
Params ParseParams(const uint8_t* bytes, std::size_t length);
// Plain or xterm-modified (1;mod) form of a key that takes no number of its own.
bool PlainOrModified(const Params& p);
// The modifiers of xterm's second number (ESC [ 1 ; 3 A, ESC [ 3 ; 5 ~).
uint8_t SecondNumberModifiers(const Params& p);
void TildeKey(DecoderState& s, Events& events, const Params& p, uint8_t final);

// Mouse reports (mouse_reports.cpp).
// How a mouse report ends: SGR ends a release with m, every other report ends alike.
enum class Ending : bool { Press, SgrRelease };
// One mouse report: b is the xterm button byte without its offset.
void MouseEvent(DecoderState& s, Events& events, uint32_t b, uint32_t x, uint32_t y, Ending ending);
void X10MouseStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);

// The terminal's answers (answers.cpp).
bool ReportOf(const Params& p, CursorReport& report);
void CursorOrF3(DecoderState& s, Events& events, const Params& p);
bool IsCTermAnswer(const DecoderState& s);
bool ModeReport(DecoderState& s, Events& events, uint8_t final);
void StringStartStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);
void StringStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);
void StringEscapeStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);
// A DCS or OSC string ends: its answer goes on as an event.
void EndString(DecoderState& s, Events& events);

// ESC [ and ESC O sequences (control_sequences.cpp).
// ESC [, ESC O, ESC P or ESC ] that no key goes on from: Alt with that letter.
void EndAsAlt(DecoderState& s, Events& events);
void CsiStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);
void Ss3Step(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);
void LinuxFKeyStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);
void DiscardStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);
void EndSequence(DecoderState& s, Events& events, std::size_t mark);

// Text (text_input.cpp) and UTF-8 (utf8_input.cpp).
void GroundStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);
void TextByte(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);
void Utf8Lead(DecoderState& s, uint8_t b, uint64_t nowMs);
void Utf8Step(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);
// A UTF-8 character begun that will not be finished (a byte that cannot go on with it, or
// its time is up): dropped, or from a code page 437 terminal its bytes each a character.
void Utf8Unfinished(DecoderState& s, Events& events);

// Escapes (input_decoder.cpp): any byte in any phase.
void Step(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs);

}  // namespace term::decoder
