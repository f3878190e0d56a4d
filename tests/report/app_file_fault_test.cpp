// Failed operations on the application file: each ends the program with the error number
// as exit code and a report naming it, and no earlier byte of the file is lost.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "report_support.h"

namespace report_test {
namespace {

const std::string Earlier = "an earlier report\r\n" + std::string(300, '=') + "\r\n";

struct FaultCase {
  const char* name;
  bool unprivileged;                  // root would not see the fault
  std::function<void()> prepare;      // in the test's directory, before the child runs
  std::function<void()> beforeClose;  // in the child, while the form is being filled
  int exitCode;
  std::string message;
  std::string steps;  // what the child got through before the error
  std::function<void()> checkAfter;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

void ExpectFile(const std::string& bytes) {
  ::chmod("KSL.APP", 0600);  // so that an unprivileged parent can read it back
  EXPECT_EQ(ReadBytes("KSL.APP"), bytes);
}

// Lets the file grow by only part of a report, so the append stops half-way with EFBIG.
void LimitFileSize(off_t allowedGrowth) {
  std::signal(SIGXFSZ, SIG_IGN);
  struct stat status {};
  ::stat("KSL.APP", &status);
  const rlim_t limit = static_cast<rlim_t>(status.st_size + allowedGrowth);
  const rlimit rl{limit, limit};
  ::setrlimit(RLIMIT_FSIZE, &rl);
}

class AppFileFaultTest : public AppFileTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(AppFileFaultTest, EndsWithTheErrorNumberAndKeepsEarlierBytes) {
  const FaultCase& c = GetParam();
  FillRecord(CoderCase());
  c.prepare();
  if (c.unprivileged) GiveDirectoryToChild();
  const ChildResult child =
      RunInChild(c.unprivileged, [&] { SaveOneReport(FormKind::Coder, c.beforeClose); });
  ASSERT_TRUE(child.privilegesDropped) << "could not drop root privileges; the case would pass vacuously";
  EXPECT_EQ(child.exitCode, c.exitCode);
  EXPECT_EQ(child.report, c.message);
  EXPECT_EQ(child.steps, c.steps);
  c.checkAfter();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AppFileFaultTest,
    ::testing::Values(FaultCase{"ReadOnly",
                                true,
                                [] {
                                  WriteBytes("KSL.APP", Earlier);
                                  ::chmod("KSL.APP", 0444);
                                },
                                {},
                                13,
                                "kslapp: KSL.APP: Permission denied (error 13)",
                                "",  // before any field is edited
                                [] { ExpectFile(Earlier); }},
                      FaultCase{"WriteOnlyKeepsItsContent",
                                true,
                                [] {
                                  WriteBytes("KSL.APP", Earlier);
                                  if (::geteuid() == 0) (void)!::chown("KSL.APP", 65534, 65534);
                                  ::chmod("KSL.APP", 0200);
                                },
                                {},
                                0,
                                "",
                                "opened written closed ",
                                [] { ExpectFile(Earlier + Golden("coder")); }},
                      FaultCase{"Directory",
                                false,
                                [] { std::filesystem::create_directory("KSL.APP"); },
                                {},
                                21,
                                "kslapp: KSL.APP: Is a directory (error 21)",
                                "",
                                [] { EXPECT_TRUE(std::filesystem::is_empty("KSL.APP")); }},
                      FaultCase{"LinkToAFullDisk",
                                false,
                                [] { std::filesystem::create_symlink("/dev/full", "KSL.APP"); },
                                {},
                                28,
                                "kslapp: KSL.APP: No space left on device (error 28)",
                                "opened written ",
                                [] { EXPECT_EQ(std::filesystem::read_symlink("KSL.APP"), "/dev/full"); }},
                      // A named pipe that nobody reads would hold the open for ever.
                      FaultCase{"PipeWithoutReader",
                                false,
                                [] { ASSERT_EQ(::mkfifo("KSL.APP", 0600), 0); },
                                {},
                                6,
                                "kslapp: KSL.APP: No such device or address (error 6)",
                                "",
                                [] { EXPECT_TRUE(std::filesystem::is_fifo("KSL.APP")); }},
                      FaultCase{"WriteFailsHalfWay", false, [] { WriteBytes("KSL.APP", Earlier); },
                                [] { LimitFileSize(600); }, 27, "kslapp: KSL.APP: File too large (error 27)",
                                "opened written ", [] { ExpectFile(Earlier); }},
                      // Another node saved its report while this form was filled: the cut keeps it.
                      FaultCase{"WriteFailsAfterAnotherNodeSaved", false,
                                [] { WriteBytes("KSL.APP", Earlier); },
                                [] {
                                  const int other = ::open("KSL.APP", O_WRONLY | O_APPEND);
                                  (void)!::write(other, "other node\r\n", 12);
                                  ::close(other);
                                  LimitFileSize(600);
                                },
                                27, "kslapp: KSL.APP: File too large (error 27)", "opened written ",
                                [] { ExpectFile(Earlier + "other node\r\n"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace report_test
