// Alt as an ESC prefix while the program runs: the terminal's meta modes asked, turned on and
// given back as the terminal said. Pure: the bytes come from what the terminal answered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/terminal/output/sequence_table.h"

namespace term {

// xterm sends Alt with a key as that key's character with the eighth bit set unless its
// metaSendsEscape (1036) or, where Alt is not Meta, altSendsEscape (1039) is on; the program
// turns both on, so that Alt+x arrives as ESC x. tmux sends ESC x anyway, ignores both modes
// and does not answer DECRQM; VTE has 1036 on from the start and says so.
struct MetaMode {
  uint16_t number;
  std::string_view ask, on, off;
};
inline constexpr MetaMode MetaModeTable[] = {
    {1036, sequence::AskMetaSendsEscape, sequence::MetaSendsEscapeOn, sequence::MetaSendsEscapeOff},
    {1039, sequence::AskAltSendsEscape, sequence::AltSendsEscapeOn, sequence::AltSendsEscapeOff},
};
inline constexpr int MetaModeCount = sizeof MetaModeTable / sizeof MetaModeTable[0];

// A DECRQM answer's setting of a mode (ESC [ ? mode ; setting $ y).
enum class ModeSetting : uint8_t {
  NotRecognised = 0,
  Set = 1,
  Reset = 2,
  PermanentlySet = 3,
  PermanentlyReset = 4,
  Unanswered = 255,  // no answer (yet), as from tmux
};

struct MetaModes {
  bool asked = false;  // the settings were asked for (once, the first time the modes went on)
  bool on = false;     // the program has turned the modes on: the way out gives them back
  ModeSetting found[MetaModeCount] = {ModeSetting::Unanswered, ModeSetting::Unanswered};
};

// Turns the modes on, asking first what they were where that was not asked yet.
void MetaModesOn(MetaModes& modes, std::string& out);
// Each mode back as the terminal reported it; where it did not say, reset (xterm's default).
std::string MetaModesBack(const MetaModes& modes);
// Takes a DECRQM answer; false when it is not about a meta mode.
bool TakeModeReport(MetaModes& modes, uint16_t mode, uint8_t setting);

}  // namespace term
