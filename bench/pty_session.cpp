// Running kslapp on a pseudo-terminal and following what it draws.
#include "pty_session.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/screen_images.h"
#include "common/cp437.h"
#include "forms/field_table.h"
#include "pty/vterm_pty.h"

namespace bench {
namespace {

// The cells libvterm changed since the last copy, as PC cells.
void Refresh(PtySession& s) {
  vtpty::Terminal& t = *s.terminal;
  const vtpty::Terminal::Damage d = t.damage;
  t.damage = {};
  for (int row = d.top; row < std::min(d.bottom, Rows); ++row)
    for (int column = d.left; column < std::min(d.right, Columns); ++column) {
      const vtpty::Look look = vtpty::Shown(t, row, column);
      s.screen.cells[row][column] = {
          look.glyph,
          static_cast<uint8_t>(look.foreground | (look.background & 7) << 4 | (look.blink ? 0x80 : 0)),
          static_cast<uint8_t>(look.background)};
    }
  s.screen.cursorVisible = vtpty::Cursor(t, s.screen.row, s.screen.column);
}

// Counts the clears in what came since the last read, also one cut between two reads.
void CountClears(PtySession& s, std::string_view read) {
  static constexpr std::string_view Clear = "\x1b[2J";
  std::string text = s.tail + std::string(read);
  for (std::size_t at = text.find(Clear); at != std::string::npos; at = text.find(Clear, at + Clear.size()))
    if (at + Clear.size() > s.tail.size()) ++s.clears;
  s.tail = text.substr(text.size() > Clear.size() - 1 ? text.size() - (Clear.size() - 1) : 0);
}

}  // namespace

uint64_t NowNs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

std::string ProgramPath(int argc, char** argv) {
  if (argc > 1) {
    // The program runs in a directory of its own.
    char* full = realpath(argv[1], nullptr);
    std::string path = full != nullptr ? full : argv[1];
    std::free(full);
    return path;
  }
#ifdef KSLAPP_PATH
  return KSLAPP_PATH;
#else
  return "kslapp";
#endif
}

bool Start(PtySession& session, const std::string& program) {
  return Start(session, std::vector<std::string>{program});
}

bool Start(PtySession& session, const std::vector<std::string>& command, const std::string& shared) {
  char made[] = "/tmp/kslbench.XXXXXX";
  if (shared.empty() && mkdtemp(made) == nullptr) return false;
  session = PtySession{};
  session.directory = shared.empty() ? std::string(made) : std::string();
  vtpty::Options options;  // an xterm of 80 x 25: TERM=xterm-256color, LANG=C.UTF-8
  options.directory = shared.empty() ? std::string(made) : shared;
  session.terminal = std::make_shared<vtpty::Terminal>();
  if (!vtpty::Start(*session.terminal, options, command)) return false;
  session.pid = session.terminal->child;
  session.master = session.terminal->master;
  return true;
}

bool Pump(PtySession& session, int timeoutMs) {
  if (!session.terminal) return false;
  vtpty::Terminal& t = *session.terminal;
  pollfd fd{t.master, POLLIN, 0};
  if (t.master < 0 || poll(&fd, 1, timeoutMs) <= 0) return t.exitCode < 0;
  const std::size_t before = t.raw.size();
  bool running = vtpty::TakeOutput(t);
  // What has come meanwhile is read at once, as a terminal reads it: the copy of the screen
  // for the bench's checks, which no terminal makes, waits until the output pauses.
  while (running && poll(&fd, 1, 0) > 0) running = vtpty::TakeOutput(t);
  if (t.raw.size() > before) {
    session.lastReadNs = NowNs();
    session.bytesRead += t.raw.size() - before;
    CountClears(session, std::string_view(t.raw).substr(before));
    Refresh(session);
  }
  // What was read is in the screen now: the bench keeps no record of it.
  t.raw.clear();
  t.sent.clear();
  return running;
}

uint64_t WaitUntil(PtySession& session, const std::function<bool(const Screen&)>& done, int timeoutMs) {
  uint64_t end = NowNs() + static_cast<uint64_t>(timeoutMs) * 1000000;
  while (!done(session.screen)) {
    uint64_t now = NowNs();
    if (now >= end || !Pump(session, static_cast<int>((end - now) / 1000000) + 1)) return 0;
  }
  return session.lastReadNs;
}

void PumpFor(PtySession& session, int milliseconds) {
  uint64_t end = NowNs() + static_cast<uint64_t>(milliseconds) * 1000000;
  for (uint64_t now = NowNs(); now < end; now = NowNs())
    if (!Pump(session, static_cast<int>((end - now) / 1000000) + 1)) break;
}

void Send(PtySession& session, std::string_view keys) { vtpty::Type(*session.terminal, keys); }

int Finish(PtySession& session, rusage* usage, int timeoutMs) {
  if (!session.terminal) return -1;
  vtpty::Terminal& t = *session.terminal;
  uint64_t end = NowNs() + static_cast<uint64_t>(timeoutMs) * 1000000;
  // Its output is read meanwhile, so that it does not block on a full pty.
  while (vtpty::WaitExit(t, 0) < 0 && NowNs() < end)
    if (!Pump(session, 20)) break;
  if (t.exitCode < 0) {
    if (NowNs() >= end) kill(t.child, SIGKILL);
    vtpty::WaitExit(t, -1);
  }
  if (usage != nullptr) *usage = t.usage;
  const int status = t.exitCode;
  session.terminal.reset();
  if (!session.directory.empty()) std::system(("rm -rf " + session.directory).c_str());
  session.pid = -1;
  session.master = -1;
  return status;
}

int Stop(PtySession& session, int signal) {
  if (session.pid > 0) kill(session.pid, signal);
  return Finish(session);
}

bool RowContains(const Screen& screen, int row, std::u32string_view text) {
  std::u32string line;
  for (const Cell& cell : screen.cells[row]) line += cell.character;
  return line.find(text) != std::u32string::npos;
}

bool ShowsImage(const Screen& screen, const uint8_t* image, int first, int last, int skipColumn,
                int skipRow) {
  for (int r = first; r <= last; ++r)
    for (int c = 0; c < Columns; ++c) {
      if (c == skipColumn && r == skipRow) continue;
      const Cell& cell = screen.cells[r][c];
      const uint8_t* want = image + 2 * (r * Columns + c);
      // A full block may be drawn as a blank on the block's colour.
      if (want[0] == 0xDB && !(want[1] & 0x80) && cell.character == U' ' && !(cell.attribute & 0x80) &&
          cell.background == (want[1] & 0x0F))
        continue;
      if (cell.character != cp437::ToUnicode[want[0]]) return false;
      // A blank shows only its background (and blink): it may be drawn in any foreground.
      uint8_t shown = cell.character == U' ' ? 0xF0 : 0xFF;
      if ((cell.attribute & shown) != (want[1] & shown)) return false;
    }
  return true;
}

bool IntroDrawn(const Screen& screen) {
  return !screen.cursorVisible && ShowsImage(screen, IntroScreen, 0, Rows - 2) &&
         RowContains(screen, Rows - 1, U"( Press a tiny key on your keyboard )");
}

bool MenuDrawn(const Screen& screen) {
  // The pointer starts on the first entry, at column 52 of row 4.
  return ShowsImage(screen, MenuScreen, 0, Rows - 1, 51, 3);
}

bool CursorAt(const Screen& screen, int column, int row) {
  return screen.cursorVisible && screen.column == column && screen.row == row;
}

void FieldCell(int kind, int field, int& column, int& row) {
  FieldSpec spec = FieldOf(static_cast<FormKind>(kind), static_cast<uint8_t>(field));
  column = spec.x - 1;
  row = spec.y - 1;
}

int Abandon(PtySession& session, const char* bench, const char* what) {
  std::fprintf(stderr, "%s: %s did not show\n", bench, what);
  if (session.pid > 0) Stop(session, SIGKILL);
  return 1;
}

const char* WalkToMenu(PtySession& session) {
  if (WaitUntil(session, IntroDrawn) == 0) return "the intro";
  Send(session, " ");
  if (WaitUntil(session, MenuDrawn) == 0) return "the menu";
  return nullptr;
}

const char* WalkToConfirmation(PtySession& session, const std::function<const char*(const char* where)>& at) {
  if (WaitUntil(session, IntroDrawn) == 0) return "the intro";
  if (const char* failed = at("the intro")) return failed;
  Send(session, " ");
  if (WaitUntil(session, MenuDrawn) == 0) return "the menu";
  if (const char* failed = at("the menu")) return failed;

  int column, row;
  const auto cursorThere = [&](const Screen& s) { return CursorAt(s, column, row); };
  FieldCell(0, 1, column, row);
  Send(session, "1");
  if (WaitUntil(session, cursorThere) == 0) return "the form";
  if (const char* failed = at("a field")) return failed;

  // Enter down the empty form to its confirmation window, which hides the cursor.
  for (int field = 2; field <= FinalLastWordsField; ++field) {
    FieldCell(0, field, column, row);
    Send(session, "\r");
    if (WaitUntil(session, cursorThere) == 0) return "a field on the way to the confirmation";
  }
  Send(session, "\r");
  if (WaitUntil(session, [](const Screen& s) {
        return !s.cursorVisible && RowContains(s, 22, U"ress <Return> to proceed");
      }) == 0)
    return "the confirmation window";
  return at("the confirmation window");
}

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::stringstream fields(stat.substr(close + 2));
  std::vector<std::string> f;
  for (std::string x; fields >> x;) f.push_back(x);
  if (f.size() < 13) return 0;
  // After the name: state, then fields 4 onwards; utime and stime are fields 14 and 15.
  double ticks = std::atof(f[11].c_str()) + std::atof(f[12].c_str());
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double RunSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = -1;
  if (!(in >> ns)) return -1;
  return ns / 1e9;
}

long StatusKiB(pid_t pid, const std::string& name) {
  std::ifstream in(pid > 0 ? "/proc/" + std::to_string(pid) + "/status" : "/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + name.size());
  return 0;
}

long RunCount(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double run = 0, wait = 0;
  long count = -1;
  if (!(in >> run >> wait >> count)) return -1;
  return count;
}

double Percentile(std::vector<double>& samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  std::size_t i = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(samples.size())));
  return samples[std::clamp<std::size_t>(i, 1, samples.size()) - 1];
}

}  // namespace bench
