// The application file. A report is held in memory until the close, kept in a spool file of
// the user's own, and then appended in one write under an exclusive lock, so that it reaches
// the file whole and never mixes with a report that another kslapp on the same board saves at
// the same moment. The spool file is the report's one durable copy until the report is whole
// in the file KSL.APP names: a kill, a lock held elsewhere, a name planted in KSL.APP's place
// or the sysop's work on the file between two saves leaves it there for the next save.
#include "report/app_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/retry_interrupted.h"
#include "pc/pc.h"
#include "report/app_path.h"
#include "report/beside_file.h"
#include "report/io_check.h"
#include "report/spool.h"
#include "report/write_fully.h"

AppFileState AppFile;

namespace {

constexpr std::string_view LockNote = "Waiting for KSL.APP, which another program has locked...";

// What the user is told when the wait ended with the report in a spool file; a name with a
// teller leaves no room on the row for when it is added.
std::string SpooledNote(std::string_view spool) {
  const std::string kept = "Still locked: report kept in " + std::string(spool);
  return kept.size() + 20 <= 79 ? kept + ", added at next save" : kept;
}

// What the user is told when the name KSL.APP stood for nothing to trust at the save.
std::string RefusedNote(int error, std::string_view spool) {
  return "KSL.APP refused (error " + std::to_string(error) + "): report kept in " + std::string(spool);
}

// The error report of a save that failed with the report kept in a spool file.
std::string KeptWords(int error, std::string_view why, std::string_view spool) {
  return (why.empty() ? std::string(std::strerror(error)) : std::string(why)) + "; the report is kept in " +
         std::string(spool) + ", added at next save";
}

// Leaves no descriptor behind, as the run may go on under a test.
[[noreturn]] void FailAppFile(int error, std::string_view why = {}) {
  if (AppFile.Descriptor >= 0) ::close(AppFile.Descriptor);
  AppFile.Descriptor = -1;
  AppFile.Opened = false;
  AppFile.Pending.clear();
  HaltOnIoError(error, why);
}

// Takes the lock on the file that KSL.APP names now, opening that one by name (created when
// it is missing) in place of a file that has gone or of none. The check is made under the
// lock, so that the report goes where the next sysop's move will find it. Returns 0 or the
// error number, with refusal saying why the name could not be used.
int LockNamedFile(struct stat& status, AppPath& refusal) {
  for (;;) {
    if (AppFile.Descriptor >= 0) {
      if (!pc::LockFile(AppFile.Descriptor, LockNote, AppFile.LockWaitMs)) return errno;
      if (::fstat(AppFile.Descriptor, &status) != 0) return errno;
      if (StillNamed(status)) return 0;
    }
    bool created = false;
    const int descriptor = OpenAppPath(true, refusal, created);
    // A directory that has gone itself ends here, with nowhere left to save the report.
    if (descriptor < 0) return -descriptor;
    if (AppFile.Descriptor >= 0) ::close(AppFile.Descriptor);
    AppFile.Descriptor = descriptor;
    AppFile.Created = AppFile.Created || created;
  }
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

// Whether a spooled report is whole in the open file, where its note says its append began:
// its writer was killed after the report got in, before its spool file went. Else (never
// begun here, cut away as a killed writer's part, or the file rotated, cut, copied over or
// edited since) it goes in whole; also where the file cannot be read: a second copy rather
// than none.
bool WholeIn(int descriptor, const struct stat& status, const Spooled& spooled) {
  const std::optional<AppendNote>& note = spooled.note;
  if (!note || note->device != status.st_dev || note->inode != status.st_ino ||
      status.st_size - note->at < static_cast<off_t>(spooled.report.size()))
    return false;
  return ReadAt(descriptor, note->at, spooled.report.size()) == spooled.report;
}

// Outside the lock: whether a spooled report whose note names a file that KSL.APP no longer
// stands for is whole in that file under another name of the directory (rotated by mv, its
// writer killed after the report got in and before its spool file went). One look at each
// name, and only after such a kill.
bool WholeUnderAnotherName(const Spooled& spooled) {
  const AppendNote& note = *spooled.note;
  DIR* directory = ::opendir(".");
  if (directory == nullptr) return false;
  bool whole = false;
  while (const dirent* entry = ::readdir(directory)) {
    struct stat named {
    }, opened{};
    if (::fstatat(::dirfd(directory), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || named.st_dev != note.device || named.st_ino != note.inode)
      continue;
    const int file =
        ::openat(::dirfd(directory), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) continue;
    if (::fstat(file, &opened) == 0 && SameFile(named, opened)) whole = WholeIn(file, opened, spooled);
    ::close(file);
    break;
  }
  ::closedir(directory);
  return whole;
}

// The spooled reports to add, oldest first, with ours among them; and which of them are whole
// already in a file moved away. Found before the lock is taken, as anyone may add names.
struct Waiting {
  std::vector<std::string> spools;
  std::set<std::string> movedIn;
  struct stat named {};  // what KSL.APP stood for when they were looked for
};

Waiting FindWaiting(const std::string& own) {
  Waiting waiting{SpoolFiles(), {}, {}};
  if (!own.empty() && std::find(waiting.spools.begin(), waiting.spools.end(), own) == waiting.spools.end()) {
    waiting.spools.push_back(own);
    std::sort(waiting.spools.begin(), waiting.spools.end());
  }
  const AppPath named = FindAppPath();
  if (!named.missing) waiting.named = named.status;
  for (const std::string& name : waiting.spools) {
    const std::optional<Spooled> spooled = name == own ? std::nullopt : ReadSpool(name);
    if (!spooled || !spooled->note) continue;
    const bool stillNamed = !named.missing && named.status.st_dev == spooled->note->device &&
                            named.status.st_ino == spooled->note->inode;
    if (!stillNamed && WholeUnderAnotherName(*spooled)) waiting.movedIn.insert(name);
  }
  return waiting;
}

// Appends text after the file's end and flushes it; a failure takes back only these bytes.
int AppendBytes(int descriptor, struct stat& status, std::string_view text) {
  const off_t before = status.st_size;
  int error = WriteFully(descriptor, text);
  if (error == 0 && ::fsync(descriptor) != 0) error = errno;
  if (error != 0) {
    RetryInterrupted([&] { return ::ftruncate(descriptor, before); });
    return error;
  }
  status.st_size = before + static_cast<off_t>(text.size());
  return 0;
}

// One spooled report into the file, noted first in its spool file, which goes once the
// report is in. Returns 0 or the error number.
int AddSpooled(int descriptor, struct stat& status, const std::string& name, const Spooled& spooled,
               bool in) {
  if (!in) {
    errno = EIO;
    if (!NoteAppend(name, status)) return errno;
    if (const int error = AppendBytes(descriptor, status, spooled.report); error != 0) return error;
  }
  RemoveOwnFile(name);
  return 0;
}

// A report's first bytes (its rule line and the start of its title) and its last ones (the
// last line's end and two empty lines, which no field can hold, as no field holds a CR).
constexpr std::array<char, 84> ReportStartBytes = [] {
  std::array<char, 84> bytes{};
  for (std::size_t i = 0; i < 80; ++i) bytes[i] = '\xCD';
  bytes[80] = '\r';
  bytes[81] = '\n';
  bytes[82] = '-';
  bytes[83] = '=';
  return bytes;
}();
constexpr std::string_view ReportStart(ReportStartBytes.data(), ReportStartBytes.size());
constexpr std::string_view ReportEnd = "\r\n\r\n\r\n";
constexpr std::size_t ReportLimit = 64 * 1024;

// A file that ends in part of a report holds what a writer killed half-way got out: its whole
// report waits in that writer's spool file, for its user's next save, whoever saves first.
// The part is taken away before anything follows it, so that it cannot stay cut between whole
// reports. Returns 0 or the error number.
int CutKilledPart(int descriptor, struct stat& status) {
  const off_t from = status.st_size > static_cast<off_t>(ReportLimit) ? status.st_size - ReportLimit : 0;
  const std::optional<std::string> tail =
      ReadAt(descriptor, from, static_cast<std::size_t>(status.st_size - from));
  if (!tail) return 0;
  std::size_t at = std::string::npos;
  // A report begun and not ended, or, shorter than its first bytes, what a line ends with.
  const std::size_t start = tail->rfind(ReportStart);
  if (start != std::string::npos && tail->find(ReportEnd, start) == std::string::npos) at = start;
  for (std::size_t line = tail->size() - std::min(tail->size(), ReportStart.size());
       at == std::string::npos && line < tail->size(); ++line) {
    const bool lineStarts = line == 0 ? from == 0 : (*tail)[line - 1] == '\n';
    if (lineStarts && ReportStart.starts_with(std::string_view(*tail).substr(line))) at = line;
  }
  if (at == std::string::npos) return 0;
  const off_t cut = from + static_cast<off_t>(at);
  if (RetryInterrupted([&] { return ::ftruncate(descriptor, cut); }) != 0 || ::fsync(descriptor) != 0)
    return errno;
  status.st_size = cut;
  return 0;
}

// Under the lock: the reports that wait in spool files, oldest first, this one among them,
// or, where it could not be spooled, this one last.
int AppendUnderLock(int descriptor, struct stat& status, const Waiting& waiting, std::string_view unspooled) {
  if (const int error = CutKilledPart(descriptor, status); error != 0) return error;
  for (const std::string& name : waiting.spools) {
    // Another node of the user's may have added it meanwhile, or may still be writing it.
    const std::optional<Spooled> spooled = ReadSpool(name);
    if (!spooled) {
      RemoveIfCutShort(name);
      continue;
    }
    const bool in = WholeIn(descriptor, status, *spooled) || waiting.movedIn.count(name) != 0;
    if (const int error = AddSpooled(descriptor, status, name, *spooled, in); error != 0) return error;
  }
  return unspooled.empty() ? 0 : AppendBytes(descriptor, status, unspooled);
}

struct Appended {
  int error = 0;
  std::string why;
  bool untrusted = false;  // the name KSL.APP stood for no file to trust at the save
  std::string spool;       // the spool file that the report still waits in, or empty
};

Appended AppendWhole(std::string_view text) {
  Appended result;
  // The report's one durable copy, before any byte of it goes to KSL.APP.
  const std::string own = SpoolReport(text);
  struct stat status {};
  AppPath refusal;
  // Where the file was moved away between the look for spool files and the lock, they are
  // looked for again: a rotation's file must be known before its reports are judged.
  for (int attempt = 0;; ++attempt) {
    const Waiting waiting = FindWaiting(own);
    result.error = LockNamedFile(status, refusal);
    if (result.error != 0) {
      result.why = refusal.why;
      result.untrusted = refusal.untrusted;
      break;
    }
    if (attempt < 3 && (status.st_dev != waiting.named.st_dev || status.st_ino != waiting.named.st_ino)) {
      ::flock(AppFile.Descriptor, LOCK_UN);
      continue;
    }
    result.error =
        AppendUnderLock(AppFile.Descriptor, status, waiting, own.empty() ? text : std::string_view());
    ::flock(AppFile.Descriptor, LOCK_UN);
    break;
  }
  // Added by this writer or by another node of the user's meanwhile, or still waiting.
  if (!own.empty() && ReadSpool(own)) result.spool = own;
  return result;
}

}  // namespace

void OpenAppFile() {
  // A file still open holds a report that must not be lost.
  if (AppFile.Opened) CloseAppFile();
  AppFile.Name = AppFileName;
  AppFile.Pending.clear();
  // Appending whether or not the file passed the test: a file that exists but cannot be
  // read (mode 0200) is kept, never emptied by a create.
  const AppPath found = FindAppPath();
  if (found.error != 0 && !found.planted) FailAppFile(found.error, found.why);
  AppFile.Opened = true;
  AppFile.Descriptor = -1;
  AppFile.Created = false;
  // A name that someone else may have put there ends no form: the save keeps the report.
  if (found.error != 0) return;
  AppPath refusal;
  // Made when it is missing (never through a name that appears meanwhile); an existing file
  // that cannot be opened for writing is the error it gives, as FileExists would call it absent
  // and a create would fail.
  const int descriptor = OpenAppPath(true, refusal, AppFile.Created);
  if (descriptor < 0 && !refusal.planted) FailAppFile(-descriptor, refusal.why);
  AppFile.Descriptor = descriptor < 0 ? -1 : descriptor;
}

void WriteAppText(std::string_view text) {
  if (!AppFile.Opened) FailAppFile(EBADF);
  AppFile.Pending.append(text);
}

void WriteAppLine(std::string_view text) {
  WriteAppText(text);
  WriteAppText("\r\n");
}

void CloseAppFile() {
  if (!AppFile.Opened) FailAppFile(EBADF);
  Appended appended = AppendWhole(AppFile.Pending);
  if (appended.error == EWOULDBLOCK && !appended.spool.empty()) {
    pc::ShowNote(SpooledNote(appended.spool));
    appended.error = 0;
  } else if (appended.error != 0 && appended.untrusted && !appended.spool.empty()) {
    // A name that someone else may have put there ends no run: the form was confirmed.
    pc::ShowNote(RefusedNote(appended.error, appended.spool));
    const std::string why = appended.why.empty() ? std::string(std::strerror(appended.error)) : appended.why;
    pc::TellSysop("KSL.APP refused (" + why + ", error " + std::to_string(appended.error) +
                  "): report kept in " + appended.spool);
    appended.error = 0;
  }
  if (appended.error == EWOULDBLOCK)
    FailAppFile(appended.error, "the report was not saved, as KSL.APP stayed locked by another program for " +
                                    std::to_string(AppFile.LockWaitMs / 1000) + " s");
  else if (appended.error != 0 && !appended.spool.empty())
    FailAppFile(appended.error, KeptWords(appended.error, appended.why, appended.spool));
  else if (appended.error != 0)
    FailAppFile(appended.error, appended.why);
  if (AppFile.Created) FlushCurrentDirectory();
  const int descriptor = AppFile.Descriptor;
  AppFile.Descriptor = -1;
  AppFile.Opened = false;
  AppFile.Pending.clear();
  // Never retried: after an interrupted close the descriptor is gone all the same.
  if (descriptor >= 0 && ::close(descriptor) != 0 && errno != EINTR) HaltOnIoError(errno);
}
