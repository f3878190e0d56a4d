// Every escape sequence that the terminal PC sends besides the renderer's cells, in one table:
// terminfo's strings where the terminal's entry has them, fixed ANSI ones where it has none
// (and for code page 437 callers, whose TERM says nothing about their terminal).
#pragma once

#include <string>
#include <string_view>

namespace term {

namespace sequence {
inline constexpr std::string_view ResetRendition = "\x1b[0m";
inline constexpr std::string_view ClearScreen = "\x1b[2J";
inline constexpr std::string_view Home = "\x1b[H";
inline constexpr std::string_view AutowrapOff = "\x1b[?7l";
inline constexpr std::string_view AutowrapOn = "\x1b[?7h";
inline constexpr std::string_view ShowCursor = "\x1b[?25h";
inline constexpr std::string_view HideCursor = "\x1b[?25l";
inline constexpr std::string_view EraseToLineEnd = "\x1b[K";
// The alternate screen of a terminal that terminfo does not know (xterm's).
inline constexpr std::string_view EnterAlternate = "\x1b[?1049h";
inline constexpr std::string_view LeaveAlternate = "\x1b[?1049l";
// Button presses, drags and motion, in SGR coordinates; turned off in the opposite order.
inline constexpr std::string_view MouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
inline constexpr std::string_view MouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
inline constexpr std::string_view UnderlineCursor = "\x1b[3 q";  // blinking underline, the adapter's
inline constexpr std::string_view DefaultCursorShape = "\x1b[0 q";
// The cursor's light grey, as the adapter draws it on the program's black, and the terminal's own.
inline constexpr std::string_view CursorColour = "\x1b]12;rgb:aa/aa/aa\x07";
inline constexpr std::string_view CursorColourReset = "\x1b]112\x07";
// Alt sent as an ESC prefix: xterm's metaSendsEscape (1036) and altSendsEscape (1039), each on,
// off, and the question what it is (DECRQM).
inline constexpr std::string_view MetaSendsEscapeOn = "\x1b[?1036h";
inline constexpr std::string_view MetaSendsEscapeOff = "\x1b[?1036l";
inline constexpr std::string_view AskMetaSendsEscape = "\x1b[?1036$p";
inline constexpr std::string_view AltSendsEscapeOn = "\x1b[?1039h";
inline constexpr std::string_view AltSendsEscapeOff = "\x1b[?1039l";
inline constexpr std::string_view AskAltSendsEscape = "\x1b[?1039$p";
inline constexpr std::string_view AskCursorPosition = "\x1b[6n";
inline constexpr std::string_view AskDeviceAttributes = "\x1b[c";
// How many colours the terminal shows (see colour_answers.h), asked with the start-up probe.
// XTGETTCAP (DCS + q, names in hex), one name a question: xterm stops at the first name it does
// not know. "colors" is terminfo's number of colours, "RGB" ncurses' direct colour, "Tc" tmux's.
inline constexpr std::string_view AskColours = "\x1bP+q636f6c6f7273\x1b\\";
inline constexpr std::string_view AskDirectColour = "\x1bP+q524742\x1b\\\x1bP+q5463\x1b\\";
// The palette entry that brown is drawn in where there are 256 colours: a terminal with only
// 16 entries does not answer for it.
inline constexpr std::string_view AskPaletteEntry = "\x1b]4;130;?\x1b\\";

// A cursor position (CUP), 1-based: to the first column of a row, or to a column of it.
inline std::string CursorTo(int row) { return "\x1b[" + std::to_string(row) + "H"; }
inline std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}
}  // namespace sequence

// The sequences that depend on the terminal, chosen once its kind is known.
struct SequenceTable {
  std::string enterAlternate{sequence::EnterAlternate};  // terminfo's smcup
  std::string leaveAlternate{sequence::LeaveAlternate};  // terminfo's rmcup
};

}  // namespace term
