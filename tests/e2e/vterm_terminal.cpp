// A second real terminal for the end-to-end tests: libvterm (the terminal of Vim and Neovim),
// 80 x 25, with the program on a pseudo-terminal. It answers what libvterm answers (cursor
// reports, device attributes) and plays a script that types keys and compares the screen cell
// for cell, character and colour, with stored screen images and texts laid over them.
//
//   vterm_terminal [--cp437] [--cterm] [--silent] [--late MS] [--term NAME] DIR program [args...]  <script
//     the caller's terminal, as for every harness of tests/pty/vterm_pty.h:
//     --cp437     a code page 437 caller: every byte from 80h up is shown as its CP437 glyph
//                 (the board's environment: LANG=en_US.UTF-8, TERM=ansi unless --term)
//     --cterm     a code page 437 caller with SyncTERM's CTerm: it answers ESC[c as CTerm and
//                 shows the glyphs of the control codes it does not obey (all but NUL, BEL,
//                 BS, HT, LF, CR and ESC)
//     --silent    nothing is answered (a terminal that reports nothing)
//     --late MS   every answer comes MS milliseconds late (a slow line)
//     --term      TERM for the program (default xterm-256color, as Neovim's terminal sets it;
//                 "-" leaves TERM unset)
//     --answer QUESTION REPLY   also answers QUESTION (a terminal's query, written as keys' TEXT
//                 is) with REPLY, before libvterm's next answer, as the terminal whose recorded
//                 reply it is would (libvterm answers no DCS + q or OSC 4 question itself)
//     --replay FILE  answers as the real terminal recorded in FILE did (tests/e2e/answers/, see
//                 record.py there), in place of libvterm: its reads before the program's first
//                 frame once the probe is in, those after it in place of libvterm's answer to the
//                 first frame's mode questions (DECRQM); TERM is the recording's unless --term,
//                 and COLORTERM the recording's
//   The program's standard error goes to DIR/stderr.
//   Script lines (blank lines and lines starting with # are skipped):
//     keys TEXT               type TEXT; \r \e \\ and \xHH stand for those bytes
//     wait ROW TEXT           until row ROW (1-25) shows TEXT (UTF-8)
//     image FILE [OFFSET]     the expected screen: FILE's cells from byte 0 (a BIN file's image)
//                             put at byte OFFSET of the screen (default 0) over what is expected
//     put ROW COL ATTR TEXT   TEXT (UTF-8, taken as CP437 glyphs) expected at ROW, COL in
//                             attribute ATTR (hex); ATTR "-" keeps the attributes expected there
//     box ROW1 COL1 ROW2 COL2 ATTR   blanks in ATTR expected in the rectangle
//     pointer ROW COL         the mouse pointer expected there: the cell's colours swapped
//     cursor ROW COL          the cursor expected visible there; "cursor hidden": not shown
//     check NAME              until the screen is as expected (10 s); else DIR/NAME.diff lists
//                             the cells that differ, and the run fails
//     resize ROWS COLUMNS     the window takes that size, and the program writes something
//                             after it (nothing is typed meanwhile)
//     mark NAME               creates DIR/NAME: the script has got this far
//     end CODE                until the program ends, with exit code CODE
//     hangup CODE             the line goes away (a caller hangs up), and the program ends with
//                             exit code CODE: a run whose closing is not what it tests
//   At the end: DIR/raw (every byte received) and DIR/sequences (each escape sequence once,
//   ESC shown as "ESC"). Exit status 0 when the whole script passed, 1 when a step failed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "pty/vterm_pty.h"

namespace {

using vtpty::Columns;
using vtpty::Rows;
constexpr int StepLimitMs = 10000;

vtpty::Terminal terminal;

// Waits until done() holds, reading meanwhile; false after the step's time.
template <class Condition>
bool Until(Condition done) {
  long end = vtpty::NowMs() + StepLimitMs;
  for (;;) {
    if (done()) return true;
    if (vtpty::NowMs() >= end) return false;
    if (!vtpty::Run(terminal, 50) && !done()) return false;
  }
}

std::string RowText(int row) { return vtpty::RowText(terminal, row); }

// The bytes a script's TEXT stands for.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    if (c == 'r')
      out += '\r';
    else if (c == 'e')
      out += '\x1b';
    else if (c == 'x' && i + 2 < text.size() + 1) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else
      out += c;
  }
  return out;
}

std::vector<uint8_t> ToCp437(const std::string& utf8) {
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t u = cp437::DecodeUtf8(utf8, i);
    int b = cp437::FromUnicode(u);
    if (u == 0xFFFFFFFF || b < 0) {
      std::fprintf(stderr, "no CP437 glyph in '%s'\n", utf8.c_str());
      std::exit(2);
    }
    bytes.push_back(static_cast<uint8_t>(b));
  }
  return bytes;
}

struct Expectation {
  uint8_t cells[Rows * Columns * 2];
  int cursorRow = -1, cursorColumn = -1;  // 0-based; -1: hidden
  Expectation() {
    for (int i = 0; i < Rows * Columns; ++i) cells[2 * i] = ' ', cells[2 * i + 1] = 0x07;
  }
};

bool Matches(const Expectation& e, std::string* report) {
  int differences = 0;
  for (int row = 0; row < Rows; ++row)
    for (int column = 0; column < Columns; ++column) {
      int i = row * Columns + column;
      vtpty::Look want = vtpty::LookOfPcCell(e.cells[2 * i], e.cells[2 * i + 1]),
                  got = vtpty::Shown(terminal, row, column);
      if (vtpty::Same(want, got)) continue;
      ++differences;
      if (report != nullptr && differences <= 40)
        *report += "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                   ": expected " + vtpty::Describe(want) + ", shown " + vtpty::Describe(got) + "\n";
    }
  int cursorRow = 0, cursorColumn = 0;
  bool cursorVisible = vtpty::Cursor(terminal, cursorRow, cursorColumn);
  bool cursorRight = e.cursorRow < 0
                         ? !cursorVisible
                         : cursorVisible && cursorRow == e.cursorRow && cursorColumn == e.cursorColumn;
  if (!cursorRight) {
    ++differences;
    if (report != nullptr)
      *report += "cursor " + std::string(cursorVisible ? "shown" : "hidden") + " at row " +
                 std::to_string(cursorRow + 1) + " column " + std::to_string(cursorColumn + 1) + "\n";
  }
  if (report != nullptr && differences > 40) *report += std::to_string(differences) + " differences in all\n";
  return differences == 0;
}

void WriteScreen(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  for (int row = 0; row < Rows; ++row) out << RowText(row) << '\n';
}

bool Step(const std::string& dir, const std::string& line, Expectation& e) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  auto rest = [&] {
    std::string text;
    std::getline(in >> std::ws, text);
    return text;
  };
  if (verb == "keys") {
    vtpty::Type(terminal, Unescape(rest()));
    return true;
  }
  if (verb == "wait") {
    int row = 0;
    in >> row;
    std::string text = rest();
    if (Until([&] { return RowText(row - 1).find(text) != std::string::npos; })) return true;
    WriteScreen(dir + "/failed.screen");
    std::fprintf(stderr, "row %d never showed '%s' (screen in failed.screen)\n", row, text.c_str());
    return false;
  }
  if (verb == "image") {
    std::string file;
    int offset = 0;
    in >> file >> offset;
    std::ifstream image(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(image)), std::istreambuf_iterator<char>());
    // A BIN file ends in the EOF byte and a SAUCE record of 128 bytes.
    std::size_t size = bytes.size() >= 129 ? bytes.size() - 129 : 0;
    if (size == 0 || offset + size > sizeof e.cells) {
      std::fprintf(stderr, "%s: no image\n", file.c_str());
      return false;
    }
    std::memcpy(e.cells + offset, bytes.data(), size);
    return true;
  }
  if (verb == "put") {
    int row = 0, column = 0;
    std::string attribute;
    in >> row >> column >> attribute;
    std::vector<uint8_t> text = ToCp437(rest());
    for (std::size_t k = 0; k < text.size(); ++k) {
      int i = (row - 1) * Columns + column - 1 + static_cast<int>(k);
      e.cells[2 * i] = text[k];
      if (attribute != "-") e.cells[2 * i + 1] = static_cast<uint8_t>(std::stoi(attribute, nullptr, 16));
    }
    return true;
  }
  if (verb == "box") {
    int top = 0, left = 0, bottom = 0, right = 0;
    std::string attribute;
    in >> top >> left >> bottom >> right >> attribute;
    for (int row = top; row <= bottom; ++row)
      for (int column = left; column <= right; ++column) {
        int i = (row - 1) * Columns + column - 1;
        e.cells[2 * i] = ' ';
        e.cells[2 * i + 1] = static_cast<uint8_t>(std::stoi(attribute, nullptr, 16));
      }
    return true;
  }
  if (verb == "pointer") {
    int row = 0, column = 0;
    in >> row >> column;
    uint8_t& a = e.cells[2 * ((row - 1) * Columns + column - 1) + 1];
    a = static_cast<uint8_t>((a & 0x07) << 4 | (a >> 4 & 0x07) | (a & 0x08));
    return true;
  }
  if (verb == "cursor") {
    std::string row;
    int column = 0;
    in >> row >> column;
    e.cursorRow = row == "hidden" ? -1 : std::stoi(row) - 1;
    e.cursorColumn = column - 1;
    return true;
  }
  if (verb == "check") {
    std::string name = rest();
    if (Until([&] { return Matches(e, nullptr); })) return true;
    std::string report;
    Matches(e, &report);
    std::ofstream(dir + "/" + name + ".diff") << report;
    WriteScreen(dir + "/" + name + ".screen");
    std::fprintf(stderr, "%s: the screen differs from what is expected:\n%s", name.c_str(), report.c_str());
    return false;
  }
  if (verb == "resize") {
    int rows = 0, columns = 0;
    in >> rows >> columns;
    const std::size_t before = terminal.raw.size();
    vtpty::Resize(terminal, rows, columns);
    if (Until([&] { return terminal.raw.size() > before; })) return true;
    WriteScreen(dir + "/failed.screen");
    std::fprintf(stderr, "nothing drawn after the resize to %d x %d (screen in failed.screen)\n", columns,
                 rows);
    return false;
  }
  if (verb == "mark") {
    std::ofstream(dir + "/" + rest());
    return true;
  }
  if (verb == "end") {
    int code = 0;
    in >> code;
    long end = vtpty::NowMs() + 3 * StepLimitMs;
    while (terminal.exitCode < 0 && vtpty::NowMs() < end) vtpty::Run(terminal, 100);
    if (terminal.exitCode == code) return true;
    std::fprintf(stderr, "exit code %d, not %d\n", terminal.exitCode, code);
    return false;
  }
  if (verb == "hangup") {
    int code = 0;
    in >> code;
    vtpty::HangUp(terminal);
    const int exitCode = vtpty::WaitExit(terminal, 3 * StepLimitMs);
    if (exitCode == code) return true;
    std::fprintf(stderr, "exit code %d after the hang-up, not %d\n", exitCode, code);
    return false;
  }
  std::fprintf(stderr, "unknown script line: %s\n", line.c_str());
  return false;
}

}  // namespace

// The replies of --answer, each given once, in the order a terminal gives them: after its
// answers to the questions that came before (libvterm answers each ESC[6n as it reads it,
// when the whole write has been received).
struct Reply {
  std::string question, reply;
  bool given = false;
};
std::vector<Reply> replies;
int answersGiven = 0;

int AnswersBefore(const std::string& raw, std::size_t at) {
  int n = 0;
  for (std::size_t i = raw.find("\x1b[6n"); i < at; i = raw.find("\x1b[6n", i + 1)) ++n;
  return n;
}

void AddReplies(vtpty::Terminal& t, std::string& answer) {
  for (Reply& r : replies) {
    std::size_t at = t.raw.find(r.question);
    if (!r.given && at != std::string::npos && answersGiven >= AnswersBefore(t.raw, at)) {
      answer.insert(0, r.reply);
      r.given = true;
    }
  }
  ++answersGiven;
}

// The recording of --replay: what the terminal sent before the program's first frame and after
// it. libvterm's own answers to the probe and to the mode questions go unsent, as the recorded
// terminal's stand in their place.
struct Replay {
  std::vector<std::string> beforeFrame, afterFrame;
  std::string term, colorterm;
  bool probeAnswered = false, frameAnswered = false;
} replay;

bool ReadReplay(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  bool afterFrame = false;
  while (std::getline(in, line)) {
    if (line == "frame") afterFrame = true;
    if (line.rfind("read ", 0) == 0)
      (afterFrame ? replay.afterFrame : replay.beforeFrame).push_back(Unescape(line.substr(5)));
    if (line.rfind("term ", 0) == 0) replay.term = line.substr(5);
    if (line.rfind("colorterm ", 0) == 0) replay.colorterm = line.substr(10);
  }
  return !replay.beforeFrame.empty();
}

void ReplayAnswers(vtpty::Terminal& t, std::string& answer) {
  const bool modeReport = answer.size() > 2 && answer.compare(answer.size() - 2, 2, "$y") == 0;
  if (!replay.probeAnswered && t.raw.find("\xe2\x96\x92\x1b[6n") != std::string::npos) {
    replay.probeAnswered = true;
    for (const std::string& read : replay.beforeFrame) vtpty::Type(t, read);
  } else if (replay.probeAnswered && !replay.frameAnswered && modeReport) {
    replay.frameAnswered = true;
    for (const std::string& read : replay.afterFrame) vtpty::Type(t, read);
  }
  if (!replay.frameAnswered || modeReport) answer.clear();
}

int main(int argc, char** argv) {
  int arg = 1;
  vtpty::Options options;
  std::string replayFile;
  for (;;) {
    if (arg + 1 < argc && std::strcmp(argv[arg], "--replay") == 0) {
      replayFile = argv[arg + 1];
      arg += 2;
    } else if (arg + 2 < argc && std::strcmp(argv[arg], "--answer") == 0) {
      replies.push_back({Unescape(argv[arg + 1]), Unescape(argv[arg + 2])});
      arg += 3;
    } else if (arg >= argc || !vtpty::TakeOption(argc, argv, arg, options)) {
      break;
    }
  }
  if (!replies.empty()) options.answer = AddReplies;
  if (!replayFile.empty()) {
    if (!ReadReplay(replayFile)) {
      std::fprintf(stderr, "%s: no recorded answers\n", replayFile.c_str());
      return 2;
    }
    if (options.term.empty()) options.term = replay.term;
    if (!replay.colorterm.empty()) options.environment.push_back("COLORTERM=" + replay.colorterm);
    options.answer = ReplayAnswers;
  }
  if (argc - arg < 2 || argv[arg][0] == '-') {
    std::fprintf(stderr,
                 "usage: vterm_terminal %s [--answer QUESTION REPLY]... [--replay FILE] DIR program "
                 "[args...] <script\n",
                 vtpty::OptionsUsage);
    return 2;
  }
  std::string dir = argv[arg++];
  options.errorFile = dir + "/stderr";
  if (!vtpty::Start(terminal, options, std::vector<std::string>(argv + arg, argv + argc))) return 2;

  Expectation expected;
  bool passed = true;
  std::string line;
  while (passed && std::getline(std::cin, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    passed = Step(dir, line.substr(start), expected);
    if (!passed) std::fprintf(stderr, "failed at: %s\n", line.c_str());
  }
  vtpty::Stop(terminal);
  std::ofstream(dir + "/raw", std::ios::binary) << terminal.raw;
  std::ofstream list(dir + "/sequences", std::ios::binary);
  for (const std::string& s : terminal.sequences) list << s << '\n';
  return passed ? 0 : 1;
}
