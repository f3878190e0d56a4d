// The record of an append in progress. One write of a report is not atomic against a kill, so
// the writer notes the report and where the file ended before it writes, and forgets the note
// after the fsync; a note found under the lock is a killed writer's, whose report is finished.
// The note may only add what its own writer was appending: it never cuts, and it acts only
// where the file still ends in what that writer had written.
#include "report/end_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "common/retry_interrupted.h"
#include "report/beside_file.h"
#include "report/sealed_text.h"
#include "report/spool.h"
#include "report/write_fully.h"

namespace {

// Where the record of the append in progress went: for a side file, its name.
enum class Home { None, Attribute, SideFile };
Home RecordHome = Home::None;
std::string RecordSideFile;

// A record is a report with its head: no more than this.
constexpr std::size_t RecordLimit = 64 * 1024;

#if defined(__APPLE__)
int SetAttribute(int fd, std::string_view value) {
  return ::fsetxattr(fd, EndRecordAttribute, value.data(), value.size(), 0, 0);
}
ssize_t GetAttribute(int fd, char* buffer, std::size_t size) {
  return ::fgetxattr(fd, EndRecordAttribute, buffer, size, 0, 0);
}
int RemoveAttribute(int fd) { return ::fremovexattr(fd, EndRecordAttribute, 0); }
#else
int SetAttribute(int fd, std::string_view value) {
  return ::fsetxattr(fd, EndRecordAttribute, value.data(), value.size(), 0);
}
ssize_t GetAttribute(int fd, char* buffer, std::size_t size) {
  return ::fgetxattr(fd, EndRecordAttribute, buffer, size);
}
int RemoveAttribute(int fd) { return ::fremovexattr(fd, EndRecordAttribute); }
#endif

// The file system keeps no extended attributes at all (not: this file has none).
bool NoAttributes(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

struct Found {
  Home home = Home::None;
  std::optional<std::string> value;  // nothing: no record
  std::string sideFile;              // the side file it was read from
};

// The side file's name, or, where another user has taken that, the name with a teller.
bool IsSideFileName(std::string_view name) {
  return name == EndRecordSideFile ||
         (name.starts_with(EndRecordSideFile) && IsTeller(name.substr(EndRecordSideFile.size())));
}

// The user's own side files, the plain name first: a killed writer leaves one at most.
std::vector<std::string> OwnSideFiles() {
  std::vector<std::string> names;
  DIR* directory = ::opendir(".");
  if (directory == nullptr) return names;
  while (const dirent* entry = ::readdir(directory)) {
    struct stat status {};
    if (IsSideFileName(entry->d_name) && ::lstat(entry->d_name, &status) == 0 && OwnFile(status))
      names.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

Found ReadAttribute(int descriptor) {
  const ssize_t size = GetAttribute(descriptor, nullptr, 0);
  if (size < 0) return {NoAttributes(errno) ? Home::SideFile : Home::None, std::nullopt, {}};
  std::string value(static_cast<std::size_t>(size), '\0');
  const ssize_t length = GetAttribute(descriptor, value.data(), value.size());
  if (length < 0) return {Home::Attribute, std::string(), {}};  // changed meanwhile: broken
  value.resize(static_cast<std::size_t>(length));
  return {Home::Attribute, std::move(value), {}};
}

// The side file is looked at only where the file system has no attributes, and only when it
// is the user's own: one that someone else planted is never read and never removed.
Found ReadRecordValue(int descriptor) {
  Found found = ReadAttribute(descriptor);
  if (found.home != Home::SideFile) return found;
  for (const std::string& name : OwnSideFiles()) {
    found.value = ReadOwnFile(name, RecordLimit);
    found.sideFile = name;
    if (found.value) break;
  }
  return found;
}

struct Record {
  off_t before = -1;
  std::string_view report;
  std::string_view source;  // the spool file the report came from, or empty
};

// The head: "kslapp-append <device> <inode> <before> <source or ->".
std::string Head(const struct stat& status, off_t before, std::string_view source) {
  return "kslapp-append " + std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + " " +
         std::to_string(before) + " " + (source.empty() ? std::string("-") : std::string(source));
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t blank = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A whole record of this very file, else nothing: a record of another file (copied with its
// attributes, or a side file of a file moved away) or one cut short by a kill is no record.
std::optional<Record> ParseRecord(std::string_view value, const struct stat& status) {
  const std::optional<Unsealed> sealed = Unseal(value);
  if (!sealed) return std::nullopt;
  const std::vector<std::string_view> words = Words(sealed->head);
  Record record;
  dev_t device = 0;
  ino_t inode = 0;
  long long before = -1;
  if (words.size() != 5 || words[0] != "kslapp-append" || !ParseNumber(words[1], device) ||
      !ParseNumber(words[2], inode) || !ParseNumber(words[3], before) || before < 0 ||
      device != status.st_dev || inode != status.st_ino)
    return std::nullopt;
  if (words[4] != "-" && !IsSpoolName(words[4])) return std::nullopt;
  record.before = static_cast<off_t>(before);
  record.report = sealed->body;
  record.source = words[4] == "-" ? std::string_view() : words[4];
  return record;
}

// The bytes of the file from offset on, at most count of them; nothing when they cannot be
// read (a file open for writing only).
std::optional<std::string> ReadAt(int descriptor, off_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = RetryInterrupted([&] {
      return ::pread(descriptor, bytes.data() + done, count - done, offset + static_cast<off_t>(done));
    });
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

enum class Outcome { In, LeftAlone };

// Appends what a killed writer did not get out of its report, when the file ends in what it
// did. A failure takes back only the bytes added here.
int RollForward(int descriptor, struct stat& status, const Record& record, Outcome& outcome) {
  outcome = Outcome::LeftAlone;
  if (status.st_size < record.before) return 0;
  const std::size_t past = static_cast<std::size_t>(status.st_size - record.before);
  const std::size_t compared = std::min(past, record.report.size());
  const std::optional<std::string> tail = ReadAt(descriptor, record.before, compared);
  if (!tail || *tail != record.report.substr(0, compared)) return 0;
  if (past >= record.report.size()) {
    outcome = Outcome::In;  // it got out whole before the kill
    return 0;
  }
  int error = WriteFully(descriptor, record.report.substr(past));
  if (error == 0 && ::fsync(descriptor) != 0) error = errno;
  if (error != 0) {
    RetryInterrupted([&] { return ::ftruncate(descriptor, status.st_size); });
    return error;
  }
  status.st_size = record.before + static_cast<off_t>(record.report.size());
  outcome = Outcome::In;
  return 0;
}

void Forget(int descriptor, Home home, std::string_view sideFile) {
  if (home == Home::Attribute) {
    if (RemoveAttribute(descriptor) == 0) ::fsync(descriptor);
  } else if (home == Home::SideFile && !sideFile.empty()) {
    RemoveOwnFile(sideFile);
  }
}

// A new side file with the record: the plain name, or where another user has taken it, the
// name with a teller. Its name, or empty.
std::string CreateSideFile(std::string_view value) {
  const std::string plain(EndRecordSideFile);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string name = attempt == 0 ? plain : plain + Teller();
    if (CreateOwnFile(name, value)) return name;
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

int CompleteKilledAppend(int descriptor, struct stat& status) {
  const Found found = ReadRecordValue(descriptor);
  if (!found.value) return 0;
  if (const std::optional<Record> record = ParseRecord(*found.value, status)) {
    Outcome outcome = Outcome::LeftAlone;
    if (const int error = RollForward(descriptor, status, *record, outcome); error != 0) return error;
    if (outcome == Outcome::In && !record->source.empty()) RemoveOwnFile(record->source);
  }
  Forget(descriptor, found.home, found.sideFile);
  return 0;
}

bool RecordAppend(int descriptor, const struct stat& status, std::string_view text, std::string_view source) {
  // Flushed before the first byte of the report, so that even a crash leaves a record.
  RecordHome = Home::None;
  const std::string value = Sealed(Head(status, status.st_size, source), text);
  if (value.size() > RecordLimit) return false;
  if (SetAttribute(descriptor, value) == 0) {
    ::fsync(descriptor);
    RecordHome = Home::Attribute;
  } else if (NoAttributes(errno)) {
    RecordSideFile = CreateSideFile(value);
    if (!RecordSideFile.empty()) RecordHome = Home::SideFile;
  }
  return RecordHome != Home::None;
}

void ClearAppendRecord(int descriptor) {
  Forget(descriptor, RecordHome, RecordSideFile);
  RecordHome = Home::None;
  RecordSideFile.clear();
}
