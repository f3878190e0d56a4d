// A write past the file-size limit fails with EFBIG in a program that has taken the terminal's
// signals, whatever disposition of SIGXFSZ it was started with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "pc/terminal/session/tty.h"

namespace {

// In a child with SIGXFSZ at its default action: the signals taken, a limit of 1 KiB, then
// 2 KiB written. The child's exit code is the errno of the failed write (0: no write failed).
int WritePastTheLimitInChild(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    term::InstallSignalHandlers();
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string text(2048, 'x');
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(fd, text.data() + done, text.size() - done);
      if (n < 0) _exit(errno);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

TEST(FileSizeLimit, AWritePastItFailsWithFileTooLargeInsteadOfKilling) {
  char path[] = "/tmp/kslapp-fsize-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const int result = WritePastTheLimitInChild(path);
  unlink(path);
  EXPECT_NE(result, -SIGXFSZ) << "the child was killed by SIGXFSZ";
  EXPECT_EQ(result, EFBIG);
}

}  // namespace
