// Asking the terminal what it is: where its cursor is, whether it speaks UTF-8 or code page
// 437 (one or two columns for a two-byte UTF-8 character), and its size when the system does
// not know it.
#pragma once

#include <string>
#include <vector>

namespace term {

struct CursorReport {
  int row = 0, column = 0;  // 1-based
};

// Takes the cursor position reports (ESC [ row ; column R) out of bytes and appends them to
// reports; the other bytes stay, in order. An unfinished report at the end stays too.
void ExtractCursorReports(std::string& bytes, std::vector<CursorReport>& reports);

struct ProbeResult {
  bool answered = false;              // the terminal reports its cursor position
  bool utf8 = false;                  // valid when answered
  int startColumn = 0, startRow = 0;  // 1-based cursor position at start, 0 when unknown
  int columns = 0, rows = 0;          // size, when asked for and answered
  std::string otherInput;             // keys that came in meanwhile
  int unanswered = 0;                 // reports still to come (a slow line), if at all
};

// Writes the probes, waits up to timeoutMs for each round of answers and clears the probe
// character again.
ProbeResult ProbeTerminal(bool askSize, int timeoutMs);

}  // namespace term
