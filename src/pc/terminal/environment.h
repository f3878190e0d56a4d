// What the environment and terminfo say about the terminal: colours, erasing, the locale's
// character set, the Esc delay. (Whether it speaks UTF-8 is asked of the terminal itself:
// see probe.h.)
#pragma once

#include "pc/terminal/renderer.h"

namespace term {

// Monochrome when NO_COLOR is set or terminfo knows fewer than 8 colours; 24-bit colour on a
// UTF-8 terminal whose COLORTERM says truecolor or 24bit; else the 16 colours.
Colours ChooseColours(bool utf8, int fd);
bool LocaleIsUtf8();
// ESCDELAY in milliseconds, as other terminal programs take it; 25 when unset or invalid.
unsigned EscapeDelay();
// Whether runs of blanks may be erased rather than written (see RenderMode).
void ChooseErasing(RenderMode& mode, int fd);
// DECSCUSR cursor shapes: UTF-8 terminals other than the Linux console.
bool TakesCursorShapes(bool utf8);

}  // namespace term
