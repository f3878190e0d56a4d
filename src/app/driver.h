// The program's top level: start-up, the intro prompt, the main menu and shutdown.
#pragma once

#include <cstdint>
#include <string_view>

extern bool QuitRequested;

// The inside of the menu box: a held left button on one of its rows starts that row's form.
struct ScreenRect {
  uint16_t left, top, right, bottom;
};
inline constexpr ScreenRect MenuHotspot = {50, 4, 76, 8};

void InitProgram();
void WaitForKeyPrompt();
void RunMainMenu();
// What a board knows of its caller: the first form starts with these answers in its Handle and
// Real Name fields (code page 437, cut to the fields' capacity).
void GiveStartingAnswers(std::string_view handle, std::string_view realName);
// The whole run, start-up to the end with exit code 0; does not return. Where the caller's time
// on a board runs out, the run ends there as a quit does, with the closing screens.
[[noreturn]] void RunProgram();
