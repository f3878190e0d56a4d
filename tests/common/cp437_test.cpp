// Code page 437 and UTF-8: every glyph goes out as UTF-8 and comes back as the same byte.
#include "common/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp437, EveryGlyphSurvivesUtf8AndBack) {
  for (int byte = 0x01; byte < 0x100; ++byte) {
    std::string utf8;
    cp437::AppendUtf8(utf8, cp437::ToUnicode[byte]);
    std::size_t i = 0;
    char32_t c = cp437::DecodeUtf8(utf8, i);
    ASSERT_EQ(i, utf8.size()) << "byte " << byte;
    EXPECT_EQ(cp437::FromUnicode(c), byte) << "byte " << byte;
  }
}

TEST(Cp437, Utf8FormsOfEveryLength) {
  struct {
    char32_t c;
    const char* utf8;
  } cases[] = {{U'A', "A"}, {U'é', "\xC3\xA9"}, {U'░', "\xE2\x96\x91"}, {U'\U0001F600', "\xF0\x9F\x98\x80"}};
  for (const auto& c : cases) {
    std::string out;
    cp437::AppendUtf8(out, c.c);
    EXPECT_EQ(out, c.utf8);
  }
}

}  // namespace
