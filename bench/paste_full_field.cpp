// A paste into a full field: 100 and 300 characters that the field refuses, then Enter, in one
// write. From the write to the cursor in the next field, the time: a refusal whose next key is
// already there does not wait out its tone, so the burst costs what its keys cost.
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "forms/field_table.h"
#include "pty_session.h"

namespace {

constexpr int Runs = 11;
constexpr int PasteSizes[] = {100, 300};
constexpr int ArtistForm = 0;

int Fail(bench::PtySession& session, const char* what) {
  return bench::Abandon(session, "paste_full_field", what);
}

}  // namespace

int main(int argc, char** argv) {
  bench::PtySession session;
  if (!bench::Start(session, bench::ProgramPath(argc, argv))) return Fail(session, "the program");
  if (const char* failed = bench::WalkToMenu(session)) return Fail(session, failed);
  bench::Send(session, "1");
  int column, row;
  bench::FieldCell(ArtistForm, 1, column, row);
  if (bench::WaitUntil(session, [&](const bench::Screen& s) { return bench::CursorAt(s, column, row); }) == 0)
    return Fail(session, "the first field");

  // Each run in a field of its own, of the line fields 1 to 23: filled, then the paste.
  int field = 1;
  for (int size : PasteSizes) {
    std::vector<double> ms;
    for (int run = 0; run < Runs; ++run, ++field) {
      const FieldSpec spec = FieldOf(FormKind::AnsiArtist, static_cast<uint8_t>(field));
      bench::Send(session, std::string(spec.maxLen, 'w'));
      const int last = spec.x - 2 + spec.maxLen;
      auto full = [&](const bench::Screen& s) {
        return !s.cursorVisible && s.cells[spec.y - 1][last].character != U' ';
      };
      if (bench::WaitUntil(session, full) == 0) return Fail(session, "a full field");
      bench::PumpFor(session, 30);  // the bell of the last key, and what the terminal answers
      int nextColumn, nextRow;
      bench::FieldCell(ArtistForm, field + 1, nextColumn, nextRow);
      const uint64_t sent = bench::NowNs();
      bench::Send(session, std::string(static_cast<std::size_t>(size), 'x') + "\r");
      const uint64_t moved = bench::WaitUntil(
          session, [&](const bench::Screen& s) { return bench::CursorAt(s, nextColumn, nextRow); }, 20000);
      if (moved == 0) return Fail(session, "the next field after a paste");
      ms.push_back(static_cast<double>(moved - sent) / 1e6);
    }
    std::printf("paste of %d refused characters and Enter to the next field median: %.2f ms\n", size,
                bench::Percentile(ms, 50));
    std::printf("paste of %d refused characters and Enter to the next field worst: %.2f ms\n", size,
                bench::Percentile(ms, 100));
  }
  bench::Stop(session, SIGTERM);
  return 0;
}
