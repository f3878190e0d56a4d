// The terminal input decoder: its phases, the Esc that may start a sequence or come with a
// key, and what time ends. Each phase's bytes are read by a step of its own (decoder_parts.h).
#include "pc/terminal/input/input_decoder.h"

#include <algorithm>
#include <cstddef>

#include "common/key_codes.h"
#include "pc/terminal/input/decoder_parts.h"

namespace term::decoder {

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

uint64_t PhaseDeadline(const DecoderState& s) {
  switch (s.phase) {
    case Phase::Ground: return 0;
    case Phase::Escape:
    case Phase::EscEscape: return s.phaseStartMs + s.options.escapeDelayMs;
    // From a code page 437 terminal, each byte of a UTF-8 character must follow the one before
    // as a key follows its Esc: a terminal writes a character's bytes at once, a person types
    // the next character later.
    case Phase::Utf8:
      return s.phaseStartMs + (s.options.utf8 ? s.options.sequenceTimeoutMs : s.options.escapeDelayMs);
    default: return s.phaseStartMs + s.options.sequenceTimeoutMs;
  }
}

namespace {

// Alt with a control key (Backspace, Enter, Tab); Alt+Enter as CR LF or CR NUL (telnet) is one
// key, as Enter is.
void AltControl(DecoderState& s, Events& events, const keys::AltControlKey& key, uint64_t nowMs) {
  Extended(s, events, key.scan);
  ToGround(s);
  s.afterCr = key.byte == 0x0D;
  s.crMs = nowMs;
}

// ESC seen: a sequence, a string, Alt with a key, or a lone Esc and then b afresh.
void EscapeStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  const keys::AltControlKey* control = FindAltControlKey(b);
  if (b == '[') {
    Begin(s, Phase::Csi, nowMs);
  } else if (b == 'O') {
    Begin(s, Phase::Ss3, nowMs);
  } else if (b == Esc) {
    Begin(s, Phase::EscEscape, nowMs);
  } else if ((b == 'P' || b == ']') && s.expectStrings && !s.inPaste) {
    Begin(s, Phase::StringStart, nowMs);
    s.stringKind = b;
  } else if (control != nullptr && !s.inPaste) {
    AltControl(s, events, *control, nowMs);
  } else if (b >= 0x20 && b <= 0x7E && !s.inPaste) {
    // Within the Esc wait, so typed with it: Alt and that key, not Esc and then the key.
    AltKey(s, events, b);
    ToGround(s);
  } else {
    SequenceKey(s, events, KeyEsc);
    ToGround(s);
    GroundStep(s, events, b, nowMs);
  }
}

// ESC ESC: Alt with a key that is itself a sequence (ESC and then that key's sequence), whose
// key takes the Alt (see Extended); inside a paste neither ESC is anything. Else Alt+Esc, and b
// is the next key.
void EscEscapeStep(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  if (b == '[' || b == 'O') {
    Begin(s, b == '[' ? Phase::Csi : Phase::Ss3, nowMs);
    s.alt = !s.inPaste;
    return;
  }
  AltEsc(s, events);
  ToGround(s);
  GroundStep(s, events, b, nowMs);
}

// The step of each phase, in the order of DecoderState::Phase.
constexpr PhaseStep PhaseSteps[] = {
    GroundStep,   EscapeStep,  EscEscapeStep, CsiStep,         Ss3Step,    LinuxFKeyStep,
    X10MouseStep, DiscardStep, Utf8Step,      StringStartStep, StringStep, StringEscapeStep,
};
static_assert(std::size(PhaseSteps) == static_cast<std::size_t>(Phase::StringEscape) + 1);

// Ends what time has ended: a paste whose end marker never came, a lone Esc, a stale sequence.
void Expire(DecoderState& s, uint64_t nowMs, Events& events) {
  if (s.inPaste && nowMs >= s.lastInputMs && nowMs - s.lastInputMs >= s.options.sequenceTimeoutMs)
    s.inPaste = false;
  if (s.phase == Phase::Ground || nowMs < PhaseDeadline(s)) return;
  if (((s.phase == Phase::Csi || s.phase == Phase::Ss3) && s.length == 0) || s.phase == Phase::StringStart) {
    EndAsAlt(s, events);
    return;
  }
  if (s.phase == Phase::StringEscape) EndString(s, events);  // urxvt's bare ESC at its end
  if (s.phase == Phase::EscEscape) AltEsc(s, events);
  if (s.phase == Phase::Escape) SequenceKey(s, events, KeyEsc);
  if (s.phase == Phase::Utf8) Utf8Unfinished(s, events);
  ToGround(s);
}

}  // namespace

void Step(DecoderState& s, Events& events, uint8_t b, uint64_t nowMs) {
  PhaseSteps[static_cast<std::size_t>(s.phase)](s, events, b, nowMs);
}

}  // namespace term::decoder

namespace term {

using decoder::Phase;

void InputDecoder::Feed(const uint8_t* bytes, std::size_t count, uint64_t nowMs,
                        std::vector<InputEvent>& events) {
  if (count == 0) return;
  decoder::Expire(state_, nowMs, events);
  for (std::size_t i = 0; i < count; ++i) decoder::Step(state_, events, bytes[i], nowMs);
  state_.lastInputMs = nowMs;
}

void InputDecoder::Tick(uint64_t nowMs, std::vector<InputEvent>& events) {
  decoder::Expire(state_, nowMs, events);
}

void InputDecoder::EndOfRead() {
  if ((state_.phase == Phase::Csi || state_.phase == Phase::Ss3) && state_.length == 0)
    state_.introducerEndedRead = true;
}

void InputDecoder::SetOptions(const DecoderOptions& options) {
  state_.options = options;
  if (state_.phase == Phase::Utf8) decoder::ToGround(state_);
}

uint64_t InputDecoder::Deadline() const {
  if (state_.phase == Phase::Ground) return 0;
  return std::max<uint64_t>(decoder::PhaseDeadline(state_), 1);
}

}  // namespace term
