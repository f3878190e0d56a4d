#include "forms/field_colour.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/program.h"

namespace {

TEST(FieldColour, EveryCodeByItsClass) {
  constexpr std::string_view darkGrey = "aeiou13579";
  for (int code = 0; code < 256; ++code) {
    char c = static_cast<char>(code);
    uint8_t expected = code >= 'A' && code <= 'Z' ? 3 : darkGrey.find(c) != std::string_view::npos ? 8 : 7;
    EXPECT_EQ(FieldColour(c), expected) << "code " << code;
  }
}

TEST(RefusalBeep, Is150HzFor25Ms) {
  ResetProgram();
  RefusalBeep();
  ASSERT_EQ(vpc::Tones().size(), 1u);
  EXPECT_EQ(vpc::Tones()[0].hertz, 150);
  EXPECT_EQ(vpc::Tones()[0].durationMs, 25u);
  EXPECT_EQ(vpc::Log().back(), "notone");
}

// The next key already waits: the tone is cut short at once, and the key is left for its reader.
TEST(RefusalBeep, IsCutShortByAKeyThatWaits) {
  ResetProgram();
  vpc::PushKeys("x");
  RefusalBeep();
  ASSERT_EQ(vpc::Tones().size(), 1u);
  EXPECT_EQ(vpc::Tones()[0].hertz, 150);
  EXPECT_EQ(vpc::Tones()[0].durationMs, 0u);
  EXPECT_EQ(vpc::NowMs(), 0u);
  EXPECT_EQ(vpc::KeysLeft(), 1u);
}

}  // namespace
