// The input decoder's reading of a sequence's numbers: ESC [ 1 ; 5 A, ESC [ < 0 ; 10 ; 4 M.
#include <algorithm>

#include "pc/terminal/input/decoder_parts.h"

namespace term::decoder {

namespace {
constexpr uint32_t MaxNumber = 65535;
}  // namespace

Params ParseParams(const uint8_t* bytes, std::size_t length) {
  Params p;
  std::size_t i = 0;
  if (length > 0 && bytes[0] >= '<' && bytes[0] <= '?') p.prefix = bytes[i++];
  if (i == length) return p;
  p.count = 1;
  for (; i < length; ++i) {
    uint8_t b = bytes[i];
    int k = p.count - 1;
    if (b >= '0' && b <= '9') {
      p.value[k] = std::min<uint32_t>(p.value[k] * 10 + (b - '0'), MaxNumber);
      p.present[k] = true;
    } else if (b == ';') {
      if (p.count == MaxParams) {
        p.valid = false;
        return p;
      }
      ++p.count;
    } else {
      p.valid = false;  // ':' sub-parameters, a second private marker, intermediates
      return p;
    }
  }
  return p;
}

bool PlainOrModified(const Params& p) {
  if (p.prefix != 0) return false;
  if (p.count == 0) return true;
  return p.count == 2 && (!p.present[0] || p.value[0] == 1);
}

uint8_t SecondNumberModifiers(const Params& p) {
  return p.count == 2 && p.present[1] ? XtermModifiers(p.value[1]) : uint8_t{keys::NoModifier};
}

}  // namespace term::decoder
