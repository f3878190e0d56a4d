// The start-up probes on the terminal: the questions written, in one write where that is safe
// so that a slow line costs one round trip, and the answers read as they come.
#include "pc/terminal/session/probe_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "common/deadline.h"
#include "pc/terminal/output/sequence_table.h"
#include "pc/terminal/session/tty.h"

namespace term {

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
