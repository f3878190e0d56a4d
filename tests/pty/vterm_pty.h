// A program on a pseudo-terminal with libvterm (the terminal of Vim and Neovim) as its terminal:
// it answers what libvterm answers, and its cells read back as a PC cell would look.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace vtpty {

inline constexpr int Rows = 25, Columns = 80;

// One cell as a comparison sees it: the glyph, PC colours, blink.
struct Look {
  char32_t glyph = U' ';
  int foreground = 7, background = 0;
  bool blink = false;
};
// How a PC cell (code page 437 character, attribute) is to look.
Look LookOfPcCell(uint8_t character, uint8_t attribute);
// The attribute of the cell under the mouse pointer: its colours swapped.
uint8_t PointerAttribute(uint8_t attribute);
// A blank shows its background only; its foreground is whatever was current.
bool Same(const Look& a, const Look& b);
std::string Describe(const Look& look);

struct Options {
  bool cp437Caller = false;  // every byte from 80h up is shown as its CP437 glyph
  bool cterm = false;        // and SyncTERM's CTerm: its device attributes, control glyphs
  bool silent = false;       // nothing is answered
  long lateMs = 0;           // every answer comes this late
  std::string term;          // TERM for the program; "-" leaves it unset
  int rows = Rows, columns = Columns;
  std::string directory;                 // the program's working directory; empty: ours
  std::string errorFile;                 // the program's standard error; empty: ours
  std::vector<std::string> environment;  // NAME=VALUE, set for the program
  int inheritedFd = -1;                  // a descriptor the program keeps open, or -1
};

// One program and its terminal. It stays where it is made: libvterm calls back into it.
struct Terminal {
  Options options;
  int master = -1;
  pid_t child = -1;
  int exitCode = -1;  // once ended: its exit code, or 128 + signal
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  bool cursorVisible = true;
  std::string raw;                  // every byte received
  std::string sent;                 // every byte sent to the program: keys and answers
  std::set<std::string> sequences;  // each escape sequence received, once, ESC shown as "ESC"
  std::string pendingSequence;      // an escape sequence cut by a read
  std::deque<std::pair<long, std::string>> lateAnswers;  // due time, bytes

  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal();
};

long NowMs();

// Starts argv[0] with argv on the terminal; false (and why on standard error) if it cannot.
bool Start(Terminal& t, const Options& options, const std::vector<std::string>& argv);
// Takes what the program has written so far, without waiting; false once it has ended.
bool TakeOutput(Terminal& t);
// Reads the program's output for up to ms; false once it has ended.
bool Run(Terminal& t, int ms);
// Sends the late answers that are due; the time until the next one, at most ms.
int SendDueAnswers(Terminal& t, int ms);
// Keys as the terminal sends them.
void Type(Terminal& t, std::string_view bytes);
// The window takes a new size: the terminal's, and the pty's (which signals the program).
void Resize(Terminal& t, int rows, int columns);
// The mouse, 0-based cell; button 1 left, 3 right. Reported as the program asked for.
void MouseMove(Terminal& t, int row, int column);
void MouseButton(Terminal& t, int button, bool pressed);
// Ends the program if it still runs.
void Stop(Terminal& t);

Look Shown(const Terminal& t, int row, int column);  // 0-based
std::string RowText(const Terminal& t, int row);     // UTF-8
// The cursor (0-based); false while it is hidden.
bool Cursor(const Terminal& t, int& row, int& column);

}  // namespace vtpty
