#include <gtest/gtest.h>

#include "pc/terminal/session.h"

namespace {

std::vector<term::InputEvent> Keys(std::initializer_list<uint8_t> codes) {
  std::vector<term::InputEvent> events;
  for (uint8_t code : codes) events.push_back({term::InputEvent::Key, code, 0, 0, 0});
  return events;
}

TEST(TypeAhead, KeysBeyondTheBufferAreDroppedAndExtendedKeysStayWhole) {
  term::terminal.keys.clear();
  std::vector<term::InputEvent> events;
  for (int i = 0; i < 511; ++i) events.push_back({term::InputEvent::Key, 'a', 0, 0, 0});
  term::TakeEvents(events);
  ASSERT_EQ(term::terminal.keys.size(), 511u);

  events = Keys({0, 0x48, 'b', 0, 0x50});  // no room for both codes of the arrow: both dropped
  term::TakeEvents(events);
  ASSERT_EQ(term::terminal.keys.size(), 512u);
  EXPECT_EQ(term::terminal.keys.back(), 'b');

  term::terminal.keys.pop_front();
  term::terminal.keys.pop_front();
  events = Keys({0, 0x4B, 'c'});  // room again: the pair goes in whole, the letter is dropped
  term::TakeEvents(events);
  ASSERT_EQ(term::terminal.keys.size(), 512u);
  EXPECT_EQ(term::terminal.keys[510], 0);
  EXPECT_EQ(term::terminal.keys[511], 0x4B);
  term::terminal.keys.clear();
}

}  // namespace
