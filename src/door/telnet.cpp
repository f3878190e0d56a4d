// Telnet (RFC 854, 855) for a door: option negotiation (856 binary, 857 echo, 858 suppress
// go-ahead, 860 timing mark, 1073 window size, 1091 terminal type), every IAC sequence read out of the data,
// and CR NUL and CR LF taken as the one CR of Enter.
#include "door/telnet.h"

namespace door {
namespace {

using namespace telnet;

// Longer than any window size or terminal type: more is read away and dropped.
constexpr std::size_t MaxSubnegotiation = 64;

bool OursWanted(uint8_t option) { return option == Echo || option == SuppressGoAhead || option == Binary; }
bool TheirsWanted(uint8_t option) {
  return option == Binary || option == SuppressGoAhead || option == WindowSize || option == TerminalType;
}

void Command(std::string& out, uint8_t verb, uint8_t option) {
  out += static_cast<char>(Iac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

void AskTerminalType(std::string& out) {
  out += "\xff\xfa";
  out += static_cast<char>(TerminalType);
  out += static_cast<char>(Send);
  out += "\xff\xf0";
}

// WILL and WONT concern the caller's side, DO and DONT the door's.
void Negotiate(TelnetState& state, uint8_t verb, uint8_t option, std::string& replies) {
  const bool theirSide = verb == Will || verb == Wont;
  // Either answer to the timing mark is the mark: it needs no reply, and it stays no option.
  if (theirSide && option == TimingMark) {
    state.marked = true;
    return;
  }
  const bool enable = verb == Will || verb == Do;
  OptionState& side = theirSide ? state.theirs[option] : state.ours[option];
  const bool wanted = theirSide ? TheirsWanted(option) : OursWanted(option);
  const uint8_t yes = theirSide ? Do : Will, no = theirSide ? Dont : Wont;
  const OptionState was = side;
  if (enable) {
    if (was == OptionState::Yes) return;
    if (!wanted) {
      Command(replies, no, option);
      return;
    }
    side = OptionState::Yes;
    if (was == OptionState::No) Command(replies, yes, option);
    if (theirSide && option == TerminalType && !state.typeAsked) AskTerminalType(replies);
  } else {
    side = OptionState::No;
    if (was == OptionState::Yes) Command(replies, no, option);
  }
}

uint16_t Word(const std::string& bytes, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) << 8 | static_cast<uint8_t>(bytes[at + 1]));
}

// An answer that says nothing usable (a size not of two words, a type that is no plain name,
// either too long) is an answer all the same: the door waits for it no longer. Either is taken
// whenever it comes, also from a caller that agreed to the option before the door started (with
// the board, which handed the line over): such a caller does not answer the door's DO again.
void EndSubnegotiation(TelnetState& state, TelnetInput& input) {
  const std::string& sub = state.sub;
  if (sub.empty()) return;
  const uint8_t option = static_cast<uint8_t>(sub[0]);
  if (option == WindowSize) {
    state.sizeAnswered = true;
    if (state.subTooLong || sub.size() != 5) return;
    // A side of 0 is one the caller does not know.
    int columns = Word(sub, 1), rows = Word(sub, 3);
    if (columns > 0 && rows > 0) {
      input.columns = columns;
      input.rows = rows;
    }
  } else if (option == TerminalType && sub.size() >= 2 && static_cast<uint8_t>(sub[1]) == Is) {
    state.typeAnswered = true;
    std::string_view name = std::string_view(sub).substr(2);
    if (!state.subTooLong && PlainTerminalName(name)) input.terminalType = name;
  }
}

void Data(TelnetState& state, uint8_t byte, TelnetInput& input) {
  const bool follower = state.afterCr && (byte == 0 || byte == '\n');
  state.afterCr = byte == '\r';
  if (!follower) input.data += static_cast<char>(byte);
}

}  // namespace

bool PlainTerminalName(std::string_view name) {
  auto letterOrDigit = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  if (name.empty() || name.size() > MaxTerminalName || !letterOrDigit(name[0])) return false;
  for (char c : name)
    if (!letterOrDigit(c) && c != '.' && c != '_' && c != '+' && c != '-') return false;
  return true;
}

std::string TelnetGreeting(TelnetState& state) {
  std::string out;
  for (uint8_t option : {Echo, SuppressGoAhead, Binary}) {
    state.ours[option] = OptionState::WantYes;
    Command(out, Will, option);
  }
  for (uint8_t option : {Binary, SuppressGoAhead, WindowSize, TerminalType}) {
    state.theirs[option] = OptionState::WantYes;
    Command(out, Do, option);
  }
  // Asked at once: a caller that agreed to the option with the board answers only this; one
  // that agrees now has done so by the time it reads the question (and one that refuses it
  // ignores the question).
  AskTerminalType(out);
  state.typeAsked = true;
  Command(out, Do, TimingMark);
  return out;
}

void TelnetFeed(TelnetState& state, const uint8_t* bytes, std::size_t count, TelnetInput& input) {
  using Parse = TelnetState::Parse;
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t byte = bytes[i];
    switch (state.parse) {
      case Parse::Data:
        if (byte == Iac)
          state.parse = Parse::Iac;
        else
          Data(state, byte, input);
        break;
      case Parse::Iac:
        state.parse = Parse::Data;
        if (byte == Iac) {
          Data(state, byte, input);
        } else if (byte >= Will) {
          state.verb = byte;
          state.parse = Parse::Verb;
        } else if (byte == Sb) {
          state.sub.clear();
          state.subTooLong = false;
          state.parse = Parse::Sub;
        }
        // Every other command (NOP, GA, AYT, IP, BRK, a stray SE, ...) is dropped.
        break;
      case Parse::Verb:
        Negotiate(state, state.verb, byte, input.replies);
        state.parse = Parse::Data;
        break;
      case Parse::Sub:
        if (byte == Iac)
          state.parse = Parse::SubIac;
        else if (state.sub.size() < MaxSubnegotiation)
          state.sub += static_cast<char>(byte);
        else
          state.subTooLong = true;
        break;
      case Parse::SubIac:
        if (byte == Iac) {
          state.parse = Parse::Sub;
          if (state.sub.size() < MaxSubnegotiation)
            state.sub += static_cast<char>(byte);
          else
            state.subTooLong = true;
        } else if (byte == Se) {
          EndSubnegotiation(state, input);
          state.parse = Parse::Data;
        } else {
          // A command inside a subnegotiation ends it unread; the command counts.
          state.parse = Parse::Iac;
          --i;
        }
        break;
    }
  }
}

bool TelnetNegotiating(const TelnetState& state) {
  if (state.marked) return false;
  const OptionState size = state.theirs[WindowSize], type = state.theirs[TerminalType];
  return size == OptionState::WantYes || (size == OptionState::Yes && !state.sizeAnswered) ||
         type == OptionState::WantYes || (type == OptionState::Yes && !state.typeAnswered);
}

std::string TelnetOutput(const TelnetState& state, std::string_view data) {
  const bool binary = state.ours[Binary] == OptionState::Yes;
  std::string out;
  out.reserve(data.size() + 8);
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    out += c;
    if (static_cast<uint8_t>(c) == Iac)
      out += c;
    else if (c == '\r' && !binary && (i + 1 == data.size() || data[i + 1] != '\n'))
      out += '\0';
  }
  return out;
}

}  // namespace door
