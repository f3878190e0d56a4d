// The terminal modes the renderer's tests draw in: the terminals the program meets most.
#pragma once

#include "pc/terminal/render_mode.h"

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
// An xterm-like terminal with background erase: ESC[K and ECH may be used.
inline constexpr RenderMode Utf8Erasing{Charset::Utf8, Colours::Sixteen, false, true, true};

}  // namespace modes
