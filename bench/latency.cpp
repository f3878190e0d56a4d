// Latency through a real pseudo-terminal: start-up to the intro, a key to the menu, a key or
// a click to a form, a printable key to its echo (back to back and at a person's pace), Esc to
// the previous field. Each time runs from the write of the key to the read that completes the
// drawing. Each start-up is paired with one of dialog's and whiptail's showing a message box on
// the same pseudo-terminal, the peers first in every other pair; beside the time, the CPU time
// each took until then, which a busy machine does not stretch. A ratio to a peer is the median
// of the pairs' ratios. Also the bytes and the clears that the first screen took.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "forms/field_table.h"
#include "peers.h"
#include "pty_session.h"

namespace {

double Ms(uint64_t from, uint64_t to) { return to > from ? static_cast<double>(to - from) / 1e6 : -1; }

int Fail(bench::PtySession& session, const char* what) { return bench::Abandon(session, "latency", what); }

// Types count characters of text (from the from-th on, round) into a line field whose start is
// at column, row, each once the last one shows (after gapMs() more where given), and the times
// to their echoes into samples; then takes them back with Backspace.
bool TypeAndTakeBack(bench::PtySession& session, const std::string& text, int from, int count, int column,
                     int row, const std::function<int()>& gapMs, std::vector<double>& samples) {
  for (int length = 0; length < count; ++length) {
    char c = text[static_cast<std::size_t>(from + length) % text.size()];
    int at = column + length;
    if (gapMs) bench::PumpFor(session, gapMs());
    uint64_t sent = bench::NowNs();
    bench::Send(session, std::string(1, c));
    uint64_t shown = bench::WaitUntil(session, [&](const bench::Screen& s) {
      return s.cells[row][at].character == static_cast<char32_t>(c) && bench::CursorAt(s, at + 1, row);
    });
    if (shown == 0) return false;
    samples.push_back(Ms(sent, shown));
  }
  for (int length = count; length > 0; --length) {
    int at = column + length - 1;
    bench::Send(session, "\x7f");
    if (bench::WaitUntil(session, [&](const bench::Screen& s) {
          return s.cells[row][at].character == U' ' && bench::CursorAt(s, at, row);
        }) == 0)
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = bench::ProgramPath(argc, argv);
  bench::PtySession session;

  // Start-up, the key to the menu and a key or a click to the form, over a few runs (the
  // program has gone to sleep before each key or click); the last run goes on.
  constexpr int Runs = 21;
  std::vector<double> startup, menu, formByKey, formByClick;
  std::vector<bench::Peer> peers = bench::InstalledPeers();
  std::vector<std::vector<double>> peerStartup(peers.size()), peerStartupCpu(peers.size());
  std::vector<double> startupCpu;
  int column, row;
  bench::FieldCell(0, 1, column, row);
  auto inField = [&](const bench::Screen& s) { return bench::CursorAt(s, column, row); };
  uint64_t sent = 0;
  uint64_t firstScreenBytes = 0;
  int firstScreenClears = 0;
  auto peersStart = [&] {
    for (std::size_t p = 0; p < peers.size(); ++p) {
      bench::StartUp theirs = bench::PeerStartUp(peers[p]);
      if (theirs.ms < 0) return false;
      peerStartup[p].push_back(theirs.ms);
      peerStartupCpu[p].push_back(theirs.cpuMs);
    }
    return true;
  };
  for (int run = 0; run < Runs; ++run) {
    // Each pair close together, the peers first in every other one.
    if (run % 2 == 0 && !peersStart()) return Fail(session, "a peer's box");
    uint64_t start = bench::NowNs();
    if (!bench::Start(session, program)) return Fail(session, "the program");
    uint64_t drawn = bench::WaitUntil(session, bench::IntroDrawn);
    if (drawn == 0) return Fail(session, "the intro");
    startup.push_back(Ms(start, drawn));
    startupCpu.push_back(bench::RunSeconds(session.pid) * 1000);
    if (run == 0) firstScreenBytes = session.bytesRead, firstScreenClears = session.clears;
    bench::PumpFor(session, 20);
    sent = bench::NowNs();
    bench::Send(session, " ");
    drawn = bench::WaitUntil(session, bench::MenuDrawn);
    if (drawn == 0) return Fail(session, "the menu");
    menu.push_back(Ms(sent, drawn));
    // The first entry, by its key or by a left click on it.
    bool click = run % 2 == 1;
    bench::PumpFor(session, 20);
    sent = bench::NowNs();
    bench::Send(session, click ? "\x1b[<0;60;4M" : "1");
    drawn = bench::WaitUntil(session, inField);
    if (drawn == 0) return Fail(session, "the form");
    (click ? formByClick : formByKey).push_back(Ms(sent, drawn));
    if (click) bench::Send(session, "\x1b[<0;60;4m");
    if (run + 1 < Runs) bench::Stop(session, SIGKILL);
    if (run % 2 == 1 && !peersStart()) return Fail(session, "a peer's box");
  }

  // On to the first line of last words, the longest field.
  for (int field = 2; field <= FirstLastWordsField; ++field) {
    bench::FieldCell(0, field, column, row);
    bench::Send(session, "\r");
    if (bench::WaitUntil(session, [&](const bench::Screen& s) { return bench::CursorAt(s, column, row); }) ==
        0)
      return Fail(session, "a field");
  }

  // Echo: 60 characters typed back to back and taken back again with Backspace, until 500
  // were typed; then 60 at a person's pace, 20 to 100 ms between keys, so that the program has
  // gone to sleep before each of them.
  const std::string text = "kestrel-draws-in-ansi";
  std::vector<double> echo, paced;
  for (int typed = 0; typed < 500; typed += 60)
    if (!TypeAndTakeBack(session, text, typed, std::min(60, 500 - typed), column, row, nullptr, echo))
      return Fail(session, "an echo or a Backspace");
  std::mt19937 random(1995);
  std::uniform_int_distribution<int> gapMs(20, 100);
  if (!TypeAndTakeBack(
          session, text, 0, 60, column, row, [&] { return gapMs(random); }, paced))
    return Fail(session, "an echo at a person's pace or a Backspace");
  const int lineColumn = column, lineRow = row;

  // Esc from the first line of last words to the field above it, and Enter back down.
  int upColumn, upRow;
  bench::FieldCell(0, FirstLastWordsField - 1, upColumn, upRow);
  std::vector<double> escape;
  for (int i = 0; i < 20; ++i) {
    sent = bench::NowNs();
    bench::Send(session, "\x1b");
    uint64_t moved = bench::WaitUntil(
        session, [&](const bench::Screen& s) { return bench::CursorAt(s, upColumn, upRow); });
    if (moved == 0) return Fail(session, "the move after Esc");
    escape.push_back(Ms(sent, moved));
    bench::Send(session, "\r");
    if (bench::WaitUntil(
            session, [&](const bench::Screen& s) { return bench::CursorAt(s, lineColumn, lineRow); }) == 0)
      return Fail(session, "the move after Enter");
  }
  bench::Stop(session, SIGTERM);

  // Ratios are the medians of each pair's, as the machine's load changes from pair to pair.
  for (std::size_t p = 0; p < peers.size(); ++p) {
    const char* name = peers[p].name.c_str();
    std::printf("start-up ratio to %s (median of pairs): %.2f\n", name,
                bench::PairedRatio(startup, peerStartup[p]));
    std::printf("start-up cpu ratio to %s (median of pairs): %.2f\n", name,
                bench::PairedRatio(startupCpu, peerStartupCpu[p]));
  }
  std::printf("start-up to intro drawn median: %.2f ms\n", bench::Percentile(startup, 50));
  std::printf("start-up to intro drawn max: %.2f ms\n", bench::Percentile(startup, 100));
  std::printf("start-up cpu to intro drawn median: %.2f ms\n", bench::Percentile(startupCpu, 50));
  for (std::size_t p = 0; p < peers.size(); ++p) {
    const char* name = peers[p].name.c_str();
    std::printf("start-up of %s --msgbox to the box drawn median: %.2f ms\n", name,
                bench::Percentile(peerStartup[p], 50));
    std::printf("start-up cpu of %s --msgbox to the box drawn median: %.2f ms\n", name,
                bench::Percentile(peerStartupCpu[p], 50));
  }
  std::printf("start-up bytes written until the intro drawn: %llu B\n",
              static_cast<unsigned long long>(firstScreenBytes));
  std::printf("start-up clears (ESC[2J) until the intro drawn: %d\n", firstScreenClears);
  std::printf("key to menu drawn median: %.2f ms\n", bench::Percentile(menu, 50));
  std::printf("key to menu drawn max: %.2f ms\n", bench::Percentile(menu, 100));
  std::printf("menu key to form drawn median: %.2f ms\n", bench::Percentile(formByKey, 50));
  std::printf("menu click to form drawn median: %.2f ms\n", bench::Percentile(formByClick, 50));
  std::printf("echo median: %.3f ms\n", bench::Percentile(echo, 50));
  std::printf("echo p99: %.3f ms\n", bench::Percentile(echo, 99));
  std::printf("echo at a person's pace median: %.3f ms\n", bench::Percentile(paced, 50));
  std::printf("echo at a person's pace p99: %.3f ms\n", bench::Percentile(paced, 99));
  std::printf("Esc to previous field drawn median: %.2f ms\n", bench::Percentile(escape, 50));
  std::printf("Esc to previous field drawn max: %.2f ms\n", bench::Percentile(escape, 100));
  return 0;
}
