// The image table and the two whole-screen copies that more than one caller makes.
#include "app/screen_images.h"

#include "console/adapter.h"

const ScreenImageInfo ScreenImageTable[9] = {
    {"IntroScreen", IntroScreen, ScreenImageBytes, 0, 1, 25},
    {"MenuScreen", MenuScreen, ScreenImageBytes, 0, 1, 25},
    {"ClosingScreenTop", ClosingScreenTop, ClosingTopBytes, 0, 1, 12},
    {"ClosingScreenBottom", ClosingScreenBottom, ClosingBottomBytes, ClosingBottomOffset, 13, 17},
    {"AnsiArtistFormScreen", AnsiArtistFormScreen, ScreenImageBytes, 0, 1, 25},
    {"CoderFormScreen", CoderFormScreen, ScreenImageBytes, 0, 1, 25},
    {"VgaArtistFormScreen", VgaArtistFormScreen, ScreenImageBytes, 0, 1, 25},
    {"DistSiteFormScreen", DistSiteFormScreen, ScreenImageBytes, 0, 1, 25},
    {"AnsiRequestFormScreen", AnsiRequestFormScreen, ScreenImageBytes, 0, 1, 25},
};

uint8_t* FormScreen(FormKind kind) {
  switch (kind) {
    case FormKind::AnsiArtist: return AnsiArtistFormScreen;
    case FormKind::Coder: return CoderFormScreen;
    case FormKind::VgaArtist: return VgaArtistFormScreen;
    case FormKind::DistSite: return DistSiteFormScreen;
    case FormKind::AnsiRequest: return AnsiRequestFormScreen;
  }
  return AnsiArtistFormScreen;
}

void ShowIntroScreen() { ShowScreenImage(IntroScreen, 0, ScreenImageBytes); }
void ShowMenuScreen() { ShowScreenImage(MenuScreen, 0, ScreenImageBytes); }
