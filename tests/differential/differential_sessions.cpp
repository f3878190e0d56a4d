// Random sessions played on both PCs: on the virtual PC first (session_plan), then through the
// real kslapp on a pty with libvterm as its terminal. At every quiet point the terminal must
// show what the virtual PC's screen held; at the end the exit code and KSL.APP must be the same.
//
//   differential_sessions KSLAPP PRELOAD [--seeds FIRST COUNT] [--seed S] [--parallel N] [--keep]
//     KSLAPP    the program
//     PRELOAD   input_wait_report.so, which tells when the program waits for its terminal
//     --seeds   the sessions FIRST to FIRST + COUNT - 1 (default 1 20)
//     --seed    the one session S (as a failure names it)
//     --parallel  sessions at once (default 8): a session spends most of its time in the
//                 closing pauses
//     --keep    the sessions' directories stay (else only those of failed sessions)
//   Exit status 0 when every session passed.
//
// A quiet point on the terminal: the program has read every byte sent to it (keys and the
// terminal's answers), is about to wait for its terminal with no time limit, and all it wrote
// before that has been taken into libvterm. The preloaded library reports the first two.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "differential/session_plan.h"
#include "pty/vterm_pty.h"

namespace {

constexpr int StepLimitMs = 30000;  // a step that reaches no quiet point by then has failed
constexpr int EndLimitMs = 40000;   // the closing pauses and the way out
constexpr int DefaultParallel = 8;

struct Settings {
  std::string program, preload;
  uint64_t first = 1, count = 20;
  int parallel = DefaultParallel;
  bool keep = false;
};
Settings settings;
std::string baseDirectory;

pc::Date Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return pc::Date{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                  static_cast<uint8_t>(local.tm_mday), static_cast<uint8_t>(local.tm_wday)};
}

bool SameDate(const pc::Date& a, const pc::Date& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

struct Session {
  Plan plan;
  std::string directory;
  vtpty::Terminal terminal;
  int reportFd = -1;
  std::string reportLine;                      // a report cut by a read
  unsigned long long waitIn = 0, waitOut = 0;  // the last wait report
  bool waiting = false;                        // one has come
  bool outputAwaited = false;                  // a resize: the quiet point comes after the redraw
  unsigned long long outputBefore = 0;
  std::size_t step = 0;  // the step whose quiet point is awaited
  bool ending = false;   // the last step is done: the program is to end
  long deadline = 0;
  bool done = false;
  std::string failure;
};

std::string ScreenText(const std::vector<uint8_t>& page) {
  std::string text;
  for (int row = 0; row < vtpty::Rows; ++row) {
    for (int column = 0; column < vtpty::Columns; ++column)
      cp437::AppendUtf8(text, cp437::ToUnicode[page[2 * (row * vtpty::Columns + column)]]);
    text += '\n';
  }
  return text;
}

std::string TerminalText(const vtpty::Terminal& t) {
  std::string text;
  for (int row = 0; row < std::min(t.options.rows, vtpty::Rows); ++row) text += vtpty::RowText(t, row) + '\n';
  return text;
}

// The cells (and the cursor) where the terminal differs from the snapshot; empty when none.
std::string Differences(const vtpty::Terminal& t, const Snapshot& s, bool cursor) {
  std::string report;
  int count = 0;
  for (int row = 0; row < vtpty::Rows; ++row)
    for (int column = 0; column < vtpty::Columns; ++column) {
      const int i = 2 * (row * vtpty::Columns + column);
      uint8_t attribute = s.page[i + 1];
      if (s.pointerShown && s.pointerRow == row && s.pointerColumn == column)
        attribute = vtpty::PointerAttribute(attribute);
      vtpty::Look want = vtpty::LookOfPcCell(s.page[i], attribute), got = vtpty::Shown(t, row, column);
      if (vtpty::Same(want, got)) continue;
      if (++count <= 12)
        report += "  row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                  ": virtual PC " + vtpty::Describe(want) + ", terminal " + vtpty::Describe(got) + "\n";
    }
  if (count > 12) report += "  " + std::to_string(count) + " cells differ in all\n";
  if (!cursor) return report;
  int row = 0, column = 0;
  bool shown = vtpty::Cursor(t, row, column);
  if (shown != s.cursorShown || (shown && (row != s.cursorRow || column != s.cursorColumn))) {
    auto where = [](bool on, int r, int c) {
      return on ? "at row " + std::to_string(r + 1) + " column " + std::to_string(c + 1)
                : std::string("hidden");
    };
    report += "  cursor: virtual PC " + where(s.cursorShown, s.cursorRow, s.cursorColumn) + ", terminal " +
              where(shown, row, column) + "\n";
  }
  return report;
}

void Fail(Session& s, const std::string& why, const Snapshot* expected) {
  s.failure = why;
  std::ofstream out(s.directory + "/failure");
  out << why << "\n\nsteps:\n";
  for (std::size_t i = 0; i < s.plan.steps.size(); ++i)
    out << (i == s.step ? "> " : "  ") << i << " " << Describe(s.plan.steps[i]) << "\n";
  if (expected != nullptr) out << "\nvirtual PC:\n" << ScreenText(expected->page);
  out << "\nterminal:\n" << TerminalText(s.terminal);
  std::ofstream(s.directory + "/raw", std::ios::binary) << s.terminal.raw;
  std::ofstream(s.directory + "/input", std::ios::binary) << s.terminal.sent;
  vtpty::Stop(s.terminal);
  s.done = true;
}

bool Quiet(const Session& s) {
  return s.waiting && s.waitIn == s.terminal.sent.size() && s.waitOut == s.terminal.raw.size() &&
         (!s.outputAwaited || s.waitOut > s.outputBefore);
}

void Perform(Session& s, const Step& step) {
  s.outputAwaited = false;
  switch (step.kind) {
    case Step::Start: break;
    case Step::Keys: vtpty::Type(s.terminal, step.bytes); break;
    case Step::Mouse:
      vtpty::MouseMove(s.terminal, step.row, step.column);
      if (step.button != 0) vtpty::MouseButton(s.terminal, step.button, step.pressed);
      break;
    case Step::Resize:
      // The program draws anew once it is told; until then it may still wait as before.
      s.outputAwaited = true;
      s.outputBefore = s.terminal.raw.size();
      vtpty::Resize(s.terminal, step.row, step.column);
      break;
  }
  s.deadline = vtpty::NowMs() + (step.ends ? EndLimitMs : StepLimitMs);
  s.ending = step.ends;
}

std::string ReadFile(const std::string& path, bool& exists) {
  std::ifstream in(path, std::ios::binary);
  exists = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void CheckEnd(Session& s) {
  const Plan& plan = s.plan;
  std::string why;
  if (s.terminal.exitCode != plan.exitCode)
    why += "exit code " + std::to_string(s.terminal.exitCode) + " on the terminal, " +
           std::to_string(plan.exitCode) + " on the virtual PC\n";
  std::string differences = Differences(s.terminal, plan.final, false);
  if (!differences.empty()) why += "the screen left at the end differs:\n" + differences;
  bool exists = false;
  std::string appFile = ReadFile(s.directory + "/terminal/KSL.APP", exists);
  if (exists != plan.appFileExists || appFile != plan.appFile)
    why += "KSL.APP differs (" + std::to_string(appFile.size()) + " bytes on the terminal, " +
           std::to_string(plan.appFile.size()) + " on the virtual PC)\n";
  if (why.empty()) {
    s.done = true;
    return;
  }
  std::ofstream(s.directory + "/virtual.app", std::ios::binary) << plan.appFile;
  Fail(s, why, &plan.final);
}

// Moves the session on as far as the terminal lets it.
void Advance(Session& s) {
  while (!s.done) {
    if (s.ending) {
      if (s.terminal.exitCode >= 0) {
        CheckEnd(s);
      } else if (Quiet(s)) {
        Fail(s,
             "after step " + std::to_string(s.step) + " (" + Describe(s.plan.steps[s.step]) +
                 ") the program waits for input; on the virtual PC it has ended (exit code " +
                 std::to_string(s.plan.exitCode) +
                 (s.plan.haltReport.empty() ? "" : ", \"" + s.plan.haltReport + "\"") + ")",
             nullptr);
      }
      return;
    }
    if (s.terminal.exitCode >= 0) {
      Fail(s,
           "the program ended (exit code " + std::to_string(s.terminal.exitCode) + ") after step " +
               std::to_string(s.step) + " (" + Describe(s.plan.steps[s.step]) +
               "); on the virtual PC it goes on",
           &s.plan.steps[s.step].expected);
      return;
    }
    if (!Quiet(s)) return;
    const Step& step = s.plan.steps[s.step];
    if (step.compared) {
      std::string differences = Differences(s.terminal, step.expected, true);
      if (!differences.empty()) {
        Fail(s,
             "after step " + std::to_string(s.step) + " (" + Describe(step) + ") the screens differ:\n" +
                 differences,
             &step.expected);
        return;
      }
    }
    if (++s.step == s.plan.steps.size()) {
      Fail(s, "the session has no end", nullptr);
      return;
    }
    Perform(s, s.plan.steps[s.step]);
  }
}

void TakeReports(Session& s) {
  char buffer[512];
  ssize_t n = read(s.reportFd, buffer, sizeof buffer);
  if (n <= 0) {
    close(s.reportFd);
    s.reportFd = -1;
    return;
  }
  s.reportLine.append(buffer, static_cast<std::size_t>(n));
  for (std::size_t end; (end = s.reportLine.find('\n')) != std::string::npos;) {
    std::sscanf(s.reportLine.c_str(), "%llu %llu", &s.waitIn, &s.waitOut);
    s.waiting = true;
    s.reportLine.erase(0, end + 1);
  }
}

std::unique_ptr<Session> StartSession(uint64_t seed) {
  auto s = std::make_unique<Session>();
  s->directory = baseDirectory + "/seed-" + std::to_string(seed);
  std::filesystem::create_directories(s->directory + "/pc");
  std::filesystem::create_directories(s->directory + "/terminal");
  s->plan = MakePlan(seed, Today(), s->directory + "/pc");
  if (!s->plan.error.empty()) {
    s->failure = s->plan.error;
    s->done = true;
    return s;
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    s->failure = "no pipe";
    s->done = true;
    return s;
  }
  vtpty::Options options;
  options.directory = s->directory + "/terminal";
  options.errorFile = s->directory + "/stderr";
  options.inheritedFd = report[1];
  options.environment = {"LD_PRELOAD=" + settings.preload,
                         "INPUT_WAIT_REPORT_FD=" + std::to_string(report[1])};
  bool started = vtpty::Start(s->terminal, options, {settings.program});
  close(report[1]);
  s->reportFd = report[0];
  fcntl(s->reportFd, F_SETFL, O_NONBLOCK);
  if (!started) {
    s->failure = "the program did not start";
    s->done = true;
    return s;
  }
  Perform(*s, s->plan.steps[0]);
  return s;
}

// Plays the sessions, a few at once; the seeds that failed.
std::vector<uint64_t> PlayAll(std::vector<uint64_t> seeds) {
  std::vector<uint64_t> failed;
  std::vector<std::unique_ptr<Session>> running;
  std::size_t next = 0;
  while (next < seeds.size() || !running.empty()) {
    while (next < seeds.size() && static_cast<int>(running.size()) < settings.parallel)
      running.push_back(StartSession(seeds[next++]));
    std::vector<pollfd> fds;
    long wake = vtpty::NowMs() + StepLimitMs;
    for (const auto& s : running) {
      fds.push_back({s->done ? -1 : s->terminal.master, POLLIN, 0});
      fds.push_back({s->done ? -1 : s->reportFd, POLLIN, 0});
      wake = std::min(wake, s->deadline);
    }
    poll(fds.data(), fds.size(), static_cast<int>(std::max(0L, wake - vtpty::NowMs())));
    for (std::size_t i = 0; i < running.size(); ++i) {
      Session& s = *running[i];
      if (s.done) continue;
      if (fds[2 * i].revents != 0) vtpty::TakeOutput(s.terminal);
      if (fds[2 * i + 1].revents != 0) TakeReports(s);
      Advance(s);
      if (!s.done && vtpty::NowMs() > s.deadline)
        Fail(s,
             "no quiet point within " + std::to_string((s.ending ? EndLimitMs : StepLimitMs) / 1000) +
                 " s after step " + std::to_string(s.step) + " (" + Describe(s.plan.steps[s.step]) + ")",
             &s.plan.steps[s.step].expected);
    }
    for (auto it = running.begin(); it != running.end();) {
      Session& s = **it;
      if (!s.done) {
        ++it;
        continue;
      }
      if (s.reportFd >= 0) close(s.reportFd);
      if (!s.failure.empty() && !SameDate(s.plan.date, Today())) {
        // Midnight passed during the session: the two PCs stamped different dates.
        std::filesystem::remove_all(s.directory);
        seeds.push_back(s.plan.seed);
      } else if (!s.failure.empty()) {
        std::fprintf(stderr, "seed %llu FAILED: %s  (rerun alone: %s %s %s --seed %llu; files in %s)\n\n",
                     static_cast<unsigned long long>(s.plan.seed), s.failure.c_str(), "differential_sessions",
                     settings.program.c_str(), settings.preload.c_str(),
                     static_cast<unsigned long long>(s.plan.seed), s.directory.c_str());
        failed.push_back(s.plan.seed);
      } else if (!settings.keep) {
        std::filesystem::remove_all(s.directory);
      }
      it = running.erase(it);
    }
  }
  return failed;
}

bool ParseArguments(int argc, char** argv) {
  if (argc < 3) return false;
  settings.program = std::filesystem::absolute(argv[1]);
  settings.preload = std::filesystem::absolute(argv[2]);
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--seeds" && i + 2 < argc) {
      settings.first = std::strtoull(argv[++i], nullptr, 10);
      settings.count = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--seed" && i + 1 < argc) {
      settings.first = std::strtoull(argv[++i], nullptr, 10);
      settings.count = 1;
    } else if (a == "--parallel" && i + 1 < argc) {
      settings.parallel = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--keep") {
      settings.keep = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseArguments(argc, argv)) {
    std::fprintf(
        stderr,
        "usage: differential_sessions KSLAPP PRELOAD [--seeds FIRST COUNT] [--seed S] [--parallel N] "
        "[--keep]\n");
    return 2;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "ksldiff.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  baseDirectory = pattern;
  std::vector<uint64_t> seeds;
  for (uint64_t i = 0; i < settings.count; ++i) seeds.push_back(settings.first + i);
  long start = vtpty::NowMs();
  std::vector<uint64_t> failed = PlayAll(seeds);
  std::printf("%llu of %llu sessions (seeds %llu-%llu) passed in %.1f s\n",
              static_cast<unsigned long long>(settings.count - failed.size()),
              static_cast<unsigned long long>(settings.count),
              static_cast<unsigned long long>(settings.first),
              static_cast<unsigned long long>(settings.first + settings.count - 1),
              static_cast<double>(vtpty::NowMs() - start) / 1000.0);
  if (failed.empty() && !settings.keep) std::filesystem::remove_all(baseDirectory);
  return failed.empty() ? 0 : 1;
}
