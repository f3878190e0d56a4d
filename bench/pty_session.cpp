// Running kslapp on a pseudo-terminal and following what it draws.
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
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
#include "pc/terminal/output/vga_palette.h"

namespace bench {
namespace {

// PC colour order and ANSI colour order map onto each other with the same table.
constexpr uint8_t AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void Put(PtySession& s, char32_t c) {
  // Autowrap is off: at the right edge the last cell is written over.
  int column = std::min(s.screen.column, Columns - 1);
  s.screen.cells[s.screen.row][column] = {c, s.attribute};
  s.screen.column = std::min(s.screen.column + 1, Columns);
}

void Erase(PtySession& s, int row, int from, int to) {
  for (int c = std::max(from, 0); c < std::min(to, Columns); ++c)
    s.screen.cells[row][c] = {' ', static_cast<uint8_t>((s.attribute & 0x70) | 0x07)};
}

// The PC colour that kslapp draws with a 256-colour palette entry or a 24-bit colour, or -1.
int PcColourOfEntry(int entry) {
  for (int colour = 0; colour < 16; ++colour)
    if (term::Palette256[colour] == entry) return colour;
  return -1;
}
int PcColourOfRgb(uint32_t rgb) {
  for (int colour = 0; colour < 16; ++colour)
    if (term::VgaPalette[colour] == rgb) return colour;
  return -1;
}

void Sgr(PtySession& s, const std::vector<int>& p) {
  uint8_t& a = s.attribute;
  for (std::size_t i = 0; i < p.size(); ++i) {
    int n = p[i];
    if (n == 0)
      a = 0x07;
    else if (n == 1)
      a |= 0x08;
    else if (n == 22)
      a &= ~0x08;
    else if (n == 5)
      a |= 0x80;
    else if (n == 25)
      a &= ~0x80;
    else if (n >= 30 && n <= 37)
      a = (a & 0xF0) | AnsiColour[n - 30];
    else if (n >= 90 && n <= 97)
      a = (a & 0xF0) | 0x08 | AnsiColour[n - 90];
    else if (n == 39)
      a = (a & 0xF0) | 0x07;
    else if (n >= 40 && n <= 47)
      a = (a & 0x8F) | AnsiColour[n - 40] << 4;
    else if (n == 49)
      a &= 0x8F;
    else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      // The 256-colour palette: the entry nearest to a PC colour stands for it.
      int colour = PcColourOfEntry(p[i + 2]);
      if (colour >= 0) a = n == 38 ? (a & 0xF0) | colour : (a & 0x8F) | (colour & 7) << 4;
      i += 2;
    } else if ((n == 38 || n == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      int colour = PcColourOfRgb(static_cast<uint32_t>(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]));
      if (colour >= 0) a = n == 38 ? (a & 0xF0) | colour : (a & 0x8F) | (colour & 7) << 4;
      i += 4;
    }
  }
}

void Csi(PtySession& s, const std::string& body) {
  char final = body.back();
  bool isPrivate = !body.empty() && body[0] == '?';
  std::vector<int> p;
  std::string numbers = body.substr(isPrivate ? 1 : 0, body.size() - (isPrivate ? 2 : 1));
  std::stringstream in(numbers);
  for (std::string part; std::getline(in, part, ';');)
    p.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
  auto arg = [&](std::size_t i, int otherwise) { return i < p.size() && p[i] > 0 ? p[i] : otherwise; };
  Screen& sc = s.screen;
  if (isPrivate) {
    if (final == 'h' || final == 'l') {
      for (int mode : p) {
        if (mode == 25) sc.cursorVisible = final == 'h';
        if (mode == 1049 && final == 'h')
          for (int r = 0; r < Rows; ++r) Erase(s, r, 0, Columns);
      }
    }
    return;
  }
  switch (final) {
    case 'H':
    case 'f':
      sc.row = std::clamp(arg(0, 1) - 1, 0, Rows - 1);
      sc.column = std::clamp(arg(1, 1) - 1, 0, Columns - 1);
      break;
    case 'd': sc.row = std::clamp(arg(0, 1) - 1, 0, Rows - 1); break;
    case 'G': sc.column = std::clamp(arg(0, 1) - 1, 0, Columns - 1); break;
    case 'C': sc.column = std::min(sc.column + arg(0, 1), Columns - 1); break;
    case 'D': sc.column = std::max(std::min(sc.column, Columns - 1) - arg(0, 1), 0); break;
    case 'A': sc.row = std::max(sc.row - arg(0, 1), 0); break;
    case 'B': sc.row = std::min(sc.row + arg(0, 1), Rows - 1); break;
    case 'X': Erase(s, sc.row, sc.column, sc.column + arg(0, 1)); break;
    case 'K': Erase(s, sc.row, sc.column, Columns); break;
    case 'J':
      if (arg(0, 0) == 2)
        for (int r = 0; r < Rows; ++r) Erase(s, r, 0, Columns);
      break;
    case 'm': Sgr(s, p.empty() ? std::vector<int>{0} : p); break;
    case 'n':
      if (arg(0, 0) == 6) {
        // A UTF-8 terminal: the probe's two-byte character took one column.
        char answer[32];
        int n = std::snprintf(answer, sizeof answer, "\x1b[%d;%dR", sc.row + 1,
                              std::min(sc.column, Columns - 1) + 1);
        Send(s, std::string_view(answer, static_cast<std::size_t>(n)));
      }
      break;
    default: break;
  }
}

// Whether an escape sequence begun in s.sequence is complete.
bool SequenceDone(const std::string& q) {
  if (q.size() < 2) return false;
  char kind = q[1];
  unsigned char last = static_cast<unsigned char>(q.back());
  if (kind == '[') return q.size() > 2 && last >= 0x40 && last <= 0x7E;
  if (kind == ']') return last == 0x07 || (q.size() > 2 && q[q.size() - 2] == '\x1b' && last == '\\');
  if (kind == '(' || kind == ')' || kind == '#') return q.size() >= 3;
  return true;
}

void Feed(PtySession& s, const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char b = static_cast<unsigned char>(data[i]);
    if (!s.sequence.empty()) {
      s.sequence += static_cast<char>(b);
      if (SequenceDone(s.sequence)) {
        if (s.sequence[1] == '[') Csi(s, s.sequence.substr(2));
        s.sequence.clear();
      }
      continue;
    }
    if (b == 0x1b) {
      s.sequence = "\x1b";
    } else if (b < 0x20) {
      if (b == '\r') s.screen.column = 0;
      if (b == '\n') s.screen.row = std::min(s.screen.row + 1, Rows - 1);
      if (b == '\b') s.screen.column = std::max(std::min(s.screen.column, Columns - 1) - 1, 0);
    } else if (b < 0x80) {
      Put(s, b);
    } else {
      if (b >= 0xC0) s.utf8.clear();
      s.utf8 += static_cast<char>(b);
      std::size_t at = 0;
      unsigned char lead = static_cast<unsigned char>(s.utf8[0]);
      std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (s.utf8.size() == length) {
        char32_t c = cp437::DecodeUtf8(s.utf8, at);
        Put(s, c == 0xFFFFFFFF ? U'?' : c);
        s.utf8.clear();
      }
    }
  }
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
  std::string directory = shared.empty() ? std::string(made) : shared;
  session = PtySession{};
  session.directory = shared.empty() ? directory : std::string();
  winsize size{};
  size.ws_row = Rows;
  size.ws_col = Columns;
  pid_t pid = forkpty(&session.master, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    for (const char* name : {"LC_ALL", "LC_CTYPE", "COLORTERM", "NO_COLOR", "ESCDELAY", "TMUX"})
      unsetenv(name);
    std::vector<char*> arguments;
    for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  session.pid = pid;
  fcntl(session.master, F_SETFL, fcntl(session.master, F_GETFL) | O_NONBLOCK);
  return true;
}

bool Pump(PtySession& session, int timeoutMs) {
  pollfd fd{session.master, POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) <= 0) return true;
  char buffer[65536];
  ssize_t n = read(session.master, buffer, sizeof buffer);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  if (n <= 0) return false;  // EIO: the program has ended
  session.lastReadNs = NowNs();
  session.bytesRead += static_cast<uint64_t>(n);
  Feed(session, buffer, static_cast<std::size_t>(n));
  return true;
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

void Send(PtySession& session, std::string_view keys) {
  while (!keys.empty()) {
    ssize_t n = write(session.master, keys.data(), keys.size());
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    if (n > 0) keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

int Finish(PtySession& session, rusage* usage, int timeoutMs) {
  rusage own{};
  int status = 0;
  uint64_t end = NowNs() + static_cast<uint64_t>(timeoutMs) * 1000000;
  for (;;) {
    pid_t done = wait4(session.pid, &status, WNOHANG, &own);
    if (done == session.pid) break;
    if (NowNs() > end) kill(session.pid, SIGKILL);
    if (!Pump(session, 20)) usleep(5000);
  }
  if (usage != nullptr) *usage = own;
  close(session.master);
  if (!session.directory.empty()) std::system(("rm -rf " + session.directory).c_str());
  session.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Stop(PtySession& session, int signal) {
  kill(session.pid, signal);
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
