// Failed operations on the application file: each ends the program with the error number
// as exit code and a report naming it, and no earlier byte of the file is lost.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <csignal>
#include <cstring>

#include "report/sealed_text.h"
#include "report/spool.h"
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

// The spool files in the directory, whoever made them.
std::vector<std::string> SpoolNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (IsSpoolName(entry.path().filename().string())) names.push_back(entry.path().filename().string());
  return names;
}

// Longer than a spool file, so that a file-size limit that stops the append lets one be made.
const std::string LongEarlier = std::string(40, 'x') + "\r\n" + std::string(8000, '=') + "\r\n";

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
  const std::vector<std::string> spools = SpoolNames();
  std::string message = c.message;
  if (const std::size_t at = message.find("<spool>"); at != std::string::npos) {
    ASSERT_EQ(spools.size(), 1u) << "the confirmed report was not kept: " << child.report;
    message.replace(at, 7, spools[0]);
    const std::string bytes = ReadBytes(spools[0]);
    std::string_view notes;  // where its append began, after it
    const std::optional<Unsealed> kept = Unseal(bytes, &notes);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->body, Golden("coder"));
  } else {
    EXPECT_EQ(spools, std::vector<std::string>{}) << "a report was spooled";
  }
  EXPECT_EQ(child.report, message);
  EXPECT_EQ(child.steps, c.steps);
  c.checkAfter();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AppFileFaultTest,
    ::testing::Values(
        FaultCase{"ReadOnly",
                  true,
                  [] {
                    WriteBytes("KSL.APP", Earlier);
                    if (::geteuid() == 0) (void)!::chown("KSL.APP", 65534, 65534);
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
        FaultCase{"WriteFailsHalfWay", false, [] { WriteBytes("KSL.APP", Earlier); },
                  [] { LimitFileSize(600); }, 27, "kslapp: KSL.APP: File too large (error 27)",
                  "opened written ", [] { ExpectFile(Earlier); }},
        // Another node saved its report while this form was filled: the cut keeps it.
        FaultCase{"WriteFailsAfterAnotherNodeSaved", false, [] { WriteBytes("KSL.APP", Earlier); },
                  [] {
                    const int other = ::open("KSL.APP", O_WRONLY | O_APPEND);
                    (void)!::write(other, "other node\r\n", 12);
                    ::close(other);
                    LimitFileSize(600);
                  },
                  27, "kslapp: KSL.APP: File too large (error 27)", "opened written ",
                  [] { ExpectFile(Earlier + "other node\r\n"); }},
        // The input/output error ends the run all the same, but the confirmed report
        // is kept where a spool file can still be made.
        FaultCase{"WriteFailsHalfWayWithRoomForASpoolFile", false, [] { WriteBytes("KSL.APP", LongEarlier); },
                  [] { LimitFileSize(600); }, 27,
                  "kslapp: KSL.APP: File too large; the report is kept in <spool>, added at next "
                  "save (error 27)",
                  "opened written ", [] { ExpectFile(LongEarlier); }},
        FaultCase{"ReplacedByAReadOnlyFile", true,
                  [] {
                    WriteBytes("KSL.APP", Earlier);
                    if (::geteuid() == 0) (void)!::chown("KSL.APP", 65534, 65534);
                  },
                  [] {
                    std::filesystem::rename("KSL.APP", "sent");
                    WriteBytes("KSL.APP", "");
                    ::chmod("KSL.APP", 0444);
                  },
                  13,
                  "kslapp: KSL.APP: Permission denied; the report is kept in <spool>, added at next "
                  "save (error 13)",
                  "opened written ",
                  [] {
                    ExpectFile("");
                    EXPECT_EQ(ReadBytes("sent"), Earlier);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// A name that is no regular file, directly or through a link: a device or a socket would
// swallow the report, a pipe would hand it to whoever reads it or hold the program up. The
// form filling ends before any field is edited, and the name stays as it was. These are the
// user's own doing; one that another user planted is not (AppFilePlantedTest).
struct SpecialCase {
  const char* name;
  std::function<void()> prepare;
  std::string what;
  std::function<void()> checkAfter;
  bool needsRoot = false;  // making a device
};

void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.name; }

class NotARegularFileTest : public AppFileTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(NotARegularFileTest, IsAnInputOutputErrorWhenTheFormStarts) {
  const SpecialCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "making devices takes root";
  c.prepare();
  FillRecord(CoderCase());
  const ChildResult child = RunInChild(false, [&] { SaveOneReport(FormKind::Coder); });
  EXPECT_EQ(child.exitCode, ENODEV);
  EXPECT_EQ(child.report, "kslapp: KSL.APP: " + c.what + ", not a regular file (error 19)");
  EXPECT_EQ(child.steps, "");
  c.checkAfter();
}

int Reader = -1;

INSTANTIATE_TEST_SUITE_P(
    Files, NotARegularFileTest,
    ::testing::Values(
        SpecialCase{"LinkToAFullDisk", [] { std::filesystem::create_symlink("/dev/full", "KSL.APP"); },
                    "a character device",
                    [] { EXPECT_EQ(std::filesystem::read_symlink("KSL.APP"), "/dev/full"); }},
        SpecialCase{"LinkToNull", [] { std::filesystem::create_symlink("/dev/null", "KSL.APP"); },
                    "a character device",
                    [] { EXPECT_EQ(std::filesystem::read_symlink("KSL.APP"), "/dev/null"); }},
        SpecialCase{"NullDevice", [] { ASSERT_EQ(::mknod("KSL.APP", S_IFCHR | 0666, makedev(1, 3)), 0); },
                    "a character device", [] { EXPECT_TRUE(std::filesystem::is_character_file("KSL.APP")); },
                    true},
        // A named pipe that nobody reads would hold the open for ever.
        SpecialCase{"PipeWithoutReader", [] { ASSERT_EQ(::mkfifo("KSL.APP", 0600), 0); }, "a named pipe",
                    [] { EXPECT_TRUE(std::filesystem::is_fifo("KSL.APP")); }},
        SpecialCase{"PipeWithReader",
                    [] {
                      ASSERT_EQ(::mkfifo("KSL.APP", 0600), 0);
                      Reader = ::open("KSL.APP", O_RDONLY | O_NONBLOCK);
                      ASSERT_GE(Reader, 0);
                    },
                    "a named pipe",
                    [] {
                      char byte;
                      EXPECT_EQ(::read(Reader, &byte, 1), 0) << "the report went into the pipe";
                      ::close(Reader);
                    }},
        SpecialCase{"Socket",
                    [] {
                      const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
                      sockaddr_un address{};
                      address.sun_family = AF_UNIX;
                      std::strcpy(address.sun_path, "KSL.APP");
                      ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                                0);
                      ::close(listener);
                    },
                    "a socket", [] { EXPECT_TRUE(std::filesystem::is_socket("KSL.APP")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// KSL.APP as a link: followed only when it is the user's own or the directory owner's and
// points straight at a regular file (or at nothing yet, which is made), as a user who may
// create files in a shared directory could otherwise lead the report into any file of the
// board's user.
struct LinkCase {
  const char* name;
  std::function<void()> prepare;  // shared/ holds a file "target" of an earlier report
  int exitCode;
  std::string message;
  std::string target;      // what shared/target holds after the save ("-": it is missing)
  bool spooled = false;    // the report waits in a spool file, the name being refused
  bool needsRoot = false;  // a link of another user's
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class AppFileLinkTest : public AppFileTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(AppFileLinkTest, FollowsOnlyALinkThatNoStrangerMade) {
  const LinkCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "links of other users take root";
  std::filesystem::create_directory("shared");
  WriteBytes("shared/target", Earlier);
  c.prepare();
  FillRecord(CoderCase());
  const ChildResult child = RunInChild(false, [&] { SaveOneReport(FormKind::Coder); });
  EXPECT_EQ(child.exitCode, c.exitCode);
  EXPECT_EQ(child.report, c.message);
  EXPECT_EQ(std::filesystem::exists("shared/target") ? ReadBytes("shared/target") : "-", c.target);
  EXPECT_TRUE(std::filesystem::is_symlink("KSL.APP"));
  EXPECT_EQ(SpoolFiles().size(), c.spooled ? 1u : 0u);
}

// A link of the user's own where owner is the user running the test.
void LinkAs(const char* target, uid_t owner) {
  std::filesystem::create_symlink(target, "KSL.APP");
  if (owner != ::geteuid()) {
    ASSERT_EQ(::lchown("KSL.APP", owner, owner), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, AppFileLinkTest,
    ::testing::Values(LinkCase{"TheUsersOwn", [] { LinkAs("shared/target", ::geteuid()); }, 0, "",
                               Earlier + Golden("coder")},
                      LinkCase{"TheDirectoryOwners",
                               [] {
                                 ASSERT_EQ(::chown(".", 65534, 65534), 0);
                                 LinkAs("shared/target", 65534);
                               },
                               0, "", Earlier + Golden("coder"), false, true},
                      LinkCase{"AnotherUsers",
                               [] {
                                 ::chmod(".", 01777);
                                 LinkAs("shared/target", 65533);
                               },
                               0, "", Earlier, true, true},
                      LinkCase{"ToAFileNotThereYet",
                               [] {
                                 std::filesystem::remove("shared/target");
                                 LinkAs("shared/target", ::geteuid());
                               },
                               0, "", Golden("coder")},
                      LinkCase{"ToALink",
                               [] {
                                 std::filesystem::create_symlink("target", "shared/link");
                                 LinkAs("shared/link", ::geteuid());
                               },
                               ELOOP, "kslapp: KSL.APP: a link to a link, not followed (error 40)", Earlier}),
    [](const auto& info) { return std::string(info.param.name); });

// A second name of a file in a directory that others may write can have been planted (where
// the kernel lets anyone link to anything) to lead the report into a file of the user's: it is
// refused. The sysop's own second name, in a directory of the board's alone, is not.
TEST_F(AppFileTest, SecondNameOnlyWhereNoOneElseMayAddNames) {
  std::filesystem::create_directory("private");
  WriteBytes("private/profile", Earlier);
  for (const mode_t mode : {01777, 0775, 0755}) {
    ::chmod(".", mode);
    std::filesystem::remove("KSL.APP");
    std::filesystem::create_hard_link("private/profile", "KSL.APP");
    FillRecord(CoderCase());
    const ChildResult child = RunInChild(false, [&] { SaveOneReport(FormKind::Coder); });
    if (mode == 0755) {
      EXPECT_EQ(child.exitCode, 0) << child.report;
      EXPECT_EQ(ReadBytes("private/profile"), Earlier + Golden("coder"));
    } else {
      EXPECT_EQ(child.exitCode, 0) << std::oct << mode << ": " << child.report;
      EXPECT_EQ(ReadBytes("private/profile"), Earlier);
      const std::vector<std::string> spools = SpoolFiles();
      ASSERT_EQ(spools.size(), 1u) << std::oct << mode;
      EXPECT_EQ(SpooledReport(spools[0]), Golden("coder"));
      std::filesystem::remove(spools[0]);
    }
  }
}

}  // namespace
}  // namespace report_test
