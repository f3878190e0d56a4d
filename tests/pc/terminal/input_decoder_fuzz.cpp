// libFuzzer entry for the terminal input decoder (not part of the test build):
//   clang++ -std=c++20 -g -fsanitize=fuzzer,address,undefined -Isrc \
//     tests/pc/terminal/input_decoder_fuzz.cpp src/pc/terminal/input_decoder.cpp -o decoder_fuzz
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/terminal/input_decoder.h"

// The first byte chooses the mode; after that, a 0xFE byte followed by d lets d milliseconds
// pass, so the fuzzer explores splits and timeouts as well as the bytes themselves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  term::DecoderOptions options;
  options.utf8 = data[0] & 1;
  options.escapeDelayMs = (data[0] >> 1) & 0x3F;
  term::DecoderState* state = term::NewDecoder(options);
  term::ExpectCursorReport(state, data[0] & 0x80);
  std::vector<term::InputEvent> events;
  uint64_t now = 0;
  std::size_t start = 1;
  for (std::size_t i = 1; i <= size; ++i) {
    if (i < size && !(data[i] == 0xFE && i + 1 < size)) continue;
    term::FeedInput(state, data + start, i - start, now, events);
    if (i == size) break;
    now += data[i + 1] * 8u;
    term::FeedTime(state, now, events);
    start = i + 2;
    ++i;
  }
  term::FeedTime(state, now + 5000, events);
  if (term::InputDeadline(state) != 0) __builtin_trap();
  for (const term::InputEvent& e : events)
    if (e.kind == term::InputEvent::Mouse &&
        (e.column < 1 || e.column > 80 || e.row < 1 || e.row > 25 || e.buttons > 7))
      __builtin_trap();
  term::FreeDecoder(state);
  return 0;
}
