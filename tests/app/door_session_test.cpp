// A board's caller: the starting answers of the first form, and the caller's time running out
// wherever the program waits for a key.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/screen_images.h"
#include "common/cell_offset.h"
#include "forms/application_record.h"
#include "support/program.h"
#include "support/scratch_directory.h"

namespace {

class DoorSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    scratch_.emplace("ksldoor.");
  }
  void TearDown() override { scratch_.reset(); }
  static std::string AppFile() {
    std::ifstream in("KSL.APP", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::optional<ScratchDirectory> scratch_;
};

TEST_F(DoorSessionTest, TheCallersNamesStartTheFirstFormAndCanBeEdited) {
  GiveStartingAnswers(
      "Sp\x84"
      "ceDog",
      "Hans M\x94ller of the very long surname");
  std::vector<std::string> pages;
  vpc::OnKeyRead([&] { pages.push_back(vpc::RowText(2, 16, 37) + "|" + vpc::RowText(3, 16, 37)); });
  // Field 1 as the board wrote it; field 2 with two letters taken back.
  vpc::PushKeys("x1\r\b\b\r");
  for (int field = 3; field <= 27; ++field) vpc::PushKeys("\r");
  vpc::PushKeys("\r\x1b");
  RunResult result = RunWholeProgram();
  ASSERT_TRUE(result.halted);
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(pages[2],
            "Sp\x84"
            "ceDog              |                      ");  // field 1 shown
  std::string file = AppFile();
  EXPECT_NE(file.find("Handle          : Sp\x84"
                      "ceDog\r\n"),
            std::string::npos);
  EXPECT_NE(file.find("Real Name       : Hans M\x94ller of the v\r\n"), std::string::npos);
}

// Where the time runs out, and what the caller sees: the closing screens over the user's
// screen, the cursor shown at the end, exit 0, and no report of a form left unsaved.
TEST_F(DoorSessionTest, TimeOutEndsAsAQuitDoesWhereverTheProgramWaits) {
  struct Case {
    const char* where;
    std::string keys;
  } cases[] = {
      {"at the intro prompt", ""},
      {"in the menu", "x"},
      {"in a field", "x2zeu"},
      {"on a last-words line", "x2" + std::string(23, '\r') + "last"},
      {"in the confirmation window", "x2" + std::string(27, '\r')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ResetProgram();
    std::vector<std::vector<uint8_t>> atSleep;
    vpc::OnSleep([&](uint16_t) { atSleep.push_back(vpc::Page()); });
    vpc::PushKeys(c.keys);
    vpc::PushTimeUp();
    vpc::PushKeys("\r\r\r\x1b");  // keys after the end are never read
    RunResult result = RunWholeProgram();
    ASSERT_TRUE(result.halted);
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_EQ(atSleep.size(), 2u);
    EXPECT_EQ(std::memcmp(atSleep[1].data(), ClosingScreenTop, 12 * 160), 0);
    EXPECT_EQ(std::memcmp(atSleep[1].data() + 12 * 160, ClosingScreenBottom, 5 * 160), 0);
    // Rows 18-25 are the user's screen again, the confirmation window's rows too.
    for (int row = 18; row <= 25; ++row) EXPECT_EQ(vpc::RowText(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(vpc::CursorVisible());
    EXPECT_EQ(vpc::KeysLeft(), 4u);
    EXPECT_EQ(AppFile().find("Handle"), std::string::npos);
  }
}

}  // namespace
