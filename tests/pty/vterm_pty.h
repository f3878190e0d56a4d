// A program on a pseudo-terminal with libvterm (the terminal of Vim and Neovim) as its terminal:
// it answers what libvterm answers, and its cells read back as a PC cell would look. The one
// pty harness of the end-to-end helpers and the benches; the caller's terminal is chosen with
// the same options everywhere (TakeOption).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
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
// Whether b, shown, looks as a is to look. A blank shows its background only; its foreground is
// whatever was current. A full block may be shown as a blank on its foreground colour (the
// program draws it so where the terminal's background takes that colour: see FullBlockAsBlank).
bool Same(const Look& a, const Look& b);
std::string Describe(const Look& look);

struct Terminal;

struct Options {
  // The caller's terminal, as the options of TakeOption choose it.
  bool cp437Caller = false;  // --cp437: every byte from 80h up is shown as its CP437 glyph
  bool cterm = false;        // --cterm: and SyncTERM's CTerm: its device attributes, control glyphs
  bool silent = false;       // --silent: nothing is answered
  long lateMs = 0;           // --late MS: every answer comes this late (a slow line)
  // --term NAME: TERM for the program; "-" leaves it unset; empty: ansi for a code page 437
  // caller, else xterm-256color (as Neovim's terminal sets it).
  std::string term;

  int rows = Rows, columns = Columns;
  bool alternateScreen = true;           // false: the terminal has none (?1049h switches nothing)
  bool sizeUnknown = false;              // the pty reports 0 x 0: the program must ask
  bool noControllingTerminal = false;    // the pty is not its controlling terminal: no SIGHUP
  std::string shownBefore;               // what the terminal shows before the program starts
  std::string directory;                 // the program's working directory; empty: ours
  std::string errorFile;                 // the program's standard error; empty: the pty; "-": ours
  std::vector<std::string> environment;  // NAME=VALUE, set for the program
  int inheritedFd = -1;                  // a descriptor the program keeps open, or -1
  // Sees each answer of the terminal before it goes (or is put off, on a slow line): it may
  // change it, empty it (nothing goes), or Type something of its own first.
  std::function<void(Terminal&, std::string& answer)> answer;
  // Runs the program in the child instead of exec (and never returns): a shell of its own.
  std::function<void(const std::vector<std::string>& argv)> launch;
};

// Takes the option at argv[i] (and its value) into options, moving i past it; false when it is
// none of --cp437, --cterm, --silent, --late MS, --term NAME.
bool TakeOption(int argc, char** argv, int& i, Options& options);
inline constexpr const char* OptionsUsage = "[--cp437] [--cterm] [--silent] [--late MS] [--term NAME]";

// One program and its terminal. It stays where it is made: libvterm calls back into it.
struct Terminal {
  Options options;
  int master = -1;
  pid_t child = -1;
  int exitCode = -1;  // once ended: its exit code, or 128 + signal
  rusage usage{};     // once ended: the resources it used
  // The cells changed since the user of the cells last emptied it (0-based, ends excluded):
  // who keeps a copy of the screen reads only these again.
  struct Damage {
    int top = 0, bottom = 0, left = 0, right = 0;
    bool Empty() const { return top >= bottom || left >= right; }
  } damage;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  bool cursorVisible = true;
  std::string raw;                  // every byte received
  std::string sent;                 // every byte sent to the program: keys and answers
  std::set<std::string> sequences;  // each escape sequence received, once, ESC shown as "ESC"
  std::string pendingSequence;      // an escape sequence cut by a read
  std::string unfinishedCharacter;  // the start of a UTF-8 character cut by a read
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
// The line goes away: the terminal's side of the pty is closed (nothing more is read).
void HangUp(Terminal& t);
// Waits up to ms for the program to end (reading nothing); its exit code, or -1 if it runs on.
int WaitExit(Terminal& t, int ms);
// Reads until nothing has come for quietMs, for at most limitMs; false once it has ended.
bool Settle(Terminal& t, int quietMs, int limitMs);
// What the terminal shows, as though it had received bytes (not recorded as output).
void Show(Terminal& t, std::string_view bytes);
// The answer is a cursor position report: its row and column (1-based).
bool CursorReport(const std::string& answer, int& row, int& column);

Look Shown(const Terminal& t, int row, int column);  // 0-based
std::string RowText(const Terminal& t, int row);     // UTF-8
// The cursor (0-based); false while it is hidden.
bool Cursor(const Terminal& t, int& row, int& column);

}  // namespace vtpty
