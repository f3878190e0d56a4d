// How a cell looks: attributes to renditions, stand-ins for unprintable bytes, the pointer.
#include "pc/terminal/cell_look.h"

#include "common/cp437.h"

namespace term {
namespace {

bool Invisible(uint8_t attribute, const RenderMode& mode) {
  return mode.colours == Colours::Monochrome && (attribute & 0x77) == 0;
}

uint32_t Pack(uint8_t character, const Rendition& r) {
  return character | r.foreground << 8 | r.background << 12 | r.blink << 15 | r.bold << 16 |
         r.underline << 17 | r.reverse << 18;
}

}  // namespace

CellLook LookOf(uint8_t character, uint8_t attribute, bool underPointer, const RenderMode& mode) {
  CellLook look;
  if (underPointer) attribute = PointerAttribute(attribute);
  look.shown = ShownCharacter(character, attribute, mode);
  look.rendition = RenditionOf(attribute, mode);
  bool space = mode.charset == Charset::Cp437 ? look.shown == ' ' : cp437::ToUnicode[look.shown] == U' ';
  // An erased cell takes the background but neither underline nor reverse.
  look.blank = space && !look.rendition.underline && !look.rendition.reverse;
  Rendition packed = look.rendition;
  if (look.blank) {
    look.shown = ' ';
    // Blink stays part of a blank's look: some terminals show it as a bright background.
    packed.foreground = 0;
    packed.bold = false;
  }
  look.packed = Pack(look.shown, packed);
  return look;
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
    if ((attribute & 0x77) == 0x70) {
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

uint8_t Cp437StandIn(uint8_t character) {
  switch (character) {
    case 0x00: return ' ';
    case 0x05: return 0x06;  // club -> spade
    case 0x07: return 0xF9;  // bullet -> small bullet
    case 0x08: return 0xFE;  // inverse bullet -> small square
    case 0x09: return 'o';   // circle
    case 0x0A: return 0xDB;  // inverse circle -> full block
    case 0x0B: return 0xE5;  // male sign -> sigma
    case 0x0C: return '+';   // female sign
    case 0x0D: return 0x0E;  // note -> double note
    case 0x1B: return 0x11;  // left arrow -> left pointer
    case 0x7F: return '^';   // house
    case 0xFF: return ' ';   // no-break space
    default: return character;
  }
}

uint8_t ShownCharacter(uint8_t character, uint8_t attribute, const RenderMode& mode) {
  if (Invisible(attribute, mode)) return ' ';
  return mode.charset == Charset::Cp437 ? Cp437StandIn(character) : character;
}

}  // namespace term
