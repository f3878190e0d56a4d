// Turns the visible text page into the bytes that bring a terminal up to date with it: only
// the cells that changed, the fewest cursor moves and attribute changes. Pure: no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace term {

enum class Charset : uint8_t { Utf8, Cp437 };
enum class Colours : uint8_t { TrueColour, Sixteen, Monochrome };

struct RenderMode {
  Charset charset = Charset::Utf8;
  Colours colours = Colours::Sixteen;  // TrueColour is used on UTF-8 terminals only
  bool cursorShapes = false;           // the terminal takes DECSCUSR
  // Erasing fills in the current background (code page 437 terminals; terminfo's bce): a run
  // of blanks to the end of a line may go as ESC[K, and with ECH anywhere as ESC[nX.
  bool eraseLine = false;
  bool eraseCharacters = false;
};

inline constexpr int Columns = 80;
inline constexpr int Rows = 25;
inline constexpr int Cells = Columns * Rows;

// The cell the terminal PC fills video memory with at power-on. It shows as a blank, but in
// the program's own output it does not occur, so where it is found again the user's screen is
// back and the terminal's own content stays.
inline constexpr uint8_t UserCellChar = 0x00;
inline constexpr uint8_t UserCellAttribute = 0x07;

// The graphic rendition a cell is drawn with, in terminal terms.
struct Rendition {
  uint8_t foreground = 7;  // 0-15, PC colour numbers
  uint8_t background = 0;  // 0-7
  bool blink = false, bold = false, underline = false, reverse = false;
  bool operator==(const Rendition&) const = default;
};

// What the terminal shows, as far as the renderer knows.
struct TerminalState {
  std::array<uint32_t, Cells> cells{};  // the drawn character and rendition, packed
  std::array<bool, Cells> known{};
  int cursorColumn = -1, cursorRow = -1;  // 0-based; -1: unknown
  int cursorVisible = -1;                 // -1: unknown
  bool renditionKnown = false;
  Rendition rendition;
  bool shapeSet = false;
};

// One frame to show.
struct Frame {
  const uint8_t* page = nullptr;        // 80 x 25 cells, character then attribute
  int cursorColumn = 0, cursorRow = 0;  // 0-based; on the user's screen also beyond 80 x 25
  bool cursorVisible = false;
  int pointerColumn = -1, pointerRow = -1;  // the mouse pointer's cell, or -1 when hidden
  bool keepUserCells = false;               // cells holding the user's-screen cell are not drawn
  bool eraseToLineEnd = false;              // ESC[K may be used: column 80 is the terminal's last one (or
                                            // what lies beyond it is blank anyway)
  bool eraseScreen = false;                 // ESC[2J may be used: nothing beyond 80 x 25 is to stay
};

// Forgets everything the terminal shows (after a clear, a resize, a return from a stop).
void Forget(TerminalState& state);

// Appends to out the bytes that make the terminal show frame, and updates state.
void Render(TerminalState& state, const Frame& frame, const RenderMode& mode, std::string& out);

// The attribute of the cell under the mouse pointer: foreground and background swapped.
uint8_t PointerAttribute(uint8_t attribute);

// The rendition of a cell attribute in a mode, and the character actually drawn for a cell.
Rendition RenditionOf(uint8_t attribute, const RenderMode& mode);
uint8_t ShownCharacter(uint8_t character, uint8_t attribute, const RenderMode& mode);

// The byte drawn for a character on a code page 437 terminal: the character itself, or a
// printable stand-in for the bytes that such terminals obey as controls.
uint8_t Cp437StandIn(uint8_t character);

// The one-line notice shown while the terminal is smaller than 80 x 25.
void RenderTooSmall(TerminalState& state, int columns, int rows, std::string& out);

}  // namespace term
