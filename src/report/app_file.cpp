// The application file. A report is held in memory until the close and then appended in one
// write under an exclusive lock, so that it reaches the file whole or not at all and never
// mixes with a report that another kslapp on the same board saves at the same moment.
#include "report/app_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "report/file_exists.h"
#include "report/io_check.h"

AppFileState AppFile;

namespace {

template <typename Call>
int RetryInterrupted(Call call) {
  int result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

// Leaves no descriptor behind, as the run may go on under a test.
[[noreturn]] void FailAppFile(int error) {
  if (AppFile.Descriptor >= 0) ::close(AppFile.Descriptor);
  AppFile.Descriptor = -1;
  AppFile.Pending.clear();
  HaltOnIoError(error);
}

int WriteAll(int descriptor, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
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

// Returns 0 or the error number. The length is taken under the lock, so a cut never
// touches a report that another process appended before us.
int AppendWhole(int descriptor, std::string_view text) {
  if (RetryInterrupted([&] { return ::flock(descriptor, LOCK_EX); }) < 0) return errno;
  struct stat status {};
  int error = ::fstat(descriptor, &status) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(descriptor, text);
  if (error == 0) error = FlushToDisk(descriptor, status);
  if (error != 0 && S_ISREG(status.st_mode))
    RetryInterrupted([&] { return ::ftruncate(descriptor, status.st_size); });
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
  // Not blocking, so that a named pipe without a reader fails at once instead of waiting;
  // the writes later block as usual.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  if (AppFile.Created) flags |= O_CREAT;
  const std::string path(AppFile.Name);
  const int descriptor = RetryInterrupted([&] { return ::open(path.c_str(), flags, 0666); });
  if (descriptor < 0) FailAppFile(errno);
  AppFile.Descriptor = descriptor;
  if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) < 0) FailAppFile(errno);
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
  if (const int error = AppendWhole(AppFile.Descriptor, AppFile.Pending); error != 0) FailAppFile(error);
  if (AppFile.Created) FlushCurrentDirectory();
  const int descriptor = AppFile.Descriptor;
  AppFile.Descriptor = -1;
  AppFile.Pending.clear();
  // Never retried: after an interrupted close the descriptor is gone all the same.
  if (::close(descriptor) != 0 && errno != EINTR) HaltOnIoError(errno);
}
