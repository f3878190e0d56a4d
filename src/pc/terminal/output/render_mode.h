// What the terminal takes, as the renderer's three parts need to know it: its character set,
// its colours and the sequences it obeys beyond the ANSI-BBS ones.
#pragma once

#include <cstdint>

#include "pc/video_ram.h"

namespace term {

enum class Charset : uint8_t { Utf8, Cp437 };
enum class Colours : uint8_t { TrueColour, Palette256, Sixteen, Monochrome };

// Built by name (designated initialisers): its switches are too many to be told apart by place.
struct RenderMode {
  Charset charset = Charset::Utf8;
  Colours colours = Colours::Sixteen;  // TrueColour and Palette256 on UTF-8 terminals only
  bool cursorShapes = false;           // the terminal takes DECSCUSR
  // Erasing fills in the current background (code page 437 terminals; terminfo's bce): a run
  // of blanks to the end of a line may go as ESC[K, and with ECH anywhere as ESC[nX.
  bool eraseLine = false;
  bool eraseCharacters = false;
  // A code page 437 terminal that shows the glyphs of the control codes it does not obey
  // (CTerm, SyncTERM's terminal, says so when asked); others get a stand-in for every one.
  bool controlGlyphs = false;
  bool ambiguousWide = false;  // a UTF-8 terminal that draws East Asian ambiguous glyphs wide
  bool dim = false;            // the terminal shows half-bright text (SGR 2)
  // Bold, dim, underline, blink and reverse go off only by a reset (SGR 0), as on a VT100 and
  // an ANSI-BBS terminal, which know no SGR 22, 24, 25 or 27; code page 437 terminals always.
  bool offByReset = false;
  bool operator==(const RenderMode&) const = default;
};

// The page the renderer draws is the adapter's text page.
inline constexpr int Columns = pc::ScreenColumns;
inline constexpr int Rows = pc::ScreenRows;
inline constexpr int Cells = Columns * Rows;
// The fewest rows the page is shown on (see row_mapping.h); below them stands the notice of a
// terminal too small.
inline constexpr int MinimumRows = 22;

}  // namespace term
