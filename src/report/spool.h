// Spool files: the one durable copy of a confirmed report until it is whole in KSL.APP. Each
// is the user's own, "KSL.APP.spool-" and the millisecond its report was confirmed in (with a
// teller where that name was taken), made before any byte of the report goes to KSL.APP and
// removed only once the report is whole in the file that KSL.APP names. Before its report is
// appended, a note of where it goes (the file's device, inode and end) is added to it, so that
// the next save of the user's can tell a report that got in from one cut short or never
// written, whatever the sysop did to KSL.APP meanwhile.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view SpoolPrefix = "KSL.APP.spool-";

// Whether a name is that of a spool file: the prefix and 13 digits, perhaps with a teller.
bool IsSpoolName(std::string_view name);
// Keeps report in a new spool file, flushed to the disk; its name, or empty when none could
// be made (a directory the user may not write).
std::string SpoolReport(std::string_view report);
// The names of the user's own spool files, in the order their reports were confirmed.
std::vector<std::string> SpoolFiles();

// Where a report's append began: the file and its size before the first byte.
struct AppendNote {
  dev_t device = 0;
  ino_t inode = 0;
  off_t at = 0;
};
struct Spooled {
  std::string report;
  std::optional<AppendNote> note;  // the last append begun, if any
};
// The report of one of them, when it is whole, with its last note; nothing for another
// user's file, one that is no spool file at all, or one still being written.
std::optional<Spooled> ReadSpool(std::string_view name);
std::optional<std::string> SpooledReport(std::string_view name);
// Notes, flushed, that the report is about to be appended to file, which is status.st_size
// long. False when it cannot be noted: then the report must not be appended.
bool NoteAppend(std::string_view name, const struct stat& status);
// A spool file of the user's own that a kill cut short while it was being written holds no
// confirmed report; once it is a minute old no node can still be writing it, and it goes.
void RemoveIfCutShort(std::string_view name);
