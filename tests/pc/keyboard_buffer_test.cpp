// The keyboard buffer: keys beyond its bound are dropped, an extended key's pair stays whole.
#include "pc/keyboard_buffer.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
