// The renderer's choices in bytes: which cells are drawn, erased or cleared, stand-ins, the
// pointer and the cursor.
#include "pc/terminal/output/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/cell_offset.h"
#include "pc/terminal/output/render_modes.h"

namespace {

using term::Charset;
using term::Colours;
using term::RenderMode;
using namespace modes;

class RendererTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> page = std::vector<uint8_t>(4000);
  term::TerminalState state;
  term::Frame frame;

  void SetUp() override {
    for (int i = 0; i < term::Cells; ++i) {
      page[2 * i] = ' ';
      page[2 * i + 1] = 0x07;
    }
    frame.page = page.data();
  }
  void Put(int column, int row, uint8_t character, uint8_t attribute) {  // 1-based
    page[CellOffset(column, row)] = character;
    page[CellOffset(column, row) + 1] = attribute;
  }
  std::string Draw(const RenderMode& mode) {
    std::string out;
    term::Render(state, frame, mode, out);
    return out;
  }
  // The first frame draws everything; the tests look at what follows it.
  void Settle(const RenderMode& mode) { Draw(mode); }
};

TEST_F(RendererTest, FirstFrameDrawsEveryCellOnce) {
  std::string out = Draw(Utf8Sixteen);
  EXPECT_EQ(out.rfind("\x1b[H\x1b[0;37;40m", 0), 0u) << out.substr(0, 20);
  // 2000 blanks, and from each row's end to the next row's start a carriage return and line feed.
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 2000);
  EXPECT_EQ(std::count(out.begin(), out.end(), 'H'), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 24);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
}

TEST_F(RendererTest, NothingChangedWritesNothing) {
  Settle(Utf8Sixteen);
  EXPECT_EQ(Draw(Utf8Sixteen), "");
  frame.cursorVisible = true;
  Draw(Utf8Sixteen);
  EXPECT_EQ(Draw(Utf8Sixteen), "");
}

TEST_F(RendererTest, OnlyChangedCellsWithNoMoveBetweenAdjacentOnes) {
  Settle(Utf8Sixteen);
  Put(10, 3, 'A', 0x07);
  Put(11, 3, 'B', 0x07);
  Put(12, 3, 'C', 0x07);
  EXPECT_EQ(Draw(Utf8Sixteen), "\x1b[3;10HABC");
}

TEST_F(RendererTest, GapOnTheSameRowIsWrittenAgainOrACursorForward) {
  Settle(Utf8Sixteen);
  Put(10, 3, 'A', 0x07);
  Put(11, 3, 'B', 0x07);
  Put(15, 3, 'C', 0x07);
  Put(1, 4, 'D', 0x07);
  // Three blanks shown already are shorter than ESC[3C.
  EXPECT_EQ(Draw(Utf8Sixteen), "\x1b[3;10HAB   C\r\nD");
  Put(10, 5, 'E', 0x07);
  Put(16, 5, 'F', 0x07);
  EXPECT_EQ(Draw(Utf8Sixteen), "\x1b[8C\nE\x1b[5CF");
}

// The cursor moves one on after a typed blank; the blank is there already.
TEST_F(RendererTest, TypedBlankGoesAsASpace) {
  frame.cursorVisible = true;
  frame.cursorColumn = 9;
  frame.cursorRow = 2;
  Put(9, 3, 'a', 0x0E);
  Settle(Utf8Sixteen);
  frame.cursorColumn = 10;
  EXPECT_EQ(Draw(Utf8Sixteen), " ");  // drawn in any foreground, as only the background shows
  // Over a blank in another background than the one drawn in the cursor moves instead.
  Put(12, 3, ' ', 0x17);
  Put(13, 3, 'z', 0x07);
  frame.cursorColumn = 11;
  Settle(Utf8Sixteen);
  frame.cursorColumn = 12;
  EXPECT_EQ(Draw(Utf8Sixteen), "\x1b[C");
}

TEST_F(RendererTest, AfterTheLastColumnTheNextCellIsPositioned) {
  Settle(Utf8Sixteen);
  Put(80, 3, 'A', 0x07);
  Put(1, 4, 'B', 0x07);
  // With autowrap off an xterm-like terminal keeps the cursor on its row, not in its column.
  EXPECT_EQ(Draw(Utf8Sixteen), "\x1b[3;80HA\r\nB");
  Put(80, 5, 'C', 0x07);
  Put(5, 6, 'D', 0x07);
  EXPECT_EQ(Draw(Utf8Sixteen), "\x1b[78C\nC\x1b[5G\nD");
  // An ANSI-BBS terminal may have moved on to the next row.
  Settle(Cp437);
  Put(80, 7, 'E', 0x07);
  Put(1, 8, 'F', 0x07);
  EXPECT_EQ(Draw(Cp437), "\x1b[7;80HE\x1b[8HF");
}

TEST_F(RendererTest, OnlyTheRenditionPartsThatChange) {
  Settle(Utf8Sixteen);
  Put(1, 1, 'a', 0x0E);  // yellow on black: only the foreground changes
  Put(2, 1, 'b', 0x1E);  // then only the background
  Put(3, 1, 'c', 0x9E);  // then blink
  Put(4, 1, 'd', 0x1E);  // and blink off again
  EXPECT_EQ(Draw(Utf8Sixteen), "\x1b[H\x1b[93ma\x1b[44mb\x1b[5mc\x1b[25md");
}

TEST_F(RendererTest, Cp437SwitchingBrightOffResets) {
  for (int i = 0; i < term::Cells; ++i) page[2 * i + 1] = 0x0F;
  Settle(Cp437);
  Put(1, 1, 'a', 0x07);
  Put(2, 1, 'b', 0x07);
  EXPECT_EQ(Draw(Cp437), "\x1b[H\x1b[0;37;40mab");
}

TEST_F(RendererTest, AttributesEndSinglyOnlyWhereTheTerminalKnowsHow) {
  // Bright (bold) and underlined cells, then plain ones: SGR 22 and 24 on an xterm, a reset on
  // a VT100, which would leave both on for good.
  for (const auto& [mode, off] :
       {std::pair{Utf8Mono, "\x1b[H\x1b[22;24ma"}, std::pair{Vt100, "\x1b[H\x1b[0ma"}}) {
    for (int i = 0; i < term::Cells; ++i) page[2 * i] = 'x', page[2 * i + 1] = 0x09;
    Forget(state);
    Settle(mode);
    Put(1, 1, 'a', 0x07);
    EXPECT_EQ(Draw(mode), off);
  }
}

TEST_F(RendererTest, Utf8GlyphsOfControlAndHighCodes) {
  Settle(Utf8Sixteen);
  const uint8_t codes[] = {0x00, 0x01, 0x07, 0x1B, 0x7F, 0xCD, 0xFF};
  for (int i = 0; i < 7; ++i) Put(1 + i, 2, codes[i], 0x07);
  // 00h shows as the blank that is there already, and is written again as shorter than a move.
  EXPECT_EQ(Draw(Utf8Sixteen), "\x1b[2H \u263A\u2022\u2190\u2302\u2550\u00A0");
}

bool IsControlByte(int code) { return code < 0x20 || code == 0x7F || code == 0xFF; }

TEST_F(RendererTest, Cp437StandInsForEveryControlByte) {
  // No control byte ever goes out (nor FFh, telnet's IAC); every other byte goes raw.
  for (int code = 0; code < 256; ++code) {
    uint8_t shown = term::Cp437StandIn(static_cast<uint8_t>(code));
    EXPECT_FALSE(IsControlByte(shown)) << code;
    if (!IsControlByte(code)) {
      EXPECT_EQ(shown, code) << code;
    }
  }
  // A CTerm terminal shows the glyphs of the codes it does not obey: those go raw.
  const std::vector<uint8_t> obeyed = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1B, 0xFF};
  for (int code = 0; code < 256; ++code) {
    uint8_t shown = term::Cp437StandIn(static_cast<uint8_t>(code), true);
    bool stands = std::find(obeyed.begin(), obeyed.end(), code) != obeyed.end();
    EXPECT_EQ(shown, stands ? term::Cp437StandIn(static_cast<uint8_t>(code)) : code) << code;
  }
  // Drawn: typed Ctrl-N and Ctrl-O (SO and SI, which switch a VT terminal's character set)
  // and the rest of the codes as stand-ins, the cursor moving one column for each.
  for (int i = 0; i < 32; ++i) Put(1 + i, 5, 'x', 0x07), Put(1 + i, 6, 'x', 0x07);
  Settle(Cp437);
  for (int i = 0; i < 32; ++i) Put(1 + i, 5, static_cast<uint8_t>(i), 0x07);
  std::string out = Draw(Cp437);
  ASSERT_EQ(out.rfind("\x1b[5H", 0), 0u);
  std::string cells = out.substr(4);
  ASSERT_EQ(cells.size(), 32u);
  for (char c : cells) EXPECT_FALSE(IsControlByte(static_cast<uint8_t>(c))) << static_cast<int>(c);
  EXPECT_EQ(cells[0x0E], '\x9F');
  for (int i = 0; i < 32; ++i) Put(1 + i, 6, static_cast<uint8_t>(i), 0x07);
  out = Draw(Cp437CTerm);
  ASSERT_GE(out.size(), 32u);
  cells = out.substr(out.size() - 32);  // after the move to row 6
  EXPECT_EQ(cells[0x01], '\x01');
  EXPECT_EQ(cells[0x0E], '\x0E');
  EXPECT_EQ(cells[0x1A], '\x1A');
  EXPECT_EQ(cells[0x0D], '\x9F');
  EXPECT_EQ(cells[0x1B], '\xAE');
}

TEST_F(RendererTest, Cp437OutputHasOnlyAnsiBbsSequences) {
  for (int i = 0; i < term::Cells; ++i) {
    page[2 * i] = static_cast<uint8_t>(i * 7);
    page[2 * i + 1] = static_cast<uint8_t>(i * 13);
  }
  frame.cursorVisible = true;
  frame.cursorColumn = 5;
  frame.cursorRow = 6;
  std::string out = Draw(Cp437);
  std::regex sequence("\x1b\\[([0-9;]*)([A-Za-z])");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), sequence); it != std::sregex_iterator(); ++it) {
    std::string final = (*it)[2], params = (*it)[1];
    ASSERT_TRUE(final == "H" || final == "C" || final == "m") << it->str();
    if (final != "m") continue;
    std::stringstream parts(params);
    for (std::string p; std::getline(parts, p, ';');) {
      int n = std::stoi(p);
      EXPECT_TRUE(n == 0 || n == 1 || n == 5 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47)) << n;
    }
  }
  // Every ESC starts one of the sequences above (or the cursor switch).
  std::string rest = std::regex_replace(out, sequence, "");
  rest = std::regex_replace(rest, std::regex("\x1b\\[\\?25[hl]"), "");
  EXPECT_EQ(rest.find('\x1b'), std::string::npos);
}

// Black on black shows nothing, as on a colour screen; dark grey shows (see the dim cases).
TEST_F(RendererTest, MonochromeInvisibleCellsAreBlank) {
  Settle(Utf8Mono);
  for (uint8_t attribute : {0x00, 0x80}) {
    Put(1, 1, 'Z', attribute);
    std::string out = Draw(Utf8Mono);
    EXPECT_EQ(out.find('Z'), std::string::npos) << int(attribute);
  }
  Put(1, 1, 'Z', 0x70);
  EXPECT_EQ(Draw(Utf8Mono), "\x1b[H\x1b[7mZ");
}

TEST_F(RendererTest, CursorShownHiddenAndShapedOnce) {
  Settle(Utf8True);
  frame.cursorVisible = true;
  frame.cursorColumn = 19;
  frame.cursorRow = 24;
  EXPECT_EQ(Draw(Utf8True), "\x1b[20G\x1b[3 q\x1b[?25h");  // still on the last row drawn
  frame.cursorVisible = false;
  EXPECT_EQ(Draw(Utf8True), "\x1b[?25l");
  frame.cursorVisible = true;
  EXPECT_EQ(Draw(Utf8True), "\x1b[?25h");
  // No shape sequence where the terminal takes none.
  term::Forget(state);
  state.shapeSet = false;
  EXPECT_EQ(Draw(Cp437).find(" q"), std::string::npos);
}

TEST_F(RendererTest, CursorReturnsAfterDrawing) {
  frame.cursorVisible = true;
  frame.cursorColumn = 0;
  frame.cursorRow = 0;
  Settle(Utf8Sixteen);
  Put(5, 5, 'q', 0x07);
  EXPECT_EQ(Draw(Utf8Sixteen), "\x1b[5;5Hq\x1b[H");
}

TEST_F(RendererTest, PointerSwapsColoursWithoutTouchingTheCell) {
  Put(52, 4, 'M', 0x1E);
  Settle(Utf8Sixteen);
  frame.pointerColumn = 51;
  frame.pointerRow = 3;
  EXPECT_EQ(Draw(Utf8Sixteen), "\x1b[4;52H\x1b[94;43mM");
  EXPECT_EQ(page[3 * 160 + 51 * 2 + 1], 0x1E);
  frame.pointerColumn = 52;  // the pointer moves on: the old cell comes back, the new one swaps
  // The swapped blank keeps the foreground drawn last: only its background shows.
  EXPECT_EQ(Draw(Utf8Sixteen), "\b\x1b[93;44mM\x1b[47m ");
  EXPECT_EQ(term::PointerAttribute(0x1E), 0x69);  // bright stays with the foreground
}

TEST_F(RendererTest, UserCellsAreLeftAsTheTerminalShowsThem) {
  for (int i = 0; i < term::Cells; ++i) {
    page[2 * i] = term::UserCellChar;
    page[2 * i + 1] = term::UserCellAttribute;
  }
  Put(1, 1, 'K', 0x0F);
  frame.keepUserCells = true;
  EXPECT_EQ(Draw(Utf8Sixteen), "\x1b[H\x1b[0;97;40mK\x1b[?25l");
  frame.keepUserCells = false;
  std::string out = Draw(Utf8Sixteen);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 1999);
}

class EraseTest : public RendererTest {
 protected:
  RenderMode mode = Utf8Erasing;
  void SetUp() override {
    RendererTest::SetUp();
    for (int i = 0; i < term::Cells; ++i) page[2 * i] = 'x';
    frame.eraseToLineEnd = true;
    Settle(mode);
  }
  void Blanks(int from, int to, int row, uint8_t attribute) {
    for (int column = from; column <= to; ++column) Put(column, row, ' ', attribute);
  }
};

TEST_F(EraseTest, BlanksToTheLineEndAreOneErase) {
  Blanks(60, 80, 3, 0x17);
  EXPECT_EQ(Draw(mode), "\x1b[3;60H\x1b[44m\x1b[K");
  EXPECT_EQ(Draw(mode), "");  // known as drawn
  Blanks(78, 80, 4, 0x17);    // too short to be worth it
  EXPECT_EQ(Draw(mode), "\x1b[18C\n   ");
}

TEST_F(EraseTest, ToTheLineEndOverBlanksShownAlready) {
  Blanks(74, 80, 3, 0x17);
  Settle(mode);
  Blanks(70, 73, 3, 0x17);
  EXPECT_EQ(Draw(mode), "\x1b[4D\x1b[K");  // not four blanks: one erase as far as the end
}

TEST_F(EraseTest, NotToTheLineEndWhereColumn80IsNotTheTerminalsLast) {
  frame.eraseToLineEnd = false;
  mode.eraseCharacters = false;
  Blanks(60, 80, 3, 0x07);
  EXPECT_EQ(Draw(mode), "\x1b[3;60H" + std::string(21, ' '));
}

TEST_F(EraseTest, LongRunsInsideALineAreAnEraseOfCharacters) {
  Blanks(10, 29, 3, 0x07);
  Put(35, 3, 'y', 0x07);
  EXPECT_EQ(Draw(mode), "\x1b[3;10H\x1b[20X\x1b[25Cy");
  Blanks(10, 13, 5, 0x07);  // four, with a cell after them: written
  Put(20, 5, 'z', 0x07);
  EXPECT_EQ(Draw(mode), "\x1b[5;10H    \x1b[6Cz");
  Blanks(10, 14, 6, 0x07);  // five, nothing after them: erased
  EXPECT_EQ(Draw(mode), "\x1b[11D\n\x1b[5X");
}

TEST_F(EraseTest, UnderlinedAndReverseBlanksAreWritten) {
  RenderMode mono{
      .charset = Charset::Utf8, .colours = Colours::Monochrome, .eraseLine = true, .eraseCharacters = true};
  for (int i = 0; i < term::Cells; ++i) page[2 * i] = 'x';
  Settle(mono);
  Blanks(61, 80, 5, 0x01);
  std::string out = Draw(mono);
  EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 20);
}

// Cells changed from a settled screen of 'x' in 07h: the bytes that follow.
struct Put1 {
  int column, row;
  uint8_t character, attribute;
};
struct CellCase {
  const char* name;
  RenderMode mode;
  std::vector<Put1> before, after;
  const char* bytes;
};

void PrintTo(const CellCase& c, std::ostream* os) {
  *os << c.name << " in " << ::testing::PrintToString(c.mode);
}

class CellTest : public RendererTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CellTest, Bytes) {
  const CellCase& c = GetParam();
  for (int i = 0; i < term::Cells; ++i) page[2 * i] = 'x';
  for (const Put1& p : c.before) Put(p.column, p.row, p.character, p.attribute);
  Settle(c.mode);
  for (const Put1& p : c.after) Put(p.column, p.row, p.character, p.attribute);
  EXPECT_EQ(Draw(c.mode), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellTest,
    ::testing::Values(
        // A blank between words in another foreground is drawn in theirs: only the background shows.
        CellCase{"BlankKeepsTheForeground",
                 Utf8Sixteen,
                 {},
                 {{1, 2, 'a', 0x0E}, {2, 2, ' ', 0x07}, {3, 2, 'b', 0x0E}},
                 "\x1b[2H\x1b[93ma b"},
        CellCase{"BlankOnAnotherBackgroundChangesOnlyThat",
                 Utf8Sixteen,
                 {},
                 {{1, 2, 'a', 0x0E}, {2, 2, ' ', 0x1A}, {3, 2, 'b', 0x1E}},
                 "\x1b[2H\x1b[93ma\x1b[44m b"},
        CellCase{"BlankKnownInAnyForegroundIsNotRedrawn",
                 Utf8Sixteen,
                 {{2, 2, ' ', 0x0E}},
                 {{2, 2, ' ', 0x04}},
                 ""},
        // Blink stays: on some terminals it is a bright background.
        CellCase{"BlinkingBlankKeepsItsBlink",
                 Utf8Sixteen,
                 {},
                 {{1, 2, 'a', 0x07}, {2, 2, ' ', 0x87}, {3, 2, 'b', 0x07}},
                 "\x1b[2Ha\x1b[5m \x1b[25mb"},
        CellCase{"BlinkingBlankKnownWithoutBlinkIsRedrawn",
                 Utf8Sixteen,
                 {{2, 2, ' ', 0x07}},
                 {{2, 2, ' ', 0x87}},
                 "\x1b[2Hx\x1b[5m "},
        // On an ANSI-BBS terminal a blank between bright words saves the reset.
        CellCase{"Cp437BlankStaysBright",
                 Cp437,
                 {},
                 {{1, 2, 'a', 0x0F}, {2, 2, ' ', 0x07}, {3, 2, 'b', 0x0F}},
                 "\x1b[2H\x1b[1;37ma b"},
        // Monochrome: underline and reverse show on a blank; nothing else does, and a blank is
        // drawn plain, never bold (which a terminal may fake by drawing each glyph twice a pixel
        // apart: the pixel that spills from a block glyph into a bold blank stays).
        CellCase{"MonoBlankBetweenUnderlinedWords",
                 Utf8Mono,
                 {},
                 {{1, 2, 'a', 0x01}, {2, 2, ' ', 0x07}, {3, 2, 'b', 0x01}},
                 "\x1b[2H\x1b[4ma\x1b[24m \x1b[4mb"},
        CellCase{"MonoUnderlinedBlankIsDrawnUnderlined",
                 Utf8Mono,
                 {},
                 {{1, 2, 'a', 0x07}, {2, 2, ' ', 0x01}},
                 "\x1b[2Ha\x1b[4m "},
        CellCase{"MonoBlankBetweenBrightWordsIsPlain",
                 Utf8Mono,
                 {},
                 {{1, 2, 'a', 0x0F}, {2, 2, ' ', 0x07}, {3, 2, 'b', 0x0F}},
                 "\x1b[2H\x1b[1ma\x1b[22m \x1b[1mb"},
        CellCase{"MonoBrightBlankBesideABrightBlockIsPlain",
                 Utf8Mono,
                 {},
                 {{1, 2, 0xDB, 0x0F}, {2, 2, ' ', 0x0F}, {3, 2, ' ', 0x0F}},
                 "\x1b[2H\x1b[1m\xE2\x96\x88\x1b[22m  "},
        CellCase{"Vt100BrightBlankBesideABrightBlockIsPlain",
                 Vt100,
                 {},
                 {{1, 2, 0xDB, 0x0F}, {2, 2, ' ', 0x0F}, {3, 2, ' ', 0x0F}},
                 "\x1b[2H\x1b[1m\xE2\x96\x88\x1b[0m  "},
        // Blink does not show on a blank either: it costs nothing.
        CellCase{"MonoBlinkingBlankIsPlain",
                 Utf8Mono,
                 {},
                 {{1, 2, 'a', 0x07}, {2, 2, ' ', 0x87}, {3, 2, 'b', 0x07}},
                 "\x1b[2Ha b"},
        CellCase{"MonoBlinkingBlankKnownPlainIsNotRedrawn",
                 Utf8Mono,
                 {{2, 2, ' ', 0x07}},
                 {{2, 2, ' ', 0x8F}},
                 ""},
        CellCase{"MonoReverseBlankIsDrawnReversed",
                 Utf8Mono,
                 {},
                 {{1, 2, 'a', 0x0F}, {2, 2, ' ', 0x70}},
                 "\x1b[2H\x1b[1ma\x1b[22;7m "},
        // Monochrome dark grey (08h): dim where the terminal has it, else normal; SGR 22 ends
        // dim and bold alike.
        CellCase{"MonoDarkGreyIsDim",
                 Utf8MonoDim,
                 {},
                 {{1, 2, 'a', 0x08}, {2, 2, 'b', 0x07}},
                 "\x1b[2H\x1b[2ma\x1b[22mb"},
        CellCase{"MonoDarkGreyThenBright",
                 Utf8MonoDim,
                 {},
                 {{1, 2, 'a', 0x08}, {2, 2, 'b', 0x0F}},
                 "\x1b[2H\x1b[2ma\x1b[22;1mb"},
        CellCase{"MonoBrightThenDarkGrey",
                 Utf8MonoDim,
                 {},
                 {{1, 2, 'a', 0x0F}, {2, 2, 'b', 0x88}},
                 "\x1b[2H\x1b[1ma\x1b[22;2;5mb"},
        CellCase{"MonoDarkGreyWithoutDimIsNormal", Utf8Mono, {}, {{1, 2, 'a', 0x08}}, "\x1b[2Ha"},
        // Dimness neither shows on a blank nor spills: a blank keeps it where it saves bytes.
        CellCase{"MonoDarkGreyBlankStaysBlank",
                 Utf8MonoDim,
                 {},
                 {{1, 2, 'a', 0x08}, {2, 2, ' ', 0x08}, {3, 2, 'b', 0x07}},
                 "\x1b[2H\x1b[2ma \x1b[22mb"},
        // The 256-colour palette: the entries nearest to the VGA colours, backgrounds too.
        CellCase{"Palette256Entries",
                 Utf8Palette256,
                 {},
                 {{1, 2, 'a', 0x06}, {2, 2, 'b', 0x78}},
                 "\x1b[2H\x1b[38;5;130ma\x1b[38;5;240;48;5;248mb"},
        // Ambiguous-wide terminals: one-column stand-ins, the reversed ones in reverse.
        CellCase{"AmbiguousWideStandIns",
                 Utf8Wide,
                 {},
                 {{1, 2, 0xCD, 0x07},
                  {2, 2, 0xDB, 0x0F},
                  {3, 2, 0xB0, 0x07},
                  {4, 2, 0xB2, 0x07},
                  {5, 2, 0xC4, 0x07}},
                 "\x1b[2H=\x1b[7;97m \x1b[27;37m\xE2\x96\x91\x1b[7m\xE2\x96\x91\x1b[27m-"},
        // A full block of a dark colour is a blank on it, also here; a black one on grey is
        // a black blank.
        CellCase{"AmbiguousWideFullBlockInBlackOnGrey",
                 Utf8Wide,
                 {},
                 {{1, 2, 0xDB, 0x70}, {2, 2, 0xDB, 0x07}, {3, 2, 0xDE, 0x07}},
                 "\x1b[2H \x1b[47m \x1b[40m\xE2\x96\x90"},
        // Erasing only where it is cheaper than the blanks and the move after them.
        CellCase{"EraseOfCharactersAndTheMoveAfterIt",
                 Utf8Erasing,
                 {},
                 {{10, 2, ' ', 0x17},
                  {11, 2, ' ', 0x17},
                  {12, 2, ' ', 0x17},
                  {13, 2, ' ', 0x17},
                  {14, 2, ' ', 0x17},
                  {15, 2, ' ', 0x17},
                  {16, 2, ' ', 0x17},
                  {17, 2, ' ', 0x17},
                  {25, 2, 'y', 0x17}},
                 "\x1b[2;10H\x1b[44m\x1b[8X\x1b[15Cy"},
        // An erase passes over blanks that show already.
        CellCase{"EraseOverBlanksShownAlready",
                 Utf8Erasing,
                 {{11, 2, ' ', 0x17}, {12, 2, ' ', 0x17}, {13, 2, ' ', 0x17}, {14, 2, ' ', 0x17}},
                 {{10, 2, ' ', 0x17},
                  {15, 2, ' ', 0x17},
                  {16, 2, ' ', 0x17},
                  {17, 2, ' ', 0x17},
                  {25, 2, 'y', 0x17}},
                 "\x1b[2;10H\x1b[44m\x1b[8X\x1b[15Cy"},
        // Cells that show already between two to draw are written again where that is shorter
        // than the move, in the rendition drawn in or in that of the next cell.
        CellCase{
            "GapWrittenAgain", Utf8Sixteen, {}, {{10, 2, 'A', 0x07}, {13, 2, 'B', 0x07}}, "\x1b[2;10HAxxB"},
        CellCase{"GapWrittenInTheNextCellsRendition",
                 Utf8Sixteen,
                 {{11, 2, 'y', 0x0B}, {12, 2, 'y', 0x0B}},
                 {{10, 2, 'A', 0x0E}, {13, 2, 'B', 0x0B}},
                 "\x1b[2;10H\x1b[93mA\x1b[96myyB"},
        CellCase{"GapInAThirdRenditionIsAMove",
                 Utf8Sixteen,
                 {{11, 2, 'y', 0x0C}, {12, 2, 'y', 0x0C}},
                 {{10, 2, 'A', 0x0E}, {13, 2, 'B', 0x0B}},
                 "\x1b[2;10H\x1b[93mA\x1b[2C\x1b[96mB"},
        // A blank whose background changes anyway takes the next character's foreground.
        CellCase{"BlankTakesTheNextForeground",
                 Utf8Sixteen,
                 {},
                 {{10, 2, ' ', 0x17}, {11, 2, 'b', 0x1E}},
                 "\x1b[2;10H\x1b[93;44m b"},
        CellCase{"ShortRunWrittenOut",
                 Utf8Erasing,
                 {},
                 {{10, 2, ' ', 0x17},
                  {11, 2, ' ', 0x17},
                  {12, 2, ' ', 0x17},
                  {13, 2, ' ', 0x17},
                  {14, 2, 'y', 0x17}},
                 "\x1b[2;10H\x1b[44m    y"}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

// A screen mostly of one blank goes as a clear where that allows it, and is then known.
TEST_F(RendererTest, ClearWhereItIsCheaper) {
  const RenderMode mode = Utf8Erasing;
  for (int i = 0; i < term::Cells; ++i) page[2 * i + 1] = 0x17;
  Put(1, 1, 'K', 0x1F);
  frame.eraseToLineEnd = true;
  frame.eraseScreen = true;
  EXPECT_EQ(Draw(mode), "\x1b[0;37;44m\x1b[2J\x1b[H\x1b[97mK\x1b[?25l");
  EXPECT_EQ(Draw(mode), "");
  Put(40, 13, 'Q', 0x17);  // the cursor is known again after the clear
  EXPECT_EQ(Draw(mode), "\x1b[13;40H\x1b[37mQ");
  // A code page 437 terminal clears in the current attribute too.
  term::Forget(state);
  const RenderMode cp437{.charset = Charset::Cp437, .colours = Colours::Sixteen, .eraseLine = true};
  EXPECT_EQ(Draw(cp437), "\x1b[0;37;44m\x1b[2J\x1b[H\x1b[1;37mK\x1b[13;40H\x1b[0;37;44mQ\x1b[?25l");
}

TEST_F(RendererTest, NoClearWhereNotAllowedOrNotCheaper) {
  const RenderMode mode = Utf8Erasing;
  frame.eraseToLineEnd = true;
  for (int i = 0; i < term::Cells; ++i) page[2 * i + 1] = 0x17;
  std::string out = Draw(mode);  // not allowed: erased line by line
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), 'K'), 25);
  // Allowed, but a screen full of text is drawn as it is.
  term::Forget(state);
  frame.eraseScreen = true;
  for (int i = 0; i < term::Cells; ++i) page[2 * i] = 'w';
  EXPECT_EQ(Draw(mode).find("\x1b[2J"), std::string::npos);
  // Not on a terminal without background erase, nor over the user's screen.
  term::Forget(state);
  for (int i = 0; i < term::Cells; ++i) page[2 * i] = ' ';
  EXPECT_EQ(Draw(Utf8Sixteen).find("\x1b[2J"), std::string::npos);
  term::Forget(state);
  frame.keepUserCells = true;
  EXPECT_EQ(Draw(mode).find("\x1b[2J"), std::string::npos);
}

// A screen to be cleared (the program's first, after a resize or a stop) is cleared once: in
// the frame's commonest background where the frame may clear and that is shorter, else in
// the default rendition before the frame is drawn; the frame after it clears nothing.
TEST_F(RendererTest, AScreenToBeClearedIsClearedOnce) {
  struct Case {
    const char* name;
    bool eraseScreen, keepUserCells, fullOfText;
    const char* starts;
  } cases[] = {
      {"mostly one blank, may clear", true, false, false, "\x1b[0;37;44m\x1b[2J\x1b[H\x1b[97mK"},
      {"full of text, may clear", true, false, true, "\x1b[0m\x1b[2J\x1b[H\x1b[0;37;44mK"},
      {"may not clear the screen", false, false, false, "\x1b[0m\x1b[2J\x1b[H\x1b[0;97;44mK"},
      {"the user's screen", true, true, false, "\x1b[0m\x1b[2J\x1b[H\x1b[0;97;44mK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = term::TerminalState{};
    for (int i = 0; i < term::Cells; ++i) page[2 * i] = c.fullOfText ? 'w' : ' ', page[2 * i + 1] = 0x17;
    Put(1, 1, 'K', c.fullOfText ? 0x17 : 0x1F);
    frame.eraseToLineEnd = true;
    frame.eraseScreen = c.eraseScreen;
    frame.keepUserCells = c.keepUserCells;
    Draw(Utf8Erasing);
    term::ClearFirst(state);
    std::string out = Draw(Utf8Erasing);
    EXPECT_EQ(out.rfind(c.starts, 0), 0u) << out.substr(0, 40);
    EXPECT_EQ(out.find("\x1b[2J", out.find("\x1b[2J") + 1), std::string::npos) << "cleared twice";
    Put(40, 13, 'Q', 0x17);
    EXPECT_EQ(Draw(Utf8Erasing).find("\x1b[2J"), std::string::npos);
  }
  // The too-small notice clears by itself: the frame after it does not clear again.
  term::ClearFirst(state);
  std::string notice;
  term::RenderTooSmall(state, 20, 10, notice);
  EXPECT_EQ(Draw(Utf8Erasing).find("\x1b[2J"), std::string::npos);
}

TEST_F(RendererTest, TooSmallNoticeFitsTheWidth) {
  std::string out;
  term::RenderTooSmall(state, 20, 10, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[?25l\x1b[2J\x1b[HPlease make this ter");
  // A note goes on the row below, as wide as the terminal; a terminal of one row has none.
  std::string noted;
  term::RenderTooSmall(state, 20, 10, noted, "No key for a while: without one");
  EXPECT_EQ(noted, out + "\x1b[2HNo key for a while: ");
  std::string oneRow;
  term::RenderTooSmall(state, 20, 1, oneRow, "No key for a while: without one");
  EXPECT_EQ(oneRow.find("No key"), std::string::npos);
  // Afterwards nothing is known: the next frame draws everything.
  std::string next = Draw(Utf8Sixteen);
  EXPECT_EQ(std::count(next.begin(), next.end(), ' '), 2000);
}

}  // namespace
