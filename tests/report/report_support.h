// Test support for the report writer: a fresh temporary directory as the current one, file
// bytes, the expected reports, and runs of the writer in a child process.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/form_kind.h"
#include "common/retry_interrupted.h"
#include "forms/application_record.h"
#include "report/app_file.h"
#include "report/report_writer.h"
#include "support/program.h"
#include "support/scratch_directory.h"

namespace report_test {

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The expected reports under tests/report/golden/, made from the layout table by hand.
inline std::string Golden(const std::string& name) {
  const std::string path = std::string(TEST_SOURCE_DIR) + "/report/golden/" + name + ".app";
  std::string bytes = ReadBytes(path);
  EXPECT_FALSE(bytes.empty()) << "missing fixture " << path;
  return bytes;
}

// The record the golden reports were made from: shared answers, then the form's six.
struct FormCase {
  FormKind kind;
  const char* golden;
  const char* specific[6];
};

inline void PrintTo(const FormCase& c, std::ostream* os) { *os << c.golden; }

inline constexpr FormCase FormCases[FormKindCount] = {
    {FormKind::AnsiArtist,
     "ansi_artist",
     {"3 years", "Logos, fonts", "Anything with a mouse", "about 40", "a dozen", "120 or so"}},
    {FormKind::Coder, "coder", {"6 years", "Assembler, 3D", "Sound", "4 intros", "2 demos", "a BBS door"}},
    {FormKind::VgaArtist,
     "vga_artist",
     {"5", "Pixel shading", "Animation", "25", "60", "320x200 and 640x480"}},
    {FormKind::DistSite, "dist_site", {"7", "Yes", "3", "KsL", "Bad Cat", "FidoNet, ZyXELnet"}},
    // The request's fifth and sixth answers are left over from an earlier form and never written.
    {FormKind::AnsiRequest,
     "ansi_request",
     {"Y", "N", "Y", "Cash by mail", "never written", "never written either"}},
};

inline void FillRecord(const FormCase& form) {
  ApplicationRecordData& r = ApplicationRecord;
  r.Handle = "Night Owl";
  r.RealName = "Jan de Vries";
  r.Age = "19";
  r.VoiceNumber = "+31-20-5550123";
  r.Country = "The Netherlands";
  r.ModemBps = "14400";
  r.CpuType = "486DX2-66";
  r.BestBoards[0] = "Dune +31-20-5550987 spice Leto";
  r.BestBoards[1] = "The Pit 555-0101 pit Grim";
  r.BestBoards[2] = "Nexus 555-0199 - Oracle";
  r.GroupAffiliations[0] = "KsL, ANSi artist, 1 year";
  r.GroupAffiliations[1] = "iCE, courier, 2 months";
  r.GroupAffiliations[2] = "Fire, coder, since 1993";
  r.BbsName = "Owl's Nest";
  r.BbsNumber = "+31-20-5550444";
  r.BbsNup = "hoot";
  r.BbsUsers = "212";
  r.LastWords1 = "I have drawn since I was nine and I would like to draw for the best group.";
  r.LastWords2 = "My board runs all night, and I can spread your packs to three nets.";
  r.LastWords3 = "Ask around about me on Dune.";
  r.LastWords4 = "Greetings to all of KsL!";
  r.FormSpecific1 = form.specific[0];
  r.FormSpecific2 = form.specific[1];
  r.FormSpecific3 = form.specific[2];
  r.FormSpecific4 = form.specific[3];
  r.FormSpecific5 = form.specific[4];
  r.FormSpecific6 = form.specific[5];
}

inline const FormCase& CoderCase() { return FormCases[static_cast<int>(FormKind::Coder)]; }

// Reports of several nodes in one file: each node's form, and the handle of each of its reports.
inline std::string HandleOf(int node, int report) {
  return "P" + std::to_string(node) + " R" + std::to_string(report);
}

// The forms differ between nodes, so that reports of different lengths meet.
inline const FormCase& FormOf(int node) { return FormCases[node % FormKindCount]; }

// The golden report of the node's form with its own handle.
inline std::string ExpectedReport(int node, int report) {
  static const std::string goldenHandle = "Handle          : Night Owl\r\n";
  std::string expected = Golden(FormOf(node).golden);
  const std::size_t at = expected.find(goldenHandle);
  expected.replace(at, goldenHandle.size(), "Handle          : " + HandleOf(node, report) + "\r\n");
  return expected;
}

// What a file of node reports holds: how many reports of each node, and the first fault.
struct NodeReports {
  std::vector<int> each;
  std::vector<std::set<int>> runs;  // each node's reports found, by run
  int total = 0;
  std::string fault;  // empty when every report is whole and each node's are in order
};

// Reads a file that must be whole node reports only, each node's in the order it saved them;
// with gaps allowed, some of a node's reports may be missing (their writers were killed).
inline NodeReports ReadNodeReports(const std::string& file, int nodes, bool gapsAllowed) {
  NodeReports found;
  found.each.assign(static_cast<std::size_t>(nodes), 0);
  found.runs.assign(static_cast<std::size_t>(nodes), {});
  std::vector<int> next(static_cast<std::size_t>(nodes), 0);
  for (std::size_t at = 0; at < file.size();) {
    const std::string where = " at byte " + std::to_string(at);
    const std::size_t handle = file.find("Handle          : P", at);
    int p = -1, r = -1;
    if (handle == std::string::npos ||
        std::sscanf(file.c_str() + handle, "Handle          : P%d R%d", &p, &r) != 2 || p < 0 || p >= nodes) {
      found.fault = "no report" + where;
      return found;
    }
    const std::size_t node = static_cast<std::size_t>(p);
    if (gapsAllowed ? r < next[node] : r != next[node]) {
      found.fault = "node " + std::to_string(p) + " out of order" + where;
      return found;
    }
    const std::string expected = ExpectedReport(p, r);
    if (file.compare(at, expected.size(), expected) != 0) {
      found.fault = "report " + HandleOf(p, r) + where + " is not whole";
      return found;
    }
    at += expected.size();
    next[node] = r + 1;
    ++found.each[node];
    found.runs[node].insert(r);
    ++found.total;
  }
  return found;
}

// Every test works in a directory of its own, which it makes current and removes afterwards.
class AppFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    AppFile = AppFileState{};
    scratch_.emplace("kslapp-report-");
    dir_ = scratch_->Path();
  }
  void TearDown() override { scratch_.reset(); }

  // A file the unprivileged child must be able to write belongs to it.
  void GiveToChild(const std::string& path) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::lchown(path.c_str(), ChildUser, ChildUser), 0) << path;
    }
  }
  void GiveDirectoryToChild() { GiveToChild(dir_.string()); }

  static constexpr uid_t ChildUser = 65534;  // nobody
  std::optional<ScratchDirectory> scratch_;
  std::filesystem::path dir_;
};

// Runs of the writer in a child: each step it reaches is noted on a pipe, and a halt of the
// virtual PC becomes the child's exit, so that the parent sees what a user would.
struct ChildResult {
  int exitCode = -1;
  bool privilegesDropped = true;
  std::string steps;   // "opened written closed " as far as the child came
  std::string report;  // the halt's error report
};

inline int ChildPipe = -1;
inline void NoteStep(std::string_view step) {
  if (ChildPipe < 0) return;
  const std::string text = std::string(step) + " ";
  (void)!::write(ChildPipe, text.data(), text.size());
}

inline constexpr int NoDropExit = 125;

struct Child {
  pid_t pid;
  int pipe;
};

inline Child StartChild(bool unprivileged, const std::function<void()>& body) {
  int ends[2];
  if (::pipe(ends) != 0) return {-1, -1};
  const pid_t pid = ::fork();
  if (pid != 0) {
    ::close(ends[1]);
    return {pid, ends[0]};
  }
  ::close(ends[0]);
  ChildPipe = ends[1];
  if (unprivileged) {
    if (::geteuid() == 0) {
      const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
      if (!dropped) ::_exit(NoDropExit);
    }
    if (::geteuid() == 0 || ::getuid() == 0) ::_exit(NoDropExit);
  }
  int code = 0;
  try {
    body();
  } catch (const vpc::Halted& halted) {
    const std::string text = "halt:" + halted.report;
    (void)!::write(ChildPipe, text.data(), text.size());
    code = halted.exitCode;
  } catch (...) {
    code = 126;
  }
  ::_exit(code);
}

inline ChildResult FinishChild(const Child& child) {
  ChildResult result;
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = RetryInterrupted([&] { return ::read(child.pipe, buffer, sizeof buffer); })) != 0;) {
    if (n < 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(child.pipe);
  int status = 0;
  RetryInterrupted([&] { return ::waitpid(child.pid, &status, 0); });
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.privilegesDropped = result.exitCode != NoDropExit;
  const std::size_t halt = output.find("halt:");
  result.steps = output.substr(0, halt);
  if (halt != std::string::npos) result.report = output.substr(halt + 5);
  return result;
}

inline ChildResult RunInChild(bool unprivileged, const std::function<void()>& body) {
  return FinishChild(StartChild(unprivileged, body));
}

// One whole form filling's use of the file, noting each step.
inline void SaveOneReport(FormKind kind, const std::function<void()>& beforeClose = {}) {
  OpenAppFile();
  NoteStep("opened");
  WriteReport(kind);
  NoteStep("written");
  if (beforeClose) beforeClose();
  CloseAppFile();
  NoteStep("closed");
}

}  // namespace report_test
