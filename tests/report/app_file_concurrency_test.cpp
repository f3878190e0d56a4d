// Several kslapp processes saving into one KSL.APP at once, as on a multi-node board.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "report/spool.h"
#include "report_support.h"

namespace report_test {
namespace {

constexpr int Processes = 8;
constexpr int ReportsEach = 50;
using AppFileConcurrencyTest = AppFileTest;

TEST_F(AppFileConcurrencyTest, ReportsOfManyProcessesNeverInterleave) {
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<Child> children;
  for (int p = 0; p < Processes; ++p) {
    children.push_back(StartChild(false, [&, p] {
      ::close(start[1]);
      char go;
      (void)!::read(start[0], &go, 1);  // all begin together when the parent closes the pipe
      FillRecord(FormOf(p));
      for (int r = 0; r < ReportsEach; ++r) {
        ApplicationRecord.Handle = HandleOf(p, r);
        OpenAppFile();
        WriteReport(FormOf(p).kind);
        CloseAppFile();
      }
    }));
    ASSERT_GT(children.back().pid, 0);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (const Child& child : children) {
    const ChildResult result = FinishChild(child);
    EXPECT_EQ(result.exitCode, 0) << result.report;
  }

  const NodeReports found = ReadNodeReports(ReadBytes("KSL.APP"), Processes, false);
  EXPECT_EQ(found.fault, "");
  EXPECT_EQ(found.total, Processes * ReportsEach);
  for (int p = 0; p < Processes; ++p) EXPECT_EQ(found.each[p], ReportsEach) << "process " << p;
}

// An append waits for a node that holds the lock, then goes after what that node wrote.
TEST_F(AppFileConcurrencyTest, AppendWaitsForTheLockOfAnotherNode) {
  WriteBytes("KSL.APP", "earlier\r\n");
  const int other = ::open("KSL.APP", O_WRONLY | O_APPEND);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  FillRecord(CoderCase());
  const Child child = StartChild(false, [] { SaveOneReport(FormKind::Coder); });
  ::usleep(200 * 1000);
  int status = 0;
  EXPECT_EQ(::waitpid(child.pid, &status, WNOHANG), 0) << "the save did not wait for the lock";
  EXPECT_EQ(ReadBytes("KSL.APP"), "earlier\r\n");
  ASSERT_EQ(::write(other, "other node\r\n", 12), 12);
  ::flock(other, LOCK_UN);
  ::close(other);
  const ChildResult result = FinishChild(child);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadBytes("KSL.APP"), "earlier\r\nother node\r\n" + Golden("coder"));
}

std::vector<std::string> Tail(std::size_t count) {
  const std::vector<std::string>& log = vpc::Log();
  return {log.end() - static_cast<std::ptrdiff_t>(std::min(count, log.size())), log.end()};
}

// A lock that another program never lets go of (a stuck node, or any reader of the file with a
// shared lock): after the wait the report waits in a spool file of the user's own, the user is
// told where on the bottom row, and the next save that gets the lock adds the spooled reports
// first, in the order they were confirmed.
TEST_F(AppFileConcurrencyTest, LockHeldForEverLeavesTheReportInASpoolFile) {
  WriteBytes("KSL.APP", "earlier\r\n");
  const int other = ::open("KSL.APP", O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_SH), 0);
  vpc::SetLockPatience(200);
  const FormCase& second = FormCases[static_cast<int>(FormKind::AnsiRequest)];
  std::vector<std::string> spools;
  for (const FormCase* form : {&CoderCase(), &second}) {
    FillRecord(*form);
    const uint64_t before = vpc::NowMs();
    const RunResult result = RunGuarded([&] { SaveOneReport(form->kind); });
    EXPECT_FALSE(result.halted) << result.report;
    EXPECT_EQ(vpc::NowMs() - before, 30000u);
    EXPECT_EQ(ReadBytes("KSL.APP"), "earlier\r\n");
    EXPECT_EQ(AppFile.Descriptor, -1);
    spools = SpoolFiles();
    ASSERT_FALSE(spools.empty());
    const std::string note = "Still locked: report kept in " + spools.back() + ", added at next save";
    EXPECT_LE(note.size(), 79u) << "the note must fit the bottom row beside its margin";
    EXPECT_EQ(Tail(3),
              (std::vector<std::string>{"lockwait Waiting for KSL.APP, which another program has locked...",
                                        "lock timeout", "note " + note}));
    struct stat status {};
    ASSERT_EQ(::lstat(spools.back().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_uid, ::geteuid());
  }
  EXPECT_EQ(spools.size(), 2u);
  EXPECT_EQ(*SpooledReport(spools[0]), Golden("coder"));
  ::close(other);

  const FormCase& third = FormCases[static_cast<int>(FormKind::DistSite)];
  FillRecord(third);
  const std::size_t logged = vpc::Log().size();
  SaveOneReport(third.kind);
  EXPECT_EQ(vpc::Log().size(), logged) << "a save that got the lock at once has nothing to tell";
  EXPECT_EQ(ReadBytes("KSL.APP"),
            "earlier\r\n" + Golden("coder") + Golden(second.golden) + Golden(third.golden));
  EXPECT_EQ(SpoolFiles(), std::vector<std::string>{});
}

// Spool files that another user of a shared directory plants, or that are not whole, are
// never added and never removed; the user's own are.
TEST_F(AppFileConcurrencyTest, OnlyTheUsersOwnWholeSpoolFilesAreAdded) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's files takes root";
  ::chmod(".", 01777);
  WriteBytes("KSL.APP", "earlier\r\n");
  const std::string own = SpoolReport("own spooled report\r\n");
  ASSERT_FALSE(own.empty());
  struct Planted {
    std::string name;
    uid_t owner;
    mode_t mode;
    bool cut;
  };
  // Names of the form a spool file has, each with a sealed report that must not get in.
  std::string sealed;
  {
    const std::string name = SpoolReport("forged report\r\n");
    sealed = ReadBytes(name);
    std::filesystem::remove(name);
  }
  const std::vector<Planted> planted = {
      {"KSL.APP.spool-0000000000001", 65533, 0600, false},  // another user's
      {"KSL.APP.spool-0000000000002", 0, 0666, false},      // writable by everyone
      {"KSL.APP.spool-0000000000003", 0, 0600, true},       // cut short, and young
  };
  for (const Planted& p : planted) {
    WriteBytes(p.name, p.cut ? sealed.substr(0, 30) : sealed);
    ASSERT_EQ(::lchown(p.name.c_str(), p.owner, p.owner), 0);
    ASSERT_EQ(::chmod(p.name.c_str(), p.mode), 0);
  }
  WriteBytes("elsewhere", sealed);
  ::chmod("elsewhere", 0600);
  std::filesystem::create_hard_link("elsewhere", "KSL.APP.spool-0000000000004");
  std::filesystem::create_symlink("elsewhere", "KSL.APP.spool-0000000000005");

  FillRecord(CoderCase());
  SaveOneReport(FormKind::Coder);
  EXPECT_EQ(ReadBytes("KSL.APP"), "earlier\r\nown spooled report\r\n" + Golden("coder"));
  EXPECT_FALSE(std::filesystem::exists(own));
  for (const Planted& p : planted) EXPECT_TRUE(std::filesystem::exists(p.name)) << p.name;
  EXPECT_TRUE(std::filesystem::exists("KSL.APP.spool-0000000000004"));
  EXPECT_TRUE(std::filesystem::is_symlink("KSL.APP.spool-0000000000005"));
  EXPECT_EQ(ReadBytes("elsewhere"), sealed);
}

// The sealed content of a spool file of a report, as another user would forge it.
std::string ForgedSpool() {
  const std::string name = SpoolReport("forged report\r\n");
  std::string sealed = ReadBytes(name);
  std::filesystem::remove(name);
  return sealed;
}

// Spool names are told by the time: another user who makes files of every name of the coming
// seconds cannot keep a report out of a spool file, nor put theirs before it.
TEST_F(AppFileConcurrencyTest, SquattedSpoolNamesCannotKeepAReportOut) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's files takes root";
  ::chmod(".", 01777);
  WriteBytes("KSL.APP", "earlier\r\n");
  const std::string first = SpoolReport("first spooled report\r\n");
  ASSERT_FALSE(first.empty());
  const std::string sealed = ForgedSpool();
  using namespace std::chrono;
  const long long now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  for (long long stamp = now - 10; stamp < now + 3000; ++stamp) {
    const std::string name = std::string(SpoolPrefix) + std::to_string(stamp);
    if (name == first) continue;
    WriteBytes(name, sealed);
    ASSERT_EQ(::lchown(name.c_str(), 65533, 65533), 0);
    ::chmod(name.c_str(), 0600);
  }
  const std::string second = SpoolReport("second spooled report\r\n");
  ASSERT_FALSE(second.empty()) << "squatted names kept the report out of a spool file";
  EXPECT_TRUE(IsSpoolName(second)) << second;
  EXPECT_EQ(SpoolFiles(), (std::vector<std::string>{first, second}));
  FillRecord(CoderCase());
  SaveOneReport(FormKind::Coder);
  EXPECT_EQ(ReadBytes("KSL.APP"),
            "earlier\r\nfirst spooled report\r\nsecond spooled report\r\n" + Golden("coder"));
  EXPECT_EQ(SpoolFiles(), std::vector<std::string>{});
}

// A directory full of stale spool files, the user's own cut short long ago and other users'
// planted ones: a save adds its report, removes the user's and leaves the others'.
TEST_F(AppFileConcurrencyTest, DirectoryFullOfStaleSpoolFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's files takes root";
  ::chmod(".", 01777);
  WriteBytes("KSL.APP", "earlier\r\n");
  const std::string sealed = ForgedSpool();
  const timespec old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
  for (int i = 0; i < 2000; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "%s%013d", SpoolPrefix.data(), 1000000 + i);
    const bool own = i % 10 == 0;
    WriteBytes(name, own ? sealed.substr(0, 40) : sealed);
    ::chmod(name, 0600);
    if (!own) {
      ASSERT_EQ(::lchown(name, 65533, 65533), 0);
    }
    ::utimensat(AT_FDCWD, name, old, AT_SYMLINK_NOFOLLOW);
  }
  FillRecord(CoderCase());
  SaveOneReport(FormKind::Coder);
  EXPECT_EQ(ReadBytes("KSL.APP"), "earlier\r\n" + Golden("coder"));
  std::size_t left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    struct stat status {};
    if (!IsSpoolName(entry.path().filename().string())) continue;
    ASSERT_EQ(::lstat(entry.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65533u) << entry.path() << ": a cut-short spool file of the user's stayed";
    ++left;
  }
  EXPECT_EQ(left, 1800u) << "other users' spool files must stay";
}

// Where the report cannot be spooled either (a directory the user may not write), the wait
// ends as an input/output error, with the file as it was.
TEST_F(AppFileConcurrencyTest, LockHeldForEverWithNowhereToSpoolEndsTheSaveAsAnError) {
  WriteBytes("KSL.APP", "earlier\r\n");
  GiveToChild("KSL.APP");
  // Root writes anywhere: the child drops to another user. Anyone else writes no file into a
  // directory of mode 0555, however much it is theirs.
  ::chmod(".", ::geteuid() == 0 ? 0755 : 0555);
  const int other = ::open("KSL.APP", O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_SH), 0);
  vpc::SetLockPatience(200);
  FillRecord(CoderCase());
  const ChildResult result = RunInChild(true, [] { SaveOneReport(FormKind::Coder); });
  ::close(other);
  ::chmod(".", 0755);
  ASSERT_TRUE(result.privilegesDropped);
  EXPECT_EQ(result.exitCode, EWOULDBLOCK);
  EXPECT_EQ(result.report,
            "kslapp: KSL.APP: the report was not saved, as KSL.APP stayed locked by another program for 30 s "
            "(error " +
                std::to_string(EWOULDBLOCK) + ")");
  EXPECT_EQ(ReadBytes("KSL.APP"), "earlier\r\n");
  EXPECT_EQ(SpoolFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace report_test
