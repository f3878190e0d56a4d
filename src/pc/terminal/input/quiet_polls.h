// When a polling loop of the program (the intro's key prompt, the menu) may wait for input
// instead of spinning: the rule, as a value with no I/O.
#pragma once

#include <cstdint>

namespace term {

// The polls seen so far: the count of inputs (keys and mouse reports) at the last one, and how
// many polls in a row have found no new input.
struct QuietPolls {
  uint64_t inputsAtLastPoll = 0;
  int inARow = 0;
};

// A poll of the keyboard or the mouse, with inputsTaken keys and mouse reports taken so far:
// true where the one thing that can change its answer is new input, so that it may wait for
// that. It is the second poll in a row to find no new input; a key waiting in the keyboard
// buffer is news still to be taken, so while one waits no poll waits, however many of them
// the program ignores (a burst typed ahead is worked off at full speed).
bool OnlyInputCanAnswer(QuietPolls& polls, uint64_t inputsTaken, bool keyBuffered);

}  // namespace term
