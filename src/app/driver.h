// The program's top level: start-up, the intro prompt, the main menu and shutdown.
#pragma once

extern bool QuitRequested;

void InitProgram();
void WaitForKeyPrompt();
void RunMainMenu();
// The whole run, start-up to the end with exit code 0; does not return.
[[noreturn]] void RunProgram();
