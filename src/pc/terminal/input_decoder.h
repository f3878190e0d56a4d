// Turns the bytes that a terminal sends into PC key codes and mouse reports. Pure: no I/O,
// time comes in as an argument, so it is tested byte by byte on a virtual clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace term {

struct InputEvent {
  enum Kind : uint8_t { Key, Mouse, CursorReport } kind = Key;
  uint8_t code = 0;  // Key: one PC key code; an extended key is two events, 0 then the scan code
  // Mouse: the cell (1-based, clamped to 1..80 / 1..25) and the buttons now held
  // (bit 0 left, bit 1 right, bit 2 middle).
  // CursorReport: the row and column the terminal answered to ESC[6n, as sent (not clamped).
  uint16_t column = 0, row = 0, buttons = 0;
};

struct DecoderState;  // defined in input_decoder.cpp

struct DecoderOptions {
  bool utf8 = true;                   // false: bytes are code page 437 and pass unchanged
  unsigned escapeDelayMs = 25;        // a lone Esc is delivered after this long
  unsigned sequenceTimeoutMs = 1000;  // an ESC [ / ESC O sequence may take this long
};

DecoderState* NewDecoder(const DecoderOptions& options);
void FreeDecoder(DecoderState* state);
// Changes the options (say, once the terminal turned out to speak code page 437); a half-read
// UTF-8 character is dropped, anything else in progress is kept.
void SetDecoderOptions(DecoderState* state, const DecoderOptions& options);

// ESC[1;5R is both a cursor report (row 1, column 5) and Ctrl+F3. While a probe is out, every
// ESC[row;colR is read as a report; otherwise ESC[1;<2..16>R is F3. Call this with true just
// before writing each ESC[6n (the UTF-8 probe's answers, ESC[1;2R and ESC[1;3R, are exactly
// such reports), and with false when giving up on an answer; a report clears it by itself.
// Other ESC[row;colR forms are reports whether expected or not, and never keys.
void ExpectCursorReport(DecoderState* state, bool expect);

// Feeds bytes that arrived at nowMs; appends the events they complete.
void FeedInput(DecoderState* state, const uint8_t* bytes, std::size_t count, uint64_t nowMs,
               std::vector<InputEvent>& events);
// Time has passed without input: delivers a pending lone Esc or drops a stale sequence.
void FeedTime(DecoderState* state, uint64_t nowMs, std::vector<InputEvent>& events);
// The clock time by which FeedTime must be called, or 0 when nothing is pending.
uint64_t InputDeadline(const DecoderState* state);

}  // namespace term
