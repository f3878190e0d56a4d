// The terminal's bell: a burst of refused keys rings it once, and it rings again only after
// a tenth of a second, however the refusals come (tones or the BIOS bell).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "pc/pc.h"
#include "pc/terminal/session/session.h"

namespace {

int BellsPending() {
  const int bells =
      static_cast<int>(std::count(term::terminal.pending.begin(), term::terminal.pending.end(), '\a'));
  term::terminal.pending.clear();
  return bells;
}

// A terminal that has not rung yet.
void Fresh() {
  term::terminal.pending.clear();
  term::terminal.toneOn = false;
  term::terminal.lastBellMs = 0;
}

void Tone() {
  pc::SpeakerOn(150);
  pc::SpeakerOff();
}

struct BurstCase {
  const char* name;
  std::function<void()> refusal;
};

class BellTest : public ::testing::TestWithParam<BurstCase> {};

TEST_P(BellTest, ABurstRingsOnceAndAPauseRingsAgain) {
  const BurstCase& c = GetParam();
  Fresh();
  for (int i = 0; i < 513; ++i) c.refusal();
  EXPECT_EQ(BellsPending(), 1) << "a paste of 513 refused keys";
  ::usleep(110 * 1000);
  c.refusal();
  c.refusal();
  EXPECT_EQ(BellsPending(), 1) << "after a pause of 110 ms";
}

INSTANTIATE_TEST_SUITE_P(Refusals, BellTest,
                         ::testing::Values(BurstCase{"Tones", Tone}, BurstCase{"BiosBells", pc::Bell},
                                           BurstCase{"Both",
                                                     [] {
                                                       Tone();
                                                       pc::Bell();
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tone that goes on sounds one bell, as before.
TEST(BellTest, AToneRingsOnceWhileItSounds) {
  Fresh();
  pc::SpeakerOn(150);
  ::usleep(110 * 1000);
  pc::SpeakerOn(150);
  pc::SpeakerOff();
  EXPECT_EQ(BellsPending(), 1);
}

}  // namespace
