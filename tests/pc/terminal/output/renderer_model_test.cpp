// The renderer's output played into a small model of the terminal: after every frame of a
// random sequence the terminal must show what the frame holds, in every mode.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "pc/terminal/output/renderer.h"

namespace {

using term::Charset;
using term::Colours;
using term::RenderMode;
using term::Rendition;

constexpr uint32_t Vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr uint8_t PcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI order to PC order

struct Cell {
  char32_t character = ' ';
  Rendition rendition;
};

// An 80 x 25 terminal with autowrap off, as far as the renderer may use it. An erase fills in
// the whole current rendition, as ANSI.SYS does; ED 2 leaves the cursor where it is.
struct Model {
  RenderMode mode;
  std::array<Cell, term::Cells> cells{};
  Rendition now;
  int column = 0, row = 0;
  bool visible = true;

  void Fail(const std::string& what) { ADD_FAILURE() << what; }

  void Erase(int from, int count) {
    for (int k = from; k < from + count && k < term::Cells; ++k) cells[k] = Cell{U' ', now};
  }

  void Sgr(const std::vector<int>& p) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      int n = p[k];
      if (mode.charset == Charset::Cp437 && !(n == 0 || n == 1 || n == 5 || (n >= 30 && n <= 47)))
        Fail("SGR " + std::to_string(n) + " on an ANSI-BBS terminal");
      if (n == 0)
        now = Rendition{};
      else if (n == 1)
        now.bold = true;
      else if (n == 22)
        now.bold = false;
      else if (n == 4)
        now.underline = true;
      else if (n == 24)
        now.underline = false;
      else if (n == 5)
        now.blink = true;
      else if (n == 25)
        now.blink = false;
      else if (n == 7)
        now.reverse = true;
      else if (n == 27)
        now.reverse = false;
      else if (n >= 30 && n <= 37)
        now.foreground = PcColour[n - 30];
      else if (n >= 90 && n <= 97)
        now.foreground = PcColour[n - 90] + 8;
      else if (n >= 40 && n <= 47)
        now.background = PcColour[n - 40];
      else if ((n == 38 || n == 48) && k + 4 < p.size() && p[k + 1] == 2) {
        uint32_t rgb = p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
        k += 4;
        int index = -1;
        for (int c = 0; c < 16; ++c)
          if (Vga[c] == rgb) index = c;
        if (index < 0) Fail("colour not in the palette");
        (n == 38 ? now.foreground : now.background) = static_cast<uint8_t>(index);
      } else
        Fail("unknown SGR " + std::to_string(n));
    }
  }

  void Control(const std::string& params, char final) {
    bool cp437 = mode.charset == Charset::Cp437;
    if (!params.empty() && params[0] == '?') {
      if (params == "?25")
        visible = final == 'h';
      else
        Fail("private mode " + params);
      return;
    }
    if (final == 'q') return;  // cursor shape
    std::vector<int> p;
    std::string number;
    for (char c : params + ';') {
      if (c == ';')
        p.push_back(number.empty() ? -1 : std::stoi(number)), number.clear();
      else
        number += c;
    }
    auto arg = [&](std::size_t k, int fallback) { return k < p.size() && p[k] > 0 ? p[k] : fallback; };
    if (cp437 && std::string("HABCDmJK").find(final) == std::string::npos)
      Fail(std::string("CSI ") + final + " on an ANSI-BBS terminal");
    switch (final) {
      case 'H': row = arg(0, 1) - 1, column = arg(1, 1) - 1; break;
      case 'A': row -= arg(0, 1); break;
      case 'B': row += arg(0, 1); break;
      case 'C': column += arg(0, 1); break;
      case 'D': column -= arg(0, 1); break;
      case 'G': column = arg(0, 1) - 1; break;
      case 'd': row = arg(0, 1) - 1; break;
      case 'K': Erase(row * term::Columns + column, term::Columns - column); break;
      case 'X': Erase(row * term::Columns + column, std::min(arg(0, 1), term::Columns - column)); break;
      case 'J':
        if (arg(0, 0) != 2) Fail("partial ED");
        Erase(0, term::Cells);
        break;
      case 'm': {
        std::vector<int> parts;
        for (int n : p) parts.push_back(n < 0 ? 0 : n);
        Sgr(parts);
        break;
      }
      default: Fail(std::string("unknown CSI ") + final);
    }
    if (row < 0 || row >= term::Rows || column < 0 || column >= term::Columns) Fail("cursor off the screen");
  }

  void Print(char32_t c) {
    if (row < 0 || row >= term::Rows || column < 0 || column >= term::Columns)
      return Fail("print off the screen");
    cells[row * term::Columns + column] = Cell{c, now};
    if (column < term::Columns - 1) ++column;  // autowrap off: the last column is written over
  }

  void Play(const std::string& bytes) {
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      uint8_t b = static_cast<uint8_t>(bytes[k]);
      if (b == 0x1B) {
        if (k + 1 >= bytes.size() || bytes[k + 1] != '[') return Fail("lone ESC");
        std::size_t end = k + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E && bytes[end] != '?')) ++end;
        if (end >= bytes.size()) return Fail("unfinished CSI");
        std::string params = bytes.substr(k + 2, end - k - 2);
        if (!params.empty() && params.back() == ' ') params.pop_back();
        Control(params, bytes[end]);
        k = end;
      } else if (mode.charset == Charset::Cp437) {
        if (b == '\r')
          column = 0;
        else if (b == 0x00 || b == 0x05 || (b >= 0x07 && b <= 0x0D) || b == 0x7F || b == 0xFF)
          Fail("control byte " + std::to_string(b) + " to an ANSI-BBS terminal");
        else
          Print(b);
      } else if (b == '\r') {
        column = 0;
      } else if (b == '\n') {
        if (++row >= term::Rows) Fail("line feed scrolls");
      } else if (b == '\b') {
        if (--column < 0) Fail("backspace at the left edge");
      } else if (b < 0x20 || b == 0x7F) {
        Fail("control byte " + std::to_string(b));
      } else {
        char32_t c = b;
        int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        c = more == 3 ? b & 0x07 : more == 2 ? b & 0x0F : more == 1 ? b & 0x1F : b;
        for (int m = 0; m < more && k + 1 < bytes.size(); ++m) c = c << 6 | (bytes[++k] & 0x3F);
        Print(c);
      }
    }
  }
};

// Whether a model cell shows what a page cell is to look like.
bool Shows(const Cell& cell, uint8_t character, uint8_t attribute, const RenderMode& mode) {
  uint8_t shown = term::ShownCharacter(character, attribute, mode);
  Rendition r = term::RenditionOf(attribute, mode);
  // A full block drawn as a blank on its foreground colour.
  if (term::FullBlockAsBlank(character, attribute, mode)) shown = ' ', r.background = r.foreground;
  char32_t expected = mode.charset == Charset::Cp437 ? shown : cp437::ToUnicode[shown];
  // A blank: only its background shows; in the monochrome look nothing of it, and it is drawn
  // neither bold (a terminal's faked bold would spill into it) nor blinking there.
  if (expected == U' ' && !r.underline && !r.reverse && mode.colours == Colours::Monochrome)
    return cell.character == U' ' && !cell.rendition.bold && !cell.rendition.blink &&
           !cell.rendition.underline && !cell.rendition.reverse;
  if (expected == U' ' && !r.underline && !r.reverse)
    return cell.character == U' ' && cell.rendition.background == r.background &&
           cell.rendition.blink == r.blink && !cell.rendition.underline && !cell.rendition.reverse;
  Rendition drawn = cell.rendition;
  if (mode.charset == Charset::Cp437 && drawn.bold) drawn.foreground |= 8;  // SGR 1 is bright there
  return cell.character == expected && drawn == r;
}

struct ModelCase {
  const char* name;
  RenderMode mode;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class RendererModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(RendererModelTest, TheTerminalShowsEveryFrame) {
  const RenderMode mode = GetParam().mode;
  std::mt19937 random(1234);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const uint8_t attributes[] = {0x07, 0x0F, 0x0E, 0x17, 0x1E, 0x1F, 0x70, 0x01,
                                0x09, 0x87, 0x4F, 0x00, 0x08, 0x80, 0x9E};
  const uint8_t characters[] = {' ', ' ', ' ', 'a', 'Z', 0x00, 0xFF, 0xB0, 0x01, 0x07, 0x0D, 0xCD, 0xDB};
  std::vector<uint8_t> page(2 * term::Cells);
  for (int i = 0; i < term::Cells; ++i) page[2 * i] = ' ', page[2 * i + 1] = 0x07;
  Model model;
  model.mode = mode;
  term::TerminalState state;
  int typedColumn = 0, typedRow = 0;
  for (int frameNumber = 0; frameNumber < 400; ++frameNumber) {
    // A change: a window of blanks, a line of text, a few cells, a typed character (often a
    // blank) with the cursor one on, or the screen anew.
    int kind = pick(12);
    bool typed = kind == 9 || kind == 10;
    uint8_t attribute = attributes[pick(sizeof attributes)];
    if (kind < 3) {
      int top = pick(25), left = pick(80), height = 1 + pick(25 - top), width = 1 + pick(80 - left);
      for (int r = top; r < top + height; ++r)
        for (int c = left; c < left + width; ++c)
          page[2 * (r * 80 + c)] = ' ', page[2 * (r * 80 + c) + 1] = attribute;
    } else if (kind < 6) {
      int at = pick(term::Cells - 40);
      for (int k = 0; k < 1 + pick(40); ++k)
        page[2 * (at + k)] = characters[pick(sizeof characters)],
                       page[2 * (at + k) + 1] = pick(3) ? attribute : attributes[pick(sizeof attributes)];
    } else if (kind < 9) {
      for (int k = 0; k < 1 + pick(4); ++k) {
        int at = pick(term::Cells);
        page[2 * at] = characters[pick(sizeof characters)];
        page[2 * at + 1] = attributes[pick(sizeof attributes)];
      }
    } else if (typed) {
      int at = typedRow * 80 + typedColumn;
      page[2 * at] = pick(2) ? ' ' : characters[pick(sizeof characters)];
      page[2 * at + 1] = pick(3) ? page[2 * at + 1] : attribute;
      typedColumn = (typedColumn + 1) % 80;
    } else {
      // As the terminal PC does after a resize: it clears, the renderer forgets.
      model.Play("\x1b[0m\x1b[2J");
      term::Forget(state);
    }
    term::Frame frame;
    frame.page = page.data();
    frame.cursorVisible = typed || pick(2) == 0;
    if (!typed) typedColumn = pick(80), typedRow = pick(25);
    frame.cursorColumn = typedColumn;
    frame.cursorRow = typedRow;
    if (pick(3) == 0) frame.pointerColumn = pick(80), frame.pointerRow = pick(25);
    frame.eraseToLineEnd = mode.eraseLine;
    frame.eraseScreen = mode.eraseLine && pick(2) == 0;
    std::string out;
    term::Render(state, frame, mode, out);
    model.Play(out);
    int wrong = 0;
    for (int i = 0; i < term::Cells && wrong < 3; ++i) {
      uint8_t a = page[2 * i + 1];
      if (i % 80 == frame.pointerColumn && i / 80 == frame.pointerRow) a = term::PointerAttribute(a);
      if (!Shows(model.cells[i], page[2 * i], a, mode)) {
        ++wrong;
        ADD_FAILURE() << "frame " << frameNumber << ": cell " << i % 80 + 1 << "," << i / 80 + 1
                      << " wrong: " << static_cast<uint32_t>(model.cells[i].character) << " fg "
                      << int(model.cells[i].rendition.foreground) << " bg "
                      << int(model.cells[i].rendition.background) << " bold " << model.cells[i].rendition.bold
                      << " for " << int(page[2 * i]) << "/" << int(a);
      }
    }
    ASSERT_EQ(wrong, 0);
    ASSERT_EQ(model.visible, frame.cursorVisible) << frameNumber;
    if (frame.cursorVisible) {
      ASSERT_EQ(model.column, frame.cursorColumn) << frameNumber;
      ASSERT_EQ(model.row, frame.cursorRow) << frameNumber;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RendererModelTest,
    ::testing::Values(
        ModelCase{"Utf8Sixteen",
                  {.charset = Charset::Utf8, .colours = Colours::Sixteen, .cursorShapes = true}},
        ModelCase{"Utf8SixteenErasing",
                  {.charset = Charset::Utf8,
                   .colours = Colours::Sixteen,
                   .cursorShapes = true,
                   .eraseLine = true,
                   .eraseCharacters = true}},
        ModelCase{"Utf8TrueColourErasing",
                  {.charset = Charset::Utf8,
                   .colours = Colours::TrueColour,
                   .cursorShapes = true,
                   .eraseLine = true,
                   .eraseCharacters = true}},
        ModelCase{"Utf8Mono", {.charset = Charset::Utf8, .colours = Colours::Monochrome}},
        ModelCase{"Utf8MonoErasing",
                  {.charset = Charset::Utf8,
                   .colours = Colours::Monochrome,
                   .eraseLine = true,
                   .eraseCharacters = true}},
        ModelCase{"Cp437", {.charset = Charset::Cp437, .colours = Colours::Sixteen, .eraseLine = true}},
        ModelCase{"Cp437Plain", {.charset = Charset::Cp437, .colours = Colours::Sixteen}}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

}  // namespace
