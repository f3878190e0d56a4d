// The polling loops' wait: it starts on the second poll in a row without new input, never while
// a key waits in the keyboard buffer, and new input puts it off again.
#include "pc/terminal/input/quiet_polls.h"

#include <gtest/gtest.h>

namespace {

using term::OnlyInputCanAnswer;
using term::QuietPolls;

TEST(QuietPolls, TheSecondPollInARowWithoutNewInputWaits) {
  QuietPolls polls;
  EXPECT_FALSE(OnlyInputCanAnswer(polls, 1, false));  // finds a key taken
  EXPECT_FALSE(OnlyInputCanAnswer(polls, 1, false));
  EXPECT_TRUE(OnlyInputCanAnswer(polls, 1, false));
  EXPECT_TRUE(OnlyInputCanAnswer(polls, 1, false));
}

TEST(QuietPolls, NoPollWaitsWhileAKeyWaitsInTheBuffer) {
  QuietPolls polls;
  for (int i = 0; i < 3; ++i) OnlyInputCanAnswer(polls, 0, false);
  // A burst typed ahead that the loop ignores key by key: however long it lasts, no wait.
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(OnlyInputCanAnswer(polls, 7, true)) << i;
  // The buffer empty: the count starts again from the last key.
  EXPECT_FALSE(OnlyInputCanAnswer(polls, 7, false));
  EXPECT_FALSE(OnlyInputCanAnswer(polls, 7, false));
  EXPECT_TRUE(OnlyInputCanAnswer(polls, 7, false));
}

TEST(QuietPolls, NewInputPutsTheWaitOff) {
  QuietPolls polls;
  for (int i = 0; i < 3; ++i) OnlyInputCanAnswer(polls, 0, false);
  EXPECT_FALSE(OnlyInputCanAnswer(polls, 1, false));  // a mouse report came
  EXPECT_FALSE(OnlyInputCanAnswer(polls, 1, false));
  EXPECT_TRUE(OnlyInputCanAnswer(polls, 1, false));
}

}  // namespace
