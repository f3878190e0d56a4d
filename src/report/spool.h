// Reports that wait beside KSL.APP while another program holds its lock: each in a spool file
// of the user's own, "KSL.APP.spool-" and the millisecond it was confirmed in (with a random
// word after a '-' where that name was taken), added to KSL.APP by the next save that gets
// the lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view SpoolPrefix = "KSL.APP.spool-";

// Whether a name is that of a spool file: the prefix and 13 digits, perhaps with '-' and 8
// hexadecimal digits.
bool IsSpoolName(std::string_view name);
// Keeps report in a new spool file, flushed to the disk; its name, or empty when none could
// be made (a directory the user may not write).
std::string SpoolReport(std::string_view report);
// The names of the user's own spool files, in the order their reports were confirmed.
std::vector<std::string> SpoolFiles();
// The report of one of them, when it is whole; nothing for another user's file, one that is
// no spool file at all, or one still being written.
std::optional<std::string> SpooledReport(std::string_view name);
// A spool file of the user's own that a kill cut short while it was being written holds no
// confirmed report; once it is a minute old no node can still be writing it, and it goes.
void RemoveIfCutShort(std::string_view name);
