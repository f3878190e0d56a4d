// Asking the terminal what it is at start-up, in one write where that is safe: the questions
// go out and the answers are waited for here; what an answer means is the probe's (probe.h).
#pragma once

#include <string>
#include <string_view>

#include "pc/terminal/input/probe.h"

namespace term {

struct ProbeResult {
  ProbeAnswers answers;          // what is still out may come in later, over a slow line
  std::string otherInput;        // keys that came in meanwhile
  bool alternateScreen = false;  // the probe character went on the alternate screen, still up
  // Bytes for the terminal that need not go out before the program's first output, and go with
  // it: the cursor back from the probe's row where the questions went together.
  std::string withFirstOutput;
};

// How the questions go out. Apart: where the cursor is first, and the probe character's
// question only once that has been answered, so that a terminal that never answers is sent
// nothing else. Together: all in one write, one round trip, for a terminal that terminfo
// knows to place the cursor and to have an alternate screen for the probe character.
enum class Asking : bool { Apart, Together };

// Reads away the reports already waiting (answers to someone before us), asks where the cursor
// is and the probe character's question, and waits up to timeoutMs for the first answer, then
// up to timeoutMs again for the others.
// enterAlternate: how to enter the terminal's alternate screen, where the probe character goes
// so that no cell of the user's screen changes; empty where it has none.
ProbeResult ProbeTerminal(bool askSize, std::string_view enterAlternate, Asking asking, int timeoutMs);

}  // namespace term
