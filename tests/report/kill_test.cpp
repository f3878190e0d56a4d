// Writers killed in the middle of an append: the next writer finds the record of where the
// file ended and cuts a half report off, whether the record is an extended attribute or, on a
// file system without them, a side file. This binary wraps write() and fsetxattr() so that a
// writer can be stopped part-way through its report and extended attributes can be refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/xattr.h>

#include <cstdio>
#include <random>
#include <vector>

#include "report/end_record.h"
#include "report_support.h"

namespace {
// How many bytes of its report the writer gets out before it stops itself; -1: not stopped.
long StopAfter = -1;
bool RefuseAttributes = false;
// Where the writer notes that its report's write begins; -1: nowhere.
int WritingNote = -1;
}  // namespace

extern "C" ssize_t __real_write(int descriptor, const void* data, size_t size);
extern "C" ssize_t __wrap_write(int descriptor, const void* data, size_t size) {
  if (descriptor != AppFile.Descriptor || descriptor < 0) return __real_write(descriptor, data, size);
  if (WritingNote >= 0) (void)!__real_write(WritingNote, "w", 1);
  if (StopAfter < 0) return __real_write(descriptor, data, size);
  const size_t keep = std::min(size, static_cast<size_t>(StopAfter));
  if (keep > 0 && __real_write(descriptor, data, keep) != static_cast<ssize_t>(keep)) ::_exit(120);
  ::raise(SIGSTOP);  // the test kills the writer here
  ::_exit(121);
}

extern "C" int __real_fsetxattr(int descriptor, const char* name, const void* value, size_t size, int flags);
extern "C" int __wrap_fsetxattr(int descriptor, const char* name, const void* value, size_t size, int flags) {
  if (!RefuseAttributes) return __real_fsetxattr(descriptor, name, value, size, flags);
  errno = ENOTSUP;
  return -1;
}

namespace report_test {
namespace {

const std::string Earlier = "an earlier report\r\n";

std::string Attribute(const std::string& path) {
  char value[128];
  const ssize_t length = ::getxattr(path.c_str(), EndRecordAttribute, value, sizeof value);
  return length < 0 ? "-" : std::string(value, static_cast<std::size_t>(length));
}

std::string SideFile() {
  return std::filesystem::exists(EndRecordSideFile) ? ReadBytes(std::string(EndRecordSideFile)) : "-";
}

// What a record of an append of the coder's report after Earlier says.
std::string RecordText() {
  return std::to_string(Earlier.size()) + " " + std::to_string(Earlier.size() + Golden("coder").size()) +
         "\n";
}

struct KillCase {
  const char* name;
  bool sideFile;   // the file system keeps no extended attributes
  long stopAfter;  // bytes of the report out when the writer is killed; -n: n - 1 short of all
  bool kept;       // the killed writer's report stays
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class KilledWriterTest : public AppFileTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledWriterTest, NextWriterKeepsOnlyWholeReports) {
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

  // Stopped inside its append, the writer has recorded where the file ended.
  EXPECT_EQ(ReadBytes("KSL.APP"), Earlier + coder.substr(0, static_cast<std::size_t>(stopAfter)));
  const struct stat named = [] {
    struct stat s {};
    ::stat("KSL.APP", &s);
    return s;
  }();
  if (c.sideFile) {
    EXPECT_EQ(Attribute("KSL.APP"), "-");
    EXPECT_EQ(SideFile(),
              std::to_string(named.st_dev) + " " + std::to_string(named.st_ino) + " " + RecordText());
  } else {
    EXPECT_EQ(Attribute("KSL.APP"), RecordText());
    EXPECT_EQ(SideFile(), "-");
  }
  ASSERT_EQ(::kill(writer.pid, SIGKILL), 0);
  EXPECT_EQ(FinishChild(writer).exitCode, 128 + SIGKILL);

  const FormCase& next = FormCases[static_cast<int>(FormKind::AnsiRequest)];
  FillRecord(next);
  const ChildResult result = RunInChild(false, [&] { SaveOneReport(next.kind); });
  EXPECT_EQ(result.exitCode, 0) << result.report;
  EXPECT_EQ(ReadBytes("KSL.APP"), Earlier + (c.kept ? coder : "") + Golden(next.golden));
  EXPECT_EQ(Attribute("KSL.APP"), "-");
  EXPECT_EQ(SideFile(), "-");
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledWriterTest,
                         ::testing::Values(KillCase{"BeforeItsFirstByte", false, 0, false},
                                           KillCase{"HalfWay", false, 600, false},
                                           KillCase{"OneByteShort", false, -2, false},
                                           KillCase{"AfterItsLastByte", false, -1, true},
                                           KillCase{"BeforeItsFirstByteWithASideFile", true, 0, false},
                                           KillCase{"HalfWayWithASideFile", true, 600, false},
                                           KillCase{"AfterItsLastByteWithASideFile", true, -1, true}),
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
  RefuseAttributes = false;
}

// Records that do not fit the file: it was emptied or cut since, the record is broken, or
// the side file belongs to a file that has been moved away. Nothing is cut, the record goes.
struct StaleCase {
  const char* name;
  std::string attribute;  // "" for none
  std::string sideFile;   // "" for none
};

void PrintTo(const StaleCase& c, std::ostream* out) { *out << c.name; }

class StaleRecordTest : public AppFileTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleRecordTest, LeavesTheFileAsItIs) {
  const StaleCase& c = GetParam();
  WriteBytes("KSL.APP", Earlier);
  if (!c.attribute.empty()) {
    ASSERT_EQ(::setxattr("KSL.APP", EndRecordAttribute, c.attribute.data(), c.attribute.size(), 0), 0);
  }
  if (!c.sideFile.empty()) WriteBytes(std::string(EndRecordSideFile), c.sideFile);
  FillRecord(CoderCase());
  SaveOneReport(FormKind::Coder);
  EXPECT_EQ(ReadBytes("KSL.APP"), Earlier + Golden("coder"));
  EXPECT_EQ(Attribute("KSL.APP"), "-");
  EXPECT_EQ(SideFile(), "-");
}

INSTANTIATE_TEST_SUITE_P(Records, StaleRecordTest,
                         ::testing::Values(StaleCase{"FileEmptiedSince", "500 3500\n", ""},
                                           StaleCase{"FileAlreadyLonger", "2 10\n", ""},
                                           StaleCase{"BrokenAttribute", "2 1", ""},
                                           StaleCase{"SideFileOfAnotherFile", "", "1 2 3 400\n"},
                                           StaleCase{"BrokenSideFile", "", "garbage"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The kill loop: eight nodes save report after report into one file, and each kills its own
// writer at a random moment after the form is confirmed, mostly inside the append. After each
// kill the node looks under the lock at what the kill left; at the end the file must be whole
// reports only.
constexpr int Nodes = 8;
constexpr int RunsEach = 800;
constexpr int LatestKillUs = 3000;  // about the time a save takes here, two flushes included
constexpr int AimedKillUs = 20;

struct KillFigures {
  int insideAppend = 0;  // kills that left a record: the writer was inside its append
  int halfReports = 0;   // of those, kills that left part of a report in the file
};

// What the kill left: the record of a killed writer and whether a half report stands after it.
void LookAfterKill(KillFigures& figures) {
  const int file = ::open("KSL.APP", O_RDONLY | O_CLOEXEC);
  if (file < 0) return;
  ::flock(file, LOCK_EX);
  char value[128];
  const ssize_t length = ::fgetxattr(file, EndRecordAttribute, value, sizeof value - 1);
  struct stat status {};
  ::fstat(file, &status);
  long long before = 0, after = 0;
  if (length > 0) {
    value[length] = 0;
    ++figures.insideAppend;
    if (std::sscanf(value, "%lld %lld", &before, &after) == 2 && before < status.st_size &&
        status.st_size < after)
      ++figures.halfReports;
  }
  ::flock(file, LOCK_UN);
  ::close(file);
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
    ::close(note[0]);
    const int wait = aimed ? aimedDelay(random) : delay(random);
    if (noted && wait > 0) ::usleep(static_cast<useconds_t>(wait));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    // A writer that got to its end before the kill must have ended well.
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) ::_exit(123);
    LookAfterKill(figures);
  }
  return figures;
}

using KillLoopTest = AppFileTest;

TEST_F(KillLoopTest, EightNodesKilledAtTheirSavesLeaveOnlyWholeReports) {
  std::vector<Child> nodes;
  for (int node = 0; node < Nodes; ++node) {
    nodes.push_back(StartChild(false, [node] {
      const KillFigures figures = RunNode(node);
      NoteStep(std::to_string(figures.insideAppend) + " " + std::to_string(figures.halfReports));
    }));
    ASSERT_GT(nodes.back().pid, 0);
  }
  KillFigures total;
  for (const Child& node : nodes) {
    const ChildResult result = FinishChild(node);
    EXPECT_EQ(result.exitCode, 0) << result.report;
    KillFigures figures;
    std::sscanf(result.steps.c_str(), "%d %d", &figures.insideAppend, &figures.halfReports);
    total.insideAppend += figures.insideAppend;
    total.halfReports += figures.halfReports;
  }
  // One more save, by a writer nobody kills, cuts back what the last kill left.
  FillRecord(FormOf(0));
  ApplicationRecord.Handle = HandleOf(0, RunsEach);
  SaveOneReport(FormOf(0).kind);

  const NodeReports found = ReadNodeReports(ReadBytes("KSL.APP"), Nodes, true);
  EXPECT_EQ(found.fault, "");
  EXPECT_EQ(Attribute("KSL.APP"), "-");
  std::printf(
      "kills: %d at the save, %d inside the append, %d of them with a half report, %d reports whole\n",
      Nodes * RunsEach, total.insideAppend, total.halfReports, found.total - 1);
  RecordProperty("kills", Nodes * RunsEach);
  RecordProperty("inside_append", total.insideAppend);
  RecordProperty("half_reports", total.halfReports);
}

}  // namespace
}  // namespace report_test
