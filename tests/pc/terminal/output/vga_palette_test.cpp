// The 256-colour palette entries that stand in for the VGA colours.
#include "pc/terminal/output/vga_palette.h"

#include <gtest/gtest.h>

namespace {

TEST(Palette256, NearestEntryToEveryVgaColour) {
  // Black to white in PC order: brown AA5500h is 130 (AF5F00h), light grey 248 (A8A8A8h), dark
  // grey 240 (585858h); black and white are the cube's, not the terminal's own 0 and 15.
  constexpr uint8_t Expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(term::Palette256[i], Expected[i]) << i;
}

TEST(Palette256, CubeAndGreyRamp) {
  EXPECT_EQ(term::XtermColour(16), 0x000000u);
  EXPECT_EQ(term::XtermColour(130), 0xAF5F00u);
  EXPECT_EQ(term::XtermColour(231), 0xFFFFFFu);
  EXPECT_EQ(term::XtermColour(232), 0x080808u);
  EXPECT_EQ(term::XtermColour(255), 0xEEEEEEu);
}

}  // namespace
