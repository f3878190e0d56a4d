// The door log's line, and its file opened only where it is a regular file of its own name.
#include "door/door_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/scratch_directory.h"

namespace {

TEST(DoorLog, OneLineOfSixFieldsWhateverTheHandle) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(door::DoorLogLine(1798768920, 3, "Space Dog\x1b[2J", 1, "quit", 0),
            "2027-01-01 02:02:00 node 3 Space_Dog_[2J saved 1 quit exit 0\n");
  EXPECT_EQ(door::DoorLogLine(1798768920, 0, "", 0, "idle", 124),
            "2027-01-01 02:02:00 node 0 - saved 0 idle exit 124\n");
  EXPECT_EQ(door::EndOfRun(0, false), "quit");
  EXPECT_EQ(door::EndOfRun(0, true), "time-up");
  EXPECT_EQ(door::EndOfRun(124, false), "idle");
  EXPECT_EQ(door::EndOfRun(129, false), "hang-up");
  EXPECT_EQ(door::EndOfRun(3, false), "no-ansi");
  EXPECT_EQ(door::EndOfRun(143, false), "signal-15");
  EXPECT_EQ(door::EndOfRun(74, false), "error");
}

TEST(DoorLog, OnlyARegularFileIsOpened) {
  ScratchDirectory scratch("door_log");
  auto at = [&](const char* name) { return (scratch.Path() / name).string(); };
  std::string why;
  const std::string log = at("door.log");
  int fd = door::OpenDoorLog(log, why);
  ASSERT_GE(fd, 0) << why;
  door::WriteDoorLog(fd, "one\n");
  ::close(fd);
  fd = door::OpenDoorLog(log, why);
  door::WriteDoorLog(fd, "two\n");
  ::close(fd);
  struct stat status {};
  ASSERT_EQ(::stat(log.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(status.st_size, 8);  // appended, not overwritten
  ASSERT_EQ(::symlink(log.c_str(), at("link.log").c_str()), 0);
  EXPECT_LT(door::OpenDoorLog(at("link.log"), why), 0);
  EXPECT_EQ(why, at("link.log") + ": is a symbolic link");
  EXPECT_LT(door::OpenDoorLog(scratch.Path().string(), why), 0);
}

}  // namespace
