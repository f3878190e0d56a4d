// Where KSL.APP ended before an append began, kept while the append runs, so that the next
// writer can cut back a report that a killed writer left half written.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string_view>

// The record's homes: an extended attribute of the file itself, or a small side file beside
// it where the file system keeps no extended attributes.
inline constexpr const char* EndRecordAttribute = "user.kslapp.end";
inline constexpr std::string_view EndRecordSideFile = ".KSL.APP.end";

// All three are called under the file's exclusive lock, on a regular file (status is its
// fstat). While the lock is held a record can only be a killed writer's.
//
// Looks for a killed writer's record and cuts the file back to where it ended when that
// writer's report did not reach it whole; then forgets the record. Updates status.st_size.
// Returns 0 or the error number of a failed cut.
int CutBackKilledAppend(int descriptor, struct stat& status);
// Notes that the file ends at before and that the append will make it end at after, durably.
// Best effort: a file system that can keep neither record still gets the report.
void RecordEnd(int descriptor, const struct stat& status, off_t before, off_t after);
// Forgets the record after the appended text has reached the disk.
void ClearEnd(int descriptor);
