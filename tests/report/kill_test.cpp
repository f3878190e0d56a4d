// Writers killed in the middle of an append: the next writer finds the record of the append,
// which holds the report, and finishes the killed writer's report, whether the record is an
// extended attribute or, on a file system without them, a side file; records that do not fit
// the file, or that someone else could have planted, change nothing. This binary wraps
// write() and the attribute calls, so that a writer can be stopped part-way through its
// report, extended attributes can be made unknown to the file system, and a writer can say
// when its report is recorded.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/xattr.h>

#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "report/end_record.h"
#include "report/sealed_text.h"
#include "report/spool.h"
#include "report_support.h"

namespace {
// How many bytes of its report the writer gets out before it stops itself; -1: not stopped.
long StopAfter = -1;
bool RefuseAttributes = false;
// Where the writer notes that its report's write begins ("w"), that its report is recorded
// ("r") or that it waits in a whole spool file ("p"); -1: nowhere.
int WritingNote = -1, KeptNote = -1;

bool IsRecord(const char* name) { return std::string_view(name) == EndRecordAttribute; }
std::string OwnHandleLine() {
  return "Handle          : " + std::string(ApplicationRecord.Handle.View()) + "\r\n";
}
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
  ::raise(SIGSTOP);  // the test kills the writer here
  ::_exit(121);
}

extern "C" int __real_fsetxattr(int descriptor, const char* name, const void* value, size_t size, int flags);
extern "C" int __wrap_fsetxattr(int descriptor, const char* name, const void* value, size_t size, int flags) {
  if (RefuseAttributes && IsRecord(name)) {
    errno = ENOTSUP;
    return -1;
  }
  const int result = __real_fsetxattr(descriptor, name, value, size, flags);
  // The record may be of a report that waited in a spool file: only the writer's own counts.
  if (result == 0 && KeptNote >= 0 && IsRecord(name) &&
      std::string_view(static_cast<const char*>(value), size).find(OwnHandleLine()) != std::string_view::npos)
    (void)!__real_write(KeptNote, "r", 1);
  return result;
}

extern "C" ssize_t __real_fgetxattr(int descriptor, const char* name, void* value, size_t size);
extern "C" ssize_t __wrap_fgetxattr(int descriptor, const char* name, void* value, size_t size) {
  if (RefuseAttributes && IsRecord(name)) {
    errno = ENOTSUP;
    return -1;
  }
  return __real_fgetxattr(descriptor, name, value, size);
}

extern "C" int __real_fremovexattr(int descriptor, const char* name);
extern "C" int __wrap_fremovexattr(int descriptor, const char* name) {
  if (RefuseAttributes && IsRecord(name)) {
    errno = ENOTSUP;
    return -1;
  }
  return __real_fremovexattr(descriptor, name);
}

namespace report_test {
namespace {

const std::string Earlier = "an earlier report\r\n";

std::string Attribute(const std::string& path) {
  char value[8192];
  const ssize_t length = ::getxattr(path.c_str(), EndRecordAttribute, value, sizeof value);
  return length < 0 ? "-" : std::string(value, static_cast<std::size_t>(length));
}

std::string SideFile() {
  return std::filesystem::exists(EndRecordSideFile) ? ReadBytes(std::string(EndRecordSideFile)) : "-";
}

struct stat Status(const char* path) {
  struct stat status {};
  ::lstat(path, &status);
  return status;
}

// A record as a writer makes it: the file's device and inode, where it ended, the spool file
// the report came from, and the report itself, sealed.
std::string RecordOf(const struct stat& file, std::size_t before, const std::string& report,
                     const std::string& source = "-") {
  return Sealed("kslapp-append " + std::to_string(file.st_dev) + " " + std::to_string(file.st_ino) + " " +
                    std::to_string(before) + " " + source,
                report);
}

// Lets a child drop to the test's other user: the directory must be reachable.
void OpenToEveryone() { ::chmod(".", 01777); }

struct KillCase {
  const char* name;
  bool sideFile;   // the file system keeps no extended attributes
  long stopAfter;  // bytes of the report out when the writer is killed; -n: n - 1 short of all
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class KilledWriterTest : public AppFileTest, public ::testing::WithParamInterface<KillCase> {
 protected:
  void TearDown() override {
    RefuseAttributes = false;
    AppFileTest::TearDown();
  }
};

// The writer is stopped inside its append, after its record, and killed: the next writer
// appends what the killed one did not get out, and then its own report.
TEST_P(KilledWriterTest, NextWriterFinishesTheKilledWritersReport) {
  const KillCase& c = GetParam();
  const std::string coder = Golden("coder");
  WriteBytes("KSL.APP", Earlier);
  RefuseAttributes = c.sideFile;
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

  // Stopped inside its append, the writer has recorded its report and where the file ended.
  EXPECT_EQ(ReadBytes("KSL.APP"), Earlier + coder.substr(0, static_cast<std::size_t>(stopAfter)));
  const std::string record = RecordOf(Status("KSL.APP"), Earlier.size(), coder);
  if (c.sideFile) {
    EXPECT_EQ(Attribute("KSL.APP"), "-");
    EXPECT_EQ(SideFile(), record);
    EXPECT_EQ(Status(EndRecordSideFile.data()).st_mode & 07777, 0600u);
  } else {
    EXPECT_EQ(Attribute("KSL.APP"), record);
    EXPECT_EQ(SideFile(), "-");
  }
  ASSERT_EQ(::kill(writer.pid, SIGKILL), 0);
  EXPECT_EQ(FinishChild(writer).exitCode, 128 + SIGKILL);

  const FormCase& next = FormCases[static_cast<int>(FormKind::AnsiRequest)];
  FillRecord(next);
  const ChildResult result = RunInChild(false, [&] { SaveOneReport(next.kind); });
  EXPECT_EQ(result.exitCode, 0) << result.report;
  EXPECT_EQ(ReadBytes("KSL.APP"), Earlier + coder + Golden(next.golden));
  EXPECT_EQ(Attribute("KSL.APP"), "-");
  EXPECT_EQ(SideFile(), "-");
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledWriterTest,
                         ::testing::Values(KillCase{"BeforeItsFirstByte", false, 0},
                                           KillCase{"HalfWay", false, 600},
                                           KillCase{"OneByteShort", false, -2},
                                           KillCase{"AfterItsLastByte", false, -1},
                                           KillCase{"BeforeItsFirstByteWithASideFile", true, 0},
                                           KillCase{"HalfWayWithASideFile", true, 600},
                                           KillCase{"AfterItsLastByteWithASideFile", true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A save that nobody disturbs leaves nothing but the report, in either home of the record.
TEST_F(KilledWriterTest, UndisturbedSaveLeavesNoRecord) {
  for (const bool sideFile : {false, true}) {
    std::filesystem::remove("KSL.APP");
    RefuseAttributes = sideFile;
    FillRecord(CoderCase());
    SaveOneReport(FormKind::Coder);
    EXPECT_EQ(ReadBytes("KSL.APP"), Golden("coder")) << "side file: " << sideFile;
    EXPECT_EQ(Attribute("KSL.APP"), "-");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"KSL.APP"});
  }
}

// A report that waited in a spool file is recorded like any other: its writer killed half-way,
// the next writer finishes it and removes the spool file, which is not added a second time.
TEST_F(KilledWriterTest, SpooledReportKilledHalfWayIsFinishedOnce) {
  const std::string coder = Golden("coder");
  WriteBytes("KSL.APP", Earlier);
  const std::string spool = SpoolReport(coder);
  ASSERT_FALSE(spool.empty());
  FillRecord(FormCases[static_cast<int>(FormKind::AnsiRequest)]);
  const Child writer = StartChild(false, [&] {
    StopAfter = 600;
    SaveOneReport(FormKind::AnsiRequest);
  });
  int status = 0;
  ASSERT_EQ(::waitpid(writer.pid, &status, WUNTRACED), writer.pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(Attribute("KSL.APP"), RecordOf(Status("KSL.APP"), Earlier.size(), coder, spool));
  ::kill(writer.pid, SIGKILL);
  FinishChild(writer);

  const FormCase& next = FormCases[static_cast<int>(FormKind::DistSite)];
  FillRecord(next);
  SaveOneReport(next.kind);
  // The killed writer's own report was never recorded: it had not got its turn.
  EXPECT_EQ(ReadBytes("KSL.APP"), Earlier + coder + Golden(next.golden));
  EXPECT_FALSE(std::filesystem::exists(spool));
  EXPECT_EQ(Attribute("KSL.APP"), "-");
}

// Records that do not fit the file, or that someone else could have made: the file keeps all
// its bytes, the report follows them; a record on the file or of the user's own goes, a file
// that another user planted stays as it was.
struct StaleCase {
  const char* name;
  bool sideFile;                  // the file system keeps no extended attributes
  std::function<void()> prepare;  // KSL.APP holds Earlier; the test's directory is 1777
  std::string kept;               // what KSL.APP holds before the save
  bool plantedStays;              // a side file that must be left as it is
};

void PrintTo(const StaleCase& c, std::ostream* out) { *out << c.name; }

constexpr uid_t OtherUser = 65533;

void SetRecord(const std::string& value) {
  ASSERT_EQ(::setxattr("KSL.APP", EndRecordAttribute, value.data(), value.size(), 0), 0);
}

// A record that, if it were believed, would put a forged report into the file.
std::string ForgedRecord() {
  return RecordOf(Status("KSL.APP"), Status("KSL.APP").st_size, "a forged report\r\n");
}

// The record of the attack: cut the file to nothing, made for this very file.
std::string CuttingRecord() {
  const struct stat file = Status("KSL.APP");
  return std::to_string(file.st_dev) + " " + std::to_string(file.st_ino) + " 0 999999999\n";
}

void PlantSideFile(const std::string& content, uid_t owner, mode_t mode) {
  WriteBytes(std::string(EndRecordSideFile), content);
  ASSERT_EQ(::lchown(EndRecordSideFile.data(), owner, owner), 0);
  ASSERT_EQ(::chmod(EndRecordSideFile.data(), mode), 0);
}

// A file put back in place, as cp does it: the same inode, with its attributes.
void Rewrite(const std::string& bytes) { WriteBytes("KSL.APP", bytes); }

const std::string Backup = Earlier + std::string(504, '#');

class StaleRecordTest : public AppFileTest, public ::testing::WithParamInterface<StaleCase> {
 protected:
  void TearDown() override {
    RefuseAttributes = false;
    AppFileTest::TearDown();
  }
};

TEST_P(StaleRecordTest, LeavesTheFileAsItIs) {
  const StaleCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's files takes root";
  OpenToEveryone();
  WriteBytes("KSL.APP", Earlier);
  c.prepare();
  const std::string planted = SideFile();
  RefuseAttributes = c.sideFile;
  FillRecord(CoderCase());
  SaveOneReport(FormKind::Coder);
  RefuseAttributes = false;
  EXPECT_EQ(ReadBytes("KSL.APP"), c.kept + Golden("coder"));
  EXPECT_EQ(Attribute("KSL.APP"), "-");
  EXPECT_EQ(SideFile(), c.plantedStays ? planted : "-");
}

INSTANTIATE_TEST_SUITE_P(
    Records, StaleRecordTest,
    ::testing::Values(
        // A writer killed after its flush, before its record went; the sysop then puts a
        // backup back over the file.
        StaleCase{"RestoredBackup", false,
                  [] {
                    Rewrite(Earlier + Golden("coder"));
                    SetRecord(RecordOf(Status("KSL.APP"), Earlier.size(), Golden("coder")));
                    Rewrite(Backup);
                  },
                  Backup, false},
        StaleCase{"RestoredShorterBackup", false,
                  [] {
                    SetRecord(RecordOf(Status("KSL.APP"), Earlier.size(), Golden("coder")));
                    Rewrite("an");
                  },
                  "an", false},
        StaleCase{"EditedHalfReport", false,
                  [] {
                    SetRecord(RecordOf(Status("KSL.APP"), Earlier.size(), Golden("coder")));
                    Rewrite(Earlier + "edited" + Golden("coder").substr(6, 600));
                  },
                  Earlier + "edited" + Golden("coder").substr(6, 600), false},
        StaleCase{"RecordOfAnotherFile", false,
                  [] {
                    struct stat other = Status("KSL.APP");
                    ++other.st_ino;
                    SetRecord(RecordOf(other, Earlier.size(), Earlier + "more"));
                  },
                  Earlier, false},
        StaleCase{"BrokenAttribute", false, [] { SetRecord("2 1"); }, Earlier, false},
        StaleCase{
            "RecordCutShort", false,
            [] { SetRecord(RecordOf(Status("KSL.APP"), Earlier.size(), Golden("coder")).substr(0, 900)); },
            Earlier, false},
        // Side files that another user of the directory planted, with attributes on the
        // file system and without.
        StaleCase{"PlantedSideFileWhereAttributesWork", false,
                  [] { PlantSideFile(CuttingRecord(), OtherUser, 0644); }, Earlier, true},
        StaleCase{"PlantedCuttingSideFile", true, [] { PlantSideFile(CuttingRecord(), OtherUser, 0644); },
                  Earlier, true},
        StaleCase{"PlantedForgingSideFile", true, [] { PlantSideFile(ForgedRecord(), OtherUser, 0600); },
                  Earlier, true},
        StaleCase{"OwnSideFileThatOthersMayWrite", true, [] { PlantSideFile(ForgedRecord(), 0, 0666); },
                  Earlier, true},
        StaleCase{"OwnSideFileThatOthersMayWriteByGroup", true,
                  [] { PlantSideFile(ForgedRecord(), 0, 0620); }, Earlier, true},
        StaleCase{"SideFileThatIsALink", true,
                  [] {
                    WriteBytes("own", ForgedRecord());
                    ::chmod("own", 0600);
                    std::filesystem::create_symlink("own", EndRecordSideFile);
                  },
                  Earlier, true},
        StaleCase{"SideFileWithASecondName", true,
                  [] {
                    WriteBytes("elsewhere", ForgedRecord());
                    ::chmod("elsewhere", 0600);
                    std::filesystem::create_hard_link("elsewhere", EndRecordSideFile);
                  },
                  Earlier, true},
        // The user's own side files that do not fit: they go.
        StaleCase{"OwnSideFileOfAFileMovedAway", true,
                  [] {
                    struct stat other = Status("KSL.APP");
                    ++other.st_ino;
                    PlantSideFile(RecordOf(other, Earlier.size(), "x"), 0, 0600);
                  },
                  Earlier, false},
        StaleCase{"OwnSideFileCutShort", true,
                  [] {
                    PlantSideFile(RecordOf(Status("KSL.APP"), Earlier.size(), Golden("coder")).substr(0, 500),
                                  0, 0600);
                  },
                  Earlier, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The kill loop: eight nodes save report after report into one file, and each kills its own
// writer at a random moment after the form is confirmed, mostly inside the append. After each
// kill the node looks under the lock at what the kill left. A report counts as confirmed once
// its writer has recorded it or put it in a whole spool file, or has ended well; at the end
// the file must hold every confirmed report, whole, and nothing else but whole reports.
constexpr int Nodes = 8;
constexpr int RunsEach = 800;
constexpr int LatestKillUs = 4000;  // about the time a save takes here, three flushes included
constexpr int AimedKillUs = 20;

struct KillFigures {
  int insideAppend = 0;        // kills that left a record: the writer was inside its append
  int halfReports = 0;         // of those, kills that left part of a report in the file
  std::vector<int> confirmed;  // the runs whose reports must land
};

// What the kill left: the record of a killed writer and whether a half report stands after it.
void LookAfterKill(KillFigures& figures) {
  const int file = ::open("KSL.APP", O_RDONLY | O_CLOEXEC);
  if (file < 0) return;
  ::flock(file, LOCK_EX);
  std::string value(8192, '\0');
  const ssize_t length = ::fgetxattr(file, EndRecordAttribute, value.data(), value.size());
  struct stat status {};
  ::fstat(file, &status);
  if (length > 0) {
    value.resize(static_cast<std::size_t>(length));
    ++figures.insideAppend;
    const std::optional<Unsealed> record = Unseal(value);
    long long before = 0;
    if (record &&
        std::sscanf(std::string(record->head).c_str(), "kslapp-append %*s %*s %lld", &before) == 1 &&
        before < status.st_size && status.st_size < before + static_cast<long long>(record->body.size()))
      ++figures.halfReports;
  }
  ::flock(file, LOCK_UN);
  ::close(file);
}

std::string ReadToEnd(int descriptor) {
  std::string bytes;
  char buffer[64];
  for (ssize_t n; (n = RetryInterrupted([&] { return ::read(descriptor, buffer, sizeof buffer); })) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

// Every other run is aimed at the report's write itself, which takes a few microseconds of
// the milliseconds that a save spends flushing: those kills come at once or a little later.
KillFigures RunNode(int node) {
  KillFigures figures;
  std::mt19937 random(static_cast<unsigned>(node) * 7919u + 17u);
  std::uniform_int_distribution<int> delay(0, LatestKillUs), aimedDelay(0, AimedKillUs);
  FillRecord(FormOf(node));
  for (int run = 0; run < RunsEach; ++run) {
    const bool aimed = run % 2 == 1;
    ApplicationRecord.Handle = HandleOf(node, run);
    int note[2];
    if (::pipe(note) != 0) ::_exit(122);
    const pid_t writer = ::fork();
    if (writer == 0) {
      ::close(note[0]);
      KeptNote = note[1];
      try {
        OpenAppFile();
        WriteReport(FormOf(node).kind);
        if (aimed)
          WritingNote = note[1];
        else
          (void)!::write(note[1], "s", 1);
        CloseAppFile();
      } catch (const vpc::Halted& halted) {
        ::_exit(halted.exitCode);
      }
      ::_exit(0);
    }
    ::close(note[1]);
    char step;
    const bool noted = ::read(note[0], &step, 1) == 1;
    const int wait = aimed ? aimedDelay(random) : delay(random);
    if (noted && wait > 0) ::usleep(static_cast<useconds_t>(wait));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    // A writer that got to its end before the kill must have ended well.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) ::_exit(123);
    const std::string notes = (noted ? std::string(1, step) : "") + ReadToEnd(note[0]);
    ::close(note[0]);
    if (WIFEXITED(status) || notes.find_first_of("rp") != std::string::npos) figures.confirmed.push_back(run);
    LookAfterKill(figures);
  }
  return figures;
}

using KillLoopTest = AppFileTest;

TEST_F(KillLoopTest, EightNodesKilledAtTheirSavesLoseNoConfirmedReport) {
  std::vector<Child> nodes;
  for (int node = 0; node < Nodes; ++node) {
    nodes.push_back(StartChild(false, [node] {
      const KillFigures figures = RunNode(node);
      std::string confirmed;
      for (const int run : figures.confirmed) confirmed += " " + std::to_string(run);
      NoteStep(std::to_string(figures.insideAppend) + " " + std::to_string(figures.halfReports) + confirmed);
    }));
    ASSERT_GT(nodes.back().pid, 0);
  }
  KillFigures total;
  std::vector<std::set<int>> confirmed(Nodes);
  for (int node = 0; node < Nodes; ++node) {
    const ChildResult result = FinishChild(nodes[static_cast<std::size_t>(node)]);
    EXPECT_EQ(result.exitCode, 0) << result.report;
    std::istringstream steps(result.steps);
    int inside = 0, half = 0;
    steps >> inside >> half;
    total.insideAppend += inside;
    total.halfReports += half;
    for (int run; steps >> run;) confirmed[static_cast<std::size_t>(node)].insert(run);
  }
  // One more save, by a writer nobody kills, finishes what the last kill left and adds what
  // still waits in spool files.
  FillRecord(FormOf(0));
  ApplicationRecord.Handle = HandleOf(0, RunsEach);
  SaveOneReport(FormOf(0).kind);
  confirmed[0].insert(RunsEach);

  const NodeReports found = ReadNodeReports(ReadBytes("KSL.APP"), Nodes, true);
  EXPECT_EQ(found.fault, "");
  EXPECT_EQ(Attribute("KSL.APP"), "-");
  int confirmedCount = 0, lost = 0, unconfirmedFound = 0;
  for (int node = 0; node < Nodes; ++node) {
    const std::set<int>& mustLand = confirmed[static_cast<std::size_t>(node)];
    const std::set<int>& landed = found.runs[static_cast<std::size_t>(node)];
    confirmedCount += static_cast<int>(mustLand.size());
    for (const int run : mustLand) {
      if (landed.count(run) == 0) {
        ++lost;
        ADD_FAILURE() << "the confirmed report " << HandleOf(node, run) << " is not in the file";
      }
    }
    for (const int run : landed) unconfirmedFound += mustLand.count(run) == 0 ? 1 : 0;
  }
  // What is left beside the file can only be spool files cut short by a kill while being
  // written, which never held a confirmed report.
  int leftOver = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename();
    if (name == "KSL.APP") continue;
    ++leftOver;
    EXPECT_TRUE(IsSpoolName(name) && !SpooledReport(name)) << name;
  }
  std::printf(
      "kills: %d at the save, %d inside the append, %d of them with a half report; %d reports confirmed, "
      "%d whole in the file, %d lost, %d landed that were recorded just before the kill; %d spool files "
      "cut short\n",
      Nodes * RunsEach, total.insideAppend, total.halfReports, confirmedCount - 1, found.total - 1, lost,
      unconfirmedFound, leftOver);
  RecordProperty("kills", Nodes * RunsEach);
  RecordProperty("inside_append", total.insideAppend);
  RecordProperty("half_reports", total.halfReports);
  RecordProperty("confirmed", confirmedCount - 1);
  RecordProperty("whole", found.total - 1);
  RecordProperty("lost", lost);
}

}  // namespace
}  // namespace report_test
