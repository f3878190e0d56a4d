// The stored screens as built into the program: their texts, colours and the layout that the
// menu, the form filling and the date stamp rely on; how they land on the screen; and the
// SAUCE records of the BIN files they come from.
#include "app/screen_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "common/cp437.h"
#include "console/adapter.h"
#include "support/program.h"

namespace {

// In the order of ScreenImageTable.
enum Image {
  // The values index ScreenImageTable and Stored, and the parameters 0 to 8 of the later tests
  // select entries of BinFiles by the same numbers, so a new image has to take the same position
  // in all of them.
  Intro,
  Menu,
  ClosingTop,
  ClosingBottom,
  AnsiArtistForm,
  CoderForm,
  VgaArtistForm,
  DistSiteForm,
  AnsiRequestForm
};
constexpr Image FormImages[] = {AnsiArtistForm, CoderForm, VgaArtistForm, DistSiteForm, AnsiRequestForm};

// The images as built, copied before any test could stamp a date into a form screen.
const std::array<std::vector<uint8_t>, 9> Stored = [] {
  std::array<std::vector<uint8_t>, 9> copies;
  for (int i = 0; i < 9; ++i) {
    const ScreenImageInfo& info = ScreenImageTable[i];
    // The vector takes the length of its own image, so a block that covers part of the screen
    // gives a shorter one. Indexing is unchecked, so a caller must stay within the rows of the
    // image it names.
    copies[i].assign(info.bytes, info.bytes + info.size);
  }
  return copies;
}();

// Cells by screen column and row, whatever row the image starts on.
int OffsetOf(Image image, int column, int row) {
  // A row is 80 cells of two bytes, and columns and rows count from 1. Column 69 of row 2 in a
  // form, which starts on row 1, gives 1 * 160 + 68 * 2 = 296; row 13 of ClosingBottom, which
  // starts on row 13, gives offsets from 0.
  return (row - ScreenImageTable[image].firstRow) * 160 + (column - 1) * 2;
}
uint8_t CharAt(Image image, int column, int row) { return Stored[image][OffsetOf(image, column, row)]; }
// The attribute is the byte after the character: foreground in the low four bits, background and
// blink in the high four.
uint8_t AttrAt(Image image, int column, int row) { return Stored[image][OffsetOf(image, column, row) + 1]; }

constexpr std::string_view CoderHandle = "Tinmouse";
constexpr std::string_view ArtistHandle = "Ashgrave";
constexpr std::string_view ArtistSignature = "aSh!";

// A text and the attribute of each of its characters (one attribute: all of them).
struct TextRun {
  Image image;
  int column, row;
  // The view does not own its text, so it must point at something that outlives the run, such as a
  // literal.
  std::string_view text;
  // An empty list is a placeholder that FixedTexts fills in for the menu entries. It must not
  // reach ExpectRun, which accepts either one attribute or as many as the text has characters.
  std::vector<uint8_t> attrs;
};

// Letters in one attribute, blanks in another.
std::vector<uint8_t> LettersAndBlanks(std::string_view text, uint8_t letters, uint8_t blanks) {
  // Whatever is not a blank counts as a letter, digits and punctuation too: "1." with 0x07 and
  // 0x0F gives 0x07 twice, while "Real Name" gets 0x0F at index 4 alone.
  std::vector<uint8_t> attrs;
  for (char c : text) attrs.push_back(c == ' ' ? blanks : letters);
  return attrs;
}

void ExpectRun(const TextRun& run) {
  // The trace names the image, place and text in every failure below, since one test sends many
  // runs through here.
  SCOPED_TRACE(std::string(ScreenImageTable[run.image].name) + " row " + std::to_string(run.row) +
               " column " + std::to_string(run.column) + ": \"" + std::string(run.text) + "\"");
  // This guards the index into attrs further down. A failed ASSERT leaves this function but not
  // its caller, so the remaining runs are still checked.
  ASSERT_TRUE(run.attrs.size() == 1 || run.attrs.size() == run.text.size());
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    int column = run.column + static_cast<int>(i);
    // The cast keeps codes from 0x80 up comparable where char is signed; without it they would be
    // negative and never equal a uint8_t.
    EXPECT_EQ(CharAt(run.image, column, run.row), static_cast<uint8_t>(run.text[i])) << "column " << column;
    EXPECT_EQ(AttrAt(run.image, column, run.row), run.attrs.size() == 1 ? run.attrs[0] : run.attrs[i])
        << "column " << column;
  }
}

// Both columns are included. A range whose start lies past its end checks nothing, which callers
// use for texts that fill their row.
void ExpectBlank(Image image, int fromColumn, int toColumn, int row, uint8_t attr) {
  for (int column = fromColumn; column <= toColumn; ++column) {
    EXPECT_EQ(CharAt(image, column, row), ' ')
        << ScreenImageTable[image].name << " column " << column << " row " << row;
    EXPECT_EQ(AttrAt(image, column, row), attr)
        << ScreenImageTable[image].name << " column " << column << " row " << row;
  }
}

// ---------------------------------------------------------------- texts of the four fixed screens

std::vector<TextRun> FixedTexts() {
  std::vector<TextRun> runs = {
      // Intro credits: dark grey, light grey, then white.
      {Intro, 12, 19, "oDiNG : ", {0x08, 0x07, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
      {Intro, 20, 19, CoderHandle, {0x0F}},
      {Intro, 53, 19, "NSi : ", {0x08, 0x07, 0x0F, 0x0F, 0x0F, 0x0F}},
      {Intro, 59, 19, ArtistHandle, {0x0F}},
      // Menu entries: brackets and the blank after them light grey, digit and words white, on blue.
      {Menu, 51, 4, "[1] Apply as ANSi-artist", {}},
      {Menu, 51, 5, "[2] Apply as Coder", {}},
      {Menu, 51, 6, "[3] Apply as VGA-Artist", {}},
      {Menu, 51, 7, "[4] Apply as DistSite", {}},
      {Menu, 51, 8, "[5] Request ANSi from KsL", {}},
      {Menu, 1, 23, ArtistSignature, {0x0F}},
      {Menu, 5, 23, "KsL", {0x0F}},
      {Menu,
       46,
       23,
       "Hit <ESC> to Quit",
       {0x07, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
        0x07}},
      // Closing credits: blue, dark grey, light grey, then white; blanks dark grey; colons in column 39.
      {ClosingTop, 32, 10, "ART BY : ", {0x01, 0x08, 0x07, 0x08, 0x0F, 0x0F, 0x08, 0x0F, 0x08}},
      {ClosingTop, 41, 10, ArtistHandle, {0x0F}},
      {ClosingTop,
       29,
       11,
       "CODiNG BY : ",
       {0x01, 0x08, 0x07, 0x0F, 0x0F, 0x0F, 0x08, 0x0F, 0x0F, 0x08, 0x0F, 0x08}},
      {ClosingTop, 41, 11, CoderHandle, {0x0F}},
  };
  for (TextRun& run : runs) {
    // The row limit keeps the two handles and the quit hint on row 23 out, as they bring their own
    // attributes.
    if (run.image == Menu && run.row <= 8) {
      run.attrs.assign(run.text.size(), 0x1F);
      // In "[1] Apply" the indices 0, 2 and 3 are the brackets and the blank after them, which
      // turn light grey on blue; index 1, the digit, keeps the 0x1F set for the whole text.
      run.attrs[0] = run.attrs[2] = run.attrs[3] = 0x17;
    }
  }
  const std::string_view closing[] = {
      "Upload the .APP file to Talon Roost (503-555-0187) or netmail it through FiDo at",
      "1:555/913. If you are applying for an ART task, you must include some of your",
      "work. You will be called within a few days telling you if your application and/",
      "or request has been approved.",
  };
  // The four strings go on rows 13 to 16 from column 1, with letters in light grey and the blanks
  // between them in dark grey.
  for (int i = 0; i < 4; ++i)
    runs.push_back({ClosingBottom, 1, 13 + i, closing[i], LettersAndBlanks(closing[i], 0x07, 0x08)});
  return runs;
}

TEST(FixedScreenTexts, EveryTextStandsAtItsPlaceInItsColours) {
  for (const TextRun& run : FixedTexts()) ExpectRun(run);
}

TEST(FixedScreenTexts, ClosingRowsEndInDarkGreyBlanksAndRow17IsBlank) {
  const int lengths[] = {80, 78, 80, 29};
  // The check starts one past the given length: 29 covers columns 30 to 80 of row 16, while 80
  // gives the range 81 to 80 and so checks nothing on row 13.
  for (int i = 0; i < 4; ++i) ExpectBlank(ClosingBottom, lengths[i] + 1, 80, 13 + i, 0x08);
  // Row 17 is compared by character alone, so its attributes may be anything.
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(CharAt(ClosingBottom, column, 17), ' ');
}

TEST(FixedScreenTexts, ClosingTopEndsWithBlankRow9AndADoubleLine) {
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(CharAt(ClosingTop, column, 9), ' ') << column;
    // In code page 437 0xDC is the lower half block and 0xCD the double horizontal line, so a row
    // of half blocks stands above the blank row and a double line closes the block on row 12.
    EXPECT_EQ(CharAt(ClosingTop, column, 8), 0xDC) << column;
    EXPECT_EQ(CharAt(ClosingTop, column, 12), 0xCD) << column;
    EXPECT_EQ(AttrAt(ClosingTop, column, 12), 0x01) << column;
  }
  // The two labels start in different columns so that their colons meet: "ART BY :" has its colon
  // at index 7 from column 32, "CODiNG BY :" at index 10 from column 29, and both give 39.
  EXPECT_EQ(CharAt(ClosingTop, 39, 10), ':');
  EXPECT_EQ(CharAt(ClosingTop, 39, 11), ':');
}

TEST(FixedScreenTexts, IntroAndMenuEndInTwoBlankRows) {
  for (Image image : {Intro, Menu})
    for (int row : {24, 25}) ExpectBlank(image, 1, 80, row, 0x0F);
}

// ---------------------------------------------------------------- the menu box

constexpr int HotspotLeft = MenuHotspot.left, HotspotRight = MenuHotspot.right, HotspotTop = MenuHotspot.top,
              HotspotBottom = MenuHotspot.bottom;

// These are the four corners and the two straight lines of a single-line box in code page 437;
// junctions are not among them.
bool IsFrameChar(uint8_t c) {
  return c == 0xDA || c == 0xBF || c == 0xC0 || c == 0xD9 || c == 0xC4 || c == 0xB3;
}

TEST(MenuBox, FrameLiesJustOutsideTheHotspotAndNothingInsideLooksLikeIt) {
  for (int row = 3; row <= 9; ++row) {
    for (int column = 49; column <= 77; ++column) {
      // The hotspot comes from MenuHotspot, the frame from the stored image. Comparing for
      // equality works both ways: a frame cell inside the hotspot fails, and so does a frameless
      // cell of this rectangle outside it. Moving the box without the hotspot, or the reverse, is
      // therefore caught.
      bool inside =
          column >= HotspotLeft && column <= HotspotRight && row >= HotspotTop && row <= HotspotBottom;
      EXPECT_EQ(IsFrameChar(CharAt(Menu, column, row)), !inside) << "column " << column << " row " << row;
    }
  }
}

TEST(MenuBox, FrameCornersAndLinesAreLitTopLeftAndDarkBottomRight) {
  EXPECT_EQ(CharAt(Menu, 49, 3), 0xDA);
  EXPECT_EQ(CharAt(Menu, 77, 3), 0xBF);
  EXPECT_EQ(CharAt(Menu, 49, 9), 0xC0);
  EXPECT_EQ(CharAt(Menu, 77, 9), 0xD9);
  // Light blue on blue at the top and left against dark grey on blue at the bottom and right makes
  // the panel look raised. The corners where the two shades meet, top right and bottom left, are
  // checked by character but not by colour.
  EXPECT_EQ(AttrAt(Menu, 49, 3), 0x19);
  EXPECT_EQ(AttrAt(Menu, 77, 9), 0x18);
  for (int column = 50; column <= 76; ++column) {
    EXPECT_EQ(CharAt(Menu, column, 3), 0xC4);
    EXPECT_EQ(AttrAt(Menu, column, 3), 0x19);
    EXPECT_EQ(CharAt(Menu, column, 9), 0xC4);
    EXPECT_EQ(AttrAt(Menu, column, 9), 0x18);
  }
  for (int row = 4; row <= 8; ++row) {
    EXPECT_EQ(CharAt(Menu, 49, row), 0xB3);
    EXPECT_EQ(AttrAt(Menu, 49, row), 0x19);
    EXPECT_EQ(CharAt(Menu, 77, row), 0xB3);
    EXPECT_EQ(AttrAt(Menu, 77, row), 0x18);
  }
}

TEST(MenuBox, PanelIsBlueWithABlueBlockShadowInColumn78) {
  for (int row = 3; row <= 9; ++row) {
    for (int column = 48; column <= 77; ++column)
      EXPECT_EQ(AttrAt(Menu, column, row) & 0xF0, 0x10) << "column " << column << " row " << row;
    // Column 48 is a blank margin in the panel's own blue, just left of the frame.
    EXPECT_EQ(CharAt(Menu, 48, row), ' ') << row;
    // A full block shows nothing but its foreground, so attribute 0x01 paints the cell entirely
    // blue although its background is black.
    EXPECT_EQ(CharAt(Menu, 78, row), 0xDB) << row;
    EXPECT_EQ(AttrAt(Menu, 78, row), 0x01) << row;
  }
}

TEST(MenuBox, InsideCellsBesideTheEntriesAreBlank) {
  // These are the lengths of the five menu entries. An entry starts in column 51, so the 24
  // characters on row 4 end in column 74 and columns 75 and 76 must be blank. Changing an entry's
  // wording means changing its number here.
  const int lengths[] = {24, 18, 23, 21, 25};
  for (int row = 4; row <= 8; ++row) {
    EXPECT_EQ(CharAt(Menu, 50, row), ' ');
    for (int column = 51 + lengths[row - 4]; column <= 76; ++column)
      EXPECT_EQ(CharAt(Menu, column, row), ' ') << "column " << column << " row " << row;
  }
}

// ---------------------------------------------------------------- the art, within its colours

struct ArtRegion {
  Image image;
  // Screen coordinates from 1, with both ends included.
  int left, top, right, bottom;
  std::string_view chars;  // code page 437 bytes allowed besides the blank
  // Foregrounds are compared for cells with a visible character, as a blank does not show its
  // foreground. Backgrounds hold the values of the attribute's high four bits, so a blinking cell
  // would count as colour 8 or above and fail.
  std::vector<uint8_t> foregrounds, backgrounds;
  // May be null. Cells for which it returns true are neither checked nor counted.
  bool (*skip)(int column, int row);
};

// True for the cells of the menu box, with its margin in column 48 and its shadow in column 78. As
// the skip function of the menu picture it takes them out of the check, leaving the art around the
// box.
bool OutsideMenuBox(int column, int row) { return column >= 48 && column <= 78 && row >= 3 && row <= 9; }
// The row is ignored because the emblem's columns are left out over the full height of the band; a
// second region with its own colours tests these columns.
bool InEmblem(int column, int) { return column >= 25 && column <= 55; }

// GoogleTest finds this overload through the type's namespace and uses it to describe the
// parameter; without it a failure would show the struct as raw bytes.
void PrintTo(const ArtRegion& art, std::ostream* os) {
  *os << ScreenImageTable[art.image].name << " columns " << art.left << "-" << art.right << " rows "
      << art.top << "-" << art.bottom;
}

class ArtTest : public ::testing::TestWithParam<ArtRegion> {};

TEST_P(ArtTest, UsesOnlyBlockGraphicsInItsColoursAndIsNotEmpty) {
  const ArtRegion& art = GetParam();
  int drawn = 0;
  for (int row = art.top; row <= art.bottom; ++row) {
    for (int column = art.left; column <= art.right; ++column) {
      if (art.skip && art.skip(column, row)) continue;
      uint8_t c = CharAt(art.image, column, row), a = AttrAt(art.image, column, row);
      auto has = [](const std::vector<uint8_t>& colours, int colour) {
        return std::find(colours.begin(), colours.end(), colour) != colours.end();
      };
      // A blank on a coloured background counts as drawn, because it shows as a solid cell of that
      // colour.
      if (c != ' ' || (a >> 4) != 0) ++drawn;
      if (c != ' ') {
        EXPECT_NE(art.chars.find(static_cast<char>(c)), std::string_view::npos)
            << "column " << column << " row " << row << " char " << int(c);
        EXPECT_TRUE(has(art.foregrounds, a & 0x0F))
            << "column " << column << " row " << row << " attr " << int(a);
      }
      // A blank on black passes even where black is not in the list. The "application" lettering
      // lists light grey alone, so empty cells around it are accepted, but a block character on
      // black is not.
      EXPECT_TRUE((c == ' ' && (a >> 4) == 0) || has(art.backgrounds, a >> 4))
          << "column " << column << " row " << row << " attr " << int(a);
    }
  }
  // The threshold is a quarter of the full rectangle, skipped cells included. For the closing band
  // that is 80 * 7 / 4 = 140 drawn cells, to be found among the 343 left once the emblem's 217 are
  // skipped.
  EXPECT_GT(drawn, (art.right - art.left + 1) * (art.bottom - art.top + 1) / 4);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, ArtTest,
    ::testing::Values(
        // The intro's bars: red and brown on black, red and magenta.
        ArtRegion{Intro, 1, 1, 8, 23, "░▒▓█"_cp437, {4, 6}, {0, 4, 5}, nullptr},
        ArtRegion{Intro, 72, 1, 80, 23, "░▒▓█"_cp437, {4, 6}, {0, 4, 5}, nullptr},
        // The logo: light cyan outlines, cyan bodies, light grey shadows.
        ArtRegion{Intro, 16, 2, 64, 10, "▀▄█"_cp437, {0x0B, 3, 7}, {0, 3, 7}, nullptr},
        // "application": white on light grey.
        ArtRegion{Intro, 11, 13, 69, 16, "▀▄█"_cp437, {0x0F}, {7}, nullptr},
        // The menu picture, around the box.
        ArtRegion{Menu, 1, 1, 80, 22, "░▒▓█▀▄"_cp437, {8, 6, 4, 0x0E, 1}, {0}, OutsideMenuBox},
        // The closing band: light blue on blue and on black, around the emblem.
        ArtRegion{ClosingTop, 1, 1, 80, 7, "░▒▓█"_cp437, {9}, {0, 1}, InEmblem},
        ArtRegion{ClosingTop, 25, 1, 55, 7, "░▒▓█▀▄"_cp437, {6, 0x0E, 9}, {0, 1, 6}, nullptr}));

// ---------------------------------------------------------------- the five form screens

struct FieldCells {
  // The length counts the cells to type in; the cell behind the last one must be blank as well,
  // which the field test checks separately.
  int column, row, length;
};

// Fields 1-7, 11-20 and 24-27, the same on every form.
constexpr FieldCells SharedFields[] = {
    {16, 2, 22},  {16, 3, 22},  {16, 4, 2},   {16, 5, 22}, {16, 6, 22}, {16, 7, 22}, {16, 8, 22},
    {5, 15, 33},  {5, 16, 33},  {5, 17, 33},  {43, 5, 36}, {43, 6, 36}, {43, 7, 36}, {52, 10, 27},
    {52, 11, 27}, {52, 12, 27}, {52, 13, 27}, {3, 20, 76}, {3, 21, 76}, {3, 22, 76}, {3, 23, 76},
};

struct FormLayout {
  Image image;
  // Starts in column 41 of row 2 and includes the placeholder that the date replaces.
  std::string_view title;
  // These follow from the title: in "KsL ANSi Application Form - MMM DD YY" the M's begin at index
  // 28, so the month is at 41 + 28 = 69, the day at 73 and the year at 76. A prefix one character
  // longer moves all three by one.
  int month, day, year;                   // first columns of the date cells
  std::array<std::string_view, 3> left;   // rows 10-12, from column 4
  std::array<std::string_view, 3> right;  // rows 15-17, from column 42; empty for the request
  std::string_view boardHeading;
  // One blank separates a label from its field, so the column follows from the label: "Years
  // drawing :" has 15 characters from column 4 and its field starts at 4 + 15 + 1 = 20. The
  // request form has one field on the right, on row 17, in place of three.
  std::vector<FieldCells> ownFields;  // fields 8-10 and 21-23
};

const FormLayout Forms[] = {
    {AnsiArtistForm,
     "KsL ANSi Application Form - MMM DD YY",
     69,
     73,
     76,
     {"Years drawing :", "Expert at     :", "Disaster at   :"},
     {"Logo's Drawn :", "ASCii Drawn  :", "ANSi Drawn   :"},
     "Are you a SysOp ?",
     {{20, 10, 18}, {20, 11, 18}, {20, 12, 18}, {57, 15, 22}, {57, 16, 22}, {57, 17, 22}}},
    {CoderForm,
     "KsL Coder Application Form - MMM DD YY",
     70,
     74,
     77,
     {"Years coding  :", "Expert at     :", "Disaster at   :"},
     {"Intro's done :", "Demo's done  :", "Others done  :"},
     "Are you a SysOp ?",
     {{20, 10, 18}, {20, 11, 18}, {20, 12, 18}, {57, 15, 22}, {57, 16, 22}, {57, 17, 22}}},
    {VgaArtistForm,
     "VGArtist Application Form  - MMM DD YY",
     70,
     74,
     77,
     {"Years drawing :", "Expert at     :", "Disaster at   :"},
     {"Logo's done  :", "Drawings done:", "Resolution ? :"},
     "Are you a SysOp ?",
     {{20, 10, 18}, {20, 11, 18}, {20, 12, 18}, {57, 15, 22}, {57, 16, 22}, {57, 17, 22}}},
    {DistSiteForm,
     "DistSite Application Form  - MMM DD YY",
     70,
     74,
     77,
     {"Years BBS'ing           :", "Do you pay for LD calls :", "Times you call out a day:"},
     {"WHQ for  :", "DiST for :", "Nets     :"},
     "Full info on your board :",
     {{30, 10, 8}, {30, 11, 8}, {30, 12, 8}, {53, 15, 26}, {53, 16, 26}, {53, 17, 26}}},
    {AnsiRequestForm,
     "KsL ANSi Request Form     - MMM DD YY",
     69,
     73,
     76,
     {"Logo (Y/N) :", "Drawing Y/N:", "Poem (Y/N) :"},
     {},
     "Are you a SysOp ?",
     {{17, 10, 1}, {17, 11, 1}, {17, 12, 1}, {41, 17, 38}}},
};

void PrintTo(const FormLayout& form, std::ostream* os) { *os << ScreenImageTable[form.image].name; }

class FormScreenTest : public ::testing::TestWithParam<FormLayout> {
 protected:
  Image image() const { return GetParam().image; }
  // The bullet argument is the column of the bullet, and 0 means that the label has none, as with
  // the numbered lines.
  void ExpectLabel(int bullet, int column, int row, std::string_view text) {
    if (bullet) {
      EXPECT_EQ(CharAt(image(), bullet, row), 0xFE) << "bullet row " << row;
      EXPECT_EQ(AttrAt(image(), bullet, row), 0x0E) << "bullet row " << row;
      // Covers the gap between bullet and label, which is the single cell 3 or 41 at the places
      // used here.
      ExpectBlank(image(), bullet + 1, column - 1, row, 0x0F);
    }
    ExpectRun({image(), column, row, text, LettersAndBlanks(text, 0x07, 0x0F)});
  }
};

std::string FormName(const ::testing::TestParamInfo<FormLayout>& info) {
  // The table name becomes part of the test name, so it may hold letters, digits and underscores
  // alone and has to differ from form to form.
  return ScreenImageTable[info.param.image].name;
}

TEST_P(FormScreenTest, TitleIsYellowWithThePlaceholderInTheDateCells) {
  const FormLayout& form = GetParam();
  ExpectRun({image(), 41, 2, form.title, {0x0E}});
  // The title run above already covers these characters. Repeating them at the date columns proves
  // that month, day and year in the layout point at the placeholder itself.
  ExpectRun({image(), form.month, 2, "MMM", {0x0E}});
  ExpectRun({image(), form.day, 2, "DD", {0x0E}});
  ExpectRun({image(), form.year, 2, "YY", {0x0E}});
  EXPECT_EQ(CharAt(image(), form.month + 3, 2), ' ');
  EXPECT_EQ(CharAt(image(), form.day + 2, 2), ' ');
  // The date cells are the ones the stamp writes: byte offsets into the image.
  EXPECT_EQ(OffsetOf(image(), form.month, 2), form.month == 69 ? 296 : 298);
  // The last cell of the year closes the range: with the month at column 69 the year's second
  // digit is at column 77, 160 + 76 * 2 = 312, and the forms whose month starts at 70 lie two
  // bytes further on.
  EXPECT_EQ(OffsetOf(image(), form.year + 1, 2), form.month == 69 ? 312 : 314);
}

TEST_P(FormScreenTest, SharedLabelsStandAtTheirPlaces) {
  const std::string_view left[] = {"Handle",  "Real Name", "Age",     "Voice Nr",
                                   "Country", "Modem BPS", "CPU Type"};
  for (int i = 0; i < 7; ++i) ExpectLabel(2, 4, 2 + i, left[i]);
  ExpectLabel(2, 4, 14, "Best Boards on (+ #, NUP, SysOp)");
  // The numbers stand where the bullets are on other rows, so these three labels have none.
  ExpectLabel(0, 2, 15, "1.");
  ExpectLabel(0, 2, 16, "2.");
  ExpectLabel(0, 2, 17, "3.");
  ExpectLabel(2, 4, 19, "Your Famous Last Words to the KeSTReL Staff :");
  ExpectLabel(40, 42, 4, "Group Affiliations (+ Task + How Long)");
  ExpectLabel(0, 40, 5, "1.");
  ExpectLabel(0, 40, 6, "2.");
  ExpectLabel(0, 40, 7, "3.");
  ExpectLabel(40, 42, 9, GetParam().boardHeading);
  const std::string_view board[] = {"Name    :", "Number  :", "NUP     :", "# Users :"};
  for (int i = 0; i < 4; ++i) ExpectLabel(40, 42, 10 + i, board[i]);
}

TEST_P(FormScreenTest, OwnLabelsStandAtTheirPlaces) {
  const FormLayout& form = GetParam();
  for (int i = 0; i < 3; ++i) ExpectLabel(2, 4, 10 + i, form.left[i]);
  if (form.image == AnsiRequestForm) {
    // The question runs over two rows, and its second line starts in the bullet column without a
    // bullet. Row 17 carries no label because the answer field takes it.
    ExpectLabel(40, 42, 15, "How do you pay ? (Money, Source Code,");
    ExpectLabel(0, 40, 16, "Art, Uploads, ... )");
  } else {
    for (int i = 0; i < 3; ++i) ExpectLabel(40, 42, 15 + i, form.right[i]);
  }
}

TEST_P(FormScreenTest, EveryFieldAndTheCellAfterItIsBlankWhite) {
  std::vector<FieldCells> fields(std::begin(SharedFields), std::end(SharedFields));
  fields.insert(fields.end(), GetParam().ownFields.begin(), GetParam().ownFields.end());
  for (const FieldCells& field : fields) {
    // Ending at column 78 at the latest leaves column 79 for the blank cell after the field, with
    // the frame in column 80 untouched.
    ASSERT_LE(field.column + field.length - 1, 78);
    // The end column is one past the field on purpose: a field at 16 of length 22 is checked
    // through column 38, right up to the divider in 39.
    ExpectBlank(image(), field.column, field.column + field.length, field.row, 0x0F);
  }
  // The four long lines are checked from frame to frame, which adds column 2 to the cells their
  // fields already cover.
  for (int row = 20; row <= 23; ++row) ExpectBlank(image(), 2, 79, row, 0x0F);
}

TEST_P(FormScreenTest, LabelsEndWhereBlankCellsRunUpToTheDivider) {
  // Each label row: from the cell after its label to column 38 (left) or 79 (right).
  const FormLayout& form = GetParam();
  auto runFrom = [&](int column, int row, int last) { ExpectBlank(image(), column, last, row, 0x0F); };
  // Lengths of the seven shared labels in the order of their rows, "Handle" to "CPU Type"; they
  // must change together with the texts in the test above.
  const int leftLengths[] = {6, 9, 3, 8, 7, 9, 8};
  for (int i = 0; i < 7; ++i) runFrom(4 + leftLengths[i], 2 + i, 38);
  for (int i = 0; i < 3; ++i) runFrom(4 + static_cast<int>(form.left[i].size()), 10 + i, 38);
  // 32 and, on the next line, 45 are the lengths of the two headings that start in column 4.
  runFrom(4 + 32, 14, 38);
  runFrom(4 + 45, 19, 79);
  runFrom(42 + static_cast<int>(form.boardHeading.size()), 9, 79);
  for (int row = 15; row <= 17; ++row) runFrom(4, row, 38);
  for (int row = 5; row <= 7; ++row) runFrom(42, row, 79);
  // The four board labels are 9 characters long from column 42, so the blanks begin at 51.
  for (int row = 10; row <= 13; ++row) runFrom(51, row, 79);
  if (form.image != AnsiRequestForm)
    for (int i = 0; i < 3; ++i) runFrom(42 + static_cast<int>(form.right[i].size()), 15 + i, 79);
  else {
    // The first line of the question has 37 characters from column 42 and leaves column 79 alone;
    // the second has 19 from column 40, so its blanks start at 59.
    runFrom(79, 15, 79);
    runFrom(59, 16, 79);
    runFrom(41, 17, 79);
  }
}

TEST_P(FormScreenTest, MagentaFrameDividerAndJunctions) {
  struct Expect {
    int column, row;
    uint8_t c;
  };
  // Single cells that the loops below do not produce. On the divider 0xC3 branches to the right,
  // 0xB4 to the left, and 0xC1 ends it on the line of row 18. Row 13 keeps a plain vertical line
  // there although the left separator runs up to it.
  std::vector<Expect> cells = {{1, 1, 0xDA},   {1, 24, 0xC0}, {80, 24, 0xD9}, {39, 8, 0xC3},
                               {39, 14, 0xC3}, {39, 9, 0xB4}, {39, 18, 0xC1}, {39, 13, 0xB3}};
  // The top edge stops at column 38 because the title box, in its own colour, takes columns 39 to
  // 80 of rows 1 to 3.
  for (int column = 2; column <= 38; ++column) {
    cells.push_back({column, 1, 0xC4});
    // The left half has its separators on rows 9, 13 and 18 and the right half on 8, 14 and 18,
    // which is why the divider needs separate junctions for the two sides.
    for (int row : {9, 13, 18}) cells.push_back({column, row, 0xC4});
  }
  for (int column = 2; column <= 79; ++column) cells.push_back({column, 24, 0xC4});
  for (int column = 40; column <= 78; ++column)
    for (int row : {8, 14, 18}) cells.push_back({column, row, 0xC4});
  // The last cell of the right separators is an ordinary hyphen rather than the line character
  // 0xC4, and the test pins that.
  for (int row : {8, 14, 18}) cells.push_back({79, row, '-'});
  for (int row = 2; row <= 23; ++row) cells.push_back({1, row, 0xB3});
  // The right edge starts below the title box, on row 4, while the left edge already starts on row
  // 2.
  for (int row = 4; row <= 23; ++row) cells.push_back({80, row, 0xB3});
  for (int row : {4, 5, 6, 7, 10, 11, 12, 15, 16, 17}) cells.push_back({39, row, 0xB3});
  for (const Expect& e : cells) {
    EXPECT_EQ(CharAt(image(), e.column, e.row), e.c) << "column " << e.column << " row " << e.row;
    EXPECT_EQ(AttrAt(image(), e.column, e.row), 0x05) << "column " << e.column << " row " << e.row;
  }
}

TEST_P(FormScreenTest, LightMagentaTitleBoxMixesSingleAndDoubleLinesOnTop) {
  // 0xD5 joins a double line to the right with a single line downwards, whereas the other three
  // corners are single throughout.
  EXPECT_EQ(CharAt(image(), 39, 1), 0xD5);
  EXPECT_EQ(CharAt(image(), 80, 1), 0xBF);
  EXPECT_EQ(CharAt(image(), 39, 2), 0xB3);
  EXPECT_EQ(CharAt(image(), 80, 2), 0xB3);
  EXPECT_EQ(CharAt(image(), 39, 3), 0xC0);
  EXPECT_EQ(CharAt(image(), 80, 3), 0xD9);
  // Where the top edge changes between single and double lines is left open; both kinds just have
  // to occur.
  int single = 0, twin = 0;
  for (int column = 40; column <= 79; ++column) {
    uint8_t top = CharAt(image(), column, 1);
    EXPECT_TRUE(top == 0xC4 || top == 0xCD) << column;
    (top == 0xC4 ? single : twin)++;
    EXPECT_EQ(CharAt(image(), column, 3), 0xC4) << column;
  }
  EXPECT_GT(single, 0);
  EXPECT_GT(twin, 0);
  for (int column = 39; column <= 80; ++column)
    for (int row : {1, 3}) EXPECT_EQ(AttrAt(image(), column, row), 0x0D) << column;
  EXPECT_EQ(AttrAt(image(), 39, 2), 0x0D);
  EXPECT_EQ(AttrAt(image(), 80, 2), 0x0D);
}

TEST_P(FormScreenTest, Row25IsBlank) { ExpectBlank(image(), 1, 80, 25, 0x0F); }

INSTANTIATE_TEST_SUITE_P(AllForms, FormScreenTest, ::testing::ValuesIn(Forms), FormName);

// ---------------------------------------------------------------- on the screen

class ShowImageTest : public ::testing::TestWithParam<int> {
 protected:
  // Every cell of the screen holds something no image has.
  void SetUp() override {
    ResetProgram();
    // 80 * 25 cells of two bytes make 4000. The fill has to follow ResetProgram, which leaves a
    // blank screen.
    for (uint16_t offset = 0; offset < 4000; offset += 2) {
      vpc::Poke(pc::ColourSegment, offset, 0xF7);
      vpc::Poke(pc::ColourSegment, offset + 1, 0x5A);
    }
  }
};

TEST_P(ShowImageTest, CoversExactlyItsRowsAndLeavesTheOthersUntouched) {
  const ScreenImageInfo& info = ScreenImageTable[GetParam()];
  // The offset is the image's place in video memory: an image starting on row 13 goes to 12 * 160
  // = 1920.
  EXPECT_EQ(info.offset, (info.firstRow - 1) * 160);
  EXPECT_EQ(info.size, (info.lastRow - info.firstRow + 1) * 160);
  ShowScreenImage(info.bytes, info.offset, info.size);
  for (int row = 1; row <= 25; ++row) {
    bool shown = row >= info.firstRow && row <= info.lastRow;
    for (int column = 1; column <= 80; ++column) {
      // Negative for rows above the image and past its end for rows below; the conditional
      // expressions read info.bytes only when the row is shown, so such an index is never used.
      int at = (row - info.firstRow) * 160 + (column - 1) * 2;
      // The comparison uses the live bytes rather than Stored, because those were the ones copied
      // and a form may carry a stamped date by now.
      EXPECT_EQ(vpc::CharAt(column, row), shown ? info.bytes[at] : 0xF7)
          << "column " << column << " row " << row;
      EXPECT_EQ(vpc::AttrAt(column, row), shown ? info.bytes[at + 1] : 0x5A)
          << "column " << column << " row " << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllImages, ShowImageTest, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(ScreenImageTable[info.param].name);
                         });

TEST(ShowImage, ClosingBlocksLandOnRows1To12And13To17) {
  ResetProgram();
  ShowScreenImage(ClosingScreenTop, 0, ClosingTopBytes);
  ShowScreenImage(ClosingScreenBottom, ClosingBottomOffset, ClosingBottomBytes);
  EXPECT_EQ(vpc::RowText(12), std::string(80, '\xCD'));
  EXPECT_EQ(vpc::RowText(13, 1, 6), "Upload");
  // Neither block reaches row 18, so it is as blank as ResetProgram left it.
  EXPECT_EQ(vpc::RowText(18), std::string(80, ' '));
}

TEST(ShowImage, IntroAndMenuFillTheWholeScreen) {
  ResetProgram();
  ShowIntroScreen();
  EXPECT_EQ(vpc::Page(), std::vector<uint8_t>(IntroScreen, IntroScreen + ScreenImageBytes));
  // There is no reset in between: the menu has to replace every cell of the intro by itself.
  ShowMenuScreen();
  EXPECT_EQ(vpc::Page(), std::vector<uint8_t>(MenuScreen, MenuScreen + ScreenImageBytes));
}

// ---------------------------------------------------------------- the BIN files

const char* const BinFiles[] = {"intro.bin",
                                "menu.bin",
                                "closing_top.bin",
                                "closing_bottom.bin",
                                "ansi_artist_form.bin",
                                "coder_form.bin",
                                "vga_artist_form.bin",
                                "dist_site_form.bin",
                                "ansi_request_form.bin"};

// Reads a little-endian number from its highest byte down: A0 0F 00 00 gives 0x0FA0, which is
// 4000. The size may be 4 at most, and the caller must make sure that the bytes exist.
uint32_t Little(const std::vector<uint8_t>& bytes, std::size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
  return value;
}

class BinFileTest : public ::testing::TestWithParam<int> {};

TEST_P(BinFileTest, HoldsTheImageThenAnEofByteAndABinaryTextSauceRecord) {
  const ScreenImageInfo& info = ScreenImageTable[GetParam()];
  std::ifstream in(std::string(TEST_SOURCE_DIR "/../src/app/screens/") + BinFiles[GetParam()],
                   std::ios::binary);
  ASSERT_TRUE(in) << BinFiles[GetParam()];
  // Stream buffer iterators deliver the raw bytes without skipping white space. The extra
  // parentheses keep the line from being read as a function declaration.
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An assertion rather than an expectation, since the fixed offsets below would otherwise index
  // past the end of a short file.
  ASSERT_EQ(file.size(), info.size + 1u + 128u);
  // Compared with the copies from program start, so a date stamped into a form by another test
  // cannot make this fail.
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + info.size), Stored[GetParam()]);
  EXPECT_EQ(file[info.size], 0x1A);
  // Start of the 128-byte record; the offsets added to r below are positions within it.
  const std::size_t r = info.size + 1;
  EXPECT_EQ(std::string(file.begin() + r, file.begin() + r + 7), "SAUCE00");
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(std::isdigit(file[r + 82 + i])) << "date " << i;
  // The date is eight digits with the year first, so the month is the fifth and sixth. With two
  // digits on both sides, comparing as text orders them like numbers.
  const std::string month(file.begin() + r + 86, file.begin() + r + 88);
  EXPECT_TRUE(month >= "01" && month <= "12") << month;
  // The size is that of the image alone, without the end-of-file byte and the record itself.
  EXPECT_EQ(Little(file, r + 90, 4), info.size);  // FileSize
  EXPECT_EQ(file[r + 94], 5);                     // DataType: BinaryText
  EXPECT_EQ(file[r + 95], 40);                    // FileType: half the width of 80 columns
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Little(file, r + 96 + 2 * i, 2), 0u) << "TInfo" << i + 1;
  EXPECT_EQ(file[r + 104], 0);         // no comment lines
  EXPECT_EQ(file[r + 105] & 0x01, 0);  // blink mode, as in DOS text mode
  // Title, author and group are text, blank-padded.
  for (std::size_t i = r + 7; i < r + 82; ++i) EXPECT_TRUE(file[i] >= 0x20 && file[i] < 0x7F) << i - r;
}

// The parameter picks the table entry, the stored copy and the file name together, so BinFiles
// must keep the order of ScreenImageTable.
INSTANTIATE_TEST_SUITE_P(AllImages, BinFileTest, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(ScreenImageTable[info.param].name);
                         });

}  // namespace
