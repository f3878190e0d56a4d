// The stand-in table: lines and corners as ASCII, blocks and shades as the nearest narrow
// block or shade (reversed where that gives the very look), letters and signs as the ASCII
// character they look like.
#include "pc/terminal/output/narrow_stand_ins.h"

#include <array>

#include "common/cp437.h"

namespace term {
namespace {

struct StandIn {
  uint8_t character;
  char32_t glyph;
  bool reverse = false;
};

constexpr StandIn StandIns[] = {
    // Signs and arrows among the control glyphs.
    {0x03, U'v'},
    {0x05, U'%'},
    {0x06, U'^'},
    {0x07, U'∙'},
    {0x09, U'o'},
    {0x0B, U'o'},
    {0x0C, U'+'},
    {0x0D, U'♫'},
    {0x12, U'↨'},
    {0x14, U'P'},
    {0x15, U'S'},
    {0x18, U'^'},
    {0x19, U'v'},
    {0x1A, U'>'},
    {0x1B, U'<'},
    {0x1C, U'L'},
    {0x1D, U'-'},
    {0x1E, U'^'},
    {0x1F, U'v'},
    // Accented letters and signs.
    {0x81, U'u'},
    {0x82, U'e'},
    {0x85, U'a'},
    {0x88, U'e'},
    {0x8A, U'e'},
    {0x8D, U'i'},
    {0x91, U'a'},
    {0x92, U'A'},
    {0x95, U'o'},
    {0x97, U'u'},
    {0xA0, U'a'},
    {0xA1, U'i'},
    {0xA2, U'o'},
    {0xA3, U'u'},
    {0xA6, U'a'},
    {0xA7, U'o'},
    {0xA8, U'?'},
    {0xAB, U'/'},
    {0xAC, U'/'},
    {0xAD, U'i'},
    // Shades: the light shade is narrow; the dark one is the light one reversed.
    {0xB1, U'░'},
    {0xB2, U'░', true},
    // Lines: single and double verticals and horizontals, every corner, tee and cross a plus.
    {0xB3, U'|'},
    {0xB4, U'+'},
    {0xB5, U'+'},
    {0xB6, U'+'},
    {0xB7, U'+'},
    {0xB8, U'+'},
    {0xB9, U'+'},
    {0xBA, U'|'},
    {0xBB, U'+'},
    {0xBC, U'+'},
    {0xBD, U'+'},
    {0xBE, U'+'},
    {0xBF, U'+'},
    {0xC0, U'+'},
    {0xC1, U'+'},
    {0xC2, U'+'},
    {0xC3, U'+'},
    {0xC4, U'-'},
    {0xC5, U'+'},
    {0xC6, U'+'},
    {0xC7, U'+'},
    {0xC8, U'+'},
    {0xC9, U'+'},
    {0xCA, U'+'},
    {0xCB, U'+'},
    {0xCC, U'+'},
    {0xCD, U'='},
    {0xCE, U'+'},
    {0xCF, U'+'},
    {0xD0, U'+'},
    {0xD1, U'+'},
    {0xD2, U'+'},
    {0xD3, U'+'},
    {0xD4, U'+'},
    {0xD5, U'+'},
    {0xD6, U'+'},
    {0xD7, U'+'},
    {0xD8, U'+'},
    {0xD9, U'+'},
    {0xDA, U'+'},
    // Blocks: the full block is a reversed blank and the left half the right half reversed, both
    // exact; the upper and lower halves are the narrow three-quarter blocks that hold them.
    {0xDB, U' ', true},
    {0xDC, U'▟'},
    {0xDD, U'▐', true},
    {0xDF, U'▛'},
    // Greek letters and mathematical signs.
    {0xE0, U'a'},
    {0xE1, U'B'},
    {0xE2, U'r'},
    {0xE3, U'n'},
    {0xE4, U'E'},
    {0xE5, U'o'},
    {0xE7, U't'},
    {0xE8, U'O'},
    {0xE9, U'0'},
    {0xEA, U'O'},
    {0xEB, U'd'},
    {0xEC, U'8'},
    {0xED, U'o'},
    {0xEE, U'e'},
    {0xEF, U'n'},
    {0xF0, U'='},
    {0xF1, U'+'},
    {0xF2, U'>'},
    {0xF3, U'<'},
    {0xF6, U'/'},
    {0xF7, U'~'},
    {0xF8, U'o'},
    {0xFA, U'∙'},
    {0xFB, U'v'},
    {0xFC, U'n'},
    {0xFD, U'2'},
    {0xFE, U'▪'},
};

constexpr std::array<NarrowGlyph, 256> MakeTable() {
  std::array<NarrowGlyph, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = {cp437::ToUnicode[i], false};
  for (const StandIn& s : StandIns) table[s.character] = {s.glyph, s.reverse};
  return table;
}

constexpr std::array<NarrowGlyph, 256> Table = MakeTable();

}  // namespace

NarrowGlyph NarrowStandIn(uint8_t character) { return Table[character]; }

}  // namespace term
