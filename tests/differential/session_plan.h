// A random session, played on the virtual PC first: what the terminal is to do step by step, and
// what the screen must show at each quiet point after a step, and how the program ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"

// The screen as the PC shows it: its page, with the mouse pointer and the cursor (0-based cells).
struct Snapshot {
  std::vector<uint8_t> page;
  bool pointerShown = false;
  int pointerColumn = 0, pointerRow = 0;
  bool cursorShown = false;
  int cursorColumn = 0, cursorRow = 0;
};

struct Step {
  enum Kind : uint8_t {
    Start,   // the program starts
    Keys,    // bytes typed at once, as the terminal sends the keys
    Mouse,   // the mouse goes to a cell, then a button goes down or up (button 0: none)
    Resize,  // the terminal takes a new size
  } kind = Start;
  std::string bytes;
  int row = 0, column = 0;  // Mouse: the cell (0-based); Resize: rows and columns
  int button = 0;           // 1 left, 3 right (libvterm's numbers)
  bool pressed = false;
  bool compared = true;  // false: the terminal is too small then and shows its notice instead
  bool ends = false;     // the program ends after this step
  Snapshot expected;     // the screen at the quiet point after the step
};
std::string Describe(const Step& step);

struct Plan {
  uint64_t seed = 0;
  pc::Date date;
  std::vector<Step> steps;
  int exitCode = -1;
  std::string haltReport;  // what the program said as it ended, if anything
  Snapshot final;          // the screen the program leaves (the cursor not included)
  bool appFileExists = false;
  std::string appFile;  // KSL.APP as the session leaves it
  std::string error;    // not empty: the plan could not be made
};

// Plays the session of this seed on the virtual PC, in directory (its KSL.APP is made there).
Plan MakePlan(uint64_t seed, const pc::Date& today, const std::string& directory);
