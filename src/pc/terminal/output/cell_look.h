// How one cell of the text page looks on the terminal: its rendition in each mode, the
// character drawn for it (stand-ins included) and the swapped cell under the mouse pointer.
#pragma once

#include <cstdint>

#include "pc/terminal/output/render_mode.h"

namespace term {

// The graphic rendition a cell is drawn with, in terminal terms.
struct Rendition {
  uint8_t foreground = 7;  // 0-15, PC colour numbers
  uint8_t background = 0;  // 0-7; 8-15 only for a full block drawn as a blank (FullBlockAsBlank)
                           // in 256 or direct colours
  bool blink = false, bold = false, underline = false, reverse = false;
  bool dim = false;  // half-bright, the monochrome look of dark grey
  bool operator==(const Rendition&) const = default;
};

// What one cell is to look like.
struct CellLook {
  uint8_t shown = ' ';  // the character drawn
  Rendition rendition;
  // Shows its background only (no underline, no reverse): drawn in any foreground and
  // dimness, and an erase draws it just as well.
  bool blank = false;
  // A blank that is drawn in any brightness too: in colour, where brightness is part of the
  // foreground it does not show. In the monochrome look bold is a font, which a terminal may
  // fake by drawing each glyph twice a pixel apart: a blank drawn bold beside a block glyph
  // would keep the pixel that spills over. There a blank is drawn neither bold nor blinking.
  bool anyBold = false;
  uint32_t packed = 0;  // what the terminal shows, packed: a blank without its foreground
};

// The look of a cell of character and attribute; underPointer: the mouse pointer is on it.
CellLook LookOf(uint8_t character, uint8_t attribute, bool underPointer, const RenderMode& mode);

// The attribute of the cell under the mouse pointer: foreground and background swapped.
uint8_t PointerAttribute(uint8_t attribute);

// A full block (DBh) is a blank in its foreground colour: drawn so, as a blank on that colour,
// it fills its cell in every terminal and font (where a font's glyph falls short of the cell's
// edges, the art would show a grid of gaps). On UTF-8 terminals in 256 or direct colours,
// where a background takes any of the 16; in the 16 colours only for the eight dark ones (a
// bright background, SGR 100-107, shows dark on the Linux console). Not where it blinks (only
// its foreground would), not in the monochrome look, not on a code page 437 terminal, whose
// font fills the cell and whose backgrounds are the eight dark colours.
bool FullBlockAsBlank(uint8_t character, uint8_t attribute, const RenderMode& mode);

// The rendition of a cell attribute in a mode, and the character actually drawn for a cell.
Rendition RenditionOf(uint8_t attribute, const RenderMode& mode);
uint8_t ShownCharacter(uint8_t character, uint8_t attribute, const RenderMode& mode);

// The byte drawn for a character on a code page 437 terminal: the character itself, or a
// printable stand-in of a similar look for a control code (00h-1Fh, 7Fh) and for FFh (telnet's
// IAC). With controlGlyphs only the codes that CTerm obeys get one (NUL, BEL, BS, HT, LF, CR,
// ESC); the others go as they are and show their glyphs.
uint8_t Cp437StandIn(uint8_t character, bool controlGlyphs = false);

}  // namespace term
