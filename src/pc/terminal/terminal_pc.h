// The terminal PC: the emulated PC shown in, and fed from, the real terminal.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

// What a board gives its door (see door/drop_file.h), or nothing for a local terminal.
struct DoorSession {
  int socket = -1;                      // a caller's telnet socket, the terminal in place of stdin
  uint32_t idleSeconds = 0;             // the session ends after this long without input; 0: never
  std::optional<uint32_t> secondsLeft;  // the caller's time on the board
  bool cursorAddressing = true;         // false: the caller's terminal is plain ASCII
};

// Exit code of a terminal that cannot place the cursor (also a caller's plain ASCII).
inline constexpr int NoCursorAddressingExitCode = 3;

// Takes the terminal (or ends the program with a message when standard input is not one).
void PowerOn(const DoorSession& door = {});

}  // namespace pc
