// Frames: the program's page, cursor and mouse pointer composed on the screen state, and the
// bytes that bring the terminal to it sent.
#include "pc/terminal/session/session.h"

namespace term {

void Present(bool programScreen) {
  Devices devices;
  devices.page = pc::VisiblePage(pc::ActiveSegment(terminal.bios));
  devices.bios = &terminal.bios;
  devices.mouse = &terminal.mouse;
  devices.note = terminal.note;
  Compose(terminal.screen, devices, programScreen, terminal.pending);
  Send(terminal.pending);
}

void Redraw() {
  Redraw(terminal.screen);
  Present();
}

}  // namespace term
