// The application file. A report is held in memory until the close and then appended in one
// write under an exclusive lock, so that it reaches the file whole and never mixes with a
// report that another kslapp on the same board saves at the same moment. While another
// program holds the lock, the report waits in a spool file, so that it is never thrown away.
#include "report/app_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/retry_interrupted.h"
#include "pc/pc.h"
#include "report/app_path.h"
#include "report/beside_file.h"
#include "report/end_record.h"
#include "report/file_exists.h"
#include "report/io_check.h"
#include "report/spool.h"
#include "report/write_fully.h"

AppFileState AppFile;

namespace {

constexpr std::string_view LockNote = "Waiting for KSL.APP, which another program has locked...";

// What the user is told when the wait ended with the report in a spool file; a name with a
// random word leaves no room on the row for when it is added.
std::string SpooledNote(std::string_view spool) {
  const std::string kept = "Still locked: report kept in " + std::string(spool);
  return kept.size() + 20 <= 79 ? kept + ", added at next save" : kept;
}

// What the user is told when the name KSL.APP stood for nothing to trust at the save; the
// next form's start names the fault in full.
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
  AppFile.Pending.clear();
  HaltOnIoError(error, why);
}

// Takes the lock on the file that KSL.APP names now, opening that one by name (created when
// it is missing) in place of a file that has gone. The check is made under the lock, so that
// the report goes where the next sysop's move will find it. Returns 0 or the error number,
// with refusal saying why the name could not be used.
int LockNamedFile(struct stat& status, AppPath& refusal) {
  for (;;) {
    if (!pc::LockFile(AppFile.Descriptor, LockNote, AppFile.LockWaitMs)) return errno;
    if (::fstat(AppFile.Descriptor, &status) != 0) return errno;
    if (StillNamed(status)) return 0;
    const int descriptor = OpenAppPath(true, refusal);
    // A directory that has gone itself ends here, with nowhere left to save the report.
    if (descriptor < 0) return -descriptor;
    ::close(AppFile.Descriptor);
    AppFile.Descriptor = descriptor;
    AppFile.Created = true;
  }
}

// Appends one report under the lock, recorded while it is written so that a kill cannot leave
// it cut: the next writer finishes it. A failed write takes back only this writer's bytes;
// where even that fails, recordStays says that the record will bring the report in later.
// A report from a spool file leaves that file once it is in. Returns 0 or the error number.
int AppendRecorded(int descriptor, struct stat& status, std::string_view text, std::string_view source,
                   bool& recordStays) {
  const off_t before = status.st_size;
  const bool recorded = RecordAppend(descriptor, status, text, source);
  int error = WriteFully(descriptor, text);
  if (error == 0 && ::fsync(descriptor) != 0) error = errno;
  if (error != 0) {
    const bool cut = RetryInterrupted([&] { return ::ftruncate(descriptor, before); }) == 0;
    // A cut that failed leaves the record, for the next writer to finish the report.
    if (recorded && cut) ClearAppendRecord(descriptor);
    recordStays = recorded && !cut;
    return error;
  }
  status.st_size = before + static_cast<off_t>(text.size());
  if (!source.empty()) RemoveOwnFile(source);
  if (recorded) ClearAppendRecord(descriptor);
  return 0;
}

// Under the lock: a killed writer's report first, then the reports that waited in spool
// files, oldest first, then this one (none when it went to a spool file itself).
int AppendUnderLock(int descriptor, struct stat& status, std::string_view text, bool& recordStays) {
  if (int error = CompleteKilledAppend(descriptor, status); error != 0) return error;
  for (const std::string& spool : SpoolFiles()) {
    // Another node of the user's may have added it meanwhile, or may still be writing it.
    const std::optional<std::string> report = SpooledReport(spool);
    if (!report) {
      RemoveIfCutShort(spool);
      continue;
    }
    bool spoolRecordStays = false;
    if (int error = AppendRecorded(descriptor, status, *report, spool, spoolRecordStays); error != 0)
      return error;
  }
  return text.empty() ? 0 : AppendRecorded(descriptor, status, text, {}, recordStays);
}

struct Appended {
  int error = 0;
  std::string why;
  bool untrusted = false;    // the name KSL.APP stood for no file to trust at the save
  bool recordStays = false;  // a failed append that its record will finish
  std::string spool;         // the spool file that the report still waits in, or empty
};

// While another holds the lock, the report goes to a spool file before the wait, so that
// neither the wait's end nor a hang-up or a signal during it can lose it.
Appended AppendWhole(std::string_view text) {
  Appended result;
  const int descriptor = AppFile.Descriptor;
  if (RetryInterrupted([&] { return ::flock(descriptor, LOCK_EX | LOCK_NB); }) != 0) {
    if (errno != EWOULDBLOCK) {
      result.error = errno;
      return result;
    }
    result.spool = SpoolReport(text);
  }
  struct stat status {};
  AppPath refusal;
  result.error = LockNamedFile(status, refusal);
  if (result.error != 0) {
    result.why = refusal.why;
    result.untrusted = refusal.untrusted;
    if (!result.spool.empty() && result.error == EWOULDBLOCK) result.error = 0;
    return result;
  }
  result.error = AppendUnderLock(AppFile.Descriptor, status, result.spool.empty() ? text : std::string_view(),
                                 result.recordStays);
  ::flock(AppFile.Descriptor, LOCK_UN);
  // Added by this writer or by another node of the user's meanwhile, or still waiting.
  if (!result.spool.empty() && !SpooledReport(result.spool)) result.spool.clear();
  return result;
}

}  // namespace

void OpenAppFile() {
  // A file still open holds a report that must not be lost.
  if (AppFile.Descriptor >= 0) CloseAppFile();
  AppFile.Name = AppFileName;
  AppFile.Pending.clear();
  // Appending whether or not the file passed the test: a file that exists but cannot be
  // read (mode 0200) is kept, never emptied by a create.
  const AppPath found = FindAppPath();
  if (found.error != 0) FailAppFile(found.error, found.why);
  AppFile.Created = !FileExists(found.path);
  AppPath refusal;
  const int descriptor = OpenAppPath(AppFile.Created, refusal);
  if (descriptor < 0) FailAppFile(-descriptor, refusal.why);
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
  Appended appended = AppendWhole(AppFile.Pending);
  // A confirmed report that could not go into the file is kept all the same, where that is
  // still possible: not when a record of it stays, which brings it in at the next save.
  if (appended.error != 0 && appended.spool.empty() && !appended.recordStays)
    appended.spool = SpoolReport(AppFile.Pending);
  if (appended.error == EWOULDBLOCK && !appended.spool.empty()) appended.error = 0;  // waits for the lock
  if (appended.error != 0 && appended.untrusted && !appended.spool.empty()) {
    // A name that someone else may have put there ends no run: the form was confirmed.
    pc::ShowNote(RefusedNote(appended.error, appended.spool));
    appended.error = 0;
    appended.spool.clear();
  }
  if (appended.error == EWOULDBLOCK)
    FailAppFile(appended.error, "the report was not saved, as KSL.APP stayed locked by another program for " +
                                    std::to_string(AppFile.LockWaitMs / 1000) + " s");
  else if (appended.error != 0 && !appended.spool.empty())
    FailAppFile(appended.error, KeptWords(appended.error, appended.why, appended.spool));
  else if (appended.error != 0)
    FailAppFile(appended.error, appended.why);
  if (!appended.spool.empty()) pc::ShowNote(SpooledNote(appended.spool));
  if (AppFile.Created) FlushCurrentDirectory();
  const int descriptor = AppFile.Descriptor;
  AppFile.Descriptor = -1;
  AppFile.Pending.clear();
  // Never retried: after an interrupted close the descriptor is gone all the same.
  if (::close(descriptor) != 0 && errno != EINTR) HaltOnIoError(errno);
}
