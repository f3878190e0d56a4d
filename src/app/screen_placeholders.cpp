// Placeholder images of the right sizes until the stored screens are drawn.
#include "app/screen_images.h"

const uint8_t IntroScreen[ScreenImageBytes] = {};
const uint8_t MenuScreen[ScreenImageBytes] = {};
const uint8_t ClosingScreenTop[ClosingTopBytes] = {};
const uint8_t ClosingScreenBottom[ClosingBottomBytes] = {};
uint8_t AnsiArtistFormScreen[ScreenImageBytes] = {};
uint8_t CoderFormScreen[ScreenImageBytes] = {};
uint8_t VgaArtistFormScreen[ScreenImageBytes] = {};
uint8_t DistSiteFormScreen[ScreenImageBytes] = {};
uint8_t AnsiRequestFormScreen[ScreenImageBytes] = {};
