// A program on a pseudo-terminal with libvterm as its terminal (see vterm_pty.h).
#include "pty/vterm_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/cp437.h"

namespace vtpty {
namespace {

// PC colour numbers of the ANSI colours 0-7 (red first) and the VGA text palette.
constexpr int PcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Indexed by PC colour number, where bit 0 is blue, bit 1 green, bit 2 red and bit 3 bright. ANSI
// numbers have red and blue the other way round, so ANSI 1 goes through PcOfAnsi to 4, which is
// 0xAA0000 here.
constexpr uint32_t Vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Works byte by byte and keeps its state in pendingSequence, so a sequence split over two reads is
// still recorded whole. ESC [ 2 J grows as "ESC", "ESC[", "ESC[2", "ESC[2J" and goes into the set
// at the J.
void Record(Terminal& t, const char* bytes, std::size_t count) {
  t.raw.append(bytes, count);
  for (std::size_t i = 0; i < count; ++i) {
    char c = bytes[i];
    std::string& s = t.pendingSequence;
    if (c == '\x1b') {
      s = "ESC";
    } else if (!s.empty()) {
      s += c;
      // The stored text starts with the three letters "ESC", so the byte that tells the kind of
      // sequence is at index 3. The final byte of a CSI sequence counts from size 5 on, because
      // '[' itself lies between 0x40 and 0x7E and would end the sequence at once.
      bool csi = s.size() > 3 && s[3] == '[';
      bool osc = s.size() > 3 && s[3] == ']';
      bool done = osc ? c == '\a' : csi ? s.size() > 4 && c >= 0x40 && c <= 0x7E : true;
      if (done) {
        t.sequences.insert(s);
        s.clear();
      }
    }
  }
}

// How many bytes at the end of text begin a UTF-8 character that is not whole yet.
std::size_t UnfinishedUtf8(std::string_view text) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
    auto c = static_cast<unsigned char>(text[text.size() - back]);
    if (c < 0x80) return 0;
    if (c < 0xC0) continue;  // a continuation byte: its lead is further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    return back < length ? back : 0;
  }
  return 0;
}

// Output of the program: to libvterm, as a code page 437 terminal sees it where it is one.
void Take(Terminal& t, const char* bytes, std::size_t count) {
  Record(t, bytes, count);
  if (!t.options.cp437Caller) {
    // A read may end inside a character (the kernel passes a long write on in pieces of
    // 2 kB); a terminal's decoder waits for the rest, but libvterm 0.1.4 shows the cut
    // character, and one more cell further on, as replacement characters where the read held
    // text before it. It is given whole characters only.
    std::string& text = t.unfinishedCharacter;
    text.append(bytes, count);
    const std::size_t whole = text.size() - UnfinishedUtf8(text);
    vterm_input_write(t.vt, text.data(), whole);
    text.erase(0, whole);
    return;
  }
  auto obeyed = [](unsigned char c) {
    return c == 0x00 || c == 0x07 || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0D || c == 0x1B;
  };
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    bool glyph = c >= 0x80 || (t.options.cterm && (c < 0x20 || c == 0x7F) && !obeyed(c));
    if (!glyph)
      text += static_cast<char>(c);
    else
      cp437::AppendUtf8(text, cp437::ToUnicode[c]);
  }
  vterm_input_write(t.vt, text.data(), text.size());
}

void Send(Terminal& t, const char* bytes, std::size_t length) {
  // A pty may take fewer bytes than offered, so the rest is offered again. On an error the rest is
  // dropped, and sent holds just what was really written.
  for (std::size_t done = 0; done < length;) {
    ssize_t n = write(t.master, bytes + done, length - done);
    if (n <= 0) {
      std::perror("write");
      return;
    }
    t.sent.append(bytes + done, static_cast<std::size_t>(n));
    done += static_cast<std::size_t>(n);
  }
}

// libvterm's answers, but CTerm's device attributes where it is CTerm; late where the line is.
void TerminalAnswer(const char* bytes, std::size_t length, void* user) {
  Terminal& t = *static_cast<Terminal*>(user);
  std::string answer(bytes, length);
  // A device attributes reply starts with ESC [ ? and ends in c. The prefix test comes first, so
  // back() is not reached with an empty string.
  if (t.options.cterm && answer.rfind("\x1b[?", 0) == 0 && answer.back() == 'c')
    answer = "\x1b[=67;84;101;114;109;1;332c";
  // The hook comes after the CTerm replacement and so sees the final answer. What it Types goes
  // out at once, ahead of this answer.
  if (t.options.answer) t.options.answer(t, answer);
  if (answer.empty()) return;
  // The same delay is added to each answer, which keeps the deque in order of due time;
  // SendDueAnswers relies on that and looks at the front alone.
  if (t.options.lateMs > 0)
    t.lateAnswers.push_back({NowMs() + t.options.lateMs, answer});
  else
    Send(t, answer.data(), answer.size());
}

// Grows one rectangle around all changes: rows 2-3, columns 0-10 and then rows 5-6, columns 20-30
// give rows 2-6, columns 0-30. Cells in between count as changed too, which costs a reader time
// but loses nothing.
int Damaged(VTermRect rect, void* user) {
  Terminal::Damage& d = static_cast<Terminal*>(user)->damage;
  if (d.Empty()) {
    d = {rect.start_row, rect.end_row, rect.start_col, rect.end_col};
  } else {
    d.top = std::min(d.top, rect.start_row);
    d.bottom = std::max(d.bottom, rect.end_row);
    d.left = std::min(d.left, rect.start_col);
    d.right = std::max(d.right, rect.end_col);
  }
  return 1;
}

// Returning 1 accepts the other properties as well; libvterm does not store a property whose
// callback refuses it.
int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Terminal*>(user)->cursorVisible = value->boolean != 0;
  return 1;
}

// The VGA colour nearest to what the terminal was told.
int NearestVga(uint32_t rgb) {
  // Compares the sum of the squared differences of red, green and blue. With a strict less-than
  // the lower number wins a tie. Grey 0x808080 is 3 * 42 * 42 = 5292 from colour 7 and 3 * 43 * 43
  // = 5547 from colour 8, so it becomes 7.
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

// The PC colour of each entry of the 256-colour palette, worked out once: a copy of the screen
// reads every cell of a full frame, and a real terminal looks up no nearest colour to draw.
const std::array<uint8_t, 256>& PcOfIndexed() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> pc{};
    for (int index = 0; index < 256; ++index) {
      uint32_t rgb = 0;
      // The first 16 entries are the ANSI colours and their bright forms, mapped by number and not
      // by distance: 9, bright red, gives 8 + 4 = 12.
      if (index < 16) {
        pc[index] = static_cast<uint8_t>((index >= 8 ? 8 : 0) + PcOfAnsi[index & 7]);
        continue;
      }
      // The last 24 entries are a ramp of greys from 8 to 238 in steps of 10.
      if (index >= 232) {
        unsigned grey = 8 + 10 * static_cast<unsigned>(index - 232);
        rgb = grey << 16 | grey << 8 | grey;
      } else {
        // Entries 16 to 231 are a cube of 6 x 6 x 6 colours with the levels 0, 95, 135, 175, 215
        // and 255. Entry 208 has n = 192, so levels 5, 2, 0 and the colour 255, 135, 0; it is
        // equally far from 6 and 12 and becomes 6.
        int n = index - 16;
        auto level = [](int v) { return v == 0 ? 0u : static_cast<unsigned>(55 + 40 * v); };
        rgb = level(n / 36) << 16 | level(n / 6 % 6) << 8 | level(n % 6);
      }
      pc[index] = static_cast<uint8_t>(NearestVga(rgb));
    }
    return pc;
  }();
  return table;
}

int PcColour(const VTermColor& colour, bool background) {
  // Defaults are tested first, so they become the PC's grey on black whatever colour value
  // libvterm keeps with them.
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour))
    return background ? 0 : 7;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return PcOfIndexed()[colour.indexed.idx];
  return NearestVga(static_cast<uint32_t>(colour.rgb.red) << 16 |
                    static_cast<uint32_t>(colour.rgb.green) << 8 | colour.rgb.blue);
}

// The program, in the child: the pty as its terminal, its directory, environment and standard
// error. A code page 437 caller comes through a board, which says UTF-8 in its own LANG.
[[noreturn]] void Exec(const Options& o, int slave, const std::vector<std::string>& argv) {
  // Only a session leader without a controlling terminal can take one, so the new session must
  // come before TIOCSCTTY.
  setsid();
  if (!o.noControllingTerminal) ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 0);
  dup2(slave, 1);
  if (o.errorFile != "-") dup2(slave, 2);
  // If the slave already is one of descriptors 0 to 2, closing it would take away a standard
  // stream.
  if (slave > 2) close(slave);
  if (!o.directory.empty() && chdir(o.directory.c_str()) != 0) _exit(126);
  std::string term = o.term.empty() ? (o.cp437Caller ? "ansi" : "xterm-256color") : o.term;
  if (term == "-")
    unsetenv("TERM");
  else
    setenv("TERM", term.c_str(), 1);
  // Opened after the chdir, so a relative errorFile lies in the program's directory. Exit code 126
  // tells a failed setup from 127, a program that could not be run.
  if (!o.errorFile.empty() && o.errorFile != "-" && !freopen(o.errorFile.c_str(), "w", stderr)) _exit(126);
  setenv("LANG", o.cp437Caller ? "en_US.UTF-8" : "C.UTF-8", 1);
  for (const char* name : {"LC_ALL", "LC_CTYPE", "COLORTERM", "NO_COLOR", "ESCDELAY", "TMUX"}) unsetenv(name);
  // Applied after the lines above, so the caller can set any of those variables again. putenv
  // keeps the pointer and makes no copy; the strings belong to the options, which live until the
  // exec.
  for (const std::string& variable : o.environment) putenv(const_cast<char*>(variable.c_str()));
  // Clears the close-on-exec flag, without which the descriptor would be gone after execvp.
  if (o.inheritedFd >= 0) fcntl(o.inheritedFd, F_SETFD, 0);
  if (o.launch) {
    o.launch(argv);
    _exit(127);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  std::perror("exec");
  _exit(127);
}

}  // namespace

long NowMs() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}

// Attribute 0x9E gives foreground 14, background 1 and blink: bit 7 is read as blink, not as a
// bright background.
Look LookOfPcCell(uint8_t character, uint8_t attribute) {
  Look look;
  look.glyph = cp437::ToUnicode[character];
  look.foreground = attribute & 0x0F;
  look.background = attribute >> 4 & 0x07;
  look.blink = (attribute & 0x80) != 0;
  return look;
}

// The bright bit stays with the foreground and the blink bit is dropped: 0x1E, yellow on blue,
// becomes 0x69.
uint8_t PointerAttribute(uint8_t a) {
  return static_cast<uint8_t>((a & 0x07) << 4 | (a >> 4 & 0x07) | (a & 0x08));
}

bool Same(const Look& a, const Look& b) {
  // The cell filled in the block's colour, either way.
  if (a.glyph == U'\u2588' && !a.blink && b.glyph == U' ' && !b.blink && b.background == a.foreground)
    return true;
  if (a.glyph != b.glyph || a.background != b.background || a.blink != b.blink) return false;
  return a.glyph == U' ' || a.glyph == U'\u00A0' || a.foreground == b.foreground;
}

std::string Describe(const Look& l) {
  char s[64];
  std::snprintf(s, sizeof s, "U+%04X fg %d bg %d%s", static_cast<unsigned>(l.glyph), l.foreground,
                l.background, l.blink ? " blink" : "");
  return s;
}

// Each step checks its own field, so this also cleans up after a Start that failed halfway or was
// not called.
Terminal::~Terminal() {
  Stop(*this);
  if (master >= 0) close(master);
  if (vt != nullptr) vterm_free(vt);
}

bool Start(Terminal& t, const Options& options, const std::vector<std::string>& argv) {
  t.options = options;
  t.vt = vterm_new(options.rows, options.columns);
  vterm_set_utf8(t.vt, 1);
  if (!options.silent) vterm_output_set_callback(t.vt, TerminalAnswer, &t);
  t.screen = vterm_obtain_screen(t.vt);
  vterm_screen_enable_altscreen(t.screen, options.alternateScreen ? 1 : 0);
  // One table serves every Terminal, as the user pointer tells them apart. It is static because
  // libvterm keeps the pointer to it.
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = SetTermProp;
  callbacks.damage = Damaged;
  vterm_screen_set_callbacks(t.screen, &callbacks, &t);
  vterm_screen_reset(t.screen, 1);

  if (!options.shownBefore.empty()) Show(t, options.shownBefore);

  winsize size{};
  if (!options.sizeUnknown) {
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_row = static_cast<unsigned short>(options.rows);
  }
  int slave = -1;
  if (openpty(&t.master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return false;
  }
  t.child = fork();
  if (t.child < 0) {
    std::perror("fork");
    return false;
  }
  // The child gives up its copy of the master; if it kept one, HangUp in the parent would not
  // close the line.
  if (t.child == 0) {
    close(t.master);
    Exec(t.options, slave, argv);
  }
  // With the parent's copy closed, reading the master fails once the last program holding the
  // slave has gone, and that is how TakeOutput learns of the end.
  close(slave);
  // Programs started later do not keep this terminal open.
  fcntl(t.master, F_SETFD, FD_CLOEXEC);
  return true;
}

// On false, i and the options are unchanged, so the caller can try the argument as one of its own.
// A valued option at the end of the line also gives false.
bool TakeOption(int argc, char** argv, int& i, Options& o) {
  const std::string option = argv[i];
  const bool valued = option == "--late" || option == "--term";
  if (valued && i + 1 >= argc) return false;
  if (option == "--cp437")
    o.cp437Caller = true;
  else if (option == "--cterm")
    o.cp437Caller = o.cterm = true;
  else if (option == "--silent")
    o.silent = true;
  else if (option == "--late")
    o.lateMs = std::atol(argv[i + 1]);
  else if (option == "--term")
    o.term = argv[i + 1];
  else
    return false;
  i += valued ? 2 : 1;
  return true;
}

bool TakeOutput(Terminal& t) {
  if (t.exitCode >= 0 || t.master < 0) return false;
  char buffer[4096];
  ssize_t n = read(t.master, buffer, sizeof buffer);
  if (n > 0) {
    Take(t, buffer, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  // The slave side is closed: the program has ended, or is about to.
  WaitExit(t, -1);
  return false;
}

// Waits once and reads at most once, so it returns early when output comes; callers that want more
// call it again. True after a timeout means just that no end was seen.
bool Run(Terminal& t, int ms) {
  if (t.exitCode >= 0 || t.master < 0) return false;
  ms = SendDueAnswers(t, ms);
  pollfd fd{t.master, POLLIN, 0};
  if (poll(&fd, 1, ms) > 0) return TakeOutput(t);
  return true;
}

int SendDueAnswers(Terminal& t, int ms) {
  while (!t.lateAnswers.empty() && t.lateAnswers.front().first <= NowMs()) {
    Send(t, t.lateAnswers.front().second.data(), t.lateAnswers.front().second.size());
    t.lateAnswers.pop_front();
  }
  if (!t.lateAnswers.empty())
    ms = static_cast<int>(std::min<long>(ms, t.lateAnswers.front().first - NowMs()));
  return ms;
}

void Type(Terminal& t, std::string_view bytes) { Send(t, bytes.data(), bytes.size()); }

// libvterm is resized before the pty, so what the program redraws on the signal meets a screen of
// the new size.
void Resize(Terminal& t, int rows, int columns) {
  t.options.rows = rows;
  t.options.columns = columns;
  vterm_set_size(t.vt, rows, columns);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(t.master, TIOCSWINSZ, &size);
}

void MouseMove(Terminal& t, int row, int column) { vterm_mouse_move(t.vt, row, column, VTERM_MOD_NONE); }
// The button is reported at the cell of the last MouseMove. The bytes come out through
// TerminalAnswer, so unlike those of Type they are held back by lateMs, and a silent terminal
// sends none.
void MouseButton(Terminal& t, int button, bool pressed) {
  vterm_mouse_button(t.vt, button, pressed, VTERM_MOD_NONE);
}

void Stop(Terminal& t) {
  // Without this check kill would get -1, which signals every process it may reach.
  if (t.child <= 0) return;
  kill(t.child, SIGKILL);
  WaitExit(t, -1);
}

void HangUp(Terminal& t) {
  if (t.master >= 0) close(t.master);
  // Makes Run and TakeOutput return false and keeps the destructor from closing the descriptor
  // twice. The child is still to be collected, by WaitExit or Stop.
  t.master = -1;
}

int WaitExit(Terminal& t, int ms) {
  if (t.child <= 0) return t.exitCode;
  // A descriptor that becomes readable when the child ends: the wait blocks, with a limit.
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, t.child, 0));
  if (pidFd >= 0) {
    pollfd fd{pidFd, POLLIN, 0};
    while (poll(&fd, 1, ms) < 0 && errno == EINTR) {
    }
    close(pidFd);
  }
  int status = 0;
  // When poll has done the waiting, WNOHANG merely collects a child that has ended. With no limit,
  // or no pidfd, wait4 itself blocks.
  const pid_t ended = wait4(t.child, &status, ms < 0 || pidFd < 0 ? 0 : WNOHANG, &t.usage);
  if (ended != t.child) return -1;
  // The child is collected and its number may be used again, so Stop must not signal it; later
  // calls return the stored exit code. A child ended by SIGKILL gives 128 + 9 = 137.
  t.child = -1;
  t.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return t.exitCode;
}

bool Settle(Terminal& t, int quietMs, int limitMs) {
  const long end = NowMs() + limitMs;
  while (NowMs() < end) {
    const int wait = SendDueAnswers(t, quietMs);
    pollfd fd{t.master, POLLIN, 0};
    const int ready = t.master < 0 ? -1 : poll(&fd, 1, wait);
    if (ready < 0) return false;
    // A timeout counts as quiet if the whole quietMs was waited. With quietMs 50 and an answer due
    // in 20, poll ends after 20, the loop sends the answer and a new wait of 50 begins.
    if (ready == 0 && wait == quietMs) return true;
    if (ready > 0 && !TakeOutput(t)) return false;
  }
  return true;
}

// Goes past Record and the code page 437 translation, so the bytes must be UTF-8 even for such a
// caller.
void Show(Terminal& t, std::string_view bytes) { vterm_input_write(t.vt, bytes.data(), bytes.size()); }

bool CursorReport(const std::string& answer, int& row, int& column) {
  char final = 0;
  // All three conversions must succeed and the last must be R: ESC [12;40R gives 12 and 40. Row
  // and column may be overwritten even when the result is false.
  return std::sscanf(answer.c_str(), "\x1b[%d;%d%c", &row, &column, &final) == 3 && final == 'R';
}

Look Shown(const Terminal& t, int row, int column) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(t.screen, VTermPos{row, column}, &cell);
  Look look;
  look.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  look.foreground = PcColour(cell.fg, false);
  look.background = PcColour(cell.bg, true);
  // Code page 437 terminals show the bright colours as bold.
  if (cell.attrs.bold && look.foreground < 8) look.foreground += 8;
  // Swapped after bold has brightened the foreground, so the bright colour moves to the
  // background: bold 7 on 0 in reverse reads as 0 on 15.
  if (cell.attrs.reverse) std::swap(look.foreground, look.background);
  look.blink = cell.attrs.blink != 0;
  return look;
}

std::string RowText(const Terminal& t, int row) {
  std::string text;
  for (int column = 0; column < t.options.columns; ++column)
    cp437::AppendUtf8(text, Shown(t, row, column).glyph);
  return text;
}

bool Cursor(const Terminal& t, int& row, int& column) {
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(t.vt), &cursor);
  // The position is filled in for a hidden cursor too; the result is what SetTermProp last noted.
  row = cursor.row;
  column = cursor.col;
  return t.cursorVisible;
}

}  // namespace vtpty
