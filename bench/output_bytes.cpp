// Bytes sent to the terminal over one scripted run, frame by frame: our renderer and ncursesw
// given the same picture side by side.
//
// The run is the real program on the virtual PC. A frame is taken wherever the terminal PC
// brings the terminal up to date: at every key poll, key read and pause, as for keys typed one
// at a time (the terminal PC leaves out the frames of keys typed ahead); all three are caught
// with the virtual PC's key and sleep hooks. The bytes of all frames from one key to the next
// are that key's frame.
//
// What each side is given, so that neither is favoured:
// - Ours: the terminal PC's own composition of the devices into frames (term::Compose) on the
//   screen state it sets up for a UTF-8 xterm-256color (the 256-colour palette's entries
//   nearest to the VGA colours, cursor shapes, erasing as terminfo's bce and ech allow, its
//   alternate screen), fed with the virtual PC's page, cursor and mouse.
// - ncurses: newterm on the same TERM, start_color with use_default_colors (so an update does
//   not end by setting an explicit white on black), a colour pair for every foreground and
//   background in the same palette entries, the same characters and blink. A blank shows only its background,
//   and our renderer draws it in whatever foreground is current; ncurses gets the same freedom, a blank
//   handed over in the foreground of the text beside it (see BlankForeground), so that neither side pays for
//   colour changes nobody sees.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/driver.h"
#include "common/cp437.h"
#include "forms/field_table.h"
#include "pc/terminal/output/renderer.h"
#include "pc/terminal/output/screen_state.h"
#include "pc/terminal/output/vga_palette.h"
#include "pc/terminal/session/environment.h"
#include "pc/video_ram.h"
#include "pc/virtual/virtual_pc.h"

namespace {

struct Step {
  std::string label;
  long ours = 0, curses = 0;
  long floor = -1;          // typed characters: the fewest bytes that can show one
  bool otherCells = false;  // and cells besides the typed one changed with it
};
std::vector<Step> Steps;
std::vector<std::size_t> KeyStep;  // the step each scripted key code starts
std::size_t KeysRead = 0, Current = 0;

// Our side: the terminal PC's screen state on an xterm.
term::ScreenState Screen;
term::RenderMode Mode;  // as the terminal PC chooses it for xterm-256color: see ChooseMode

// The ncurses side: a screen on a temporary file, its size read back after every update.
SCREEN* Curses = nullptr;
FILE* CursesOut = nullptr;
long CursesWritten = 0;
int CursesCursor = -1;

constexpr uint8_t AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The colour ncurses is given for a PC colour: the same palette entry as our renderer uses.
short CursesColour(int pc) {
  if (Mode.colours == term::Colours::Palette256) return term::Palette256[pc & 15];
  return static_cast<short>(AnsiColour[pc & 7] + (pc & 8));
}

long CursesBytes() {
  std::fflush(CursesOut);
  struct stat info {};
  fstat(fileno(CursesOut), &info);
  long delta = static_cast<long>(info.st_size) - CursesWritten;
  CursesWritten = static_cast<long>(info.st_size);
  return delta;
}

// The floor of a typed character, written here by hand rather than with the renderer's own
// encoders (sequences, cell looks, its pen): were those wasteful, a floor made with them would be
// just as wasteful and hide it. What the terminal draws in now is read back from the bytes the
// renderer actually sent (FloorTerminal), not from the renderer's account of them; what the
// typed cell must be drawn in comes straight from its attribute and the palette entries; the
// SGR and the cursor moves are the shortest of the obvious candidates, counted byte by byte.
struct FloorPen {
  bool known = false;   // nothing is known of the terminal's rendition before its first SGR 0
  int foreground = -1;  // 256-colour palette entry; -1 the default, -2 a direct colour
  int background = -1;
  bool bold = false, dim = false, underline = false, blink = false, reverse = false;
};
FloorPen FloorTerminal;

// One SGR's parameters applied to the terminal's rendition.
void ApplyRenditions(FloorPen& t, const std::vector<int>& n) {
  for (std::size_t k = 0; k < n.size(); ++k) {
    int p = n[k];
    switch (p) {
      case 0: t = FloorPen{.known = true}; break;
      case 1: t.bold = true; break;
      case 2: t.dim = true; break;
      case 4: t.underline = true; break;
      case 5: t.blink = true; break;
      case 7: t.reverse = true; break;
      case 22: t.bold = t.dim = false; break;
      case 24: t.underline = false; break;
      case 25: t.blink = false; break;
      case 27: t.reverse = false; break;
      case 39: t.foreground = -1; break;
      case 49: t.background = -1; break;
      case 38:
      case 48: {
        // 38;5;N a palette entry, 38;2;R;G;B a direct colour.
        int& layer = p == 38 ? t.foreground : t.background;
        bool indexed = k + 2 < n.size() && n[k + 1] == 5;
        layer = indexed ? n[k + 2] : -2;
        k += indexed ? 2 : 4;
        break;
      }
      default:
        if (p >= 30 && p <= 37) t.foreground = p - 30;
        if (p >= 90 && p <= 97) t.foreground = p - 90 + 8;
        if (p >= 40 && p <= 47) t.background = p - 40;
        if (p >= 100 && p <= 107) t.background = p - 100 + 8;
    }
  }
}

// Follows the SGRs (ESC [ params m, no private marker or intermediate) in what was sent.
void FollowRenditions(const std::string& out) {
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '\x1b' || out[i + 1] != '[') continue;
    std::size_t j = i + 2;
    while (j < out.size() && out[j] >= 0x30 && out[j] <= 0x3F) ++j;
    std::string params = out.substr(i + 2, j - i - 2);
    if (j >= out.size() || out[j] != 'm' || (!params.empty() && params[0] >= '<')) continue;
    std::vector<int> n;
    for (std::size_t k = 0; k <= params.size();) {
      std::size_t end = params.find_first_of(";:", k);
      if (end == std::string::npos) end = params.size();
      n.push_back(end > k ? std::atoi(params.substr(k, end - k).c_str()) : 0);
      k = end + 1;
    }
    ApplyRenditions(FloorTerminal, n);
    i = j;
  }
}

// The shortest parameter that sets a layer (3 foreground, 4 background) to a palette entry:
// 38;5;N, or for the first sixteen entries the SGR that names the same entry.
std::string FloorColour(char layer, int entry) {
  std::string best = std::string(1, layer) + "8;5;" + std::to_string(entry);
  std::string shorter;
  if (entry < 8)
    shorter = std::string(1, layer) + std::to_string(entry);
  else if (entry < 16)
    shorter = std::to_string((layer == '3' ? 90 : 100) + entry - 8);
  return !shorter.empty() && shorter.size() < best.size() ? shorter : best;
}

// The shortest SGR from the terminal's rendition to the one a cell of this attribute needs: the
// parameters that change alone, or SGR 0 and all that must be set again. A blank (a space) shows
// neither its foreground nor its brightness, which may stay as they are.
int FloorRendition(uint8_t attribute, bool blank) {
  const FloorPen& now = FloorTerminal;
  const int foreground = term::Palette256[attribute & 15], background = term::Palette256[attribute >> 4 & 7];
  const bool blink = (attribute & 0x80) != 0;
  auto sgr = [](const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& part : parts) s += (s.empty() ? "" : ";") + part;
    return static_cast<int>(s.size()) + 3;  // ESC [ ... m
  };
  std::vector<std::string> reset = {"0"};
  if (blink) reset.push_back("5");
  if (!blank) reset.push_back(FloorColour('3', foreground));
  reset.push_back(FloorColour('4', background));
  if (!now.known) return sgr(reset);
  std::vector<std::string> change;
  if (!blank && (now.bold || now.dim)) change.push_back("22");
  if (now.underline) change.push_back("24");
  if (now.reverse) change.push_back("27");
  if (now.blink != blink) change.push_back(blink ? "5" : "25");
  if (!blank && now.foreground != foreground) change.push_back(FloorColour('3', foreground));
  if (now.background != background) change.push_back(FloorColour('4', background));
  if (change.empty()) return 0;
  return std::min(sgr(change), sgr(reset));
}

// The length of "ESC [ n final" with the default 1 left out.
int FloorControl(int n) { return 3 + (n == 1 ? 0 : static_cast<int>(std::to_string(n).size())); }

// The shortest cursor move from one cell to another (0-based) that relies on no wrapping: CUP
// (a first row or column left out), CHA/VPA, CUF/CUB/CUU/CUD, BS, CR and LF, alone or one across
// with one down.
int FloorMove(int fromColumn, int fromRow, int column, int row) {
  if (fromColumn == column && fromRow == row) return 0;
  int position = 3 + (row > 0 || column > 0 ? static_cast<int>(std::to_string(row + 1).size()) : 0) +
                 (column > 0 ? 1 + static_cast<int>(std::to_string(column + 1).size()) : 0);
  int across = 0;  // on the row, from fromColumn to column
  if (column != fromColumn) {
    int d = column - fromColumn;
    across = std::min(FloorControl(column + 1) /* CHA */, FloorControl(d > 0 ? d : -d));
    if (d < 0) across = std::min(across, -d);  // BS
    if (column == 0) across = 1;               // CR
  }
  int down = 0;
  if (row != fromRow) {
    int d = row - fromRow;
    down = std::min(FloorControl(row + 1) /* VPA */, FloorControl(d > 0 ? d : -d));
    if (d > 0) down = std::min(down, d);  // LF
  }
  return std::min(position, across + down);
}

// The fewest bytes a typed character can take: from where the last frame left the cursor, its
// glyph in UTF-8 with the shortest change of rendition, then a move only where the cursor is
// not already where the program put it (the glyph leaves it one on, or on the last column).
// The mouse pointer's cell has its colours swapped.
long TypedFloor(const uint8_t* page, int column, int row, int toColumn, int toRow, bool cursorVisible,
                bool underPointer) {
  int i = row * term::Columns + column;
  char32_t glyph = cp437::ToUnicode[page[2 * i]];
  uint8_t attribute = page[2 * i + 1];
  if (underPointer)
    attribute = static_cast<uint8_t>((attribute & 0x88) | (attribute & 7) << 4 | (attribute >> 4 & 7));
  int bytes = glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4;
  bytes += FloorRendition(attribute, glyph == U' ');
  if (cursorVisible) bytes += FloorMove(std::min(column + 1, term::Columns - 1), row, toColumn, toRow);
  return bytes;
}

// The terminal PC's own choices for a UTF-8 xterm-256color without COLORTERM.
void ChooseMode() {
  setenv("TERM", "xterm-256color", 1);
  unsetenv("COLORTERM");
  unsetenv("NO_COLOR");
  int fd = fileno(CursesOut);
  Mode = term::ComposeRenderMode(true, false, term::LookUpModeFacts(true, fd), term::ColourDepth::Unknown);
  bool colours = Mode.colours == term::Colours::Sixteen || Mode.colours == term::Colours::Palette256;
  if (!colours || !Mode.eraseLine) {
    std::fprintf(stderr, "output_bytes: terminfo gives no 16- or 256-colour bce xterm-256color\n");
    std::exit(1);
  }
  // The screen state as the terminal PC sets it up there, its screen modes entered; what that
  // writes is set-up, as ncurses' is, in no frame.
  term::Choose(Screen, Mode, term::ChooseSequences(true, fd), term::HasAlternateScreen(true, fd), true,
               term::TakesCursorColour(true));
  term::Take(Screen);
  std::string setUp;
  term::EnterModes(Screen, setUp);
  FollowRenditions(setUp);
}

void StartCurses() {
  setenv("TERM", "xterm-256color", 1);
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  CursesOut = std::tmpfile();
  ChooseMode();
  FILE* in = std::fopen("/dev/null", "r");
  Curses = newterm("xterm-256color", CursesOut, in);
  if (Curses == nullptr || LINES != 25 || COLS != 80) {
    std::fprintf(stderr, "output_bytes: no 80 x 25 ncurses screen\n");
    std::exit(1);
  }
  start_color();
  use_default_colors();
  // Every DOS attribute but blink has a pair of its own: 16 foregrounds on 8 backgrounds, and
  // on the 8 bright ones too, for the full blocks drawn as blanks on their colour.
  for (int a = 0; a < 256; ++a)
    init_pair(static_cast<short>(1 + a), CursesColour(a & 15), CursesColour(a >> 4));
  scrollok(stdscr, FALSE);
  doupdate();
}

// The foreground a blank is handed to ncurses in: that of the nearest cell on its row, to the
// left or else to the right, that is not a blank, so that a blank among text or at a line's end
// costs ncurses no colour change. Of all the rules tried (a fixed grey, its own background, the
// cell before it, what ncurses last drew, the blank as ncurses had it already) this one gave
// ncurses the fewest bytes over the run.
uint8_t BlankForeground(const uint8_t* page, int row, int column) {
  auto text = [&](int c) {
    const uint8_t* cell = page + 2 * (row * term::Columns + c);
    return cp437::ToUnicode[cell[0]] != U' ' && !term::FullBlockAsBlank(cell[0], cell[1], Mode);
  };
  auto foreground = [&](int c) {
    return term::RenditionOf(page[2 * (row * term::Columns + c) + 1], Mode).foreground;
  };
  for (int c = column - 1; c >= 0; --c)
    if (text(c)) return foreground(c);
  for (int c = column + 1; c < term::Columns; ++c)
    if (text(c)) return foreground(c);
  return 7;
}

void DrawCurses(const uint8_t* page, int pointerColumn, int pointerRow, bool cursorVisible, int column,
                int row) {
  for (int r = 0; r < term::Rows; ++r) {
    cchar_t line[term::Columns];
    for (int c = 0; c < term::Columns; ++c) {
      int i = r * term::Columns + c;
      uint8_t character = page[2 * i], attribute = page[2 * i + 1];
      // ncurses has no way to leave a cell as the user's screen had it: a blank stands in.
      if (character == term::UserCellChar && attribute == term::UserCellAttribute) character = ' ';
      if (c == pointerColumn && r == pointerRow) attribute = term::PointerAttribute(attribute);
      term::Rendition rendition = term::RenditionOf(attribute, Mode);
      wchar_t text[2] = {
          static_cast<wchar_t>(cp437::ToUnicode[term::ShownCharacter(character, attribute, Mode)]), 0};
      // The same picture as ours: a full block as a blank on its colour.
      if (term::FullBlockAsBlank(character, attribute, Mode))
        text[0] = L' ', rendition.background = rendition.foreground;
      if (text[0] == L' ' && !rendition.underline && !rendition.reverse)
        rendition.foreground = BlankForeground(page, r, c);
      attr_t attributes = (rendition.blink ? A_BLINK : A_NORMAL) | (rendition.bold ? A_BOLD : A_NORMAL);
      setcchar(&line[c], text, attributes,
               static_cast<short>(1 + (rendition.foreground | rendition.background << 4)), nullptr);
    }
    mvwadd_wchnstr(stdscr, r, 0, line, term::Columns);
  }
  if (CursesCursor != cursorVisible) curs_set(cursorVisible ? 1 : 0);
  CursesCursor = cursorVisible;
  leaveok(stdscr, cursorVisible ? FALSE : TRUE);
  if (cursorVisible) wmove(stdscr, row, column);
  wnoutrefresh(stdscr);
  doupdate();
}

// The frame of the devices, to both sides.
void Present(const uint8_t* page, const pc::BiosState& bios, const pc::MouseDriver& mouse) {
  static int cursorColumn = 0, cursorRow = 0;       // where the last frame left the cursor
  static std::vector<uint8_t> last(pc::PageBytes);  // the last frame's page
  const bool cursorVisible = pc::CursorShown(bios);
  const int column = std::min<int>(bios.cursorColumn, term::Columns - 1);
  const int row = std::min<int>(bios.cursorRow, term::Rows - 1);
  int pointerColumn = -1, pointerRow = -1;
  pc::PointerCell(mouse, pointerColumn, pointerRow);
  Step& step = Steps[Current];
  if (step.label == "typed character" && step.floor < 0) {
    step.floor = TypedFloor(page, cursorColumn, cursorRow, column, row, cursorVisible,
                            pointerColumn == cursorColumn && pointerRow == cursorRow);
    const int typed = cursorRow * term::Columns + cursorColumn;
    for (int i = 0; i < term::Cells; ++i)
      if (i != typed && (page[2 * i] != last[2 * i] || page[2 * i + 1] != last[2 * i + 1]))
        step.otherCells = true;
  }
  cursorColumn = column;
  cursorRow = row;
  last.assign(page, page + pc::PageBytes);
  std::string out;
  term::Devices devices{page, &bios, &mouse, {}};
  term::Compose(Screen, devices, false, out);
  FollowRenditions(out);
  step.ours += static_cast<long>(out.size());
  DrawCurses(page, pointerColumn, pointerRow, cursorVisible, column, row);
  step.curses += CursesBytes();
}

// The virtual PC's devices as the terminal PC would have them.
void PresentProgram() {
  std::vector<uint8_t> page = vpc::Page();
  pc::BiosState bios = pc::PowerOnBios(pc::ColourEquipment);
  pc::SetCursorShape(bios, vpc::CursorStart(), vpc::CursorEnd());
  pc::SetCursorPosition(bios, static_cast<uint8_t>(vpc::CursorColumn() - 1),
                        static_cast<uint8_t>(vpc::CursorRow() - 1));
  vpc::MouseState state = vpc::Mouse();
  pc::MouseDriver mouse{.installed = state.installed, .visible = state.visible, .x = state.x, .y = state.y};
  Present(page.data(), bios, mouse);
}

std::size_t NewStep(const std::string& label) {
  Steps.push_back({label});
  return Steps.size() - 1;
}

void Key(const std::string& label, uint8_t code) {
  KeyStep.push_back(NewStep(label));
  vpc::PushKey(code);
}

// The whole script: intro, menu, every form, typing, the confirmation both ways, quitting.
void Script() {
  const char* names[FormKindCount] = {"ansi artist form", "coder form", "vga artist form", "dist site form",
                                      "ansi request form"};
  const std::string text = "kestrel draws ansi and codes 4 the scene since 1995 ";
  Key("menu", ' ');
  for (int kind = 0; kind < FormKindCount; ++kind) {
    Key(names[kind], static_cast<uint8_t>('1' + kind));
    int last = kind == static_cast<int>(FormKind::AnsiRequest) ? 25 : 27;
    std::size_t typed = 0;
    for (int field = 1; field <= last; ++field) {
      if (kind == 0) {
        FieldSpec spec = FieldOf(static_cast<FormKind>(kind), static_cast<uint8_t>(field));
        // Short of full: a full field beeps, a full last-words line wraps.
        std::size_t room = std::min<std::size_t>(spec.maxLen - (spec.wrapped ? 2 : 1), 200 - typed);
        for (std::size_t n = 0; n < room; ++n, ++typed)
          Key("typed character", static_cast<uint8_t>(text[typed % text.size()]));
      }
      Key(field == last ? "confirmation open" : "field move", '\r');
    }
    if (kind == 0) {
      Key("confirmation close", 27);
      for (int field = 1; field <= last; ++field)
        Key(field == last ? "confirmation open" : "field move", '\r');
    }
    Key("saved, back to menu", '\r');
  }
  Key("closing top", 27);
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");
  char dir[] = "/tmp/kslbench.XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
  StartCurses();
  long setUp = CursesBytes();

  // Blank: the terminal cleared, then a page of blanks.
  Current = NewStep("blank");
  std::vector<uint8_t> blank(pc::PageBytes);
  for (int i = 0; i < term::Cells; ++i) blank[2 * i] = ' ', blank[2 * i + 1] = 0x07;
  pc::BiosState hidden = pc::PowerOnBios(pc::ColourEquipment);
  pc::SetCursorShape(hidden, 0x20, 0);
  Present(blank.data(), hidden, pc::MouseDriver{});

  vpc::Reset();
  // As on the terminal PC: video memory starts out as the user's screen.
  std::vector<uint8_t> user(pc::PageBytes);
  term::FillWithUserScreen(user.data());
  pc::VideoWrite(pc::ColourSegment, 0, user.data(), pc::PageBytes);
  pc::VideoWrite(pc::MonochromeSegment, 0, user.data(), pc::PageBytes);
  vpc::SetIdlePolls(0);
  Current = NewStep("intro");
  Script();
  std::size_t closingBottom = NewStep("closing bottom");
  // The terminal PC brings the screen up to date on every key poll and read; the code a read
  // takes starts the next key's frame.
  vpc::OnKeyPoll(PresentProgram);
  vpc::OnKeyRead([] {
    PresentProgram();
    if (KeysRead < KeyStep.size()) Current = KeyStep[KeysRead];
    ++KeysRead;
  });
  vpc::OnSleep([&](uint16_t) {
    PresentProgram();
    if (Steps[Current].label == "closing top") Current = closingBottom;
  });
  int exitCode = -1;
  try {
    RunProgram();
  } catch (const vpc::Halted& halted) {
    exitCode = halted.exitCode;
  } catch (const vpc::ScriptEnded&) {
  }
  PresentProgram();  // the last frame, as the terminal PC shows it when the program ends
  endwin();
  delscreen(Curses);
  std::system((std::string("rm -rf ") + dir).c_str());
  if (exitCode != 0 || KeysRead != KeyStep.size()) {
    std::fprintf(stderr, "output_bytes: the run went astray (exit %d, %zu of %zu keys read)\n", exitCode,
                 KeysRead, KeyStep.size());
    return 1;
  }

  // Single frames by name, repeated ones as mean and largest.
  std::vector<std::string> order;
  std::map<std::string, std::vector<const Step*>> groups;
  long ours = 0, curses = 0;
  int larger = 0;
  for (const Step& step : Steps) {
    if (groups[step.label].empty()) order.push_back(step.label);
    groups[step.label].push_back(&step);
    ours += step.ours;
    curses += step.curses;
    if (step.ours > step.curses) ++larger;
  }
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  for (const std::string& label : order) {
    const std::vector<const Step*>& g = groups[label];
    if (g.size() == 1) {
      std::printf("%s frame bytes: %ld B\n", label.c_str(), g[0]->ours);
      std::printf("%s frame bytes ncurses: %ld B\n", label.c_str(), g[0]->curses);
      std::printf("%s frame bytes ratio to ncurses: %.2f\n", label.c_str(), ratio(g[0]->ours, g[0]->curses));
      continue;
    }
    long sumOurs = 0, sumCurses = 0, maxOurs = 0, maxCurses = 0, over = 0;
    for (const Step* s : g) {
      over += s->ours > s->curses;
      sumOurs += s->ours;
      sumCurses += s->curses;
      maxOurs = std::max(maxOurs, s->ours);
      maxCurses = std::max(maxCurses, s->curses);
    }
    double n = static_cast<double>(g.size());
    std::printf("%s frames: %zu frames\n", label.c_str(), g.size());
    std::printf("%s bytes mean: %.1f B\n", label.c_str(), sumOurs / n);
    std::printf("%s bytes max: %ld B\n", label.c_str(), maxOurs);
    std::printf("%s bytes mean ncurses: %.1f B\n", label.c_str(), sumCurses / n);
    std::printf("%s bytes max ncurses: %ld B\n", label.c_str(), maxCurses);
    std::printf("%s frames with more bytes than ncurses: %ld frames\n", label.c_str(), over);
    std::printf("%s bytes ratio to ncurses: %.2f\n", label.c_str(), ratio(sumOurs, sumCurses));
    if (g[0]->floor < 0) continue;
    long sumFloor = 0, maxFloor = 0, aboveFloor = 0, belowFloor = 0, otherCells = 0;
    for (const Step* s : g) {
      sumFloor += s->floor;
      maxFloor = std::max(maxFloor, s->floor);
      aboveFloor += s->ours > s->floor;
      belowFloor += s->ours < s->floor;
      otherCells += s->otherCells;
    }
    std::printf("%s bytes floor mean: %.1f B\n", label.c_str(), sumFloor / n);
    std::printf("%s bytes floor max: %ld B\n", label.c_str(), maxFloor);
    std::printf("%s frames above the floor: %ld frames\n", label.c_str(), aboveFloor);
    std::printf("%s frames below the floor: %ld frames\n", label.c_str(), belowFloor);
    std::printf("%s frames changing more than the typed cell: %ld frames\n", label.c_str(), otherCells);
  }
  std::printf("whole run bytes: %ld B\n", ours);
  std::printf("whole run bytes ncurses: %ld B\n", curses);
  std::printf("whole run bytes ratio to ncurses: %.2f\n", ratio(ours, curses));
  std::printf("frames: %zu frames\n", Steps.size());
  std::printf("frames with more bytes than ncurses: %d frames\n", larger);
  std::printf("ncurses set-up bytes (not in any frame): %ld B\n", setUp);
  return 0;
}
