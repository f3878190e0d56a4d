// The application file on the real file system: the existence test, creating, appending,
// and the text held back until the close.
#include <gtest/gtest.h>
#include <sys/file.h>

#include "report/file_exists.h"
#include "report_support.h"

namespace report_test {
namespace {

struct ExistsCase {
  const char* name;
  std::function<void()> prepare;
  std::string_view fileName;
  bool exists;
  bool unprivileged;
};

void PrintTo(const ExistsCase& c, std::ostream* out) { *out << c.name; }

class FileExistsTest : public AppFileTest, public ::testing::WithParamInterface<ExistsCase> {};

TEST_P(FileExistsTest, YieldsWhetherTheFileOpensForReadingAndWriting) {
  const ExistsCase& c = GetParam();
  if (c.prepare) c.prepare();
  if (c.unprivileged) {
    GiveDirectoryToChild();
    const ChildResult child = RunInChild(true, [&] { ::_exit(FileExists(c.fileName) ? 1 : 0); });
    ASSERT_TRUE(child.privilegesDropped) << "could not drop root privileges";
    EXPECT_EQ(child.exitCode, c.exists ? 1 : 0);
    return;
  }
  errno = 4711;
  EXPECT_EQ(FileExists(c.fileName), c.exists);
  EXPECT_EQ(errno, 4711) << "an error was left pending";
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileExistsTest,
    ::testing::Values(ExistsCase{"Present", [] { WriteBytes("KSL.APP", "x"); }, "KSL.APP", true, false},
                      ExistsCase{"EmptyFile", [] { WriteBytes("KSL.APP", ""); }, "KSL.APP", true, false},
                      ExistsCase{"Missing", {}, "KSL.APP", false, false},
                      ExistsCase{"EmptyName", {}, "", false, false},
                      ExistsCase{"Directory", [] { std::filesystem::create_directory("KSL.APP"); }, "KSL.APP",
                                 false, false},
                      ExistsCase{"NameWithNulByte", [] { WriteBytes("KSL", "x"); },
                                 std::string_view("KSL\0.APP", 8), false, false},
                      ExistsCase{"ReadOnly",
                                 [] {
                                   WriteBytes("KSL.APP", "x");
                                   std::filesystem::permissions("KSL.APP", std::filesystem::perms(0444));
                                 },
                                 "KSL.APP", false, true},
                      ExistsCase{"WriteOnly",
                                 [] {
                                   WriteBytes("KSL.APP", "x");
                                   if (::geteuid() == 0) (void)!::chown("KSL.APP", 65534, 65534);
                                   std::filesystem::permissions("KSL.APP", std::filesystem::perms(0200));
                                 },
                                 "KSL.APP", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

using AppFileWriteTest = AppFileTest;

// Made readable and writable by the user alone, whatever the umask: reports hold real names
// and numbers. In a board's group directory (setgid, no one else may write), by its group too.
TEST_F(AppFileWriteTest, MissingFileIsCreatedWithTheReportAsItsWholeContent) {
  const mode_t before = ::umask(0);
  for (const mode_t directory : {0700, 0755, 01777, 02770, 02777}) {
    for (const mode_t mask : {000, 022, 077}) {
      std::filesystem::remove("KSL.APP");
      ::chmod(".", directory);
      ::umask(mask);
      FillRecord(CoderCase());
      SaveOneReport(FormKind::Coder);
      ::umask(0);
      EXPECT_EQ(ReadBytes("KSL.APP"), Golden("coder"));
      struct stat status {};
      ASSERT_EQ(::stat("KSL.APP", &status), 0);
      EXPECT_EQ(status.st_mode & 07777, directory == 02770 ? 0660u : 0600u)
          << "directory " << std::oct << directory << ", umask " << mask;
    }
  }
  ::umask(before);
  ::chmod(".", 0700);
}

TEST_F(AppFileWriteTest, ReportFollowsTheLastByteOfTheExistingContent) {
  // Earlier content without a final line end, and bytes of every kind.
  const std::string earlier("old report\r\n\xCD\xF0\x1A\0tail", 18);
  WriteBytes("KSL.APP", earlier);
  FillRecord(CoderCase());
  SaveOneReport(FormKind::Coder);
  EXPECT_EQ(ReadBytes("KSL.APP"), earlier + Golden("coder"));
}

TEST_F(AppFileWriteTest, SecondReportOfARunStartsWithItsRuleLine) {
  const FormCase& first = FormCases[static_cast<int>(FormKind::AnsiArtist)];
  const FormCase& second = FormCases[static_cast<int>(FormKind::AnsiRequest)];
  FillRecord(first);
  SaveOneReport(first.kind);
  FillRecord(second);
  SaveOneReport(second.kind);
  EXPECT_EQ(ReadBytes("KSL.APP"), Golden(first.golden) + Golden(second.golden));
}

// While the user types, the file holds nothing of the report and no lock, so another node
// can save its own report meanwhile.
TEST_F(AppFileWriteTest, OpenFileHoldsNeitherTextNorLockUntilTheClose) {
  WriteBytes("KSL.APP", "earlier\r\n");
  FillRecord(CoderCase());
  OpenAppFile();
  WriteReport(FormKind::Coder);
  EXPECT_EQ(ReadBytes("KSL.APP"), "earlier\r\n");
  const int other = ::open("KSL.APP", O_WRONLY | O_APPEND);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the file is locked while the form is filled";
  ASSERT_EQ(::write(other, "other\r\n", 7), 7);
  ::close(other);
  CloseAppFile();
  EXPECT_EQ(ReadBytes("KSL.APP"), "earlier\r\nother\r\n" + Golden("coder"));
}

TEST_F(AppFileWriteTest, WritingOrClosingWithoutAnOpenFileEndsWithError9) {
  for (const auto& step : {std::function<void()>([] { WriteReport(FormKind::Coder); }),
                           std::function<void()>([] { CloseAppFile(); })}) {
    const RunResult result = RunGuarded(step);
    EXPECT_TRUE(result.halted);
    EXPECT_EQ(result.exitCode, 9);
    EXPECT_EQ(result.report, "kslapp: KSL.APP: Bad file descriptor (error 9)");
  }
  EXPECT_FALSE(std::filesystem::exists("KSL.APP"));
}

}  // namespace
}  // namespace report_test
