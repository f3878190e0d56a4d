// The start-up probes, in two rounds: the cursor position, then the probe character (and the
// size when the system does not know it); the terminal answers each in order.
#include "pc/terminal/probe.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "pc/terminal/tty.h"

namespace term {

void ExtractCursorReports(std::string& bytes, std::vector<CursorReport>& reports) {
  std::string rest;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t k = i + 2;
      int numbers[2] = {0, 0}, which = 0;
      bool digits = false;
      while (k < bytes.size() && ((bytes[k] >= '0' && bytes[k] <= '9') || (bytes[k] == ';' && which == 0))) {
        if (bytes[k] == ';') {
          which = 1;
        } else {
          numbers[which] = numbers[which] * 10 + (bytes[k] - '0');
          if (numbers[which] > 99999) numbers[which] = 99999;
          digits = true;
        }
        ++k;
      }
      if (k < bytes.size() && bytes[k] == 'R' && which == 1 && digits) {
        reports.push_back({numbers[0], numbers[1]});
        i = k + 1;
        continue;
      }
    }
    rest += bytes[i++];
  }
  bytes = rest;
}

namespace {

// Reads until reports holds want reports or timeoutMs have passed; other bytes gather in input.
void WaitForReports(std::string& input, std::vector<CursorReport>& reports, std::size_t want, int timeoutMs) {
  auto start = std::chrono::steady_clock::now();
  while (reports.size() < want) {
    int waited = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
    if (waited >= timeoutMs) return;
    pollfd fd{InputFd(), POLLIN, 0};
    if (poll(&fd, 1, timeoutMs - waited) <= 0) continue;
    char buffer[256];
    ssize_t n = read(InputFd(), buffer, sizeof buffer);
    if (n <= 0) return;
    input.append(buffer, static_cast<std::size_t>(n));
    ExtractCursorReports(input, reports);
  }
}

std::string MoveTo(int row, int column) {
  char move[32];
  std::snprintf(move, sizeof move, "\x1b[%d;%dH", row, column);
  return move;
}

}  // namespace

ProbeResult ProbeTerminal(bool askSize, int timeoutMs) {
  ProbeResult result;
  std::string input;
  std::vector<CursorReport> reports;
  // First where the cursor is: a terminal that does not answer gets nothing more written.
  if (!WriteAll("\x1b[6n")) return result;
  WaitForReports(input, reports, 1, timeoutMs);
  if (reports.empty()) {
    result.otherInput = input;
    result.unanswered = 1;
    return result;
  }
  result.startRow = reports[0].row;
  result.startColumn = reports[0].column;

  // Then "é", two bytes in UTF-8, and how far it moved the cursor. It goes at the start of the
  // cursor's line when the cursor is there (a shell's fresh line, so nothing of the user's
  // screen is lost), else at the home position.
  int probeRow = result.startColumn == 1 ? result.startRow : 1;
  std::string probe = MoveTo(probeRow, 1) + "\xC3\xA9\x1b[6n";
  if (askSize) probe += "\x1b[999;999H\x1b[6n";
  std::size_t expected = askSize ? 3 : 2;
  if (!WriteAll(probe)) return result;
  WaitForReports(input, reports, expected, timeoutMs);
  result.otherInput = input;
  result.unanswered = static_cast<int>(expected > reports.size() ? expected - reports.size() : 0);
  if (reports.size() >= 2) {
    result.answered = true;
    result.utf8 = reports[1].column == 2;
    if (reports.size() >= 3) {
      result.rows = reports[2].row;
      result.columns = reports[2].column;
    }
  }
  // The probe character goes again (one column or two), and the cursor back where it was.
  WriteAll(MoveTo(probeRow, 1) + (result.answered && result.utf8 ? " " : "  ") +
           MoveTo(result.startRow, result.startColumn));
  return result;
}

}  // namespace term
