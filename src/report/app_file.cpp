// The application file. A report is held in memory until the close and then appended in one
// write under an exclusive lock, so that it reaches the file whole or not at all and never
// mixes with a report that another kslapp on the same board saves at the same moment.
#include "report/app_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/retry_interrupted.h"
#include "pc/pc.h"
#include "report/end_record.h"
#include "report/file_exists.h"
#include "report/io_check.h"

AppFileState AppFile;

namespace {

// Another program holding the lock (a stuck node, a sysop's tool) is waited for this long.
constexpr uint32_t LockWaitMs = 30'000;
constexpr std::string_view LockNote = "Waiting for KSL.APP, which another program has locked...";

// Leaves no descriptor behind, as the run may go on under a test.
[[noreturn]] void FailAppFile(int error, std::string_view why = {}) {
  if (AppFile.Descriptor >= 0) ::close(AppFile.Descriptor);
  AppFile.Descriptor = -1;
  AppFile.Pending.clear();
  HaltOnIoError(error, why);
}

// Returns 0 or the error number.
int WriteFully(int descriptor, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written =
        RetryInterrupted([&] { return ::write(descriptor, text.data() + done, text.size() - done); });
    if (written < 0) return errno;
    if (written == 0) return EIO;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

// Devices and pipes have nothing to flush and say so with EINVAL or EROFS.
int FlushToDisk(int descriptor, const struct stat& status) {
  if (::fsync(descriptor) == 0) return 0;
  if (!S_ISREG(status.st_mode) && (errno == EINVAL || errno == EROFS)) return 0;
  return errno;
}

// Opens KSL.APP for appending by name: not blocking, so that a named pipe without a reader
// fails at once instead of waiting; the writes later block as usual.
enum class IfMissing : bool { Fail, Create };
int OpenByName(IfMissing ifMissing) {
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  if (ifMissing == IfMissing::Create) flags |= O_CREAT;
  const std::string path(AppFileName);
  const int descriptor = RetryInterrupted([&] { return ::open(path.c_str(), flags, 0666); });
  if (descriptor < 0) return -errno;
  if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) < 0) {
    const int error = errno;
    ::close(descriptor);
    return -error;
  }
  return descriptor;
}

// Whether the open file still is the one that KSL.APP names: the sysop may have moved it away
// to send it, or removed it, while the form was being filled.
bool StillNamed(const struct stat& opened) {
  struct stat named {};
  const std::string path(AppFileName);
  return opened.st_nlink > 0 && ::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

// Takes the lock on the file that KSL.APP names now, opening that one by name (created when
// it is missing) in place of a file that has gone. The check is made under the lock, so that
// the report goes where the next sysop's move will find it. Returns 0 or the error number.
int LockNamedFile(struct stat& status) {
  for (;;) {
    if (!pc::LockFile(AppFile.Descriptor, LockNote, LockWaitMs)) return errno;
    if (::fstat(AppFile.Descriptor, &status) != 0) return errno;
    if (StillNamed(status)) return 0;
    const int descriptor = OpenByName(IfMissing::Create);
    // A directory that has gone itself ends here, with nowhere left to save the report.
    if (descriptor < 0) return -descriptor;
    ::close(AppFile.Descriptor);
    AppFile.Descriptor = descriptor;
    AppFile.Created = true;
  }
}

// Returns 0 or the error number. The length is taken under the lock, so a cut never touches a
// report that another process appended before us, and a record of the old length stays on
// the file until the report has reached the disk, so that a kill in the middle of the write
// is cut back by the next writer.
int AppendWhole(std::string_view text) {
  struct stat status {};
  int error = LockNamedFile(status);
  const int descriptor = AppFile.Descriptor;
  const bool regular = error == 0 && S_ISREG(status.st_mode);
  if (regular) error = CutBackKilledAppend(descriptor, status);
  const bool recorded = regular && error == 0;
  if (recorded)
    RecordEnd(descriptor, status, status.st_size, status.st_size + static_cast<off_t>(text.size()));
  if (error == 0) error = WriteFully(descriptor, text);
  if (error == 0) error = FlushToDisk(descriptor, status);
  bool whole = error == 0;
  if (!whole && recorded)
    whole = RetryInterrupted([&] { return ::ftruncate(descriptor, status.st_size); }) == 0;
  // A cut that failed leaves the record, for the next writer to try again.
  if (recorded && whole) ClearEnd(descriptor);
  ::flock(descriptor, LOCK_UN);
  return error;
}

// A new file's name reaches the disk with its directory; best effort, as some file
// systems cannot flush a directory.
void FlushCurrentDirectory() {
  const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  ::fsync(directory);
  ::close(directory);
}

}  // namespace

void OpenAppFile() {
  // A file still open holds a report that must not be lost.
  if (AppFile.Descriptor >= 0) CloseAppFile();
  AppFile.Name = AppFileName;
  AppFile.Pending.clear();
  // Appending whether or not the file passed the test: a file that exists but cannot be
  // read (mode 0200) is kept, never emptied by a create.
  AppFile.Created = !FileExists(AppFile.Name);
  const int descriptor = OpenByName(AppFile.Created ? IfMissing::Create : IfMissing::Fail);
  if (descriptor < 0) FailAppFile(-descriptor);
  AppFile.Descriptor = descriptor;
}

void WriteAppText(std::string_view text) {
  if (AppFile.Descriptor < 0) FailAppFile(EBADF);
  AppFile.Pending.append(text);
}

void WriteAppLine(std::string_view text) {
  WriteAppText(text);
  WriteAppText("\r\n");
}

void CloseAppFile() {
  if (AppFile.Descriptor < 0) FailAppFile(EBADF);
  if (const int error = AppendWhole(AppFile.Pending); error == EWOULDBLOCK)
    FailAppFile(error, "the report was not saved, as KSL.APP stayed locked by another program for " +
                           std::to_string(LockWaitMs / 1000) + " s");
  else if (error != 0)
    FailAppFile(error);
  if (AppFile.Created) FlushCurrentDirectory();
  const int descriptor = AppFile.Descriptor;
  AppFile.Descriptor = -1;
  AppFile.Pending.clear();
  // Never retried: after an interrupted close the descriptor is gone all the same.
  if (::close(descriptor) != 0 && errno != EINTR) HaltOnIoError(errno);
}
