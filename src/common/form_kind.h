// The five forms, in menu order 1 to 5.
#pragma once

#include <cstdint>

enum class FormKind : uint8_t { AnsiArtist, Coder, VgaArtist, DistSite, AnsiRequest };

inline constexpr int FormKindCount = 5;
