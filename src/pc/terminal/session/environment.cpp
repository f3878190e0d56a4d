// Environment and terminfo look-ups about the terminal.
#include "pc/terminal/session/environment.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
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

ModeFacts LookUpModeFacts(bool utf8, int fd) {
  TerminfoFacts terminfo = TerminfoLookUp(fd);
  ModeFacts facts;
  facts.colours = ChooseColours(utf8, fd);
  facts.cursorShapes = TakesCursorShapes(utf8, fd);
  facts.dim = TakesDim(fd);
  facts.endsSingly = EndsAttributesSingly(fd);
  facts.backgroundErase = terminfo.backgroundErase;
  facts.eraseCharacters = terminfo.eraseCharacters;
  return facts;
}

RenderMode ComposeRenderMode(bool utf8, bool ambiguousWide, const ModeFacts& facts, ColourDepth answered) {
  return RenderMode{
      .charset = utf8 ? Charset::Utf8 : Charset::Cp437,
      .colours = WithAnsweredColours(facts.colours, answered, utf8),
      .cursorShapes = facts.cursorShapes,
      .eraseLine = !utf8 || facts.backgroundErase,
      .eraseCharacters = utf8 && facts.backgroundErase && facts.eraseCharacters,
      .ambiguousWide = utf8 && ambiguousWide,
      .dim = facts.dim,
      .offByReset = !facts.endsSingly,
  };
}

bool TakesCursorShapes(bool utf8, int fd) {
  TerminfoFacts facts = TerminfoLookUp(fd);
  return utf8 && (!facts.known || facts.cursorShapes);
}

bool HasAlternateScreen(bool utf8, int fd) {
  TerminfoFacts facts = TerminfoLookUp(fd);
  return utf8 && (!facts.known || facts.alternateScreen);
}

// Which multiplexer runs the program, where both have set their variables (one runs in the
// other): the nearest of their processes among its ancestors; screen where that cannot be told.
bool NearestMultiplexerIsScreen() {
  long pid = getppid();
  for (int depth = 0; depth < 64 && pid > 1; ++depth) {
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (stat == nullptr) return true;
    char name[64] = {};
    long parent = 0;
    int got = std::fscanf(stat, "%*d (%63[^)]) %*c %ld", name, &parent);
    std::fclose(stat);
    if (got != 2) return true;
    if (std::strncmp(name, "screen", 6) == 0 || std::strncmp(name, "SCREEN", 6) == 0) return true;
    if (std::strncmp(name, "tmux", 4) == 0) return false;
    pid = parent;
  }
  return true;
}

// GNU screen (4.9) holds a lone Esc back while any mouse mode is on (X10, 1000, 1002, 1003),
// in case a mouse report follows, and sends it only with the next key: Esc then reads as Alt
// and that key. So under screen the mouse is not asked for. screen sets STY in its windows,
// tmux sets TMUX in its panes; a socket's caller is in neither.
bool UnderGnuScreen(int fd) {
  const char* sty = std::getenv("STY");
  const char* tmux = std::getenv("TMUX");
  if (sty == nullptr || sty[0] == '\0' || !isatty(fd)) return false;
  return tmux == nullptr || tmux[0] == '\0' || NearestMultiplexerIsScreen();
}

bool ReportsMouse(bool utf8, int fd) {
  TerminfoFacts facts = TerminfoLookUp(fd);
  return utf8 && (!facts.known || facts.mouse) && !UnderGnuScreen(fd);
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
