// The harness terminal takes the program's output as a terminal does wherever a read ends: a
// character written in two pieces shows whole (the kernel passes a long write on in pieces of
// 2 kB, so a read of a frame may end inside a character).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pty/vterm_pty.h"

namespace {

// Reads until the program has written at least size bytes, for up to 10 s.
bool ReadUntil(vtpty::Terminal& t, std::size_t size) {
  const long end = vtpty::NowMs() + 10000;
  while (t.raw.size() < size && vtpty::NowMs() < end)
    if (!vtpty::Run(t, 100)) break;
  return t.raw.size() >= size;
}

// bytes as an argument of the shell's printf.
std::string Octal(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03o", c);
    text += escape;
  }
  return text;
}

TEST(VtermReads, CharacterCutBetweenReadsShowsWhole) {
  struct Case {
    std::string first, second;
    char32_t glyph;
  };
  const Case cases[] = {
      {"ab\xE2\x96", "\x91\x1B[2C|", U'\u2591'},  // cut after two bytes, an escape next
      {"ab\xE2", "\x96\x91 |", U'\u2591'},        // cut after the first byte
      {"ab\xE2\x96\x91\xE2", "\x96\x91|", U'\u2591'},
      {"ab\xF0\x9F\x98", "\x80 |", U'\U0001F600'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Octal(c.first) + " | " + Octal(c.second));
    vtpty::Terminal t;
    vtpty::Options options;
    options.errorFile = "-";
    // Each piece waits for a line from the terminal, so the two come in separate reads.
    const std::string script =
        "stty -echo; printf '" + Octal(c.first) + "'; read x; printf '" + Octal(c.second) + "'; read x";
    ASSERT_TRUE(vtpty::Start(t, options, {"sh", "-c", script}));
    ASSERT_TRUE(ReadUntil(t, c.first.size()));
    vtpty::Type(t, "\n");
    ASSERT_TRUE(ReadUntil(t, c.first.size() + c.second.size()));
    const std::string row = vtpty::RowText(t, 0);
    EXPECT_EQ(vtpty::Shown(t, 0, 2).glyph, c.glyph) << row;
    EXPECT_EQ(row.find("\xEF\xBF\xBD"), std::string::npos) << row;
    EXPECT_NE(row.find('|'), std::string::npos) << row;
    vtpty::Stop(t);
  }
}

}  // namespace
