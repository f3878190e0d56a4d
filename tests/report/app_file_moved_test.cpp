// KSL.APP moved away, removed or replaced while a form is filled: the report goes to the file
// that the name KSL.APP stands for at the save, and a directory that has gone is an error.
#include <gtest/gtest.h>

#include "report/end_record.h"
#include "report_support.h"

namespace report_test {
namespace {

const std::string Earlier = "an earlier report\r\n";

struct MovedCase {
  const char* name;
  std::function<void()> meanwhile;  // in the child, while the form is being filled
  int exitCode;
  std::string message;
  std::string appFile;  // what KSL.APP then holds; "-" when it is no file
  std::string sent;     // what the moved file "sent" then holds; "-" when there is none
};

void PrintTo(const MovedCase& c, std::ostream* out) { *out << c.name; }

std::string BytesOrDash(const std::string& path) {
  return std::filesystem::is_regular_file(path) ? ReadBytes(path) : std::string("-");
}

class AppFileMovedTest : public AppFileTest, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(AppFileMovedTest, ReportGoesToTheFileNamedAtTheSave) {
  const MovedCase& c = GetParam();
  WriteBytes("KSL.APP", Earlier);
  FillRecord(CoderCase());
  const ChildResult child = RunInChild(false, [&] { SaveOneReport(FormKind::Coder, c.meanwhile); });
  EXPECT_EQ(child.exitCode, c.exitCode);
  EXPECT_EQ(child.report, c.message);
  const std::string golden = Golden("coder");
  auto expand = [&](std::string text) {
    for (std::size_t at; (at = text.find("<report>")) != std::string::npos;) text.replace(at, 8, golden);
    return text;
  };
  EXPECT_EQ(BytesOrDash(dir_ / "KSL.APP"), expand(c.appFile));
  EXPECT_EQ(BytesOrDash(dir_ / "sent"), expand(c.sent));
  EXPECT_FALSE(std::filesystem::exists(dir_ / EndRecordSideFile)) << "a record was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Moves, AppFileMovedTest,
    ::testing::Values(
        MovedCase{"MovedAway", [] { std::filesystem::rename("KSL.APP", "sent"); }, 0, "", "<report>",
                  Earlier},
        MovedCase{"MovedAwayAndAnotherNodeSavedSince",
                  [] {
                    std::filesystem::rename("KSL.APP", "sent");
                    WriteBytes("KSL.APP", "other node\r\n");
                  },
                  0, "", "other node\r\n<report>", Earlier},
        MovedCase{"Removed", [] { std::filesystem::remove("KSL.APP"); }, 0, "", "<report>", "-"},
        // A hard link under the name keeps the file the same one.
        MovedCase{"LinkedUnderANewName", [] { std::filesystem::create_hard_link("KSL.APP", "sent"); }, 0, "",
                  Earlier + "<report>", Earlier + "<report>"},
        // Also in a directory that others may write, where the file was checked when it was opened.
        MovedCase{"LinkedUnderANewNameInASharedDirectory",
                  [] {
                    ::chmod(".", 01777);
                    std::filesystem::create_hard_link("KSL.APP", "sent");
                  },
                  0, "", Earlier + "<report>", Earlier + "<report>"},
        MovedCase{"ReplacedByADirectory",
                  [] {
                    std::filesystem::rename("KSL.APP", "sent");
                    std::filesystem::create_directory("KSL.APP");
                  },
                  21, "kslapp: KSL.APP: Is a directory (error 21)", "-", Earlier},
        MovedCase{"DirectoryRemoved",
                  [] {
                    std::filesystem::remove("KSL.APP");
                    std::filesystem::remove(std::filesystem::current_path());
                  },
                  2, "kslapp: KSL.APP: No such file or directory (error 2)", "-", "-"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace report_test
