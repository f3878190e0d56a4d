// The terminal PC: the emulated PC shown in, and fed from, the real terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// What a board gives its door (see door/drop_file.h), or nothing for a local terminal.
struct DoorSession {
  int socket = -1;                      // a caller's socket, the terminal in place of stdin
  uint32_t idleSeconds = 0;             // the session ends after this long without input; 0: never
  std::optional<uint32_t> secondsLeft;  // the caller's time on the board
  bool cursorAddressing = true;         // false: the caller's terminal is plain ASCII
  bool board = false;                   // a board's caller (a drop file), told why a door ends
  bool socketTelnet = true;             // the socket speaks telnet; false: plain data
  int logFd = -1;                       // the door log, or -1
  unsigned node = 0;                    // for the door log: the board's node, 0: not told
  std::string handle;                   // and the caller's handle
};

// Exit code of a terminal that cannot place the cursor (also a caller's plain ASCII).
inline constexpr int NoCursorAddressingExitCode = 3;

// Takes the terminal (or ends the program with a message when standard input is not one).
void PowerOn(const DoorSession& door = {});

}  // namespace pc
