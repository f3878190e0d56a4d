// CPU time per typed key, by the scheduler's clock (/proc/PID/schedstat), of kslapp in a field
// and, on the same pseudo-terminal with the same keys, of whiptail's and dialog's input boxes
// and of the floor: a raw echo that makes one read and one write per key (bench/floor).
//
// Each program gets the same 240 keys: 40 characters typed and taken back with Backspace, three
// times, each key sent once the last one shows (the text typed so far and the cursor after
// it). A run's figure is the CPU the program took from before the first key to after the last,
// over the keys. Seven rounds of one run of each, the order turned each round; the ratios are
// the medians of each round's, as the machine's load changes from round to round. The peers run as a person
// would start them, in their default settings, with TERM=xterm-256color and a UTF-8 locale as kslapp; their
// input boxes are wide enough that the 40 characters never scroll.
#include <signal.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "forms/field_table.h"
#include "peers.h"
#include "pty_session.h"

namespace {

constexpr int Rounds = 7, KeysEach = 240, Length = 40;
const std::string Text = "kestrel-draws-in-ansi-and-codes-4-the-sc";

struct Typist {
  std::string name;
  std::vector<std::string> command;
  // Brings it to where keys go into a field and finds where that field starts; false when it
  // did not get there.
  std::function<bool(bench::PtySession&, int&, int&)> reach;
};

// An input box drawn whole, with the cursor in its field, where nothing is typed yet: between
// the message and the buttons.
bool BoxReady(const bench::Screen& s) {
  int message = -1;
  for (int r = 0; r < bench::Rows; ++r) {
    if (message < 0 && bench::RowContains(s, r, U"Press a tiny key")) message = r;
    if (message >= 0 && r > message && bench::RowContains(s, r, U"Cancel"))
      return s.row > message && s.row < r;
  }
  return false;
}

bool ReachBox(bench::PtySession& session, int& column, int& row) {
  if (bench::WaitUntil(session, BoxReady) == 0) return false;
  column = session.screen.column;
  row = session.screen.row;
  return true;
}

// The raw echo says it is in raw mode by homing the cursor.
bool ReachEcho(bench::PtySession& session, int& column, int& row) {
  column = row = 0;
  return bench::WaitUntil(session, [&](const bench::Screen&) { return session.bytesRead > 0; }) != 0;
}

// kslapp: from the intro to the menu, the first form, and Enter down to its longest field.
bool ReachField(bench::PtySession& session, int& column, int& row) {
  if (bench::WalkToMenu(session)) return false;
  bench::Send(session, "1");
  for (int field = 1; field <= FirstLastWordsField; ++field) {
    if (field > 1) bench::Send(session, "\r");
    bench::FieldCell(0, field, column, row);
    if (bench::WaitUntil(session, [&](const bench::Screen& s) { return bench::CursorAt(s, column, row); }) ==
        0)
      return false;
  }
  return true;
}

// The text typed so far shows from the field's start, the cursor after it and the cell after
// it as it was in the empty field.
bool Shows(const bench::Screen& s, int column, int row, int length, char32_t empty) {
  for (int k = 0; k < length; ++k)
    if (s.cells[row][column + k].character != static_cast<char32_t>(Text[static_cast<std::size_t>(k)]))
      return false;
  return s.row == row && s.column == column + length && s.cells[row][column + length].character == empty;
}

// Seconds of CPU per key, or negative when a key did not show.
double PerKey(const Typist& typist) {
  bench::PtySession session;
  int column = 0, row = 0;
  if (!bench::Start(session, typist.command) || !typist.reach(session, column, row)) {
    if (session.pid > 0) bench::Stop(session, SIGKILL);
    return -1;
  }
  bench::PumpFor(session, 100);  // whatever the start left to do is done
  std::vector<char32_t> empty;
  for (int k = 0; k <= Length; ++k) empty.push_back(session.screen.cells[row][column + k].character);
  double before = bench::RunSeconds(session.pid);
  int keys = 0;
  for (int pass = 0; pass < KeysEach / (2 * Length); ++pass)
    for (int step = 0; step < 2 * Length; ++step, ++keys) {
      bool typing = step < Length;
      int length = typing ? step + 1 : 2 * Length - step - 1;
      bench::Send(session, typing ? Text.substr(static_cast<std::size_t>(step), 1) : std::string("\x7f"));
      if (bench::WaitUntil(session, [&](const bench::Screen& s) {
            return Shows(s, column, row, length, empty[static_cast<std::size_t>(length)]);
          }) == 0) {
        std::fprintf(stderr, "typing: %s did not show key %d\n", typist.name.c_str(), keys);
        bench::Stop(session, SIGKILL);
        return -1;
      }
    }
  bench::PumpFor(session, 100);  // what the last key left to do is done
  double cpu = bench::RunSeconds(session.pid) - before;
  bench::Stop(session, SIGKILL);
  return cpu / keys;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Typist> typists = {{"kslapp", {bench::ProgramPath(argc, argv)}, ReachField}};
  for (const bench::Peer& peer : bench::InstalledPeers())
    typists.push_back({peer.name, {peer.name, "--inputbox", bench::PeerMessage, "8", "70", ""}, ReachBox});
  typists.push_back({"the raw echo", {RAW_ECHO_PATH}, ReachEcho});
  // Rounds of one run each, the order turned by one each round.
  std::vector<std::vector<double>> perKey(typists.size());
  for (int round = 0; round < Rounds; ++round)
    for (std::size_t k = 0; k < typists.size(); ++k) {
      std::size_t t = (k + static_cast<std::size_t>(round)) % typists.size();
      double seconds = PerKey(typists[t]);
      if (seconds < 0) {
        std::fprintf(stderr, "typing: %s did not reach its field\n", typists[t].name.c_str());
        return 1;
      }
      perKey[t].push_back(seconds * 1e6);
    }
  for (std::size_t t = 1; t < typists.size(); ++t)
    std::printf("cpu per typed key ratio to %s (median of rounds): %.2f\n", typists[t].name.c_str(),
                bench::PairedRatio(perKey[0], perKey[t]));
  for (std::size_t t = 0; t < typists.size(); ++t)
    std::printf("cpu per typed key of %s median: %.1f us\n", typists[t].name.c_str(),
                bench::Percentile(perKey[t], 50));
  return 0;
}
