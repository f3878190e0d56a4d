// libFuzzer target over whole runs on the virtual PC: the input is a script of keys and mouse
// states from start-up through the menu, the forms and quitting. Whatever the script, the field
// number stays in range, at most two windows are open, and KSL.APP holds only whole reports.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/window_stack.h"
#include "forms/application_record.h"
#include "fuzz/report_shape.h"
#include "report/app_file.h"
#include "support/program.h"

namespace {

// Keeps a run short: a few thousand keys go through all five forms many times over.
constexpr std::size_t MaxKeys = 8000;

// Input bytes and what they become in the script. Any other byte is that key code as typed
// (0 included: the next byte is then read as a scan code).
enum : uint8_t {
  MouseAt = 0xF8,       // next 3 bytes: column, row (both mod 80 / 25), buttons (low 3 bits)
  MenuClick = 0xF9,     // next byte: entry (mod 5); left button down on it
  MouseRelease = 0xFA,  // all buttons up, pointer in the top left corner
  Enters = 0xFB,        // next byte: that many Enter keys (mod 64)
  ExtendedKey = 0xFC,   // next byte: scan code, after a 0
  Literal = 0xFD,       // next byte: that key code, whatever it is
};
// Leading bytes that choose the machine instead: a monochrome adapter, no mouse driver.
enum : uint8_t { Monochrome = 0xFE, NoMouse = 0xFF };

void Fail(const char* what) {
  std::fprintf(stderr, "whole_run_fuzz: %s\n", what);
  std::abort();
}

// What must hold whenever the program waits for a key or pauses.
void CheckState() {
  if (CurrentField > FormDone) Fail("CurrentField out of 0-29");
  if (WindowStack.count > 2) Fail("more than 2 windows open");
}

std::size_t BuildScript(const uint8_t* data, std::size_t size) {
  std::size_t keys = 0;
  auto next = [&](std::size_t& i) -> uint8_t { return ++i < size ? data[i] : 0; };
  for (std::size_t i = 0; i < size && keys < MaxKeys; ++i) {
    switch (data[i]) {
      case MouseAt: {
        const uint16_t column = next(i) % 80, row = next(i) % 25, buttons = next(i) & 7;
        vpc::PushMouse(column * 8, row * 8, buttons);
        break;
      }
      case MenuClick: vpc::PushMouse(51 * 8, (3 + next(i) % 5) * 8, 1); break;
      case MouseRelease: vpc::PushMouse(0, 0, 0); break;
      case Enters:
        for (int n = next(i) % 64; n > 0; --n, ++keys) vpc::PushKey(13);
        break;
      case ExtendedKey:
        vpc::PushExtended(next(i));
        keys += 2;
        break;
      case Literal:
        vpc::PushKey(next(i));
        ++keys;
        break;
      default:
        vpc::PushKey(data[i]);
        ++keys;
        break;
    }
  }
  return keys;
}

std::string ReadAppFile() {
  std::string text;
  if (FILE* f = std::fopen(std::string(AppFileName).c_str(), "rb")) {
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

void CheckAppFile() {
  std::size_t reports = 0;
  const std::string fault = ReportShapeFault(ReadAppFile(), reports);
  if (!fault.empty()) Fail(("KSL.APP: " + fault).c_str());
}

}  // namespace

// Runs in a directory of its own (in memory where possible, as every save is flushed).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string dir = base + "/kslfuzz.XXXXXX";
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) Fail("no working directory");
  static std::string removeAtExit;
  removeAtExit = dir;
  std::atexit([] {
    unlink(std::string(AppFileName).c_str());
    rmdir(removeAtExit.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  unlink(std::string(AppFileName).c_str());
  ResetProgram();
  vpc::OnKeyRead(CheckState);
  vpc::OnSleep([](uint16_t) { CheckState(); });
  for (; size > 0 && (data[0] == Monochrome || data[0] == NoMouse); ++data, --size) {
    if (data[0] == Monochrome) vpc::SetEquipment(0x0030);
    if (data[0] == NoMouse) vpc::SetMouseInstalled(false);
  }
  BuildScript(data, size);
  const RunResult result = RunWholeProgram();
  if (result.halted && result.exitCode != 0) Fail("the run ended with a non-zero exit code");
  if (result.halted && vpc::AllocatedBytes() != 0) Fail("a window's block was not given back at the end");
  CheckState();
  // A run whose script ran out inside a form leaves the file open, as a caller who hangs up does.
  if (AppFile.Descriptor >= 0) {
    close(AppFile.Descriptor);
    AppFile.Descriptor = -1;
  }
  CheckAppFile();
  return 0;
}
