// A door host for the end-to-end tests: runs a program on a pseudo-terminal as a board does
// (cooked pty, the board's own environment) and plays a code page 437 ANSI-BBS caller's
// terminal of 80 x 25: it answers ESC[6n by its own cursor, keeps a screen of CP437 bytes
// (a line feed on the last row scrolls it), and records the raw output and every escape
// sequence in it.
//
//   pty_terminal [--silent] [--late] [--shift-f3] [--wide] [--no-size] [--stop] [--board] [--24]
//                [--term NAME] DIR program [args...]
//     --silent   never answer ESC[6n (a terminal that does not report its cursor)
//     --late     answer ESC[6n 700 ms late (a slow line)
//     --shift-f3 Shift+F3 (ESC[1;2R) pressed as soon as the first ESC[6n comes
//     --wide     answer the second ESC[6n as a UTF-8 terminal that draws ambiguous glyphs two
//                columns wide does (its screen is not kept then)
//     --no-size  the pty reports 0 x 0, so the size must be asked for
//     --stop     run it as a job-control shell does and stop it once (see RunWithJobControl)
//     --board    the screen starts with 22 lines of the board's own ("board line 1" ...) and
//                the cursor on row 23, column 1, as a board leaves them when it starts a door
//     --24       a terminal of 80 x 24 (the screen files then have 24 lines)
//     --term     the board's TERM (default ansi); one that names an alternate screen makes
//                the program ask all its questions at once (this terminal ignores that screen)
//   Steps: wait for the output to settle, write DIR/screen1 (the screen decoded to UTF-8, one
//   line a row, trailing blanks cut), type "x", settle, DIR/screen2, type Esc, wait for the
//   end; then DIR/screen3 (the screen after the end), DIR/cursor (the cursor after the end,
//   "column row" from 1), DIR/raw (every byte received), DIR/sequences (each escape sequence
//   once, ESC shown as "ESC") and DIR/rc (exit code, or 128 + signal).
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/cp437.h"

namespace {

struct Screen {
  unsigned char cells[25][80];
  int row = 0, column = 0;  // 0-based
  Screen() { std::memset(cells, ' ', sizeof cells); }
};

struct Parser {
  enum { Text, Escape, Csi } state = Text;
  std::string sequence;
};

int master = -1;
int rows = 25;
Screen screen;
Parser parser;
std::string raw;
std::set<std::string> sequences;
bool silent = false;
bool late = false;
bool shiftF3 = false;
bool wide = false;
int reportsAsked = 0;
std::vector<std::pair<long, std::string>> answers;  // due time, bytes
auto started = std::chrono::steady_clock::now();

long SinceStart() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
          .count());
}

void Answer(const std::string& text) {
  if (write(master, text.data(), text.size()) < 0) std::perror("write");
}

std::vector<int> Parameters(const std::string& body) {
  std::vector<int> numbers;
  int n = -1;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      n = (n < 0 ? 0 : n * 10) + (c - '0');
    } else if (c == ';') {
      numbers.push_back(n);
      n = -1;
    }
  }
  numbers.push_back(n);
  return numbers;
}

void Obey(const std::string& sequence) {
  char final = sequence.back();
  std::string body = sequence.substr(2, sequence.size() - 3);
  std::vector<int> p = Parameters(body);
  auto at = [&](std::size_t i, int otherwise) { return i < p.size() && p[i] > 0 ? p[i] : otherwise; };
  if (body.rfind('?', 0) == 0) return;
  switch (final) {
    case 'H':
    case 'f':
      screen.row = std::min(at(0, 1), rows) - 1;
      screen.column = std::min(at(1, 1), 80) - 1;
      break;
    case 'A': screen.row = std::max(screen.row - at(0, 1), 0); break;
    case 'B': screen.row = std::min(screen.row + at(0, 1), rows - 1); break;
    case 'C': screen.column = std::min(screen.column + at(0, 1), 79); break;
    case 'D': screen.column = std::max(screen.column - at(0, 1), 0); break;
    case 'J':
      if (at(0, 0) == 2) std::memset(screen.cells, ' ', sizeof screen.cells);
      break;
    case 'K':
      if (at(0, 0) == 0) std::memset(&screen.cells[screen.row][screen.column], ' ', 80 - screen.column);
      break;
    case 'X':
      std::memset(&screen.cells[screen.row][screen.column], ' ', std::min(at(0, 1), 80 - screen.column));
      break;
    case 'n': {
      if (at(0, 0) != 6 || silent) break;
      if (++reportsAsked == 1 && shiftF3) Answer("\x1b[1;2R");
      // The probe character, three bytes, takes two columns in a wide terminal.
      int column = wide && reportsAsked == 2 ? screen.column - 1 : screen.column;
      answers.push_back({SinceStart() + (late ? 700 : 0),
                         "\x1b[" + std::to_string(screen.row + 1) + ";" + std::to_string(column + 1) + "R"});
      break;
    }
    default: break;
  }
}

void Take(const char* bytes, std::size_t count) {
  raw.append(bytes, count);
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    switch (parser.state) {
      case Parser::Text:
        if (c == 0x1B) {
          parser.state = Parser::Escape;
          parser.sequence = "\x1b";
        } else if (c == '\r') {
          screen.column = 0;
        } else if (c == '\n') {
          if (screen.row < rows - 1) {
            ++screen.row;
          } else {
            std::memmove(screen.cells[0], screen.cells[1], sizeof screen.cells[0] * (rows - 1));
            std::memset(screen.cells[rows - 1], ' ', sizeof screen.cells[0]);
          }
        } else if (c == 0x07) {
        } else {
          // Autowrap is off: the last column is overwritten.
          screen.cells[screen.row][screen.column] = c;
          if (screen.column < 79) ++screen.column;
        }
        break;
      case Parser::Escape:
        parser.sequence += static_cast<char>(c);
        parser.state = c == '[' ? Parser::Csi : Parser::Text;
        if (c != '[') sequences.insert(parser.sequence);
        break;
      case Parser::Csi:
        parser.sequence += static_cast<char>(c);
        if (c >= 0x40 && c <= 0x7E) {
          sequences.insert(parser.sequence);
          Obey(parser.sequence);
          parser.state = Parser::Text;
        }
        break;
    }
  }
}

// Reads until nothing has come for quietMs (or the program ended); false when it ended.
bool Settle(int quietMs, int limitMs) {
  long until = SinceStart() + limitMs;
  while (SinceStart() < until) {
    int wait = quietMs;
    for (auto it = answers.begin(); it != answers.end();) {
      if (it->first <= SinceStart()) {
        Answer(it->second);
        it = answers.erase(it);
      } else {
        wait = std::min(wait, static_cast<int>(it->first - SinceStart()));
        ++it;
      }
    }
    pollfd fd{master, POLLIN, 0};
    int ready = poll(&fd, 1, wait);
    if (ready == 0 && wait == quietMs) return true;
    if (ready == 0) continue;
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    Take(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void WriteScreen(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  for (int r = 0; r < rows; ++r) {
    const auto& row = screen.cells[r];
    std::string line;
    for (unsigned char c : row) cp437::AppendUtf8(line, cp437::ToUnicode[c]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

}  // namespace

// As a job-control shell runs a job: the program in its own foreground process group (so that
// a stop is not dropped, as it is for an orphaned group). 400 ms in, the job gets SIGTSTP; once
// it has stopped, DIR/stop says whether the terminal's modes were given back, the screen is
// cleared, and 300 ms later the job continues in the foreground. Ends as the job ends.
[[noreturn]] void RunWithJobControl(const std::string& dir, char** program) {
  termios before{};
  tcgetattr(0, &before);
  std::signal(SIGTTOU, SIG_IGN);
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(0, getpid());
    execvp(program[0], program);
    _exit(127);
  }
  setpgid(job, job);
  tcsetpgrp(0, job);
  usleep(400000);
  kill(job, SIGTSTP);
  int status = 0;
  for (;;) {
    if (waitpid(job, &status, WUNTRACED) < 0) _exit(2);
    if (!WIFSTOPPED(status)) break;
    termios during{};
    tcgetattr(0, &during);
    bool same = during.c_iflag == before.c_iflag && during.c_oflag == before.c_oflag &&
                during.c_lflag == before.c_lflag;
    std::ofstream(dir + "/stop") << (same ? "given back" : "kept") << '\n';
    // The shell has the terminal meanwhile, and clears it.
    const char shell[] = "\r\n[1]+  Stopped\r\n\x1b[2J";
    if (write(1, shell, sizeof shell - 1) < 0) _exit(2);
    usleep(300000);
    tcsetpgrp(0, job);
    kill(job, SIGCONT);
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

int main(int argc, char** argv) {
  int arg = 1;
  bool noSize = false, stop = false, board = false;
  const char* termName = "ansi";
  for (; arg < argc && argv[arg][0] == '-'; ++arg) {
    if (std::strcmp(argv[arg], "--silent") == 0) silent = true;
    if (std::strcmp(argv[arg], "--late") == 0) late = true;
    if (std::strcmp(argv[arg], "--shift-f3") == 0) shiftF3 = true;
    if (std::strcmp(argv[arg], "--wide") == 0) wide = true;
    if (std::strcmp(argv[arg], "--no-size") == 0) noSize = true;
    if (std::strcmp(argv[arg], "--stop") == 0) stop = true;
    if (std::strcmp(argv[arg], "--board") == 0) board = true;
    if (std::strcmp(argv[arg], "--24") == 0) rows = 24;
    if (std::strcmp(argv[arg], "--term") == 0 && arg + 1 < argc) termName = argv[++arg];
  }
  if (argc - arg < 2) {
    std::fprintf(
        stderr,
        "usage: pty_terminal [--silent] [--late] [--shift-f3] [--wide] [--no-size] [--stop] [--board] "
        "[--24] [--term NAME] DIR program [args...]\n");
    return 2;
  }
  std::string dir = argv[arg++];
  if (board) {
    for (int row = 0; row < 22; ++row) {
      std::string line = "board line " + std::to_string(row + 1);
      std::memcpy(screen.cells[row], line.data(), line.size());
    }
    screen.row = 22;
  }
  winsize size{};
  if (!noSize) {
    size.ws_col = 80;
    size.ws_row = static_cast<unsigned short>(rows);
  }
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 2;
  }
  if (child == 0) {
    // A board's environment: its own LANG (which says nothing about the caller) and TERM.
    setenv("TERM", termName, 1);
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("COLORTERM");
    if (stop) RunWithJobControl(dir, argv + arg);
    execvp(argv[arg], argv + arg);
    std::perror("exec");
    _exit(127);
  }
  Settle(800, 10000);
  WriteScreen(dir + "/screen1");
  Answer("x");
  Settle(800, 10000);
  WriteScreen(dir + "/screen2");
  Answer("\x1b");
  Settle(20000, 20000);
  int status = 0;
  waitpid(child, &status, 0);
  int rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  WriteScreen(dir + "/screen3");
  std::ofstream(dir + "/cursor") << screen.column + 1 << ' ' << screen.row + 1 << '\n';
  std::ofstream(dir + "/raw", std::ios::binary) << raw;
  std::ofstream list(dir + "/sequences", std::ios::binary);
  for (const std::string& s : sequences) list << "ESC" << s.substr(1) << '\n';
  std::ofstream(dir + "/rc") << rc << '\n';
  return 0;
}
