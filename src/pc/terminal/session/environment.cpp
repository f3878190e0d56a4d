// Environment and terminfo look-ups about the terminal.
#include "pc/terminal/session/environment.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/terminal/session/terminfo.h"

namespace term {

Colours ChooseColours(bool utf8, int fd) {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && noColour[0] != '\0') return Colours::Monochrome;
  TerminfoFacts facts = TerminfoLookUp(fd);
  if (facts.known && facts.colours < 8) return Colours::Monochrome;
  const char* colourTerm = std::getenv("COLORTERM");
  if (utf8 && colourTerm != nullptr &&
      (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0))
    return Colours::TrueColour;
  if (utf8 && facts.colours >= 256) return Colours::Palette256;
  return Colours::Sixteen;
}

Colours WithAnsweredColours(Colours chosen, ColourDepth answered, bool utf8) {
  if (!utf8 || chosen == Colours::Monochrome) return chosen;
  if (answered == ColourDepth::Direct) return Colours::TrueColour;
  if (answered == ColourDepth::Palette256 && chosen == Colours::Sixteen) return Colours::Palette256;
  return chosen;
}

std::string ColourQuestions(int fd) {
  const char* name = std::getenv("TERM");
  if (name != nullptr && std::strncmp(name, "screen", 6) == 0) return {};
  switch (ChooseColours(true, fd)) {
    case Colours::Sixteen:
      return std::string(sequence::AskColours) + std::string(sequence::AskDirectColour) +
             std::string(sequence::AskPaletteEntry);
    case Colours::Palette256: return std::string(sequence::AskDirectColour);
    default: return {};
  }
}

bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') continue;
    std::string v(value);
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
  }
  return false;
}

unsigned EscapeDelay() {
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr || value[0] == '\0') return 25;
  char* end = nullptr;
  long ms = std::strtol(value, &end, 10);
  return *end == '\0' && ms >= 0 && ms <= 10000 ? static_cast<unsigned>(ms) : 25;
}

void ChooseErasing(RenderMode& mode, int fd) {
  // Code page 437 terminals erase as ANSI.SYS does, in the current attribute.
  if (mode.charset == Charset::Cp437) {
    mode.eraseLine = true;
    mode.eraseCharacters = false;
    return;
  }
  TerminfoFacts facts = TerminfoLookUp(fd);
  mode.eraseLine = facts.backgroundErase;
  mode.eraseCharacters = facts.backgroundErase && facts.eraseCharacters;
}

bool TakesCursorShapes(bool utf8, int fd) {
  TerminfoFacts facts = TerminfoLookUp(fd);
  return utf8 && (!facts.known || facts.cursorShapes);
}

bool HasAlternateScreen(bool utf8, int fd) {
  TerminfoFacts facts = TerminfoLookUp(fd);
  return utf8 && (!facts.known || facts.alternateScreen);
}

bool ReportsMouse(bool utf8, int fd) {
  TerminfoFacts facts = TerminfoLookUp(fd);
  return utf8 && (!facts.known || facts.mouse);
}

bool AddressesCursor(bool answered, int fd) {
  TerminfoFacts facts = TerminfoLookUp(fd);
  return facts.known ? facts.cursorAddressing : answered;
}

bool KnownToTerminfo(int fd) { return TerminfoLookUp(fd).known; }

bool TakesDim(int fd) { return TerminfoLookUp(fd).dim; }

bool EndsAttributesSingly(int fd) {
  TerminfoFacts facts = TerminfoLookUp(fd);
  return !facts.known || facts.singleOff;
}

SequenceTable ChooseSequences(bool utf8, int fd) {
  SequenceTable table;
  TerminfoFacts facts = TerminfoLookUp(fd);
  if (utf8 && !facts.smcup.empty() && !facts.rmcup.empty()) {
    table.enterAlternate = facts.smcup;
    table.leaveAlternate = facts.rmcup;
  }
  return table;
}

bool TakesCursorColour(bool utf8) {
  const char* name = std::getenv("TERM");
  return utf8 && !(name != nullptr && std::strncmp(name, "linux", 5) == 0);
}

}  // namespace term
