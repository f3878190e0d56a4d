// Asking the terminal how many colours it shows, where terminfo may say too few (TERM=xterm has
// 8): which terminal answers which question, and what an answer says.
#pragma once

#include <cstdint>
#include <string_view>

namespace term {

// What an answer says the terminal shows beyond the 16 ANSI colours.
enum class ColourDepth : uint8_t { Unknown, Palette256, Direct };

// Which terminal answers which question, and what it then gets under TERM=xterm. Rows marked
// "rec." are what the terminal itself answered at its defaults under X (tests/e2e/answers/,
// replayed by tests/e2e/recorded_answers.sh); the others are from its documents (replayed as
// data by tests/e2e/colour_answers.sh):
//
//   terminal    XTGETTCAP colors  RGB, Tc            OSC 4;130;?              gets
//   xterm 379   -                 -                  rgb:afaf/5f5f/0000 ST    256 colours   rec.
//   urxvt 9.30  -                 -                  the same, bare ESC end   256 colours   rec.
//   mlterm 3.9  256               0+r, no name       rgb:afaf/5f5f/0000 ST    256 colours   rec.
//   PuTTY 0.78  - (shown as text) - (shown as text)  rgb:afaf/5f5f/0000 BEL   256 colours   rec.
//   kitty       256               Tc (its terminfo)  rgb:afaf/5f5f/0000       direct colour
//   foot        256               Tc (its terminfo)  rgb:afaf/5f5f/0000       direct colour
//   WezTerm     256               as its terminfo    rgb:afaf/5f5f/0000       256 at least
//   VTE         -                 -                  rgb:afaf/5f5f/0000       256 colours
//   alacritty   -                 -                  rgb:afaf/5f5f/0000       256 colours
//   tmux        -                 -                  only for entries set     terminfo's
//   libvterm    -                 -                  -                        terminfo's
//   pyte        -                 -                  -                        terminfo's
//
// xterm answers XTGETTCAP only with its allowTcapOps resource on, which Debian's xterm 379 has
// off (with "XTerm*allowTcapOps: true" it answers colors=256): TERM=xterm gets the palette's
// brown, AFh 5Fh 00h, not VGA's. kitty, alacritty and VTE set COLORTERM=truecolor, which gives
// direct colour before anything is asked. A terminal ignores a question it does not know (pyte
// shows a DCS as text, on the screen the program then clears). GNU screen hands a DCS to the
// terminal it runs in, whose answer would not be screen's own: under TERM=screen nothing is
// asked.

// The questions themselves are in the sequence table (sequence::AskColours and the others).

// What the body of a DCS answer (between ESC P and ST) or of an OSC answer (between ESC ] and
// ST or BEL) says; Unknown for anything else.
ColourDepth DepthOfDcs(std::string_view body);
ColourDepth DepthOfOsc(std::string_view body);

}  // namespace term
