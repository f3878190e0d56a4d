// The floor of what a typed key can cost a program on a terminal: raw mode, then for each key
// one read and one write (a Backspace as "\b \b"), nothing drawn besides.
#include <termios.h>
#include <unistd.h>

int main() {
  termios raw{};
  if (tcgetattr(0, &raw) != 0) return 1;
  cfmakeraw(&raw);
  // In raw mode now: the cursor goes home, which tells whoever types that keys may come.
  if (tcsetattr(0, TCSANOW, &raw) != 0 || write(1, "\x1b[H", 3) != 3) return 1;
  for (char key; read(0, &key, 1) == 1;) {
    if (key == 0x03) return 0;
    bool erase = key == 0x7f || key == '\b';
    if (write(1, erase ? "\b \b" : &key, erase ? 3 : 1) < 0) return 1;
  }
  return 0;
}
