// When a polling loop may wait for input (see quiet_polls.h).
#include "pc/terminal/input/quiet_polls.h"

namespace term {

bool OnlyInputCanAnswer(QuietPolls& polls, uint64_t inputsTaken, bool keyBuffered) {
  if (keyBuffered) {
    polls.inARow = 0;
    return false;
  }
  const bool quiet = inputsTaken == polls.inputsAtLastPoll;
  polls.inputsAtLastPoll = inputsTaken;
  polls.inARow = quiet ? polls.inARow + 1 : 0;
  return polls.inARow >= 2;
}

}  // namespace term
