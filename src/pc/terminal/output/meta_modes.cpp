// Alt as an ESC prefix while the program runs: the questions, the modes on, and the terminal's
// own settings back.
#include "pc/terminal/output/meta_modes.h"

namespace term {
namespace {

// Set (or set for good) stays set; anything else goes back to reset. A terminal that does not
// know a mode ignores either.
bool LeftOn(ModeSetting setting) {
  return setting == ModeSetting::Set || setting == ModeSetting::PermanentlySet;
}

}  // namespace

void MetaModesOn(MetaModes& modes, std::string& out) {
  if (!modes.asked)
    for (const MetaMode& mode : MetaModeTable) out += mode.ask;
  modes.asked = true;
  for (const MetaMode& mode : MetaModeTable) out += mode.on;
  modes.on = true;
}

std::string MetaModesBack(const MetaModes& modes) {
  std::string s;
  for (int i = 0; i < MetaModeCount; ++i)
    s += LeftOn(modes.found[i]) ? MetaModeTable[i].on : MetaModeTable[i].off;
  return s;
}

bool TakeModeReport(MetaModes& modes, uint16_t mode, uint8_t setting) {
  for (int i = 0; i < MetaModeCount; ++i)
    if (MetaModeTable[i].number == mode && setting <= static_cast<uint8_t>(ModeSetting::PermanentlyReset)) {
      modes.found[i] = static_cast<ModeSetting>(setting);
      return true;
    }
  return false;
}

}  // namespace term
