// kslapp: apply to KeSTReL, or order art from it, in a full-screen text-mode program.
#include "app/driver.h"
#include "pc/terminal/terminal_pc.h"

int main() {
  pc::PowerOn();
  RunProgram();
}
