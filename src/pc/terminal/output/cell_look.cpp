// How a cell looks: attributes to renditions, stand-ins for unprintable bytes and for glyphs
// that would take two columns, the pointer.
#include "pc/terminal/output/cell_look.h"

#include "common/cp437.h"
#include "pc/terminal/output/narrow_stand_ins.h"

namespace term {
namespace {

// Black on black shows nothing, as on a colour screen. (The monochrome adapter shows dark
// grey, 08h, as nothing too, which would hide prompts and typed letters: it is drawn dim.)
bool Invisible(uint8_t attribute, const RenderMode& mode) {
  return mode.colours == Colours::Monochrome && (attribute & 0x7F) == 0;
}

uint32_t Pack(uint8_t character, const Rendition& r) {
  return character | r.foreground << 8 | r.background << 12 | r.blink << 16 | r.bold << 17 |
         r.underline << 18 | r.reverse << 19 | r.dim << 20;
}

constexpr uint8_t FullBlock = 0xDB;

}  // namespace

CellLook LookOf(uint8_t character, uint8_t attribute, bool underPointer, const RenderMode& mode) {
  CellLook look;
  if (underPointer) attribute = PointerAttribute(attribute);
  look.shown = ShownCharacter(character, attribute, mode);
  look.rendition = RenditionOf(attribute, mode);
  if (FullBlockAsBlank(character, attribute, mode)) {
    look.shown = ' ';
    look.rendition.background = look.rendition.foreground;
  }
  // A stand-in that is its narrow glyph reversed (a full block is a reversed blank).
  if (mode.charset == Charset::Utf8 && mode.ambiguousWide && NarrowStandIn(look.shown).reverse)
    look.rendition.reverse = !look.rendition.reverse;
  bool space = mode.charset == Charset::Cp437 ? look.shown == ' ' : cp437::ToUnicode[look.shown] == U' ';
  // An erased cell takes the background but neither underline nor reverse.
  look.blank = space && !look.rendition.underline && !look.rendition.reverse;
  look.anyBold = look.blank && mode.colours != Colours::Monochrome;
  // In the monochrome look nothing of a blank's attribute shows, its blink neither (which some
  // terminals would show as a bright background): it is drawn plain.
  if (look.blank && !look.anyBold) look.rendition = Rendition{};
  Rendition packed = look.rendition;
  if (look.blank) {
    look.shown = ' ';
    // In colour, blink stays part of a blank's look: some terminals show it as a bright
    // background.
    packed.foreground = 0;
    packed.bold = false;
    packed.dim = false;
  }
  look.packed = Pack(look.shown, packed);
  return look;
}

bool FullBlockAsBlank(uint8_t character, uint8_t attribute, const RenderMode& mode) {
  if (character != FullBlock || mode.charset != Charset::Utf8 || (attribute & 0x80) != 0) return false;
  return mode.colours == Colours::TrueColour || mode.colours == Colours::Palette256 ||
         (mode.colours == Colours::Sixteen && (attribute & 0x08) == 0);
}

uint8_t PointerAttribute(uint8_t attribute) {
  return static_cast<uint8_t>((attribute & 0x07) << 4 | (attribute >> 4 & 0x07) | (attribute & 0x08));
}

Rendition RenditionOf(uint8_t attribute, const RenderMode& mode) {
  Rendition r;
  if (mode.colours == Colours::Monochrome) {
    // The monochrome adapter: no colours, but bright, underline, blink, reverse and invisible.
    if (Invisible(attribute, mode)) return r;
    r.blink = (attribute & 0x80) != 0;
    if ((attribute & 0x77) == 0) {
      r.dim = mode.dim;
    } else if ((attribute & 0x77) == 0x70) {
      r.reverse = true;
    } else {
      r.bold = (attribute & 0x08) != 0;
      r.underline = (attribute & 0x07) == 0x01;
    }
    return r;
  }
  r.foreground = attribute & 0x0F;
  r.background = attribute >> 4 & 0x07;
  r.blink = (attribute & 0x80) != 0;
  r.bold = mode.charset == Charset::Cp437 && r.foreground >= 8;
  return r;
}

uint8_t Cp437StandIn(uint8_t character, bool controlGlyphs) {
  // Indexed by code; 7Fh and FFh follow below. None of them is a control code itself: a
  // control byte that reaches a VT-like terminal moves its cursor or switches its character set.
  static constexpr uint8_t ControlStandIns[32] = {
      ' ',   // 00h blank
      0x94,  // 01h white face -> o with diaeresis
      0x99,  // 02h black face -> O with diaeresis
      'v',   // 03h heart
      0xFE,  // 04h diamond -> small square
      '&',   // 05h club
      '^',   // 06h spade
      0xF9,  // 07h bullet -> small bullet
      0xFE,  // 08h inverse bullet -> small square
      'o',   // 09h circle
      0xDB,  // 0Ah inverse circle -> full block
      0xE5,  // 0Bh male sign -> sigma
      '+',   // 0Ch female sign
      0x9F,  // 0Dh note -> f with hook
      0x9F,  // 0Eh double note -> f with hook
      '*',   // 0Fh sun
      '>',   // 10h right pointer
      '<',   // 11h left pointer
      '|',   // 12h up-down arrow
      '!',   // 13h double exclamation
      0xE3,  // 14h pilcrow -> pi
      'S',   // 15h section sign
      0xDC,  // 16h black bar -> lower half block
      '|',   // 17h up-down arrow with base
      '^',   // 18h up arrow
      'v',   // 19h down arrow
      0xAF,  // 1Ah right arrow -> right guillemet
      0xAE,  // 1Bh left arrow -> left guillemet
      0xC0,  // 1Ch right angle -> box corner
      '-',   // 1Dh left-right arrow
      '^',   // 1Eh up triangle
      'v',   // 1Fh down triangle
  };
  if (character == 0xFF) return ' ';  // no-break space
  bool control = character < 0x20 || character == 0x7F;
  if (!control) return character;
  if (controlGlyphs) {
    switch (character) {
      case 0x00:
      case 0x07:
      case 0x08:
      case 0x09:
      case 0x0A:
      case 0x0D:
      case 0x1B: break;
      default: return character;
    }
  }
  return character == 0x7F ? '^' : ControlStandIns[character];  // 7Fh house
}

uint8_t ShownCharacter(uint8_t character, uint8_t attribute, const RenderMode& mode) {
  if (Invisible(attribute, mode)) return ' ';
  return mode.charset == Charset::Cp437 ? Cp437StandIn(character, mode.controlGlyphs) : character;
}

}  // namespace term
