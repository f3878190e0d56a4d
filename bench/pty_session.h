// The real kslapp on a pseudo-terminal of 80 x 25, with libvterm as an xterm (the one pty
// harness of the tests, tests/pty/vterm_pty.h): its characters, colours and cursor as PC cells,
// and its answers to the program's questions.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vtpty {
struct Terminal;
}

namespace bench {

inline constexpr int Columns = 80, Rows = 25;

struct Cell {
  char32_t character = ' ';
  uint8_t attribute = 0x07;  // PC attribute, from the colours last set
  uint8_t background = 0;    // 0-15 as shown: a full block may be drawn as a blank on its colour
};

// What the terminal shows: a copy of libvterm's cells, brought up to date after every read.
struct Screen {
  Cell cells[Rows][Columns];
  int column = 0, row = 0;  // 0-based
  bool cursorVisible = true;
};

struct PtySession {
  pid_t pid = -1;
  int master = -1;
  Screen screen;
  uint64_t bytesRead = 0;
  int clears = 0;                             // ESC[2J read so far
  uint64_t lastReadNs = 0;                    // when the last output arrived
  std::string directory;                      // its own current directory, removed at the end (or empty)
  std::shared_ptr<vtpty::Terminal> terminal;  // the pty and libvterm
  std::string tail;                           // the last bytes read, for an ESC[2J cut by a read
};

uint64_t NowNs();

// The program to run: the first argument, or the one built beside the benches.
std::string ProgramPath(int argc, char** argv);

// Starts program in a new directory of its own (for KSL.APP), TERM=xterm-256color, UTF-8.
bool Start(PtySession& session, const std::string& program);
// The same for any command, looked up on PATH (the other programs measured beside kslapp), in
// a directory of its own or in shared, a directory the caller made and removes.
bool Start(PtySession& session, const std::vector<std::string>& command, const std::string& shared = "");

// Reads what arrives within timeoutMs and feeds it to the screen model; false at the end.
bool Pump(PtySession& session, int timeoutMs);

// Reads until done(screen) holds; returns the time it first held, or 0 after timeoutMs.
uint64_t WaitUntil(PtySession& session, const std::function<bool(const Screen&)>& done, int timeoutMs = 5000);

// Reads and counts output for a while.
void PumpFor(PtySession& session, int milliseconds);

void Send(PtySession& session, std::string_view keys);

// Waits for the program to end, reading its output meanwhile; the exit status and its usage.
int Finish(PtySession& session, rusage* usage = nullptr, int timeoutMs = 20000);
// Ends it with a signal and waits.
int Stop(PtySession& session, int signal);

// Helpers for conditions.
bool RowContains(const Screen& screen, int row, std::u32string_view text);
// All rows first to last (0-based) hold the characters and attributes of a stored 80 x 25 image
// (of a blank, what shows: its background and blink).
bool ShowsImage(const Screen& screen, const uint8_t* image, int first, int last, int skipColumn = -1,
                int skipRow = -1);

// The intro with its key prompt, drawn whole; the menu, drawn whole (the mouse pointer's cell
// aside); the visible cursor at a 0-based cell.
bool IntroDrawn(const Screen& screen);
bool MenuDrawn(const Screen& screen);
bool CursorAt(const Screen& screen, int column, int row);
// The cell of a form's field start (0-based), from the field table.
void FieldCell(int kind, int field, int& column, int& row);

// A bench's run given up: what did not show named on standard error, the program killed;
// returns the bench's exit code.
int Abandon(PtySession& session, const char* bench, const char* what);

// From the start to the menu: the intro drawn, a key, the menu drawn. Returns nullptr, else
// what did not show.
const char* WalkToMenu(PtySession& session);

// From the start, through the states a person waits in: the intro, the menu, the first field
// of the first form and its confirmation window, each drawn, calling `at` in each. Returns
// nullptr, else what did not show, or what `at` returned (nullptr when all is well there).
const char* WalkToConfirmation(PtySession& session, const std::function<const char*(const char* where)>& at);

// CPU time (user + system) of a process so far, in seconds.
double CpuSeconds(pid_t pid);
// The same from the scheduler's own clock (/proc/PID/schedstat), finer than clock ticks;
// negative when the kernel does not keep it.
double RunSeconds(pid_t pid);
// How many times the scheduler has put it on a CPU (/proc/PID/schedstat): its wake-ups, as it
// runs for a moment each time; negative when the kernel does not keep it.
long RunCount(pid_t pid);

// A "Vm...:" figure of /proc/PID/status (of the bench itself for pid 0) in KiB; 0 when the
// process has none (it has ended).
long StatusKiB(pid_t pid, const std::string& name);

// Percentile p (0-100) of samples (sorted in place).
double Percentile(std::vector<double>& samples, double p);

}  // namespace bench
