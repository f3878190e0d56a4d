// Files of kslapp's own beside KSL.APP (spooled reports), in a directory that others may write
// too: only a file that nobody else could have made or changed is read, and the rules for
// that, for a taken name and for one file seen twice, are written here once.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether two looks at a name saw one file: the same device and inode, type, names and owner
// (the name's lstat against the opened descriptor's fstat).
bool SameFile(const struct stat& a, const struct stat& b);
// Whether a file, as lstat saw it, can only be the running user's own: a regular file, not a
// link, with no other name (a hard link planted to one of the user's files), owned by the
// user and writable by no one else.
bool OwnFile(const struct stat& status);
// The content of an own file of that name, at most limit bytes; nothing when there is no such
// file, when it is anyone else's or larger.
std::optional<std::string> ReadOwnFile(std::string_view name, std::size_t limit);
// Makes a new own file, mode 0600, with the content, flushed with its name: the plain name, or
// where that is taken (another node's of the same moment, or a name another user made in
// advance), the plain name and a teller, which no one could have guessed and which sorts
// after it. The name made, or empty (nothing left behind) when none could be.
std::string CreateOwnFile(std::string_view plain, std::string_view content);
// Adds text to the end of an own file and flushes it; false when it is no longer such a file
// or a step fails.
bool AppendOwnFile(std::string_view name, std::string_view text);
// Removes an own file of that name and flushes the removal; anyone else's file stays.
void RemoveOwnFile(std::string_view name);
// The names in the current directory that pass named and are own files, sorted. One look at
// each entry: call it outside KSL.APP's lock, as anyone may add names.
std::vector<std::string> OwnFilesNamed(const std::function<bool(std::string_view)>& named);
// '-' and 8 hexadecimal digits at random, after a name another user has taken.
inline constexpr std::size_t TellerLength = 9;
// Whether text is such a word.
bool IsTeller(std::string_view text);
// The current directory's entries reach the disk (best effort, as some file systems cannot
// flush a directory).
void FlushCurrentDirectory();
