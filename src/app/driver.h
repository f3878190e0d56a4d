// The program's top level: start-up, the intro prompt, the main menu and shutdown.
#pragma once

#include <cstdint>

extern bool QuitRequested;

// The inside of the menu box: a held left button on one of its rows starts that row's form.
struct ScreenRect {
  uint16_t left, top, right, bottom;
};
inline constexpr ScreenRect MenuHotspot = {50, 4, 76, 8};

void InitProgram();
void WaitForKeyPrompt();
void RunMainMenu();
// The whole run, start-up to the end with exit code 0; does not return.
[[noreturn]] void RunProgram();
