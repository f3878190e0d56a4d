// A door host for the end-to-end tests: runs a program on a pseudo-terminal as a board does
// (cooked pty, the board's own environment) and plays a code page 437 ANSI-BBS caller's
// terminal of 80 x 25 (libvterm, showing every byte from 80h up as its CP437 glyph): it has no
// alternate screen and answers only ESC[6n, by its own cursor, and records the raw output and
// every escape sequence in it.
//
//   pty_terminal [--silent] [--late MS] [--term NAME] [--shift-f3] [--wide] [--no-size] [--stop]
//                [--board] [--24] [--hang-up] DIR program [args...]
//     --silent, --late MS, --term NAME   the caller's terminal, as for every harness of
//                tests/pty/vterm_pty.h (TERM defaults to ansi, the board's); a TERM that names an
//                alternate screen makes the program ask all its questions at once
//     --shift-f3 Shift+F3 (ESC[1;2R) pressed as soon as the first ESC[6n comes
//     --wide     answer the second ESC[6n as a UTF-8 terminal that draws ambiguous glyphs two
//                columns wide does (its screen is not kept then)
//     --no-size  the pty reports 0 x 0, so the size must be asked for
//     --stop     run it as a job-control shell does and stop it once (see RunWithJobControl)
//     --board    the screen starts with 22 lines of the board's own ("board line 1" ...) and
//                the cursor on row 23, column 1, as a board leaves them when it starts a door
//     --24       a terminal of 80 x 24 (the screen files then have 24 lines)
//     --hang-up  end by a hang-up in the menu (the pty closed) in place of Esc, for runs whose
//                closing is not what they test: no closing pauses to wait out (rc 129)
//   Steps: wait for the output to settle, write DIR/screen1 (the screen decoded to UTF-8, one
//   line a row, trailing blanks cut), type "x", settle, DIR/screen2, type Esc, wait for the
//   end; then DIR/screen3 (the screen after the end), DIR/cursor (the cursor after the end,
//   "column row" from 1), DIR/raw (every byte received), DIR/sequences (each escape sequence
//   once, ESC shown as "ESC") and DIR/rc (exit code, or 128 + signal).
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pty/vterm_pty.h"

namespace {

bool shiftF3 = false;
bool wide = false;
int reportsAsked = 0;

// An ANSI-BBS terminal answers the cursor's position and nothing else.
void AnswerCursorOnly(vtpty::Terminal& t, std::string& answer) {
  int row = 0, column = 0;
  if (!vtpty::CursorReport(answer, row, column)) {
    answer.clear();
    return;
  }
  if (++reportsAsked == 1 && shiftF3) vtpty::Type(t, "\x1b[1;2R");
  // The probe character, three bytes, takes two columns in a wide terminal.
  if (wide && reportsAsked == 2)
    answer = "\x1b[" + std::to_string(row) + ";" + std::to_string(column - 1) + "R";
}

void WriteScreen(const vtpty::Terminal& t, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  for (int r = 0; r < t.options.rows; ++r) {
    std::string line = vtpty::RowText(t, r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

std::string stopFile;  // where RunWithJobControl says how the stop went

// As a job-control shell runs a job: the program in its own foreground process group (so that
// a stop is not dropped, as it is for an orphaned group). 400 ms in, the job gets SIGTSTP; once
// it has stopped, DIR/stop says whether the terminal's modes were given back, the screen is
// cleared, and 300 ms later the job continues in the foreground. Ends as the job ends.
[[noreturn]] void RunWithJobControl(const std::vector<std::string>& argv) {
  std::vector<char*> program;
  for (const std::string& a : argv) program.push_back(const_cast<char*>(a.c_str()));
  program.push_back(nullptr);
  termios before{};
  tcgetattr(0, &before);
  std::signal(SIGTTOU, SIG_IGN);
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(0, getpid());
    execvp(program[0], program.data());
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
    std::ofstream(stopFile) << (same ? "given back" : "kept") << '\n';
    // The shell has the terminal meanwhile, and clears it.
    const char shell[] = "\r\n[1]+  Stopped\r\n\x1b[2J";
    if (write(1, shell, sizeof shell - 1) < 0) _exit(2);
    usleep(300000);
    tcsetpgrp(0, job);
    kill(job, SIGCONT);
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

int main(int argc, char** argv) {
  vtpty::Options options;
  options.cp437Caller = true;
  options.alternateScreen = false;
  options.answer = AnswerCursorOnly;
  bool stop = false, board = false, hangUp = false;
  int arg = 1;
  while (arg < argc && argv[arg][0] == '-') {
    if (vtpty::TakeOption(argc, argv, arg, options)) continue;
    const std::string option = argv[arg++];
    if (option == "--shift-f3")
      shiftF3 = true;
    else if (option == "--wide")
      wide = true;
    else if (option == "--no-size")
      options.sizeUnknown = true;
    else if (option == "--stop")
      stop = true;
    else if (option == "--board")
      board = true;
    else if (option == "--24")
      options.rows = 24;
    else if (option == "--hang-up")
      hangUp = true;
    else
      arg = argc;  // unknown: the usage
  }
  if (argc - arg < 2) {
    std::fprintf(stderr,
                 "usage: pty_terminal [--silent] [--late MS] [--term NAME] [--shift-f3] [--wide] [--no-size] "
                 "[--stop] [--board] [--24] [--hang-up] DIR program [args...]\n");
    return 2;
  }
  std::string dir = argv[arg++];
  if (board)
    for (int row = 0; row < 22; ++row)
      options.shownBefore += "board line " + std::to_string(row + 1) + "\r\n";
  if (stop) {
    stopFile = dir + "/stop";
    options.launch = RunWithJobControl;
  }
  vtpty::Terminal t;
  if (!vtpty::Start(t, options, std::vector<std::string>(argv + arg, argv + argc))) return 2;
  vtpty::Settle(t, 800, 10000);
  WriteScreen(t, dir + "/screen1");
  vtpty::Type(t, "x");
  vtpty::Settle(t, 800, 10000);
  WriteScreen(t, dir + "/screen2");
  if (hangUp) {
    vtpty::HangUp(t);
  } else {
    vtpty::Type(t, "\x1b");
    vtpty::Settle(t, 20000, 20000);
  }
  const int rc = vtpty::WaitExit(t, -1);
  WriteScreen(t, dir + "/screen3");
  int row = 0, column = 0;
  vtpty::Cursor(t, row, column);
  std::ofstream(dir + "/cursor") << column + 1 << ' ' << row + 1 << '\n';
  std::ofstream(dir + "/raw", std::ios::binary) << t.raw;
  std::ofstream list(dir + "/sequences", std::ios::binary);
  for (const std::string& s : t.sequences) list << s << '\n';
  std::ofstream(dir + "/rc") << rc << '\n';
  return 0;
}
