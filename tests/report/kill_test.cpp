// Writers killed in the middle of a save: the report's spool file, made before any byte went
// to KSL.APP, holds it until the next save of the user's puts it whole into the file that
// KSL.APP names then, whatever the sysop did meanwhile (a rotation, a copy put back, an edit,
// a truncation), and only once. This binary wraps write(), so that a writer can be stopped
// part-way through its report and can say when its report is kept.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "report/sealed_text.h"
#include "report/spool.h"
#include "report_support.h"

namespace {
// How many bytes of its report the writer gets out before it stops itself; -1: not stopped.
long StopAfter = -1;
// Whether it then kills itself, as a kill in the middle of a longer write would leave it.
bool DiesThere = false;
// Where the writer notes that its report's write into KSL.APP begins ("w") and that its report
// waits in a whole spool file ("p"); -1: nowhere.
int WritingNote = -1, KeptNote = -1;
}  // namespace

extern "C" ssize_t __real_write(int descriptor, const void* data, size_t size);
extern "C" ssize_t __wrap_write(int descriptor, const void* data, size_t size) {
  if (descriptor != AppFile.Descriptor || descriptor < 0) {
    const ssize_t written = __real_write(descriptor, data, size);
    if (KeptNote >= 0 && written == static_cast<ssize_t>(size) &&
        std::string_view(static_cast<const char*>(data), size).starts_with("kslapp-spool "))
      (void)!__real_write(KeptNote, "p", 1);
    return written;
  }
  if (WritingNote >= 0) (void)!__real_write(WritingNote, "w", 1);
  if (StopAfter < 0) return __real_write(descriptor, data, size);
  const size_t keep = std::min(size, static_cast<size_t>(StopAfter));
  if (keep > 0 && __real_write(descriptor, data, keep) != static_cast<ssize_t>(keep)) ::_exit(120);
  if (DiesThere && KeptNote >= 0) (void)!__real_write(KeptNote, "h", 1);
  ::raise(DiesThere ? SIGKILL : SIGSTOP);  // else the test kills the writer here
  ::_exit(121);
}

namespace report_test {
namespace {

const std::string Earlier = "an earlier report\r\n";

// What the sysop does to KSL.APP between the kill and the next save.
enum class Sysop { Nothing, Rotates, CopiesAndTruncates, Truncates, Edits, PutsBackABackup };

struct KillCase {
  const char* name;
  long stopAfter;  // bytes of the report out when the writer is killed; -n: n - 1 short of all
  Sysop sysop;
  std::string kslApp;   // what KSL.APP holds after the next save: <c> the coder report, <r> the next
  std::string rotated;  // what KSL.APP.1 then holds, or "-"
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

std::string Expand(std::string text, std::size_t stopAfter) {
  const std::string coder = Golden("coder"), next = Golden("ansi_request");
  const std::map<std::string, std::string> parts = {
      {"<e>", Earlier}, {"<c>", coder}, {"<h>", coder.substr(0, stopAfter)}, {"<r>", next}};
  for (const auto& [mark, bytes] : parts)
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), bytes);
  return text;
}

std::string BytesOrDash(const std::string& path) {
  return std::filesystem::exists(path) ? ReadBytes(path) : std::string("-");
}

void DoAsSysop(Sysop sysop) {
  switch (sysop) {
    case Sysop::Nothing: break;
    case Sysop::Rotates: std::filesystem::rename("KSL.APP", "KSL.APP.1"); break;
    case Sysop::CopiesAndTruncates:
      std::filesystem::copy_file("KSL.APP", "KSL.APP.1");
      ::truncate("KSL.APP", 0);
      break;
    case Sysop::Truncates: ::truncate("KSL.APP", 0); break;
    case Sysop::Edits:  // as an editor saves: a new file in the old one's place
      WriteBytes("KSL.APP.new", "edited\r\n" + ReadBytes("KSL.APP").substr(Earlier.size()));
      std::filesystem::rename("KSL.APP.new", "KSL.APP");
      break;
    case Sysop::PutsBackABackup:  // as cp does it: the same inode, other bytes
      WriteBytes("KSL.APP", Earlier + std::string(504, '#'));
      break;
  }
}

class KilledWriterTest : public AppFileTest, public ::testing::WithParamInterface<KillCase> {};

// The writer is stopped inside its append and killed; the sysop may then work on the file.
// The next save puts the killed writer's report whole into the file KSL.APP names, once: none
// of it where it is whole in the file or in the file moved away, else all of it, after the
// part that a kill left at the file's end is taken away.
TEST_P(KilledWriterTest, NextSaveHasTheKilledWritersReportWholeOnce) {
  const KillCase& c = GetParam();
  const std::string coder = Golden("coder");
  WriteBytes("KSL.APP", Earlier);
  ::chmod("KSL.APP", 0600);
  FillRecord(CoderCase());
  const long stopAfter = c.stopAfter < 0 ? static_cast<long>(coder.size()) + 1 + c.stopAfter : c.stopAfter;
  const Child writer = StartChild(false, [&] {
    StopAfter = stopAfter;
    SaveOneReport(FormKind::Coder);
  });
  ASSERT_GT(writer.pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(writer.pid, &status, WUNTRACED), writer.pid);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the writer ended with status " << status;
  // Stopped inside its append, the writer's report waits whole in its spool file, with a
  // note of where its append began.
  EXPECT_EQ(ReadBytes("KSL.APP"), Earlier + coder.substr(0, static_cast<std::size_t>(stopAfter)));
  const std::vector<std::string> spools = SpoolFiles();
  ASSERT_EQ(spools.size(), 1u);
  const std::optional<Spooled> spooled = ReadSpool(spools[0]);
  ASSERT_TRUE(spooled && spooled->note);
  EXPECT_EQ(spooled->report, coder);
  struct stat file {};
  ::stat("KSL.APP", &file);
  EXPECT_EQ(spooled->note->inode, file.st_ino);
  EXPECT_EQ(spooled->note->at, static_cast<off_t>(Earlier.size()));
  ASSERT_EQ(::kill(writer.pid, SIGKILL), 0);
  EXPECT_EQ(FinishChild(writer).exitCode, 128 + SIGKILL);

  DoAsSysop(c.sysop);
  const FormCase& next = FormCases[static_cast<int>(FormKind::AnsiRequest)];
  FillRecord(next);
  const ChildResult result = RunInChild(false, [&] { SaveOneReport(next.kind); });
  EXPECT_EQ(result.exitCode, 0) << result.report;
  EXPECT_EQ(BytesOrDash("KSL.APP"), Expand(c.kslApp, static_cast<std::size_t>(stopAfter)));
  EXPECT_EQ(BytesOrDash("KSL.APP.1"), Expand(c.rotated, static_cast<std::size_t>(stopAfter)));
  EXPECT_EQ(SpoolFiles(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Kills, KilledWriterTest,
    ::testing::Values(KillCase{"BeforeItsFirstByte", 0, Sysop::Nothing, "<e><c><r>", "-"},
                      KillCase{"HalfWay", 600, Sysop::Nothing, "<e><c><r>", "-"},
                      KillCase{"OneByteShort", -2, Sysop::Nothing, "<e><c><r>", "-"},
                      KillCase{"AfterItsLastByte", -1, Sysop::Nothing, "<e><c><r>", "-"},
                      KillCase{"BeforeItsFirstByteThenRotated", 0, Sysop::Rotates, "<c><r>", "<e>"},
                      KillCase{"HalfWayThenRotated", 375, Sysop::Rotates, "<c><r>", "<e><h>"},
                      KillCase{"AfterItsLastByteThenRotated", -1, Sysop::Rotates, "<r>", "<e><c>"},
                      KillCase{"HalfWayThenCopiedAndTruncated", 375, Sysop::CopiesAndTruncates, "<c><r>",
                               "<e><h>"},
                      KillCase{"BeforeItsFirstByteThenTruncated", 0, Sysop::Truncates, "<c><r>", "-"},
                      KillCase{"HalfWayThenTruncated", 375, Sysop::Truncates, "<c><r>", "-"},
                      KillCase{"HalfWayThenEdited", 375, Sysop::Edits, "edited\r\n<c><r>", "-"},
                      KillCase{"HalfWayThenABackupPutBack", 375, Sysop::PutsBackABackup,
                               "<e>" + std::string(504, '#') + "<c><r>", "-"}),
    [](const auto& info) { return std::string(info.param.name); });

using StaleNoteTest = AppFileTest;

// A spool file of the user's whose note no longer fits (cut short by a kill while it was
// written, of a file that is gone, of bytes changed since): its report goes in whole, once.
TEST_F(StaleNoteTest, ReportWithANoteThatNoLongerFitsGoesInWhole) {
  const std::string spooled = "a spooled report\r\n\r\n";
  struct Case {
    const char* name;
    std::function<void(const std::string& spool)> note;
  };
  const std::vector<Case> cases = {
      {"CutShort",
       [](const std::string& spool) {
         struct stat file {};
         ::stat("KSL.APP", &file);
         std::ofstream(spool, std::ios::app) << "kslapp-at " << file.st_dev << " " << file.st_ino << " 0";
       }},
      {"ForgedChecksum",
       [](const std::string& spool) {
         struct stat file {};
         ::stat("KSL.APP", &file);
         std::ofstream(spool, std::ios::app) << "kslapp-at " << file.st_dev << " " << file.st_ino << " 0 1\n";
       }},
      {"OfAFileGone", [](const std::string& spool) {
         struct stat gone {};
         ::stat("KSL.APP", &gone);
         ++gone.st_ino;
         gone.st_size = 0;
         ASSERT_TRUE(NoteAppend(spool, gone));
       }}};
  for (const Case& c : cases) {
    WriteBytes("KSL.APP", Earlier);
    const std::string spool = SpoolReport(spooled);
    ASSERT_FALSE(spool.empty());
    c.note(spool);
    FillRecord(CoderCase());
    SaveOneReport(FormKind::Coder);
    EXPECT_EQ(ReadBytes("KSL.APP"), Earlier + spooled + Golden("coder")) << c.name;
    EXPECT_EQ(SpoolFiles(), std::vector<std::string>{}) << c.name;
  }
}

// A save that nobody disturbs leaves nothing but the report.
TEST_F(StaleNoteTest, UndisturbedSaveLeavesOnlyTheReport) {
  FillRecord(CoderCase());
  SaveOneReport(FormKind::Coder);
  EXPECT_EQ(ReadBytes("KSL.APP"), Golden("coder"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"KSL.APP"});
}

// A report that waited in a spool file, its adder killed half-way through it: the next save
// finishes it, then adds the killed writer's own report, which waits in its spool file too.
TEST_F(StaleNoteTest, SpooledReportKilledHalfWayIsFinishedOnce) {
  const std::string coder = Golden("coder");
  WriteBytes("KSL.APP", Earlier);
  const std::string spool = SpoolReport(coder);
  ASSERT_FALSE(spool.empty());
  const FormCase& request = FormCases[static_cast<int>(FormKind::AnsiRequest)];
  FillRecord(request);
  const Child writer = StartChild(false, [&] {
    StopAfter = 600;
    SaveOneReport(FormKind::AnsiRequest);
  });
  int status = 0;
  ASSERT_EQ(::waitpid(writer.pid, &status, WUNTRACED), writer.pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  ::kill(writer.pid, SIGKILL);
  FinishChild(writer);

  const FormCase& next = FormCases[static_cast<int>(FormKind::DistSite)];
  FillRecord(next);
  SaveOneReport(next.kind);
  EXPECT_EQ(ReadBytes("KSL.APP"), Earlier + coder + Golden(request.golden) + Golden(next.golden));
  EXPECT_EQ(SpoolFiles(), std::vector<std::string>{});
}

// The kill loop: nodes of one user, or of two users of a board's group, save report after
// report into one file, each killing its own writer at a random moment after the form is
// confirmed, mostly inside the append, while the sysop moves the file away now and then. A
// report counts as confirmed once its writer has put it in a whole spool file, or has ended
// well; at the end KSL.APP and its rotations must hold every confirmed report whole, once.
constexpr int LatestKillUs = 4000;  // about the time a save takes here, its flushes included
constexpr int AimedKillUs = 20;

int RunsEach() {
  const char* runs = std::getenv("KSL_KILL_RUNS");
  return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 150;
}

struct KillFigures {
  int halfReports = 0;         // writers that died half-way through their write into KSL.APP
  std::vector<int> confirmed;  // the runs whose reports must land
};

std::string ReadToEnd(int descriptor) {
  std::string bytes;
  char buffer[64];
  for (ssize_t n; (n = RetryInterrupted([&] { return ::read(descriptor, buffer, sizeof buffer); })) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

// Every other run is aimed at the report's write itself, which takes a few microseconds of
// the milliseconds that a save spends flushing: those kills come at once or a little later.
// One run in five dies in the middle of its write, as a kill would leave a longer one.
KillFigures RunNode(int node, int runs) {
  KillFigures figures;
  std::mt19937 random(static_cast<unsigned>(node) * 7919u + 17u);
  std::uniform_int_distribution<int> delay(0, LatestKillUs), aimedDelay(0, AimedKillUs), part(1, 700);
  FillRecord(FormOf(node));
  for (int run = 0; run < runs; ++run) {
    const bool aimed = run % 2 == 1, halfWay = run % 5 == 2;
    const long stopAfter = halfWay ? part(random) : -1;
    ApplicationRecord.Handle = HandleOf(node, run);
    int note[2];
    if (::pipe(note) != 0) ::_exit(122);
    const pid_t writer = ::fork();
    if (writer == 0) {
      ::close(note[0]);
      KeptNote = note[1];
      StopAfter = stopAfter;
      DiesThere = true;
      try {
        OpenAppFile();
        WriteReport(FormOf(node).kind);
        if (aimed)
          WritingNote = note[1];
        else
          (void)!::write(note[1], "s", 1);
        CloseAppFile();
      } catch (const vpc::Halted& halted) {
        NoteStep(halted.report);
        ::_exit(halted.exitCode);
      }
      ::_exit(0);
    }
    ::close(note[1]);
    char step;
    const bool noted = ::read(note[0], &step, 1) == 1;
    const int wait = aimed ? aimedDelay(random) : delay(random);
    if (noted && wait > 0) ::usleep(static_cast<useconds_t>(wait));
    if (!halfWay) ::kill(writer, SIGKILL);  // else it dies in its write
    int status = 0;
    ::waitpid(writer, &status, 0);
    // A writer that got to its end before the kill must have ended well.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      NoteStep("writer-failed " + std::to_string(WEXITSTATUS(status)));
      ::_exit(123);
    }
    const std::string notes = (noted ? std::string(1, step) : "") + ReadToEnd(note[0]);
    ::close(note[0]);
    if (WIFEXITED(status) || notes.find('p') != std::string::npos) figures.confirmed.push_back(run);
    if (notes.find('h') != std::string::npos) ++figures.halfReports;
  }
  return figures;
}

// The reports in the bytes of KSL.APP and its rotations: each whole one by node and run, and
// the parts of reports left by kills (each begins with a report's first line).
struct Found {
  std::map<std::pair<int, int>, int> whole;
  int parts = 0;
  std::string fault;  // bytes that are no report at all
};

void ReadReports(const std::string& file, int nodes, Found& found) {
  static const std::string start = std::string(80, '\xCD') + "\r\n-=";
  std::vector<std::size_t> starts;
  for (std::size_t at = file.find(start); at != std::string::npos; at = file.find(start, at + 1))
    starts.push_back(at);
  // A file can begin with a killed writer's part too short to hold a report's first bytes.
  const std::string before = file.substr(0, starts.empty() ? file.size() : starts[0]);
  if (!before.empty() && start.starts_with(before) && starts.empty())
    ++found.parts;
  else if (!before.empty())
    found.fault = "bytes before the first report: " + std::to_string(before.size());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : file.size();
    const std::string report = file.substr(starts[i], end - starts[i]);
    int p = -1, r = -1;
    const std::size_t handle = report.find("Handle          : P");
    const bool named = handle != std::string::npos &&
                       std::sscanf(report.c_str() + handle, "Handle          : P%d R%d", &p, &r) == 2 &&
                       p >= 0 && p < nodes;
    const std::string expected = named ? ExpectedReport(p, r) : std::string();
    // A whole report may be followed by a part too short to hold a report's first bytes.
    const bool whole = named && report.starts_with(expected);
    if (whole) ++found.whole[{p, r}];
    if (!whole || (report.size() > expected.size() && start.starts_with(report.substr(expected.size()))))
      ++found.parts;
    else if (report.size() > expected.size())
      found.fault = "bytes after a whole report";
  }
}

// Nodes 0, 2, ... run as the board's user, 1, 3, ... as the second user when there is one.
constexpr uid_t BoardUser = 65534, SecondUser = 65533;
constexpr gid_t BoardGroup = 65532;

void BecomeNodeUser(int node, bool twoUsers) {
  if (!twoUsers) return;
  const uid_t user = node % 2 == 0 ? BoardUser : SecondUser;
  const gid_t groups[1] = {BoardGroup};
  if (::setgroups(1, groups) != 0 || ::setgid(BoardGroup) != 0 || ::setuid(user) != 0) ::_exit(NoDropExit);
}

void KillLoop(int nodes, bool twoUsers) {
  const int runs = RunsEach();
  if (twoUsers) {
    // A board's group directory: the board's user owns it, the group's members may add files.
    ASSERT_EQ(::chown(".", BoardUser, BoardGroup), 0);
    ASSERT_EQ(::chmod(".", 02770), 0);
  }
  std::vector<Child> children;
  for (int node = 0; node < nodes; ++node) {
    children.push_back(StartChild(false, [node, runs, twoUsers] {
      BecomeNodeUser(node, twoUsers);
      const KillFigures figures = RunNode(node, runs);
      std::string confirmed;
      for (const int run : figures.confirmed) confirmed += " " + std::to_string(run);
      NoteStep(std::to_string(figures.halfReports) + confirmed);
    }));
    ASSERT_GT(children.back().pid, 0);
  }
  // The sysop moves the file away while the nodes save, as for sending it.
  const Child sysop = StartChild(false, [twoUsers] {
    BecomeNodeUser(0, twoUsers);
    for (int rotation = 1;; ++rotation) {
      ::usleep(150000);
      char name[40];
      std::snprintf(name, sizeof name, "KSL.APP.r%04d", rotation);
      if (::rename("KSL.APP", name) == 0) NoteStep(name);
    }
  });
  int half = 0;
  std::vector<std::set<int>> confirmed(static_cast<std::size_t>(nodes));
  for (int node = 0; node < nodes; ++node) {
    const ChildResult result = FinishChild(children[static_cast<std::size_t>(node)]);
    EXPECT_EQ(result.exitCode, 0) << result.steps;
    std::istringstream steps(result.steps);
    int nodeHalf = 0;
    steps >> nodeHalf;
    half += nodeHalf;
    for (int run; steps >> run;) confirmed[static_cast<std::size_t>(node)].insert(run);
  }
  ::kill(sysop.pid, SIGKILL);
  FinishChild(sysop);
  // One more save by each user, by a writer nobody kills, adds what still waits in spool files.
  for (int node = 0; node < (twoUsers ? 2 : 1); ++node) {
    const ChildResult last = RunInChild(false, [node, runs, twoUsers] {
      BecomeNodeUser(node, twoUsers);
      FillRecord(FormOf(node));
      ApplicationRecord.Handle = HandleOf(node, runs);
      SaveOneReport(FormOf(node).kind);
    });
    EXPECT_EQ(last.exitCode, 0) << last.report;
    confirmed[static_cast<std::size_t>(node)].insert(runs);
  }

  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename();
    if (name.starts_with("KSL.APP.r") || name == "KSL.APP") files.push_back(name);
  }
  Found found;
  for (const std::string& name : files) {
    ReadReports(ReadBytes(name), nodes, found);
    EXPECT_EQ(found.fault, "") << name;
  }
  int confirmedCount = 0, missing = 0, duplicated = 0, unconfirmedFound = 0;
  for (int node = 0; node < nodes; ++node)
    for (const int run : confirmed[static_cast<std::size_t>(node)]) {
      ++confirmedCount;
      if (found.whole.count({node, run}) == 0) {
        ++missing;
        // Where its handle stands, if anywhere: in part of a report, or nowhere.
        std::string where;
        const std::string handle = "Handle          : " + HandleOf(node, run) + "\r\n";
        for (const std::string& name : files) {
          const std::string bytes = ReadBytes(name);
          for (std::size_t at = bytes.find(handle); at != std::string::npos; at = bytes.find(handle, at + 1))
            where += " " + name + "@" + std::to_string(at) + "/" + std::to_string(bytes.size());
        }
        for (const auto& entry : std::filesystem::directory_iterator("."))
          if (IsSpoolName(entry.path().filename().string()) &&
              ReadBytes(entry.path()).find(handle) != std::string::npos)
            where += " " + entry.path().filename().string();
        ADD_FAILURE() << "the confirmed report " << HandleOf(node, run)
                      << " is not whole in any file:" << (where.empty() ? " nowhere" : where);
      }
    }
  for (const auto& [report, copies] : found.whole) {
    if (copies > 1) {
      ++duplicated;
      ADD_FAILURE() << "the report " << HandleOf(report.first, report.second) << " is there " << copies
                    << " times";
    }
    if (confirmed[static_cast<std::size_t>(report.first)].count(report.second) == 0) ++unconfirmedFound;
  }
  // What is left beside the files can only be spool files cut short by a kill while being
  // written, which never held a confirmed report.
  int leftOver = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename();
    if (name == "KSL.APP" || name.starts_with("KSL.APP.r")) continue;
    ++leftOver;
    EXPECT_TRUE(IsSpoolName(name) && !SpooledReport(name)) << name;
  }
  std::printf(
      "kills: %d by %d nodes of %d user(s), %d rotations; %d writers died half-way through their write; "
      "%d reports confirmed, %zu whole in KSL.APP and its rotations: %d missing, %d duplicated; "
      "%d landed that were kept a moment before their kill; %d parts of killed writes stay in the files; "
      "%d spool files cut short\n",
      nodes * runs, nodes, twoUsers ? 2 : 1, static_cast<int>(files.size()) - 1, half, confirmedCount,
      found.whole.size(), missing, duplicated, unconfirmedFound, found.parts, leftOver);
}

using KillLoopTest = AppFileTest;

TEST_F(KillLoopTest, NodesOfOneUserKilledAtTheirSavesWhileTheFileIsRotated) { KillLoop(8, false); }

TEST_F(KillLoopTest, NodesOfTwoUsersKilledAtTheirSavesWhileTheFileIsRotated) {
  if (::geteuid() != 0) GTEST_SKIP() << "nodes of two users take root";
  KillLoop(8, true);
}

}  // namespace
}  // namespace report_test
