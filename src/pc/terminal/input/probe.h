// Asking the terminal what it is: where its cursor is, whether it speaks UTF-8 with narrow or
// with wide ambiguous glyphs, or code page 437, and its size when the system does not know it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/terminal/input/input_decoder.h"

namespace term {

// What the probe character "▒" (three bytes in UTF-8, and an East Asian ambiguous glyph) does
// to the cursor: one column in a UTF-8 terminal, two where ambiguous glyphs are wide, three
// in a terminal that takes each byte for a code page 437 character.
enum class ProbedCharset : uint8_t { Unknown, Utf8, Utf8AmbiguousWide, Cp437 };

// The probe character is written at column 1 of this row: never row 1, where its answers
// would read as the modified F3 keys (ESC[1;2R is also Shift+F3).
inline constexpr int ProbeRow = 2;
inline constexpr const char* ProbeCharacter = "\xE2\x96\x92";

// The character set that a report gives away, or Unknown when the probe cannot have caused it.
ProbedCharset CharsetOfReport(const CursorReport& report);

// The answers that the start-up probes ask for, in the order in which the terminal sends them:
// where the cursor was, how far the probe character moved it, and the size.
struct ProbeAnswers {
  bool startOut = false, charsetOut = false, sizeOut = false;  // still to come
  bool charsetAsked = false;                                   // the probe character's question has gone out
  int startColumn = 0, startRow = 0;                           // 1-based, 0 when unknown
  ProbedCharset charset = ProbedCharset::Unknown;
  int columns = 0, rows = 0;  // when asked for and answered
  bool Waiting() const { return startOut || charsetOut || sizeOut; }
};

// Takes a report as the next answer still out. A report that cannot be the probe character's
// answer (a key read as a report, a stray answer to someone else) is passed over: false.
bool TakeReport(ProbeAnswers& answers, const CursorReport& report);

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

// The probe character's question (and the size's, when asked): written at start-up, or when
// the first answer comes late; it leaves the cursor on the probe's row.
std::string ProbeCharacterQuestion(bool askSize);

}  // namespace term
