// The terminal's bell: a burst of refused keys rings it once, and it rings again only after
// a tenth of a second, however the refusals come (tones, the BIOS bell, or characters typed that
// the PC has no code for).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "pc/pc.h"
#include "pc/terminal/session/session.h"

namespace {

// The session's clock, stepped by the tests.
uint64_t clockMs = 0;
uint64_t TestClock() { return clockMs; }

int BellsPending() {
  const int bells =
      static_cast<int>(std::count(term::terminal.pending.begin(), term::terminal.pending.end(), '\a'));
  term::terminal.pending.clear();
  return bells;
}

void Tone() {
  pc::SpeakerOn(150);
  pc::SpeakerOff();
}

// A character typed that the PC has no code for (€ in a UTF-8 terminal).
void RefusedCharacter() {
  std::vector<term::InputEvent> events{{.kind = term::InputEvent::Refused}};
  term::TakeEvents(events);
}

// A terminal that has not rung yet, on a clock that stands still until a test moves it.
class BellClock : public ::testing::Test {
 protected:
  void SetUp() override {
    clockMs = 1'000'000;
    term::sessionClock = TestClock;
    term::terminal.pending.clear();
    term::terminal.toneOn = false;
    term::terminal.lastBellMs = 0;
    term::terminal.screen.notice = false;  // characters typed are taken
  }
  void TearDown() override { term::sessionClock = ClockMs; }
};

struct BurstCase {
  const char* name;
  std::function<void()> refusal;
};
void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

class BellTest : public BellClock, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(BellTest, ABurstRingsOnceAndAPauseRingsAgain) {
  const BurstCase& c = GetParam();
  for (int i = 0; i < 513; ++i) c.refusal();
  EXPECT_EQ(BellsPending(), 1) << "a paste of 513 refused keys";
  clockMs += 99;
  c.refusal();
  EXPECT_EQ(BellsPending(), 0) << "99 ms after the first ring";
  clockMs += 1;
  c.refusal();
  c.refusal();
  EXPECT_EQ(BellsPending(), 1) << "100 ms after the first ring";
}

INSTANTIATE_TEST_SUITE_P(Refusals, BellTest,
                         ::testing::Values(BurstCase{"Tones", Tone}, BurstCase{"BiosBells", pc::Bell},
                                           BurstCase{"Both",
                                                     [] {
                                                       Tone();
                                                       pc::Bell();
                                                     }},
                                           BurstCase{"RefusedCharacters", RefusedCharacter},
                                           BurstCase{"TonesAndRefusedCharacters",
                                                     [] {
                                                       Tone();
                                                       RefusedCharacter();
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tone that goes on sounds one bell, as before.
TEST_F(BellClock, AToneRingsOnceWhileItSounds) {
  pc::SpeakerOn(150);
  clockMs += 110;
  pc::SpeakerOn(150);
  pc::SpeakerOff();
  EXPECT_EQ(BellsPending(), 1);
}

}  // namespace
