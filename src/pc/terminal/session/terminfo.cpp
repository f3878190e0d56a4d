// Asks terminfo about the terminal named by $TERM.
#include "pc/terminal/session/terminfo.h"

#include <term.h>

#include <cstdlib>
#include <string>

namespace {

bool HasString(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// A string without parameters as it is written; empty where the entry has none, or where it
// asks for padding ($<ms>), which only tputs would turn into a wait.
std::string PlainString(const char* name) {
  if (!HasString(name)) return {};
  std::string value = tigetstr(const_cast<char*>(name));
  return value.find("$<") == std::string::npos ? value : std::string();
}

TerminfoFacts ReadTerminfo(int fd) {
  TerminfoFacts facts;
  int error = 0;
  if (setupterm(nullptr, fd, &error) != 0) return facts;  // 0 is OK
  facts.known = true;
  int colours = tigetnum(const_cast<char*>("colors"));
  facts.colours = colours < 0 ? 0 : colours;
  facts.backgroundErase = tigetflag(const_cast<char*>("bce")) > 0;
  facts.eraseCharacters = HasString("ech");
  facts.alternateScreen = HasString("smcup");
  facts.smcup = PlainString("smcup");
  facts.rmcup = PlainString("rmcup");
  facts.cursorAddressing = HasString("cup");
  // XM is the extended name for xterm's mouse modes; kmous the key a mouse report starts as.
  facts.mouse = HasString("kmous") || HasString("XM");
  facts.cursorShapes = HasString("Ss");
  facts.dim = HasString("dim");
  // Where underline ends by its own code (ESC[24m), so do bold, blink and reverse (22, 25,
  // 27): VT220 and later. A VT100 or ANSI.SYS entry ends it by a reset (ESC[m).
  char* rmul = tigetstr(const_cast<char*>("rmul"));
  facts.singleOff =
      rmul != nullptr && rmul != reinterpret_cast<char*>(-1) && std::string(rmul).rfind("\x1b[24m", 0) == 0;
  del_curterm(cur_term);
  return facts;
}

}  // namespace

// Several choices at start-up ask about the same entry: it is read from disk once a $TERM.
TerminfoFacts TerminfoLookUp(int fd) {
  static std::string readFor;
  static bool read = false;
  static TerminfoFacts facts;
  const char* name = std::getenv("TERM");
  if (name == nullptr) return TerminfoFacts{};
  if (!read || readFor != name) {
    facts = ReadTerminfo(fd);
    readFor = name;
    read = true;
  }
  return facts;
}
