// What the environment and terminfo say about the terminal: colours, erasing, the locale's
// character set, the Esc delay. (Whether it speaks UTF-8 is asked of the terminal itself:
// see probe.h.)
#pragma once

#include <string>

#include "pc/terminal/input/colour_answers.h"
#include "pc/terminal/output/renderer.h"
#include "pc/terminal/output/sequence_table.h"

namespace term {

// Monochrome when NO_COLOR is set or terminfo knows fewer than 8 colours; 24-bit colour on a
// UTF-8 terminal whose COLORTERM says truecolor or 24bit; the 256-colour palette on a UTF-8
// terminal that terminfo gives that many; else the 16 colours.
Colours ChooseColours(bool utf8, int fd);
// The colours a UTF-8 terminal gets where it has said how many it shows: more than terminfo's
// choice, never fewer, and none where the look is monochrome.
Colours WithAnsweredColours(Colours chosen, ColourDepth answered, bool utf8);
// What the start-up probe asks besides (see colour_answers.h): about the direct colour where
// terminfo gives 256 colours, also about the palette where it gives fewer; nothing where that
// cannot give more (monochrome, COLORTERM's direct colour) or under GNU screen.
std::string ColourQuestions(int fd);
bool LocaleIsUtf8();
// ESCDELAY in milliseconds, as other terminal programs take it; 25 when unset or invalid.
unsigned EscapeDelay();
// What terminfo and the environment say of a terminal that its render mode is made of.
struct ModeFacts {
  Colours colours = Colours::Sixteen;  // ChooseColours
  bool cursorShapes = false;           // TakesCursorShapes
  bool dim = false;                    // TakesDim
  bool endsSingly = true;              // EndsAttributesSingly
  bool backgroundErase = false;        // terminfo's bce: erasing fills in the current background
  bool eraseCharacters = false;        // terminfo's ech
};
ModeFacts LookUpModeFacts(bool utf8, int fd);
// The render mode of a terminal in its character set, from its facts and the colours it has
// said it shows; pure. Code page 437 terminals erase as ANSI.SYS does, in the current attribute.
RenderMode ComposeRenderMode(bool utf8, bool ambiguousWide, const ModeFacts& facts, ColourDepth answered);
// What a UTF-8 terminal gets beyond cells and colours follows its terminfo entry: cursor shapes
// (Ss), an alternate screen (smcup), mouse reporting (kmous or XM). A terminal that terminfo
// does not know but that answered the probe is taken for an xterm-like one and gets all three;
// a code page 437 caller gets none. Under GNU screen no mouse (see UnderGnuScreen).
bool TakesCursorShapes(bool utf8, int fd = 1);
bool HasAlternateScreen(bool utf8, int fd);
bool ReportsMouse(bool utf8, int fd);
// Whether cells can be drawn at all: not on a terminal whose terminfo has no cursor addressing
// (TERM=dumb), nor on one that answered no probe under a TERM that terminfo does not know.
bool AddressesCursor(bool answered, int fd);
// Whether terminfo knows the terminal ($TERM) at all.
bool KnownToTerminfo(int fd);
// Whether terminfo gives the terminal half-bright text (SGR 2).
bool TakesDim(int fd);
// Whether SGR 22, 24, 25 and 27 end single attributes: as terminfo's rmul says (VT220 and
// later), or where terminfo does not know the terminal; not on a VT100 or ANSI.SYS entry.
bool EndsAttributesSingly(int fd);
// The sequences of the terminal's kind: terminfo's alternate screen where its entry has one
// (both ways), xterm's for a UTF-8 terminal that terminfo does not know.
SequenceTable ChooseSequences(bool utf8, int fd);
// OSC 12 and 112 for the cursor's colour: UTF-8 terminals other than the Linux console, which
// would print them.
bool TakesCursorColour(bool utf8);

}  // namespace term
