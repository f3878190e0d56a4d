// A second real terminal for the end-to-end tests: libvterm (the terminal of Vim and Neovim),
// 80 x 25, with the program on a pseudo-terminal. It answers what libvterm answers (cursor
// reports, device attributes) and plays a script that types keys and compares the screen cell
// for cell, character and colour, with stored screen images and texts laid over them.
//
//   vterm_terminal [--cp437] [--cterm] [--silent] [--late MS] [--term NAME] DIR program [args...]  <script
//     --cp437     a code page 437 caller: every byte from 80h up is shown as its CP437 glyph
//                 (the board's environment: LANG=en_US.UTF-8, TERM=ansi unless --term)
//     --cterm     a code page 437 caller with SyncTERM's CTerm: it answers ESC[c as CTerm and
//                 shows the glyphs of the control codes it does not obey (all but NUL, BEL,
//                 BS, HT, LF, CR and ESC)
//     --silent    nothing is answered (a terminal that reports nothing)
//     --late MS   every answer comes MS milliseconds late (a slow line)
//     --term      TERM for the program (default xterm-256color, as Neovim's terminal sets it;
//                 "-" leaves TERM unset)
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
//     end CODE                until the program ends, with exit code CODE
//   At the end: DIR/raw (every byte received) and DIR/sequences (each escape sequence once,
//   ESC shown as "ESC"). Exit status 0 when the whole script passed, 1 when a step failed.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp437.h"

namespace {

constexpr int Rows = 25, Columns = 80;
constexpr int StepLimitMs = 10000;

// PC colour numbers of the ANSI colours 0-7 (red first) and the VGA text palette.
constexpr int PcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint32_t Vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

int master = -1;
pid_t child = -1;
int exitCode = -1;
bool cp437Caller = false;
bool cterm = false;
long lateMs = 0;
std::deque<std::pair<long, std::string>> lateAnswers;  // due time, bytes
VTerm* vt = nullptr;
VTermScreen* vscreen = nullptr;
bool cursorVisible = true;
std::string raw;
std::set<std::string> sequences;
std::string pendingSequence;  // an escape sequence cut by a read

void Record(const char* bytes, std::size_t count) {
  raw.append(bytes, count);
  for (std::size_t i = 0; i < count; ++i) {
    char c = bytes[i];
    if (c == '\x1b') {
      pendingSequence = "ESC";
    } else if (!pendingSequence.empty()) {
      pendingSequence += c;
      bool csi = pendingSequence.size() > 3 && pendingSequence[3] == '[';
      bool osc = pendingSequence.size() > 3 && pendingSequence[3] == ']';
      bool done = osc ? c == '\a' : csi ? pendingSequence.size() > 4 && c >= 0x40 && c <= 0x7E : true;
      if (done) {
        sequences.insert(pendingSequence);
        pendingSequence.clear();
      }
    }
  }
}

// Output of the program: to libvterm, as a code page 437 terminal sees it where it is one.
void Take(const char* bytes, std::size_t count) {
  Record(bytes, count);
  if (!cp437Caller) {
    vterm_input_write(vt, bytes, count);
    return;
  }
  auto obeyed = [](unsigned char c) {
    return c == 0x00 || c == 0x07 || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0D || c == 0x1B;
  };
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    bool glyph = c >= 0x80 || (cterm && (c < 0x20 || c == 0x7F) && !obeyed(c));
    if (!glyph)
      text += static_cast<char>(c);
    else
      cp437::AppendUtf8(text, cp437::ToUnicode[c]);
  }
  vterm_input_write(vt, text.data(), text.size());
}

void Answer(const char* bytes, std::size_t length, void*) {
  if (write(master, bytes, length) < 0) std::perror("write");
}

long Now() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}

// libvterm's answers, but CTerm's device attributes where it is CTerm; after lateMs where the
// line is slow.
void TerminalAnswer(const char* bytes, std::size_t length, void* user) {
  std::string answer(bytes, length);
  if (cterm && answer.rfind("\x1b[?", 0) == 0 && answer.back() == 'c')
    answer = "\x1b[=67;84;101;114;109;1;332c";
  if (lateMs > 0)
    lateAnswers.push_back({Now() + lateMs, answer});
  else
    Answer(answer.data(), answer.size(), user);
}

// Sends the late answers that are due; the time until the next one, at most ms.
int SendDueAnswers(int ms) {
  while (!lateAnswers.empty() && lateAnswers.front().first <= Now()) {
    Answer(lateAnswers.front().second.data(), lateAnswers.front().second.size(), nullptr);
    lateAnswers.pop_front();
  }
  if (!lateAnswers.empty()) ms = std::min<long>(ms, lateAnswers.front().first - Now());
  return ms;
}

void Type(const std::string& bytes) { Answer(bytes.data(), bytes.size(), nullptr); }

int SetTermProp(VTermProp prop, VTermValue* value, void*) {
  if (prop == VTERM_PROP_CURSORVISIBLE) cursorVisible = value->boolean != 0;
  return 1;
}

// Reads the program's output for up to ms; false once it has ended.
bool Run(int ms) {
  if (exitCode >= 0) return false;
  ms = SendDueAnswers(ms);
  pollfd fd{master, POLLIN, 0};
  if (poll(&fd, 1, ms) > 0) {
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      Take(buffer, static_cast<std::size_t>(n));
      return true;
    }
    int status = 0;
    waitpid(child, &status, 0);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

// Waits until done() holds, reading meanwhile; false after the step's time.
template <class Condition>
bool Until(Condition done) {
  long end = Now() + StepLimitMs;
  for (;;) {
    if (done()) return true;
    if (Now() >= end) return false;
    if (!Run(50) && !done()) return false;
  }
}

// One cell as the comparison sees it: the glyph, PC colours, blink.
struct Look {
  char32_t glyph = U' ';
  int foreground = 7, background = 0;
  bool blink = false;
};

int PcColour(const VTermColor& colour, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour))
    return background ? 0 : 7;
  uint32_t rgb = 0;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    int index = colour.indexed.idx;
    if (index < 16) return (index >= 8 ? 8 : 0) + PcOfAnsi[index & 7];
    if (index >= 232) {
      unsigned grey = 8 + 10 * static_cast<unsigned>(index - 232);
      rgb = grey << 16 | grey << 8 | grey;
    } else {
      int n = index - 16;
      auto level = [](int v) { return v == 0 ? 0u : static_cast<unsigned>(55 + 40 * v); };
      rgb = level(n / 36) << 16 | level(n / 6 % 6) << 8 | level(n % 6);
    }
  } else {
    rgb = static_cast<uint32_t>(colour.rgb.red) << 16 | static_cast<uint32_t>(colour.rgb.green) << 8 |
          colour.rgb.blue;
  }
  // The VGA colour nearest to what the terminal was told.
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long d = 0;
    for (int shift : {16, 8, 0}) {
      long delta = static_cast<long>(rgb >> shift & 0xFF) - static_cast<long>(Vga[i] >> shift & 0xFF);
      d += delta * delta;
    }
    if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

Look Shown(int row, int column) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vscreen, VTermPos{row, column}, &cell);
  Look look;
  look.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  look.foreground = PcColour(cell.fg, false);
  look.background = PcColour(cell.bg, true);
  // Code page 437 terminals show the bright colours as bold.
  if (cell.attrs.bold && look.foreground < 8) look.foreground += 8;
  if (cell.attrs.reverse) std::swap(look.foreground, look.background);
  look.blink = cell.attrs.blink != 0;
  return look;
}

Look Expected(uint8_t character, uint8_t attribute) {
  Look look;
  look.glyph = cp437::ToUnicode[character];
  look.foreground = attribute & 0x0F;
  look.background = attribute >> 4 & 0x07;
  look.blink = (attribute & 0x80) != 0;
  return look;
}

// A blank shows its background only; its foreground is whatever was current.
bool Same(const Look& a, const Look& b) {
  if (a.glyph != b.glyph || a.background != b.background || a.blink != b.blink) return false;
  return a.glyph == U' ' || a.glyph == U'\u00A0' || a.foreground == b.foreground;
}

std::string RowText(int row) {
  std::string text;
  for (int column = 0; column < Columns; ++column) cp437::AppendUtf8(text, Shown(row, column).glyph);
  return text;
}

std::string Describe(const Look& l) {
  char s[64];
  std::snprintf(s, sizeof s, "U+%04X fg %d bg %d%s", static_cast<unsigned>(l.glyph), l.foreground,
                l.background, l.blink ? " blink" : "");
  return s;
}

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
      Look want = Expected(e.cells[2 * i], e.cells[2 * i + 1]), got = Shown(row, column);
      if (Same(want, got)) continue;
      ++differences;
      if (report != nullptr && differences <= 40)
        *report += "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                   ": expected " + Describe(want) + ", shown " + Describe(got) + "\n";
    }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
  bool cursorRight = e.cursorRow < 0
                         ? !cursorVisible
                         : cursorVisible && cursor.row == e.cursorRow && cursor.col == e.cursorColumn;
  if (!cursorRight) {
    ++differences;
    if (report != nullptr)
      *report += "cursor " + std::string(cursorVisible ? "shown" : "hidden") + " at row " +
                 std::to_string(cursor.row + 1) + " column " + std::to_string(cursor.col + 1) + "\n";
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
    Type(Unescape(rest()));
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
  if (verb == "end") {
    int code = 0;
    in >> code;
    long end = Now() + 3 * StepLimitMs;
    while (exitCode < 0 && Now() < end) Run(100);
    if (exitCode == code) return true;
    std::fprintf(stderr, "exit code %d, not %d\n", exitCode, code);
    return false;
  }
  std::fprintf(stderr, "unknown script line: %s\n", line.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  std::string termName;
  bool silent = false;
  for (; arg < argc && argv[arg][0] == '-'; ++arg) {
    if (std::strcmp(argv[arg], "--cp437") == 0) cp437Caller = true;
    if (std::strcmp(argv[arg], "--silent") == 0) silent = true;
    if (std::strcmp(argv[arg], "--late") == 0 && arg + 1 < argc) lateMs = std::atol(argv[++arg]);
    if (std::strcmp(argv[arg], "--cterm") == 0) cp437Caller = cterm = true;
    if (std::strcmp(argv[arg], "--term") == 0 && arg + 1 < argc) termName = argv[++arg];
  }
  if (argc - arg < 2) {
    std::fprintf(stderr,
                 "usage: vterm_terminal [--cp437] [--cterm] [--silent] [--late MS] [--term NAME] DIR program "
                 "[args...] <script\n");
    return 2;
  }
  if (termName.empty()) termName = cp437Caller ? "ansi" : "xterm-256color";
  std::string dir = argv[arg++];

  vt = vterm_new(Rows, Columns);
  vterm_set_utf8(vt, 1);
  if (!silent) vterm_output_set_callback(vt, TerminalAnswer, nullptr);
  vscreen = vterm_obtain_screen(vt);
  vterm_screen_enable_altscreen(vscreen, 1);
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = SetTermProp;
  vterm_screen_set_callbacks(vscreen, &callbacks, nullptr);
  vterm_screen_reset(vscreen, 1);

  winsize size{};
  size.ws_col = Columns;
  size.ws_row = Rows;
  child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 2;
  }
  if (child == 0) {
    if (termName == "-")
      unsetenv("TERM");
    else
      setenv("TERM", termName.c_str(), 1);
    std::string errors = dir + "/stderr";
    if (!freopen(errors.c_str(), "w", stderr)) _exit(126);
    setenv("LANG", cp437Caller ? "en_US.UTF-8" : "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("COLORTERM");
    unsetenv("NO_COLOR");
    execvp(argv[arg], argv + arg);
    std::perror("exec");
    _exit(127);
  }

  Expectation expected;
  bool passed = true;
  std::string line;
  while (passed && std::getline(std::cin, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    passed = Step(dir, line.substr(start), expected);
    if (!passed) std::fprintf(stderr, "failed at: %s\n", line.c_str());
  }
  if (exitCode < 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  std::ofstream(dir + "/raw", std::ios::binary) << raw;
  std::ofstream list(dir + "/sequences", std::ios::binary);
  for (const std::string& s : sequences) list << s << '\n';
  vterm_free(vt);
  return passed ? 0 : 1;
}
