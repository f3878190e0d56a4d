// The start-up probes' questions and what their answers say: the cursor position, the probe
// character and its cursor position, and the size when the system does not know it. The
// terminal answers them in order.
#include "pc/terminal/input/probe.h"

#include "pc/terminal/output/sequence_table.h"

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

std::string ProbeCharacterQuestion(bool askSize) {
  // At column 1 of its row, and blanked again with as many blanks as it can have taken.
  std::string row = sequence::CursorTo(ProbeRow);
  std::string question = row + ProbeCharacter + std::string(sequence::AskCursorPosition);
  if (askSize) question += sequence::CursorTo(999, 999) + std::string(sequence::AskCursorPosition);
  return question + row + "   ";
}

}  // namespace term
