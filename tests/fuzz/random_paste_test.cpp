// A mebibyte of random keys typed into a field on the virtual PC: the program takes them all,
// still answers keys afterwards, and KSL.APP holds only whole reports.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/screen_images.h"
#include "fuzz/report_shape.h"
#include "support/program.h"
#include "support/scratch_directory.h"

namespace {

TEST(RandomPaste, AMebibyteInAFieldLeavesWholeReportsAndAProgramThatAnswers) {
  ResetProgram();
  ScratchDirectory scratch("kslpaste.");

  vpc::PushKeys("x2");  // field 1 of the coder form
  std::mt19937 random(20050505);
  for (int i = 0; i < (1 << 20); ++i) {
    // Every code but Esc, the one key that ends the program from the menu, where the
    // Enters in the paste keep bringing it back.
    uint8_t code = static_cast<uint8_t>(random());
    vpc::PushKey(code == 27 ? 'e' : code);
  }
  vpc::PushKeys(std::string(40, '\r'));  // the field loop, the confirmation: the menu again
  RunResult result = RunWholeProgram();
  ASSERT_TRUE(result.scriptEnded);
  EXPECT_EQ(vpc::Page(), std::vector<uint8_t>(MenuScreen, MenuScreen + ScreenImageBytes));

  vpc::PushKeys("\x1b");
  result = RunGuarded([] { RunMainMenu(); });
  EXPECT_TRUE(QuitRequested);
  EXPECT_EQ(vpc::KeysLeft(), 0u);

  std::ifstream in("KSL.APP", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::size_t reports = 0;
  EXPECT_EQ(ReportShapeFault(text, reports), "");
  EXPECT_GE(reports, 1u);
}

}  // namespace
