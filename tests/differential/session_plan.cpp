// Random sessions on the virtual PC. At each quiet point (the program waits for a key and the
// script has none) the screen is taken, and the next steps are drawn from what the program
// takes where it is: the intro, the menu, a field or the confirmation.
#include "differential/session_plan.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>

#include "forms/application_record.h"
#include "pc/mouse_driver.h"
#include "report/app_file.h"
#include "support/program.h"

namespace {

// A key as the terminal sends it, and the PC's codes for it.
struct Key {
  std::string bytes;
  std::vector<uint8_t> codes;
};

// Keys from sequences, urxvt's Shift and Ctrl arrows among them (whole in a step's one write);
// ESC O and ESC [ alone are left out, as they start sequences.
const Key ExtendedKeys[] = {
    {"\x1b[A", {0, 0x48}},   {"\x1b[B", {0, 0x50}},   {"\x1b[C", {0, 0x4D}},   {"\x1b[D", {0, 0x4B}},
    {"\x1bOA", {0, 0x48}},   {"\x1b[H", {0, 0x47}},   {"\x1b[F", {0, 0x4F}},   {"\x1b[2~", {0, 0x52}},
    {"\x1b[3~", {0, 0x53}},  {"\x1b[5~", {0, 0x49}},  {"\x1b[6~", {0, 0x51}},  {"\x1bOP", {0, 0x3B}},
    {"\x1bOQ", {0, 0x3C}},   {"\x1bOR", {0, 0x3D}},   {"\x1bOS", {0, 0x3E}},   {"\x1b[15~", {0, 0x3F}},
    {"\x1b[17~", {0, 0x40}}, {"\x1b[21~", {0, 0x44}}, {"\x1b[24~", {0, 0x86}}, {"\x1b[Z", {0, 0x0F}},
    {"\x1b[a", {0, 0x48}},   {"\x1b[c", {0, 0x4D}},   {"\x1bOa", {0, 0x8D}},   {"\x1bOb", {0, 0x91}},
    {"\x1bOc", {0, 0x74}},   {"\x1bOd", {0, 0x73}},
};
// Alt with punctuation, Backspace, Enter and Tab, ESC O and ESC [ with a byte that goes on with
// no key's sequence (Alt+O or Alt+[, then that byte), and xterm's modifier forms.
const Key OtherAltKeys[] = {
    {"\x1b]", {0, 0x1B}},       {"\x1b;", {0, 0x27}},       {"\x1b'", {0, 0x28}},
    {"\x1b`", {0, 0x29}},       {"\x1b\\", {0, 0x2B}},      {"\x1b,", {0, 0x33}},
    {"\x1b.", {0, 0x34}},       {"\x1b/", {0, 0x35}},       {"\x1b-", {0, 0x82}},
    {"\x1b=", {0, 0x83}},       {"\x1b\x7f", {0, 0x0E}},    {"\x1b\b", {0, 0x0E}},
    {"\x1bOe", {0, 0x18, 'e'}}, {"\x1b[x", {0, 0x1A, 'x'}}, {"\x1b[1;3A", {0, 0x98}},
    {"\x1b[1;5A", {0, 0x8D}},   {"\x1b[1;3B", {0, 0xA0}},   {"\x1b[1;5C", {0, 0x74}},
    {"\x1b[1;5D", {0, 0x73}},   {"\x1b[1;2P", {0, 0x54}},   {"\x1b[5;5~", {0, 0x84}},
    {"\x1b\r", {0, 0x1C}},      {"\x1b\t", {0, 0xA5}},
};
// Alt+Esc: ESC ESC with nothing after it within the Esc delay, so typed in a step of its own.
const Key AltEscape{"\x1b\x1b", {0, 0x01}};
// Glyphs of code page 437 as a UTF-8 terminal sends them, those of control codes among them
// (♥ ☺ ⌂ § ¶ ◙); those of Backspace, Enter and Esc (◘ ♪ ←) and characters that code page 437
// lacks (€, an emoji) are refused: the PC gets no code (the terminal rings its bell).
const Key GlyphKeys[] = {
    {"\xC3\xA9", {0x82}},     {"\xC3\xBC", {0x81}}, {"\xC3\xB1", {0xA4}},     {"\xC2\xA3", {0x9C}},
    {"\xC3\x9F", {0xE1}},     {"\xC2\xBD", {0xAB}}, {"\xE2\x96\x91", {0xB0}}, {"\xE2\x95\x90", {0xCD}},
    {"\xCE\xB1", {0xE0}},     {"\xC2\xB7", {0xFA}}, {"\xE2\x99\xA5", {0x03}}, {"\xE2\x98\xBA", {0x01}},
    {"\xE2\x8C\x82", {0x7F}}, {"\xC2\xA7", {0x15}}, {"\xC2\xB6", {0x14}},     {"\xE2\x97\x99", {0x0A}},
    {"\xE2\x97\x98", {}},     {"\xE2\x99\xAA", {}}, {"\xE2\x86\x90", {}},     {"\xE2\x82\xAC", {}},
    {"\xF0\x9F\x98\x80", {}},
};
// Alt with a letter or digit: ESC and the key; the PC's scan code with Alt held.
struct AltRow {
  const char* keys;
  uint8_t firstScan;
};
const AltRow AltRows[] = {{"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}, {"1234567890", 0x78}};
// Control codes that are typed characters (Backspace, Tab, Enter, Esc and LF are keys of their own).
const uint8_t ControlCodes[] = {1,  2,  3,  4,  5,  6,  7,  11, 12, 14, 15, 16, 17,
                                18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31};

const Key Enter{"\r", {13}};
const Key Escape{"\x1b", {27}};

enum class Where { Intro, Menu, Field, Confirmation };

class Generator {
 public:
  Generator(uint64_t seed, Plan& plan) : random_(seed), plan_(plan) {
    stepsLeft_ = Between(8, 50);
    plan_.steps.push_back(Step{});
    awaiting_ = 0;
  }

  // The program waits for input and the script is empty: the screen now is what the last
  // step must lead to; then the next steps go into the script.
  void QuietPoint(Where where) {
    Snapshot now = Take();
    if (awaiting_) plan_.steps[*awaiting_].expected = now;
    awaiting_.reset();
    if (finished_) return;
    if (--stepsLeft_ <= 0) {
      Finish(where, now);
      return;
    }
    if (Chance(4)) AddResizes(now);
    if ((where == Where::Field || where == Where::Confirmation) && Chance(8)) {
      // In a form the pointer is hidden: the screen stays as it is.
      AddMouse(RandomCell(), Chance(50) ? 0 : 1 + 2 * Between(0, 1), now);
    }
    switch (where) {
      case Where::Intro: Intro(); break;
      case Where::Menu: Menu(); break;
      case Where::Field: Field(); break;
      case Where::Confirmation: Confirmation(); break;
    }
  }

  // The program ended during the last step.
  void Ended() {
    if (awaiting_) plan_.steps[*awaiting_].ends = true;
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <class T, std::size_t N>
  const T& Pick(const T (&table)[N]) {
    return table[static_cast<std::size_t>(Between(0, static_cast<int>(N) - 1))];
  }

  Key Printable() {
    char c = static_cast<char>(Between(0x20, 0x7E));
    return {std::string(1, c), {static_cast<uint8_t>(c)}};
  }
  Key Letter() {
    const char* letters = "abcdefghijklmnopqrstuvwxyzaeiouABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    char c = letters[Between(0, 67)];
    return {std::string(1, c), {static_cast<uint8_t>(c)}};
  }
  Key Control() {
    uint8_t c = Pick(ControlCodes);
    return {std::string(1, static_cast<char>(c)), {c}};
  }
  Key Alt() {
    const AltRow& row = Pick(AltRows);
    int n = static_cast<int>(std::char_traits<char>::length(row.keys));
    int i = Between(0, n - 1);
    return {std::string("\x1b") + row.keys[i], {0, static_cast<uint8_t>(row.firstScan + i)}};
  }
  // A glyph; a refused one with a letter after it, as a key read must find a key.
  Key Glyph() {
    Key k = Pick(GlyphKeys);
    if (k.codes.empty()) return {k.bytes + "x", {'x'}};
    return k;
  }
  Key Backspace() { return Chance(80) ? Key{"\x7f", {8}} : Key{"\b", {8}}; }
  // Any key but Esc.
  Key AnyKey() {
    int r = Between(1, 100);
    if (r <= 45) return Printable();
    if (r <= 55) return Pick(ExtendedKeys);
    if (r <= 59) return Alt();
    if (r <= 62) return Pick(OtherAltKeys);
    if (r <= 70) return Glyph();
    if (r <= 76) return Control();
    if (r <= 84) return Backspace();
    if (r <= 88) return Key{"\t", {9}};
    return Enter;
  }
  // A key that the menu does nothing with.
  Key IgnoredKey() {
    for (;;) {
      Key k = AnyKey();
      if (k.codes[0] < '1' || k.codes[0] > '5') return k;
    }
  }
  Key Digit() {
    char c = static_cast<char>('1' + Between(0, 4));
    return {std::string(1, c), {static_cast<uint8_t>(c)}};
  }

  void AddKeys(const std::vector<Key>& keys) {
    Step step;
    step.kind = Step::Keys;
    for (const Key& k : keys) {
      step.bytes += k.bytes;
      for (uint8_t code : k.codes) vpc::PushKey(code);
    }
    awaiting_ = plan_.steps.size();
    plan_.steps.push_back(step);
  }
  // n keys drawn by make, in one read. Esc is never among them: a terminal's Esc is a key only
  // once the Esc delay has passed with nothing after it, so the program goes on meanwhile
  // (the menu acting on a button held over an entry, say) as if it had been typed later.
  template <class Make>
  void AddBurst(int n, Make make) {
    std::vector<Key> keys;
    for (int i = 0; i < n; ++i) keys.push_back(make());
    AddKeys(keys);
  }

  std::pair<int, int> RandomCell() { return {Between(0, 24), Between(0, 79)}; }
  std::pair<int, int> MenuCell() { return {Between(3, 7), Between(49, 75)}; }

  // The mouse to a cell, then button (0: none) down or up. unchanged: the step changes nothing
  // on the screen, so it needs no quiet point of its own. Where the program reads the mouse, a
  // step either moves it or works a button where it is: the terminal may report a move and a
  // button apart, and the program may act between the two.
  void AddMouse(std::pair<int, int> cell, int button, std::optional<Snapshot> unchanged = std::nullopt) {
    // The terminal reports no move to the cell the mouse is on, although the program may have
    // put the pointer elsewhere meanwhile.
    if (button == 0 && cell == mouse_) cell.second = (cell.second + 1) % 80;
    Step step;
    step.kind = Step::Mouse;
    step.row = cell.first;
    step.column = cell.second;
    step.button = button;
    uint16_t bit = button == 1 ? 1 : button == 3 ? 2 : 0;
    step.pressed = bit != 0 && (held_ & bit) == 0;
    const uint16_t x = static_cast<uint16_t>(step.column * pc::MouseCellPixels),
                   y = static_cast<uint16_t>(step.row * pc::MouseCellPixels);
    vpc::PushMouse(x, y, held_);
    held_ = static_cast<uint16_t>(step.pressed ? held_ | bit : held_ & ~bit);
    if (bit != 0) vpc::PushMouse(x, y, held_);
    mouse_ = cell;
    if (unchanged) {
      step.expected = *unchanged;
    } else {
      awaiting_ = plan_.steps.size();
    }
    plan_.steps.push_back(step);
  }

  // A new size; sometimes one too small first, whose notice stands until the size comes back.
  // The size always changes, or the program would not be told.
  void AddResizes(const Snapshot& now) {
    Step step;
    step.kind = Step::Resize;
    if (Chance(40)) {
      if (Chance(50)) {
        step.row = Between(10, 40);
        step.column = Between(40, 79);
      } else {
        step.row = Between(10, 23);
        step.column = Between(80, 140);
      }
      step.compared = false;
      plan_.steps.push_back(step);
      size_ = {step.row, step.column};
    }
    step.compared = true;
    step.expected = now;
    do {
      if (Chance(40)) {
        step.row = 25;
        step.column = 80;
      } else {
        step.row = Between(25, 50);
        step.column = Between(80, 140);
      }
    } while (std::pair(step.row, step.column) == size_);
    size_ = {step.row, step.column};
    plan_.steps.push_back(step);
  }

  void Intro() {
    int r = Between(1, 100);
    if (r <= 50)
      AddKeys({AnyKey()});
    else if (r <= 60)
      AddKeys({Chance(85) ? Escape : AltEscape});
    else if (r <= 85)
      AddBurst(Between(2, 20), [&] { return AnyKey(); });
    else if (Chance(50))
      AddMouse(RandomCell(), 0);
    else
      AddMouse(mouse_, 1);
  }

  void Menu() {
    int r = Between(1, 100);
    if (r <= 20) {
      AddKeys({Digit()});
    } else if (r <= 40) {
      // Keys the menu ignores, in one read, then maybe one it takes.
      std::vector<Key> keys;
      for (int n = Between(1, 24); n > 0; --n) keys.push_back(IgnoredKey());
      if (Chance(50)) keys.push_back(Digit());
      AddKeys(keys);
    } else if (r <= 50) {
      // A form started and filled ahead: a handle, then Enter held.
      std::vector<Key> keys{Digit()};
      for (int n = Between(0, 8); n > 0; --n) keys.push_back(Letter());
      for (int n = Between(1, 45); n > 0; --n) keys.push_back(Enter);
      AddKeys(keys);
    } else if (r <= 58) {
      AddKeys({IgnoredKey()});
    } else if (r <= 62) {
      AddKeys({Escape});
    } else if (r <= 72) {
      AddMouse(MenuCell(), 0);
    } else if (r <= 78) {
      AddMouse(RandomCell(), 0);
    } else if (r <= 92) {
      AddMouse(mouse_, 1);
    } else {
      AddMouse(mouse_, 3);
    }
  }

  void Field() {
    int r = Between(1, 100);
    if (r <= 30)
      AddBurst(Between(1, 8), [&] { return Letter(); });
    else if (r <= 45)
      AddKeys({AnyKey()});
    else if (r <= 60)
      AddKeys({Enter});
    else if (r <= 65)
      AddKeys({Chance(85) ? Escape : AltEscape});
    else if (r <= 72)
      AddBurst(Between(1, 6), [&] { return Backspace(); });
    else if (r <= 82)
      AddBurst(Between(5, 60), [&] { return AnyKey(); });
    else if (r <= 92)
      AddBurst(Between(2, 40), [] { return Enter; });
    else
      AddBurst(Between(2, 30), [&] { return Chance(30) ? Enter : Letter(); });
  }

  void Confirmation() {
    int r = Between(1, 100);
    if (r <= 40)
      AddKeys({Enter});
    else if (r <= 60)
      AddKeys({Chance(85) ? Escape : AltEscape});
    else if (r <= 80)
      AddKeys({AnyKey()});
    else
      AddBurst(Between(2, 20), [&] { return AnyKey(); });
  }

  // Towards the end: buttons up, out of the form (a few Enters a time), Esc in the menu.
  void Finish(Where where, const Snapshot& now) {
    bool inForm = where == Where::Field || where == Where::Confirmation;
    if (held_ != 0 && inForm) {
      // A button held over the menu would start the form again as soon as it ends.
      if (held_ & 1) AddMouse(RandomCell(), 1, now);
      if (held_ & 2) AddMouse(RandomCell(), 3, now);
    }
    if (where == Where::Intro) {
      AddKeys({Letter()});
    } else if (inForm) {
      AddBurst(4, [] { return Enter; });
    } else if (held_ & 1) {
      AddMouse(mouse_, 1);
    } else if (held_ & 2) {
      AddMouse(mouse_, 3);
    } else {
      AddKeys({Escape});
      finished_ = true;
    }
  }

  Snapshot Take() {
    Snapshot s;
    s.page = vpc::Page();
    vpc::MouseState mouse = vpc::Mouse();
    s.pointerShown = mouse.installed && mouse.visible;
    s.pointerColumn = mouse.x / pc::MouseCellPixels;
    s.pointerRow = mouse.y / pc::MouseCellPixels;
    s.cursorShown = vpc::CursorVisible();
    s.cursorColumn = vpc::CursorColumn() - 1;
    s.cursorRow = vpc::CursorRow() - 1;
    return s;
  }

  std::mt19937_64 random_;
  Plan& plan_;
  int stepsLeft_;
  bool finished_ = false;
  uint16_t held_ = 0;                 // buttons down, as the last mouse step left them
  std::pair<int, int> size_{25, 80};  // the terminal's rows and columns
  std::pair<int, int> mouse_{0, 0};   // the mouse's cell, as the last mouse step left it
  std::optional<std::size_t> awaiting_;
};

std::string ReadFile(const std::string& path, bool& exists) {
  std::ifstream in(path, std::ios::binary);
  exists = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string Describe(const Step& step) {
  char text[96];
  switch (step.kind) {
    case Step::Start: return "start";
    case Step::Keys: {
      std::string out = "keys \"";
      for (unsigned char c : step.bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
          out += static_cast<char>(c);
        } else {
          std::snprintf(text, sizeof text, "\\x%02X", c);
          out += text;
        }
      }
      return out + "\"";
    }
    case Step::Mouse:
      std::snprintf(text, sizeof text, "mouse to row %d column %d%s", step.row + 1, step.column + 1,
                    step.button == 0   ? ""
                    : step.button == 1 ? (step.pressed ? ", left down" : ", left up")
                                       : (step.pressed ? ", right down" : ", right up"));
      return text;
    case Step::Resize:
      std::snprintf(text, sizeof text, "resize to %d x %d", step.column, step.row);
      return text;
  }
  return "?";
}

Plan MakePlan(uint64_t seed, const pc::Date& today, const std::string& directory) {
  Plan plan;
  plan.seed = seed;
  plan.date = today;
  const std::string home = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  ResetProgram();
  vpc::SetDate(today);
  Generator generator(seed, plan);
  bool introDone = false;
  int emptyPolls = 0;
  // The menu and the intro poll: quiet once a whole pass has found nothing. A read that finds
  // nothing waits.
  vpc::OnKeyPoll([&] {
    if (vpc::KeysLeft() > 0) {
      emptyPolls = 0;
      return;
    }
    if (++emptyPolls < 2) return;
    emptyPolls = 0;
    generator.QuietPoint(introDone ? Where::Menu : Where::Intro);
  });
  vpc::OnKeyRead([&] {
    emptyPolls = 0;
    if (vpc::KeysLeft() > 0) {
      introDone = true;
      return;
    }
    generator.QuietPoint(CurrentField == ConfirmStep ? Where::Confirmation : Where::Field);
  });
  RunResult result = RunWholeProgram();
  vpc::OnKeyPoll(nullptr);
  vpc::OnKeyRead(nullptr);
  if (AppFile.Descriptor >= 0) {
    close(AppFile.Descriptor);
    AppFile.Descriptor = -1;
  }
  if (result.halted) {
    generator.Ended();
    plan.exitCode = result.exitCode;
    plan.haltReport = result.report;
    plan.final.page = vpc::Page();
    plan.appFile = ReadFile(directory + "/" + std::string(AppFileName), plan.appFileExists);
  } else {
    plan.error = "the virtual PC waited for more keys than the session has";
  }
  std::filesystem::current_path(home);
  return plan;
}
