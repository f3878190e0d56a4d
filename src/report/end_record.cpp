// The end record of an append in progress. One write of a report is not atomic against a
// kill, so the writer notes where the file ended before it writes and forgets the note after
// the fsync; a note found under the lock is a killed writer's, and its half report is cut off.
#include "report/end_record.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "common/retry_interrupted.h"

namespace {

// Set when the record went to the side file, which the clear then removes.
bool SideFileUsed = false;

#if defined(__APPLE__)
int SetAttribute(int fd, const std::string& value) {
  return ::fsetxattr(fd, EndRecordAttribute, value.data(), value.size(), 0, 0);
}
ssize_t GetAttribute(int fd, char* buffer, std::size_t size) {
  return ::fgetxattr(fd, EndRecordAttribute, buffer, size, 0, 0);
}
int RemoveAttribute(int fd) { return ::fremovexattr(fd, EndRecordAttribute, 0); }
#else
int SetAttribute(int fd, const std::string& value) {
  return ::fsetxattr(fd, EndRecordAttribute, value.data(), value.size(), 0);
}
ssize_t GetAttribute(int fd, char* buffer, std::size_t size) {
  return ::fgetxattr(fd, EndRecordAttribute, buffer, size);
}
int RemoveAttribute(int fd) { return ::fremovexattr(fd, EndRecordAttribute); }
#endif

struct Record {
  bool found = false;
  bool inSideFile = false;
  long long before = 0, after = 0;
};

// Reads count numbers separated by single blanks and ended by a line feed. A record cut short
// by a kill while it was being made fails here, and it was made before any byte of the report.
bool ParseNumbers(std::string_view text, long long* numbers, int count) {
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < count; ++i) {
    const auto [next, error] = std::from_chars(at, end, numbers[i]);
    if (error != std::errc() || next == end || *next != (i + 1 < count ? ' ' : '\n')) return false;
    at = next + 1;
  }
  return at == end;
}

std::string Numbers(std::initializer_list<long long> numbers) {
  std::string text;
  for (long long n : numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
  return text + "\n";
}

// The side file names the file it belongs to, as the sysop may have moved that one away.
std::string SideFileText(const struct stat& status, long long before, long long after) {
  return Numbers(
      {static_cast<long long>(status.st_dev), static_cast<long long>(status.st_ino), before, after});
}

// Both homes are looked at; a broken record, or a side file of another file, is found with
// nothing to cut (before -1), so that it goes too.
Record ReadRecord(int descriptor, const struct stat& status) {
  char buffer[128];
  long long numbers[4];
  const ssize_t length = GetAttribute(descriptor, buffer, sizeof buffer);
  if (length >= 0) {
    Record record{true, false, -1, -1};
    if (ParseNumbers(std::string_view(buffer, static_cast<std::size_t>(length)), numbers, 2)) {
      record.before = numbers[0];
      record.after = numbers[1];
    }
    return record;
  }
  const std::string side(EndRecordSideFile);
  const int file = ::open(side.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return {};
  const ssize_t read = ::read(file, buffer, sizeof buffer);
  ::close(file);
  Record record{true, true, -1, -1};
  if (read > 0 && ParseNumbers(std::string_view(buffer, static_cast<std::size_t>(read)), numbers, 4) &&
      numbers[0] == static_cast<long long>(status.st_dev) &&
      numbers[1] == static_cast<long long>(status.st_ino)) {
    record.before = numbers[2];
    record.after = numbers[3];
  }
  return record;
}

void Forget(int descriptor, const Record& record) {
  RemoveAttribute(descriptor);
  if (record.inSideFile) ::unlink(std::string(EndRecordSideFile).c_str());
}

bool WriteSideFile(const std::string& text) {
  const std::string side(EndRecordSideFile);
  const int file =
      ::open(side.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (file < 0) return false;
  const bool whole = ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool flushed = whole && ::fsync(file) == 0;
  ::close(file);
  if (!flushed) ::unlink(side.c_str());
  return flushed;
}

}  // namespace

int CutBackKilledAppend(int descriptor, struct stat& status) {
  const Record record = ReadRecord(descriptor, status);
  if (!record.found) return 0;
  // A report that reached the file whole stays, and a file that someone has emptied or cut
  // since is not touched: only a length between the two ends is a killed writer's half report.
  if (record.before >= 0 && record.before <= status.st_size && status.st_size < record.after) {
    const int result =
        RetryInterrupted([&] { return ::ftruncate(descriptor, static_cast<off_t>(record.before)); });
    // The record stays, so that the next writer tries again.
    if (result < 0) return errno;
    status.st_size = static_cast<off_t>(record.before);
  }
  Forget(descriptor, record);
  return 0;
}

void RecordEnd(int descriptor, const struct stat& status, off_t before, off_t after) {
  // Flushed before the first byte of the report, so that even a crash leaves a record.
  SideFileUsed = false;
  if (SetAttribute(descriptor, Numbers({before, after})) == 0) {
    ::fsync(descriptor);
    return;
  }
  SideFileUsed = WriteSideFile(SideFileText(status, before, after));
}

void ClearEnd(int descriptor) {
  if (SideFileUsed)
    ::unlink(std::string(EndRecordSideFile).c_str());
  else
    RemoveAttribute(descriptor);
  SideFileUsed = false;
}
