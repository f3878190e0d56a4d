// Test support: a fresh virtual PC and program state, and whole runs of the program.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "pc/virtual/virtual_pc.h"

// Powers the virtual PC on and puts every global of the program back to its start value.
void ResetProgram();

// How a run on the virtual PC ended.
struct RunResult {
  bool halted = false;  // pc::Halt or pc::HaltWithReport
  int exitCode = -1;
  std::string report;
  bool scriptEnded = false;  // the program waited for more keys than the script had
};
RunResult RunGuarded(const std::function<void()>& body);
// The whole program from start-up, until it halts or the script runs out.
RunResult RunWholeProgram();
