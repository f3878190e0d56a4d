// libFuzzer target for the terminal input decoder: whatever bytes arrive, and however the line
// splits and delays them, only whole key codes, mouse states and cursor reports come out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/terminal/input/input_decoder.h"

namespace {

struct Chunk {
  std::size_t start, count;
  uint64_t at;  // milliseconds
};

// The first byte chooses the mode; after that, a 0xFE byte followed by d lets d x 8 ms pass,
// so the fuzzer explores splits and timeouts as well as the bytes themselves.
std::vector<Chunk> Chunks(const uint8_t* data, std::size_t size) {
  std::vector<Chunk> chunks;
  uint64_t now = 0;
  std::size_t start = 1;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] != 0xFE || i + 1 >= size) continue;
    chunks.push_back({start, i - start, now});
    now += data[i + 1] * 8u;
    start = i + 2;
    ++i;
  }
  if (start < size) chunks.push_back({start, size - start, now});
  return chunks;
}

term::DecoderOptions Options(uint8_t mode) {
  term::DecoderOptions options;
  options.utf8 = mode & 1;
  options.escapeDelayMs = (mode >> 1) & 0x3F;
  return options;
}

// Feeds the chunks, either each at once or byte by byte at the same clock time.
std::vector<term::InputEvent> Decode(const uint8_t* data, std::size_t size, bool byteByByte) {
  term::InputDecoder decoder(Options(data[0]));
  // As while the probe's answers may come: its cursor reports, and the DCS and OSC answers.
  decoder.ExpectCursorReport(data[0] & 0x80);
  decoder.ExpectAnswerStrings(data[0] & 0x80);
  std::vector<term::InputEvent> events;
  uint64_t now = 0;
  for (const Chunk& c : Chunks(data, size)) {
    if (c.at != now) decoder.Tick(c.at, events);
    now = c.at;
    if (byteByByte) {
      for (std::size_t i = 0; i < c.count; ++i) decoder.Feed(data + c.start + i, 1, now, events);
    } else {
      decoder.Feed(data + c.start, c.count, now, events);
    }
  }
  // Long enough for every timeout: nothing may stay pending.
  decoder.Tick(now + 5000, events);
  if (decoder.Deadline() != 0) __builtin_trap();
  return events;
}

bool Same(const term::InputEvent& a, const term::InputEvent& b) {
  return a.kind == b.kind && a.code == b.code && a.column == b.column && a.row == b.row &&
         a.buttons == b.buttons && a.mode == b.mode;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<term::InputEvent> events = Decode(data, size, false);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const term::InputEvent& e = events[i];
    switch (e.kind) {
      case term::InputEvent::Key:
        // An extended key is always a whole pair: 0, then a scan code.
        if (e.code == 0 && (i + 1 == events.size() || events[i + 1].kind != term::InputEvent::Key ||
                            events[i + 1].code == 0))
          __builtin_trap();
        if (e.code == 0) ++i;
        break;
      case term::InputEvent::Mouse:
        if (e.column < 1 || e.column > 80 || e.row < 1 || e.row > 25 || e.buttons > 7) __builtin_trap();
        break;
      case term::InputEvent::CursorReport:
        if (e.column == 0 || e.row == 0) __builtin_trap();
        break;
      case term::InputEvent::ModeReport:
        if (e.code > 4) __builtin_trap();  // DECRPM's settings are 0 to 4
        break;
      case term::InputEvent::ColourAnswer:
        if (e.code != 1 && e.code != 2) __builtin_trap();  // 256 colours or direct colour
        break;
      case term::InputEvent::CTermAnswer:
      case term::InputEvent::Refused: break;
      default: __builtin_trap();
    }
  }
  // Reads of one byte each, with no time between them, decode to the same events (unless a
  // lone Esc is to be delivered at once, which is what an escape delay of 0 asks for).
  if (Options(data[0]).escapeDelayMs == 0) return 0;
  const std::vector<term::InputEvent> split = Decode(data, size, true);
  if (split.size() != events.size()) __builtin_trap();
  for (std::size_t i = 0; i < events.size(); ++i)
    if (!Same(events[i], split[i])) __builtin_trap();
  return 0;
}
