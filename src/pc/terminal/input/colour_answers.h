// Asking the terminal how many colours it shows, where terminfo may say too few (TERM=xterm has
// 8): which terminal answers which question, and what an answer says.
#pragma once

#include <cstdint>
#include <string_view>

namespace term {

// What an answer says the terminal shows beyond the 16 ANSI colours.
enum class ColourDepth : uint8_t { Unknown, Palette256, Direct };

// Which terminal answers which question, by its documented replies (the tests replay them as
// data, see tests/e2e/colour_answers.sh), and what it then gets under TERM=xterm:
//
//   terminal    XTGETTCAP colors  XTGETTCAP RGB, Tc         OSC 4;130;?     gets
//   xterm       256               RGB, with direct colour   rgb:afaf/5f5f/0000  direct colour
//   kitty       256               Tc (its terminfo's)       rgb:afaf/5f5f/0000  direct colour
//   foot        256               Tc (its terminfo's)       rgb:afaf/5f5f/0000  direct colour
//   WezTerm     256               as its terminfo has them  rgb:afaf/5f5f/0000  256 colours at least
//   VTE         -                 -                         rgb:afaf/5f5f/0000  256 colours
//   alacritty   -                 -                         rgb:afaf/5f5f/0000  256 colours
//   PuTTY       -                 -                         rgb:afaf/5f5f/0000  256 colours
//   tmux        -                 -                         only for entries set  terminfo's choice
//   libvterm    -                 -                         -               terminfo's choice
//   pyte        -                 -                         -               terminfo's choice
//
// A terminal ignores a question it does not know (pyte shows a DCS as text, on the screen the
// program then clears). GNU screen hands a DCS to the terminal it runs in, whose answer would
// not be screen's own: under TERM=screen nothing is asked.

// The questions themselves are in the sequence table (sequence::AskColours and the others).

// What the body of a DCS answer (between ESC P and ST) or of an OSC answer (between ESC ] and
// ST or BEL) says; Unknown for anything else.
ColourDepth DepthOfDcs(std::string_view body);
ColourDepth DepthOfOsc(std::string_view body);

}  // namespace term
