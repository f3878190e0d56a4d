// Asking the terminal what it is: where its cursor is, whether it speaks UTF-8 with narrow or
// with wide ambiguous glyphs, or code page 437, and its size when the system does not know it.
#pragma once

#include <cstdint>
#include <string>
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

// The probe character's question (and the size's, when asked): written at start-up, or when
// the first answer comes late; it leaves the cursor on the probe's row.
std::string ProbeCharacterQuestion(bool askSize);

}  // namespace term
