// KSL.APP moved away, removed or replaced while a form is filled: the report goes to the file
// that the name KSL.APP stands for at the save, and a directory that has gone is an error. A
// name that stands for no file to trust at the save (another user's link, a device, a pipe, a
// directory, a planted second name) keeps the confirmed report in a spool file, says so on the
// bottom row and goes on; the save after the name is mended adds it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "report/sealed_text.h"
#include "report/spool.h"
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
  int refused = 0;      // the error the bottom row names with the report kept in a spool file
  bool needsRoot = false;
};

// Moves KSL.APP away to "sent", as the sysop does to send it, and puts another name in its place.
std::function<void()> ReplacedBy(std::function<void()> plant) {
  return [plant] {
    std::filesystem::rename("KSL.APP", "sent");
    plant();
  };
}

// A file of the user's that no report may go into.
const std::string Secret = "secret\r\n";
void MakeSecret() { WriteBytes("secret", Secret); }

void PrintTo(const MovedCase& c, std::ostream* out) { *out << c.name; }

std::string BytesOrDash(const std::string& path) {
  return std::filesystem::is_regular_file(path) ? ReadBytes(path) : std::string("-");
}

class AppFileMovedTest : public AppFileTest, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(AppFileMovedTest, ReportGoesToTheFileNamedAtTheSave) {
  const MovedCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "planting another user's files takes root";
  WriteBytes("KSL.APP", Earlier);
  FillRecord(CoderCase());
  const ChildResult child = RunInChild(false, [&] {
    SaveOneReport(FormKind::Coder, c.meanwhile);
    // What the user and the sysop were told.
    for (const std::string& line : vpc::Log())
      if (line.starts_with("note ") || line.starts_with("sysop ")) NoteStep(line);
  });
  EXPECT_EQ(child.exitCode, c.exitCode);
  EXPECT_EQ(child.report, c.message);
  const std::vector<std::string> spools = SpoolFiles();
  if (c.refused != 0) {
    ASSERT_EQ(spools.size(), 1u) << "the confirmed report was not kept";
    const std::string note =
        "KSL.APP refused (error " + std::to_string(c.refused) + "): report kept in " + spools[0];
    EXPECT_LE(note.size(), 79u) << "the note must fit the bottom row beside its margin";
    EXPECT_TRUE(child.steps.starts_with("opened written closed note " + note + " sysop KSL.APP refused ("))
        << child.steps;
    EXPECT_TRUE(
        child.steps.ends_with("error " + std::to_string(c.refused) + "): report kept in " + spools[0] + " "))
        << child.steps;
    struct stat status {};
    ASSERT_EQ(::lstat(spools[0].c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(SpooledReport(spools[0]), Golden("coder"));
  } else {
    EXPECT_EQ(spools, std::vector<std::string>{}) << "a report was spooled";
  }
  if (std::filesystem::exists("secret")) {
    EXPECT_EQ(ReadBytes("secret"), Secret) << "a report went into it";
  }
  const std::string golden = Golden("coder");
  auto expand = [&](std::string text) {
    for (std::size_t at; (at = text.find("<report>")) != std::string::npos;) text.replace(at, 8, golden);
    return text;
  };
  EXPECT_EQ(BytesOrDash(dir_ / "KSL.APP"), expand(c.appFile));
  EXPECT_EQ(BytesOrDash(dir_ / "sent"), expand(c.sent));
  if (c.refused == 0) return;
  // The sysop takes the planted name away: the next save adds the kept report before its own.
  std::filesystem::remove_all("KSL.APP");
  SaveOneReport(FormKind::Coder);
  EXPECT_EQ(ReadBytes("KSL.APP"), golden + golden);
  EXPECT_EQ(SpoolFiles(), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes("sent"), Earlier);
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
        MovedCase{"ReplacedByADirectory", ReplacedBy([] { std::filesystem::create_directory("KSL.APP"); }), 0,
                  "", "-", Earlier, EISDIR},
        MovedCase{"ReplacedByALinkOfAnotherUser", ReplacedBy([] {
                    MakeSecret();
                    std::filesystem::create_symlink("secret", "KSL.APP");
                    (void)!::lchown("KSL.APP", 65533, 65533);
                  }),
                  0, "", Secret, Earlier, EACCES, true},
        MovedCase{"ReplacedByALinkToALink", ReplacedBy([] {
                    MakeSecret();
                    std::filesystem::create_symlink("secret", "further");
                    std::filesystem::create_symlink("further", "KSL.APP");
                  }),
                  0, "", Secret, Earlier, ELOOP},
        MovedCase{"ReplacedByALinkToTheNullDevice",
                  ReplacedBy([] { std::filesystem::create_symlink("/dev/null", "KSL.APP"); }), 0, "", "-",
                  Earlier, ENODEV},
        MovedCase{"ReplacedByANamedPipe", ReplacedBy([] { ::mkfifo("KSL.APP", 0666); }), 0, "", "-", Earlier,
                  ENODEV},
        // Where the kernel lets anyone link to any file, a second name in a shared directory.
        MovedCase{"ReplacedByASecondNameInASharedDirectory", ReplacedBy([] {
                    ::chmod(".", 01777);
                    MakeSecret();
                    std::filesystem::create_hard_link("secret", "KSL.APP");
                  }),
                  0, "", Secret, Earlier, EMLINK},
        MovedCase{"DirectoryRemoved",
                  [] {
                    std::filesystem::remove("KSL.APP");
                    std::filesystem::remove(std::filesystem::current_path());
                  },
                  2, "kslapp: KSL.APP: No such file or directory (error 2)", "-", "-"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace report_test
