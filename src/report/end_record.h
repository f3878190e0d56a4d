// The record of an append in progress: the report itself and where KSL.APP ended before it,
// kept while the append runs, so that the next writer can finish a report whose writer was
// killed half-way instead of leaving it cut.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string_view>

// The record's homes: an extended attribute of the file itself, or, only on a file system that
// keeps no extended attributes, a file of the user's own beside it (with a teller after the
// name where another user has taken that name).
inline constexpr const char* EndRecordAttribute = "user.kslapp.end";
inline constexpr std::string_view EndRecordSideFile = ".KSL.APP.end";

// All three are called under the file's exclusive lock, on a regular file (status is its
// fstat). While the lock is held a record can only be a killed writer's.
//
// Finishes a killed writer's append: when the bytes past the recorded end are the beginning
// of the recorded report, the rest of it is appended; any other file (a backup put back, an
// edit) is left as it is. Then forgets the record, and the spool file that the report came
// from once the report is in. Updates status.st_size. Returns 0 or the error number of a
// failed append, after which the record stays for the next writer.
int CompleteKilledAppend(int descriptor, struct stat& status);
// Notes, durably, that text is to be appended to the file as it is now, taken from the spool
// file source (or from no file: empty). False when no record could be kept: the append goes
// on without one.
bool RecordAppend(int descriptor, const struct stat& status, std::string_view text, std::string_view source);
// Forgets the record after the appended text has reached the disk, and flushes that too.
void ClearAppendRecord(int descriptor);
