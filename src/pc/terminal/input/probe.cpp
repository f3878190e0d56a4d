// The start-up probes: the cursor position, the probe character and its cursor position, and
// the size when the system does not know it; in one write where that is safe, so that a slow
// line costs one round trip. The terminal answers them in order.
#include "pc/terminal/input/probe.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "common/deadline.h"
#include "pc/terminal/output/sequence_table.h"
#include "pc/terminal/session/tty.h"

namespace term {

ProbedCharset CharsetOfReport(const CursorReport& report) {
  if (report.row != ProbeRow) return ProbedCharset::Unknown;
  switch (report.column) {
    case 2: return ProbedCharset::Utf8;
    case 3: return ProbedCharset::Utf8AmbiguousWide;
    case 4: return ProbedCharset::Cp437;
    default: return ProbedCharset::Unknown;
  }
}

bool TakeReport(ProbeAnswers& answers, const CursorReport& report) {
  if (answers.startOut) {
    // Nothing tells the first answer from a key read as a report; it only places the cursor.
    answers.startOut = false;
    answers.startColumn = report.column;
    answers.startRow = report.row;
    return true;
  }
  if (answers.charsetOut) {
    ProbedCharset charset = CharsetOfReport(report);
    if (charset == ProbedCharset::Unknown) return false;
    answers.charsetOut = false;
    answers.charset = charset;
    return true;
  }
  if (answers.sizeOut) {
    answers.sizeOut = false;
    answers.columns = report.column;
    answers.rows = report.row;
    return true;
  }
  return false;
}

namespace {

enum class Read { Nothing, Some, Closed };

// Appends to input what the terminal sends within timeoutMs.
Read ReadSome(std::string& input, int timeoutMs) {
  pollfd fd{InputFd(), POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) <= 0) return Read::Nothing;
  uint8_t buffer[256];
  long n = ReadInput(buffer, sizeof buffer);
  // A board's socket may be non-blocking: readable, and then nothing there after all.
  if (n < 0) return errno == EAGAIN ? Read::Nothing : Read::Closed;
  input.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
  return Read::Some;
}

// Reads what the terminal has sent until the answers wanted (the first one only, or all) are
// in or timeoutMs have passed; the bytes that are not reports gather in input.
void WaitForAnswers(ProbeAnswers& answers, bool firstOnly, std::string& input, int timeoutMs) {
  auto done = [&] { return firstOnly ? !answers.startOut : !answers.Waiting(); };
  if (done()) return;
  WaitUntil(ClockMs() + static_cast<uint64_t>(timeoutMs), [&](int msLeft) {
    Read read = ReadSome(input, msLeft);
    if (read == Read::Closed) return true;
    if (read == Read::Nothing) return false;
    std::vector<CursorReport> reports;
    ExtractCursorReports(input, reports);
    for (const CursorReport& report : reports) TakeReport(answers, report);
    return done();
  });
}

// What is waiting in the input before the probes: keys typed ahead stay, reports go (a
// shell's or another program's question answered after it stopped listening).
std::string ReadAwayEarlierReports() {
  std::string input = TakeTypedAhead();
  while (ReadSome(input, 0) == Read::Some) {
  }
  std::vector<CursorReport> reports;
  ExtractCursorReports(input, reports);
  return input;
}

}  // namespace

std::string ProbeCharacterQuestion(bool askSize) {
  // At column 1 of its row, and blanked again with as many blanks as it can have taken.
  std::string row = sequence::CursorTo(ProbeRow);
  std::string question = row + ProbeCharacter + std::string(sequence::AskCursorPosition);
  if (askSize) question += sequence::CursorTo(999, 999) + std::string(sequence::AskCursorPosition);
  return question + row + "   ";
}

ProbeResult ProbeTerminal(bool askSize, std::string_view enterAlternate, Asking asking, int timeoutMs) {
  ProbeResult result;
  std::string input = ReadAwayEarlierReports();
  ProbeAnswers& answers = result.answers;
  answers.startOut = answers.charsetOut = true;
  answers.sizeOut = askSize;
  const bool alternateScreen = !enterAlternate.empty();
  std::string probe(enterAlternate);
  probe += ProbeCharacterQuestion(askSize);
  bool together = asking == Asking::Together;
  // Apart, where the cursor is goes first: a terminal that does not answer gets nothing more.
  const std::string ask(sequence::AskCursorPosition);
  if (!WriteAll(together ? ask + probe : ask)) {
    result.otherInput = input;
    return result;
  }
  if (together) {
    answers.charsetAsked = true;
    result.alternateScreen = alternateScreen;
  }
  WaitForAnswers(answers, true, input, timeoutMs);
  if (!answers.startOut) {
    // The cursor goes back where it was, from the probe's row.
    std::string back = sequence::CursorTo(answers.startRow, answers.startColumn);
    if (together)
      result.withFirstOutput = back;
    else if (WriteAll(probe + back)) {
      answers.charsetAsked = true;
      result.alternateScreen = alternateScreen;
    }
    if (answers.charsetAsked) WaitForAnswers(answers, false, input, timeoutMs);
  }
  result.otherInput = input;
  return result;
}

}  // namespace term
