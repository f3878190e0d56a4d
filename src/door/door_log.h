// The door log: one line for each run of a board's door, for the sysop (when, which node and
// caller, whether a form was saved, how the run ended, its exit code), appended to a file that
// an option names.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace door {

// How a run ended, from its exit code and whether the caller's time had run out.
std::string EndOfRun(int exitCode, bool timeUp);
// The line (CP437 as the handle is, LF-terminated): "2027-01-01 01:46:03 node 1 SpaceDog
// saved 1 time-up exit 0". A handle's spaces and controls are written as "_" so that each
// line keeps six fields; an empty handle is "-".
std::string DoorLogLine(std::time_t when, unsigned node, std::string_view handle, unsigned saved,
                        std::string_view end, int exitCode);
// Opens the log for appending, created 0600 where missing: a symbolic link, a directory or any
// other file that is not regular is refused (-1, errno set; the error for stderr in why).
int OpenDoorLog(const std::string& path, std::string& why);
// One write of the whole line (O_APPEND: lines of runs on other nodes never interleave).
void WriteDoorLog(int fd, std::string_view line);

}  // namespace door
