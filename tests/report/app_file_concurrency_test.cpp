// Several kslapp processes saving into one KSL.APP at once, as on a multi-node board.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <vector>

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

// A lock that another program never lets go of ends the save after the wait, with the file as
// it was; the wait is the PC's, which says so on its screen.
TEST_F(AppFileConcurrencyTest, LockHeldForEverEndsTheSaveAsAnError) {
  WriteBytes("KSL.APP", "earlier\r\n");
  const int other = ::open("KSL.APP", O_WRONLY | O_APPEND);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  vpc::SetLockPatience(200);
  FillRecord(CoderCase());
  const uint64_t before = vpc::NowMs();
  const RunResult result = RunGuarded([] { SaveOneReport(FormKind::Coder); });
  ::close(other);
  EXPECT_TRUE(result.halted);
  EXPECT_EQ(result.exitCode, EWOULDBLOCK);
  EXPECT_EQ(result.report,
            "kslapp: KSL.APP: the report was not saved, as KSL.APP stayed locked by another program for 30 s "
            "(error " +
                std::to_string(EWOULDBLOCK) + ")");
  EXPECT_EQ(vpc::NowMs() - before, 30000u);
  const std::vector<std::string>& log = vpc::Log();
  const std::vector<std::string> waited(log.end() - 3, log.end());
  EXPECT_EQ(waited,
            (std::vector<std::string>{"lockwait Waiting for KSL.APP, which another program has locked...",
                                      "lock timeout", "halt " + std::to_string(EWOULDBLOCK)}));
  EXPECT_EQ(ReadBytes("KSL.APP"), "earlier\r\n");
  EXPECT_EQ(AppFile.Descriptor, -1);
}

}  // namespace
}  // namespace report_test
