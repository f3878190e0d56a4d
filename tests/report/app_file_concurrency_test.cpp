// Several kslapp processes saving into one KSL.APP at once, as on a multi-node board.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <array>
#include <cstdio>
#include <vector>

#include "report_support.h"

namespace report_test {
namespace {

constexpr int Processes = 8;
constexpr int ReportsEach = 50;
const std::string GoldenHandle = "Handle          : Night Owl\r\n";

std::string HandleOf(int process, int report) {
  return "P" + std::to_string(process) + " R" + std::to_string(report);
}

// The forms differ between processes, so that reports of different lengths meet.
const FormCase& FormOf(int process) { return FormCases[process % FormKindCount]; }

// The golden report of the process's form with its own handle.
std::string ExpectedReport(int process, int report) {
  std::string expected = Golden(FormOf(process).golden);
  const std::size_t at = expected.find(GoldenHandle);
  expected.replace(at, GoldenHandle.size(), "Handle          : " + HandleOf(process, report) + "\r\n");
  return expected;
}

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

  const std::string file = ReadBytes("KSL.APP");
  std::array<int, Processes> next{};
  std::size_t at = 0;
  int reports = 0;
  while (at < file.size()) {
    const std::size_t handle = file.find("Handle          : P", at);
    int p = -1, r = -1;
    ASSERT_NE(handle, std::string::npos) << "no report at byte " << at;
    ASSERT_EQ(std::sscanf(file.c_str() + handle, "Handle          : P%d R%d", &p, &r), 2) << "at byte " << at;
    ASSERT_TRUE(p >= 0 && p < Processes) << "at byte " << at;
    ASSERT_EQ(r, next[p]) << "process " << p << " out of order at byte " << at;
    const std::string expected = ExpectedReport(p, r);
    ASSERT_EQ(file.compare(at, expected.size(), expected), 0)
        << "report " << HandleOf(p, r) << " at byte " << at << " is not whole";
    at += expected.size();
    ++next[p];
    ++reports;
  }
  EXPECT_EQ(reports, Processes * ReportsEach);
  for (int p = 0; p < Processes; ++p) EXPECT_EQ(next[p], ReportsEach) << "process " << p;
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

}  // namespace
}  // namespace report_test
