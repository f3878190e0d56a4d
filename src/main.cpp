// kslapp: apply to KeSTReL, or order art from it, in a full-screen text-mode program.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "door/command_line.h"
#include "door/door_log.h"
#include "door/drop_file.h"
#include "door/time_limits.h"
#include "pc/terminal/terminal_pc.h"
#include "report/app_file.h"

namespace {

// Said on standard error before anything is drawn: the sysop's to read, in the board's log.
[[noreturn]] void Refuse(const std::string& why, int exitCode) {
  std::fprintf(stderr, "kslapp: %s\n", why.c_str());
  std::exit(exitCode);
}

// A caller's line: a stream socket connected to a peer. A board's listening socket, a datagram
// socket or one never connected would read and write as a line that has gone at once.
bool IsConnectedSocket(int fd) {
  struct stat status {};
  int type = 0;
  socklen_t length = sizeof type;
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  return fd >= 0 && ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode) &&
         ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM &&
         ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

// A run that a bad drop file ends before it starts is a run of the door log's all the same.
[[noreturn]] void RefuseRun(const pc::DoorSession& session, const door::Caller& caller,
                            const std::string& why, int exitCode) {
  door::WriteDoorLog(session.logFd, door::DoorLogLine(std::time(nullptr), caller.node, caller.handle, 0,
                                                      door::EndOfRun(exitCode, false), exitCode));
  Refuse(why, exitCode);
}

// What the board says of the caller, as the terminal PC and the first form take it.
pc::DoorSession DoorOf(const door::Options& options, door::Caller& caller) {
  pc::DoorSession session;
  session.idleSeconds = options.idleSeconds.value_or(0);
  if (!options.logFile.empty()) {
    std::string why;
    session.logFd = door::OpenDoorLog(options.logFile, why);
    if (session.logFd < 0) Refuse("--log " + why, door::DropFileUnreadableExitCode);
  }
  if (options.dropFile.empty()) return session;
  door::DropFile file = door::ReadDropFile(options.dropFile);
  if (file.failure != door::DropFile::None) RefuseRun(session, caller, file.error, file.ExitCode());
  caller = file.caller;
  session.idleSeconds = options.idleSeconds.value_or(door::DefaultDoorIdleSeconds);
  session.secondsLeft = caller.secondsLeft;
  session.cursorAddressing = caller.cursorAddressing;
  session.board = true;
  session.node = caller.node;
  session.handle = caller.handle;
  session.socketTelnet = options.socketTelnet.value_or(!caller.boardSpeaksTelnet);
  // A board that runs its doors on standard input and output may write comm type 2 all the
  // same (ENiGMA½ with handle -1; a handle that is no socket of ours): the terminal is then
  // standard input.
  if (caller.commType == door::CommType::Telnet && caller.socket > 0 && IsConnectedSocket(caller.socket))
    session.socket = caller.socket;
  else if (caller.commType == door::CommType::Telnet && !::isatty(0))
    RefuseRun(session, caller,
              options.dropFile + ": the socket handle " + std::to_string(caller.socket) +
                  " is not a connected socket, and standard input is not a terminal",
              door::DropFileUnreadableExitCode);
  return session;
}

// The web front is a program of its own (Boost.Beast takes long to build, and the terminal
// path has no need of it): kslapp --web becomes kslapp-web, found beside this kslapp (the build
// tree) or in the installation's libexec directory, and tells it which kslapp the visitors'
// sessions run.
[[noreturn]] void BecomeWebFront(int argc, char** argv) {
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) Refuse("cannot find this program's own file (/proc/self/exe)", 71);
  self[n] = '\0';
  std::string directory(self, std::strrchr(self, '/') + 1);
  std::vector<char*> command{const_cast<char*>("kslapp-web"), self};
  command.insert(command.end(), argv + 1, argv + argc);
  command.push_back(nullptr);
  for (const std::string& webFront : {directory + "kslapp-web", directory + KSL_WEB_FRONT_FROM_BIN}) {
    ::execv(webFront.c_str(), command.data());
    if (errno != ENOENT) Refuse("cannot run " + webFront + ": " + std::strerror(errno), 71);
  }
  Refuse("this kslapp is installed without the web front (kslapp-web, for --web)", door::UsageExitCode);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  door::Options options = door::ParseCommandLine(arguments);
  switch (options.action) {
    case door::Options::Help: std::fputs(door::UsageText().c_str(), stdout); return 0;
    case door::Options::Version: std::fputs(door::VersionText().c_str(), stdout); return 0;
    case door::Options::Usage:
      std::fprintf(stderr, "kslapp: %s\n%s", options.error.c_str(), door::UsageText().c_str());
      return door::UsageExitCode;
    case door::Options::Run: break;
  }
  if (options.web) BecomeWebFront(argc, argv);
  door::Caller caller;
  pc::DoorSession session = DoorOf(options, caller);
  if (options.lockWaitSeconds) AppFile.LockWaitMs = *options.lockWaitSeconds * 1000;
  pc::PowerOn(session);
  GiveStartingAnswers(caller.handle, caller.realName);
  RunProgram();
}
