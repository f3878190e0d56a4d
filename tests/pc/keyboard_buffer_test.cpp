// The keyboard buffer: keys beyond its bound are dropped, an extended key's pair stays whole.
#include "pc/keyboard_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Type(pc::KeyboardBuffer& keyboard, std::initializer_list<uint8_t> codes) {
  for (uint8_t code : codes) pc::TypeKey(keyboard, code);
}

TEST(KeyboardBuffer, KeysBeyondTheBufferAreDroppedAndExtendedKeysStayWhole) {
  pc::KeyboardBuffer keyboard;
  for (std::size_t i = 0; i + 1 < pc::TypeAheadLimit; ++i) pc::TypeKey(keyboard, 'a');
  ASSERT_EQ(keyboard.codes.size(), pc::TypeAheadLimit - 1);

  Type(keyboard, {0, 0x48, 'b', 0, 0x50});  // no room for both codes of the arrow: both dropped
  ASSERT_EQ(keyboard.codes.size(), pc::TypeAheadLimit);
  EXPECT_EQ(keyboard.codes.back(), 'b');

  pc::TakeKey(keyboard);
  pc::TakeKey(keyboard);
  Type(keyboard, {0, 0x4B, 'c'});  // room again: the pair goes in whole, the letter is dropped
  ASSERT_EQ(keyboard.codes.size(), pc::TypeAheadLimit);
  EXPECT_EQ(keyboard.codes[pc::TypeAheadLimit - 2], 0);
  EXPECT_EQ(keyboard.codes[pc::TypeAheadLimit - 1], 0x4B);
}

TEST(KeyboardBuffer, CodesComeOutInTheOrderTyped) {
  pc::KeyboardBuffer keyboard;
  EXPECT_FALSE(pc::KeyBuffered(keyboard));
  Type(keyboard, {'x', 0, 0x3B, 13});
  std::string out;
  while (pc::KeyBuffered(keyboard)) out += static_cast<char>(pc::TakeKey(keyboard));
  EXPECT_EQ(out, std::string("x\0\x3B\r", 4));
}

// Keys the program cannot see are dropped whole: an extended key whose first code went in keeps
// its second, one whose first was dropped loses it.
TEST(KeyboardBuffer, DroppedKeysGoWholeAndAnExtendedKeyStaysAPair) {
  struct Case {
    const char* name;
    std::vector<uint8_t> typed, dropped;
    std::string left;
  };
  const Case cases[] = {
      {"plain keys", {'a'}, {'b', 'c'}, "a"},
      {"second code of a key typed", {'a', 0}, {0x48, 'x'}, std::string("a\0\x48", 3)},
      {"a whole extended key dropped", {'a'}, {0, 0x48}, "a"},
  };
  for (const Case& c : cases) {
    pc::KeyboardBuffer keyboard;
    for (uint8_t code : c.typed) pc::TypeKey(keyboard, code);
    for (uint8_t code : c.dropped) pc::DropKey(keyboard, code);
    pc::TypeKey(keyboard, 'z');  // what comes after is typed as ever
    std::string out;
    while (pc::KeyBuffered(keyboard)) out += static_cast<char>(pc::TakeKey(keyboard));
    EXPECT_EQ(out, c.left + "z") << c.name;
  }
}

// Keys typed during a wait are dropped after it, an extended key's second code with its first.
TEST(KeyboardBuffer, KeysAfterTheKeptOnesAreDroppedWithTheSecondCodeStillToCome) {
  pc::KeyboardBuffer keyboard;
  Type(keyboard, {'a', 'b'});
  const std::size_t kept = pc::KeysBuffered(keyboard);
  Type(keyboard, {'c', 0});
  pc::DropKeysAfter(keyboard, kept);
  Type(keyboard, {0x48, 'd'});  // the arrow's scan code, then a key after the wait
  std::string out;
  while (pc::KeyBuffered(keyboard)) out += static_cast<char>(pc::TakeKey(keyboard));
  EXPECT_EQ(out, "abd");
}

}  // namespace
