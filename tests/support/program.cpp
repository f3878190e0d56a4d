// Resetting the program's globals between tests, and guarded runs.
#include "support/program.h"

#include "app/driver.h"
#include "console/adapter.h"
#include "console/console.h"
#include "console/mouse.h"
#include "console/window_stack.h"
#include "forms/application_record.h"
#include "report/app_file.h"

void ResetProgram() {
  vpc::Reset();
  // Blocks of windows left open by an earlier test belong to the virtual PC that was reset.
  WindowStack = WindowStackState{};
  QuitRequested = false;
  VideoSegment = pc::ColourSegment;
  ConsoleWindow = ConsoleRect{};
  TextAttribute = 0x07;
  CheckBreak = true;
  CheckSnow = true;
  DirectVideo = false;
  MouseX = MouseY = MouseButtons = 0;
  ApplicationRecord = ApplicationRecordData{};
  CurrentField = 0;
  LastEndKey = 0;
  CarryOver.Clear();
  AppFile = AppFileState{};
  InitConsole();
}

RunResult RunGuarded(const std::function<void()>& body) {
  RunResult result;
  try {
    body();
  } catch (const vpc::Halted& halted) {
    result.halted = true;
    result.exitCode = halted.exitCode;
    result.report = halted.report;
  } catch (const vpc::ScriptEnded&) {
    result.scriptEnded = true;
  }
  return result;
}

RunResult RunWholeProgram() {
  return RunGuarded([] { RunProgram(); });
}
