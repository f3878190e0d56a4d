// The terminal's screen as one value: what is up on it (the program's page, the user's own
// screen, the notice of a terminal too small; the alternate screen, the mouse, the cursor's
// shape and colour), what the way out must undo, the renderer's state and the row mapping.
// The devices are composed into frames on it, and each change from one state to another is the
// bytes of the sequence table that make it. Pure: no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/bios.h"
#include "pc/mouse_driver.h"
#include "pc/terminal/output/meta_modes.h"
#include "pc/terminal/output/renderer.h"
#include "pc/terminal/output/row_mapping.h"
#include "pc/terminal/output/sequence_table.h"
#include "pc/video_ram.h"

namespace term {

// What the last frame was made of, to skip frames that would write nothing.
struct Snapshot {
  int pointerColumn, pointerRow;
  uint8_t cursorStart, cursorColumn, cursorRow;
  bool operator==(const Snapshot&) const = default;
};
struct LastFrame {
  bool valid = false;
  Snapshot snapshot{};
  uint8_t page[pc::PageBytes];
};

// Which page the terminal shows.
enum class Page : uint8_t {
  Program,  // the program's page, from the start on
  User,     // the user's own screen, back at the end (the closing texts over it)
};

struct ScreenState {
  // What the terminal takes, and its size now.
  RenderMode mode;
  SequenceTable sequences;
  int columns = 80, rows = 25;
  bool alternateAvailable = false;  // the program may draw on an alternate screen of its own
  bool mouseAvailable = false;      // the terminal reports the mouse to a PC with a mouse driver
  bool cursorColourAvailable = false;

  // What is up.
  Page page = Page::Program;
  bool notice = false;           // the too-small notice stands in for the page
  std::string noticeNote;        // the note shown with it
  bool alternateScreen = false;  // the alternate screen is up
  bool mouseReporting = false;   // the terminal has been asked to report the mouse
  bool cursorColourSet = false;  // the cursor's colour is ours
  MetaModes metaModes;           // Alt sent as an ESC prefix, and what the terminal had
  // The terminal is the program's (raw, its modes set): giving it back has something to undo.
  bool taken = false;
  bool ending = false;  // the program is on its way out: a failed write no longer hangs up

  // The page's rows on the terminal's (on fewer than 25 rows, some are left out).
  RowMapping rowMapping;
  // The user's cursor at start, as the terminal reported it (0-based, maybe beyond 80 x 25),
  // and as the BIOS cursor starts there, within 80 x 25.
  int userCursorColumn = 0, userCursorRow = 0;
  uint8_t startColumn = 0, startRow = 0;

  // What the terminal shows, as far as the renderer knows, and what the last frame was made of.
  TerminalState shown;
  LastFrame last;
  int pointerColumn = -1, pointerRow = -1;  // the cell where the last frame drew the pointer
};

// What the devices show: the visible page of the active adapter, the BIOS cursor, the mouse
// pointer, and a line of the PC's own over the bottom row (or none).
struct Devices {
  const uint8_t* page = nullptr;
  const pc::BiosState* bios = nullptr;
  const pc::MouseDriver* mouse = nullptr;
  std::string_view note;
};

// The cell the terminal PC fills video memory with at power-on: the user's screen, as the
// program finds it (see UserCellChar).
void FillWithUserScreen(uint8_t* page);

// Composes the devices into a frame and appends the bytes that bring the terminal to it (none
// where nothing changed and out is empty). programScreen: the program's page as it is, on the
// terminal's own screen (a halt that leaves the program's last screen, as on a PC).
void Compose(ScreenState& screen, const Devices& devices, bool programScreen, std::string& out);
// Nothing is known of what the terminal shows: the next frame draws everything.
void ForgetShown(ScreenState& screen);
// The whole screen is drawn anew with the next frame (after a resize), over a clear where it
// is not the user's.
void Redraw(ScreenState& screen);
// The terminal's size changed.
void Resize(ScreenState& screen, int columns, int rows);
// Where the user's cursor is, as the terminal reports it (1-based), also late.
void PlaceUserCursor(ScreenState& screen, int column, int row);
// The BIOS cursor starts where the user's cursor is, within 80 x 25.
void StartCursorAtUsers(ScreenState& screen, pc::BiosState& bios);

// The terminal is taken (raw mode); taken again after a stop, whatever the shell did with it
// meanwhile; the program is on its way out.
void Take(ScreenState& screen);
void Retake(ScreenState& screen);
void StartEnding(ScreenState& screen);
// What the terminal takes, once its character set is known or known again.
void Choose(ScreenState& screen, const RenderMode& mode, const SequenceTable& sequences, bool alternate,
            bool mouse, bool cursorColour);
// The terminal has said it shows more colours: every cell is drawn anew in them with the next
// frame. False where they are the colours drawn in already.
bool Recolour(ScreenState& screen, Colours colours);
// A DECRQM answer about a meta mode: the way out gives the terminal's setting back. False when
// it is about no meta mode.
bool TakeModeReport(ScreenState& screen, uint16_t mode, uint8_t setting);
// Whether the probe left its alternate screen up; where the program may not draw there, it is
// left.
void TakeProbeScreen(ScreenState& screen, bool probeScreenUp, std::string& out);
// Enters the screen modes of a running program (also after a stop).
void EnterModes(ScreenState& screen, std::string& out);
// The bytes that give the terminal back to the user: on every way out, the emergency one too.
std::string WayOut(const ScreenState& screen);
// The way out has been written: the terminal is the user's again.
void GaveBack(ScreenState& screen);
// A code page 437 terminal is drawn on its one screen: what only UTF-8 terminals get goes, and
// the question whether it shows the glyphs of control codes is asked.
void LeaveUtf8Modes(ScreenState& screen, std::string& out);
// The probe character's cells on the probe's row, and the cursor, are drawn again.
void ForgetProbeCells(ScreenState& screen, int probeRow);
// The terminal shows the glyphs of control codes: the cells drawn as stand-ins are drawn again.
void ShowControlGlyphs(ScreenState& screen);

}  // namespace term
