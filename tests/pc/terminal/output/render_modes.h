// The terminal modes the renderer's tests draw in: the terminals the program meets most.
#pragma once

#include "pc/terminal/output/render_mode.h"

namespace modes {

using term::Charset;
using term::Colours;
using term::RenderMode;

inline constexpr RenderMode Utf8Sixteen{Charset::Utf8, Colours::Sixteen, false};
inline constexpr RenderMode Utf8True{Charset::Utf8, Colours::TrueColour, true};
inline constexpr RenderMode Cp437{Charset::Cp437, Colours::Sixteen, false};
// SyncTERM's CTerm: shows the glyphs of the control codes it does not obey.
inline constexpr RenderMode Cp437CTerm{Charset::Cp437, Colours::Sixteen, false, false, false, true};
inline constexpr RenderMode Utf8Mono{Charset::Utf8, Colours::Monochrome, false};
// A VT100: no colours, and no SGR 22, 24, 25 or 27 to end a single attribute.
inline constexpr RenderMode Vt100{
    Charset::Utf8, Colours::Monochrome, false, false, false, false, false, false, true};
// xterm and urxvt with a *-256color TERM, and no COLORTERM.
inline constexpr RenderMode Utf8Palette256{Charset::Utf8, Colours::Palette256, true};
// A terminal set to draw East Asian ambiguous glyphs two columns wide.
inline constexpr RenderMode Utf8Wide{.charset = Charset::Utf8, .ambiguousWide = true};
// NO_COLOR on a terminal whose terminfo has dim.
inline constexpr RenderMode Utf8MonoDim{
    .charset = Charset::Utf8, .colours = Colours::Monochrome, .dim = true};
// An xterm-like terminal with background erase: ESC[K and ECH may be used.
inline constexpr RenderMode Utf8Erasing{Charset::Utf8, Colours::Sixteen, false, true, true};

}  // namespace modes
