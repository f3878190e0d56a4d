// The telnet protocol of a socket door, as a value with no I/O: bytes from the caller in, their
// data bytes and the door's replies out, and the door's own data made safe to send.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace door {

namespace telnet {
inline constexpr uint8_t Se = 240, Nop = 241, Sb = 250, Will = 251, Wont = 252, Do = 253, Dont = 254,
                         Iac = 255;
inline constexpr uint8_t Binary = 0, Echo = 1, SuppressGoAhead = 3, TimingMark = 6, TerminalType = 24,
                         WindowSize = 31;
inline constexpr uint8_t Is = 0, Send = 1;
}  // namespace telnet

// Where an option stands on one side (RFC 1143, without its queue: the door never changes its
// mind about an option).
enum class OptionState : uint8_t { No, Yes, WantYes };

struct TelnetState {
  enum class Parse : uint8_t { Data, Iac, Verb, Sub, SubIac } parse = Parse::Data;
  uint8_t verb = 0;
  bool afterCr = false;  // the NUL or LF after a CR is no key of its own
  std::string sub;       // the subnegotiation being read: option, then its bytes
  bool subTooLong = false;
  std::array<OptionState, 256> ours{}, theirs{};  // the door's options, the caller's
  bool sizeAnswered = false, typeAnswered = false;
  bool typeAsked = false;  // the door has sent its SEND for the terminal type
  // The caller has answered the greeting's last question, a timing mark (RFC 860): every answer
  // to the ones before it has come.
  bool marked = false;
};

// The caller names its terminal, and terminfo is then asked about that name: only a plain name
// (a letter or digit, then letters, digits and ._+-, no longer than this) is one it is asked
// about, so that a path, controls or escape codes never reach a file look-up, a screen or a log.
inline constexpr std::size_t MaxTerminalName = 40;
bool PlainTerminalName(std::string_view name);

// What came from the caller: the data bytes (the keys), what to send back, and the window size
// and terminal type when the caller told them (whenever it does: a resize sends a new size).
struct TelnetInput {
  std::string data, replies;
  int columns = 0, rows = 0;  // 0: not told in these bytes
  std::string terminalType;   // empty: not told in these bytes
};

// The door's offers at the start: it echoes and suppresses go-ahead, binary both ways, and asks
// for the window size and the terminal type, then for a timing mark.
std::string TelnetGreeting(TelnetState& state);
void TelnetFeed(TelnetState& state, const uint8_t* bytes, std::size_t count, TelnetInput& input);
// Whether answers to the greeting that tell the window size or the terminal type may still come:
// not once the caller has answered them, nor once it has answered the timing mark that ends the
// greeting (a caller that agreed to the options with the board before the door started answers
// no DO for them again).
bool TelnetNegotiating(const TelnetState& state);
// The door's data as it goes on the line: FFh doubled; a CR that no LF follows is CR NUL while
// the caller has not agreed to binary.
std::string TelnetOutput(const TelnetState& state, std::string_view data);

}  // namespace door
