// The nine stored screen images, built into the program from the BIN files in screens/.
#pragma once

#include <cstdint>

#include "common/form_kind.h"

inline constexpr uint16_t ScreenImageBytes = 4000;
inline constexpr uint16_t ClosingTopBytes = 1920;      // 12 rows
inline constexpr uint16_t ClosingBottomBytes = 800;    // 5 rows
inline constexpr uint16_t ClosingBottomOffset = 1920;  // shown as rows 13-17

extern const uint8_t IntroScreen[ScreenImageBytes];
extern const uint8_t MenuScreen[ScreenImageBytes];
extern const uint8_t ClosingScreenTop[ClosingTopBytes];
extern const uint8_t ClosingScreenBottom[ClosingBottomBytes];
// The form screens take the date stamp in place before each showing.
extern uint8_t AnsiArtistFormScreen[ScreenImageBytes];
extern uint8_t CoderFormScreen[ScreenImageBytes];
extern uint8_t VgaArtistFormScreen[ScreenImageBytes];
extern uint8_t DistSiteFormScreen[ScreenImageBytes];
extern uint8_t AnsiRequestFormScreen[ScreenImageBytes];

// Where each image goes on the screen.
struct ScreenImageInfo {
  const char* name;
  const uint8_t* bytes;
  uint16_t size;
  uint16_t offset;
  uint8_t firstRow, lastRow;
};
extern const ScreenImageInfo ScreenImageTable[9];

uint8_t* FormScreen(FormKind kind);

void ShowIntroScreen();
void ShowMenuScreen();
