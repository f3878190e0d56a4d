// The terminal modes the renderer's tests draw in: the terminals the program meets most.
#pragma once

#include <ostream>
#include <utility>

#include "pc/terminal/output/render_mode.h"

namespace term {

// A mode as a failing test names it: "UTF-8, 16 colours, eraseLine".
inline void PrintTo(const RenderMode& mode, std::ostream* os) {
  static constexpr const char* ColourNames[] = {"true colour", "256 colours", "16 colours", "monochrome"};
  *os << (mode.charset == Charset::Utf8 ? "UTF-8" : "CP437") << ", "
      << ColourNames[static_cast<int>(mode.colours)];
  const std::pair<bool, const char*> switches[] = {{mode.cursorShapes, "cursorShapes"},
                                                   {mode.eraseLine, "eraseLine"},
                                                   {mode.eraseCharacters, "eraseCharacters"},
                                                   {mode.controlGlyphs, "controlGlyphs"},
                                                   {mode.ambiguousWide, "ambiguousWide"},
                                                   {mode.dim, "dim"},
                                                   {mode.offByReset, "offByReset"}};
  for (const auto& [on, name] : switches)
    if (on) *os << ", " << name;
}

}  // namespace term

namespace modes {

using term::Charset;
using term::Colours;
using term::RenderMode;

inline constexpr RenderMode Utf8Sixteen{.charset = Charset::Utf8, .colours = Colours::Sixteen};
inline constexpr RenderMode Utf8True{
    .charset = Charset::Utf8, .colours = Colours::TrueColour, .cursorShapes = true};
inline constexpr RenderMode Cp437{.charset = Charset::Cp437, .colours = Colours::Sixteen};
// SyncTERM's CTerm: shows the glyphs of the control codes it does not obey.
inline constexpr RenderMode Cp437CTerm{
    .charset = Charset::Cp437, .colours = Colours::Sixteen, .controlGlyphs = true};
inline constexpr RenderMode Utf8Mono{.charset = Charset::Utf8, .colours = Colours::Monochrome};
// A VT100: no colours, and no SGR 22, 24, 25 or 27 to end a single attribute.
inline constexpr RenderMode Vt100{
    .charset = Charset::Utf8, .colours = Colours::Monochrome, .offByReset = true};
// xterm and urxvt with a *-256color TERM, and no COLORTERM.
inline constexpr RenderMode Utf8Palette256{
    .charset = Charset::Utf8, .colours = Colours::Palette256, .cursorShapes = true};
// A terminal set to draw East Asian ambiguous glyphs two columns wide.
inline constexpr RenderMode Utf8Wide{.charset = Charset::Utf8, .ambiguousWide = true};
// NO_COLOR on a terminal whose terminfo has dim.
inline constexpr RenderMode Utf8MonoDim{
    .charset = Charset::Utf8, .colours = Colours::Monochrome, .dim = true};
// An xterm-like terminal with background erase: ESC[K and ECH may be used.
inline constexpr RenderMode Utf8Erasing{
    .charset = Charset::Utf8, .colours = Colours::Sixteen, .eraseLine = true, .eraseCharacters = true};

}  // namespace modes
