// The lock wait that both PCs run: the lock comes once the other holder lets go, also when the
// helper that waits for it is ended by someone else, and the time asked for is kept.
#include "pc/lock_waiter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include "support/scratch_directory.h"

namespace {

struct HeldLock : ::testing::Test {
  ScratchDirectory scratch{"ksl-lockwait."};
  int holder = -1, waiter = -1;  // two open files of one file: their locks exclude each other
  void SetUp() override {
    holder = ::open("file", O_RDWR | O_CREAT, 0600);
    waiter = ::open("file", O_RDWR);
    ASSERT_GE(waiter, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  }
  void TearDown() override {
    ::close(holder);
    ::close(waiter);
  }
};

bool Readable(int fd, int msLeft) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, msLeft) > 0;
}

TEST_F(HeldLock, AHelperEndedBySomeoneElseIsReplacedAndTheLockStillCome) {
  std::vector<pid_t> helpers;
  const bool locked = pc::WaitForLock(waiter, 60000, [&](const pc::LockWaiter& helper, int msLeft) {
    helpers.push_back(helper.pid);
    if (helpers.size() == 1)
      ::kill(helper.pid, SIGKILL);  // someone else ends the first helper
    else if (helpers.size() == 2)
      ::flock(holder, LOCK_UN);  // the other holder lets go while the second one waits
    return Readable(helper.ready, msLeft);
  });
  EXPECT_TRUE(locked);
  ASSERT_GE(helpers.size(), 2u);
  EXPECT_NE(helpers[0], helpers[1]);
  EXPECT_FALSE(pc::TryLock(holder));  // the lock is the waiter's now
  EXPECT_EQ(errno, EWOULDBLOCK);
}

TEST_F(HeldLock, ALockNeverLetGoEndsTheWaitWhenTheTimeIsUp) {
  int waits = 0;
  const bool locked = pc::WaitForLock(waiter, 50, [&](const pc::LockWaiter& helper, int msLeft) {
    ++waits;
    return Readable(helper.ready, msLeft);
  });
  EXPECT_FALSE(locked);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_GE(waits, 1);
  EXPECT_TRUE(pc::TryLock(holder));  // nothing of the helper holds on to it
}

}  // namespace
