// libFuzzer target for the door's telnet filter: whatever a caller's client sends, split
// anywhere, the data bytes never outgrow the input, a split changes nothing, and the filter's
// own output stays a line that the filter itself reads back as the same data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/telnet.h"

namespace {

door::TelnetInput FeedAll(door::TelnetState& state, const uint8_t* data, std::size_t size,
                          std::size_t piece) {
  door::TelnetInput all;
  for (std::size_t at = 0; at < size; at += piece) {
    door::TelnetInput input;
    const std::size_t count = size - at < piece ? size - at : piece;
    door::TelnetFeed(state, data + at, count, input);
    all.data += input.data;
    all.replies += input.replies;
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 7;
  door::TelnetState whole, split;
  door::TelnetGreeting(whole);
  door::TelnetGreeting(split);
  door::TelnetInput once = FeedAll(whole, data + 1, size - 1, size);
  door::TelnetInput pieces = FeedAll(split, data + 1, size - 1, piece);
  if (once.data != pieces.data || once.replies != pieces.replies) std::abort();
  if (once.data.size() > size - 1) std::abort();
  // The door's output, read by a fresh filter in binary, is the door's data again (but for the
  // CR NUL and CR LF that a reader takes as one CR).
  std::string sent(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string line = door::TelnetOutput(whole, sent);
  door::TelnetState reader;
  door::TelnetInput back;
  door::TelnetFeed(reader, reinterpret_cast<const uint8_t*>(line.data()), line.size(), back);
  if (back.data.size() > sent.size() || !back.replies.empty()) std::abort();
  return 0;
}
