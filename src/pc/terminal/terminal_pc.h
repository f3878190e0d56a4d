// The terminal PC: the emulated PC shown in, and fed from, the real terminal.
#pragma once

namespace pc {

// Takes the terminal (or ends the program with a message when standard input is not one).
void PowerOn();

}  // namespace pc
