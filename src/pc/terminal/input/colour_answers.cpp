// Reading what a terminal answers about its colours.
#include "pc/terminal/input/colour_answers.h"

#include <charconv>
#include <string>

namespace term {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hex-encoded text, as XTGETTCAP sends names and values; false where it is none (odd, not
// hex, or not printable once decoded).
bool FromHex(std::string_view hex, std::string& text) {
  if (hex.size() % 2 != 0) return false;
  text.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    int c = high * 16 + low;
    if (high < 0 || low < 0 || c < 0x20 || c > 0x7E) return false;
    text += static_cast<char>(c);
  }
  return true;
}

// A number at the start of text ("8", "8/8/8", "256"), or -1.
long LeadingNumber(std::string_view text) {
  long n = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  return error == std::errc{} && end != text.data() ? n : -1;
}

// One name=value of an XTGETTCAP answer. Older xterms send a number's value as it is, not in
// hex ("256"): both are read (the numbers terminals send, 16, 88, 256 or 16777216, are no
// printable text read as hex).
ColourDepth DepthOfCapability(std::string_view item) {
  std::size_t equals = item.find('=');
  std::string name, value;
  if (!FromHex(item.substr(0, equals), name)) return ColourDepth::Unknown;
  if (equals != std::string_view::npos) {
    std::string_view raw = item.substr(equals + 1);
    if (!FromHex(raw, value)) value = std::string(raw);
  }
  if (name == "colors" || name == "Co") {
    long colours = LeadingNumber(value);
    return colours >= 1L << 24 ? ColourDepth::Direct
           : colours >= 256    ? ColourDepth::Palette256
                               : ColourDepth::Unknown;
  }
  // A flag (no value), or RGB's bits a channel.
  if (name == "RGB" || name == "Tc")
    return value.empty() || LeadingNumber(value) > 0 ? ColourDepth::Direct : ColourDepth::Unknown;
  return ColourDepth::Unknown;
}

}  // namespace

ColourDepth DepthOfDcs(std::string_view body) {
  // DCS 1 + r name[=value][;name[=value]...]; DCS 0 + r is "not known".
  if (body.substr(0, 3) != "1+r") return ColourDepth::Unknown;
  body.remove_prefix(3);
  ColourDepth depth = ColourDepth::Unknown;
  while (!body.empty()) {
    std::size_t end = body.find(';');
    ColourDepth said = DepthOfCapability(body.substr(0, end));
    if (said > depth) depth = said;
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return depth;
}

ColourDepth DepthOfOsc(std::string_view body) {
  // OSC 4 ; index ; colour, for an entry beyond the 16 ANSI colours.
  if (body.substr(0, 2) != "4;") return ColourDepth::Unknown;
  body.remove_prefix(2);
  std::size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos || semicolon + 1 == body.size()) return ColourDepth::Unknown;
  long index = LeadingNumber(body.substr(0, semicolon));
  bool answered = body.substr(semicolon + 1) != "?";
  return index >= 16 && index <= 255 && answered ? ColourDepth::Palette256 : ColourDepth::Unknown;
}

}  // namespace term
