// Files of kslapp's own beside KSL.APP (an append's record, spooled reports), in a directory
// that others may write too: only a file that nobody else could have made or changed is read.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

// Whether a file, as lstat saw it, can only be the running user's own: a regular file, not a
// link, with no other name (a hard link planted to one of the user's files), owned by the
// user and writable by no one else.
bool OwnFile(const struct stat& status);
// The content of an own file of that name, at most limit bytes; nothing when there is no such
// file, when it is anyone else's or larger.
std::optional<std::string> ReadOwnFile(std::string_view name, std::size_t limit);
// Makes a new file of that name, mode 0600, with the content, and flushes it and its name to
// the disk. False (nothing left behind) when the name is taken or a step fails.
bool CreateOwnFile(std::string_view name, std::string_view content);
// Removes an own file of that name and flushes the removal; anyone else's file stays.
void RemoveOwnFile(std::string_view name);
// A name of one of kslapp's files that another user has taken is passed over for the name with
// this after it: '-' and 8 hexadecimal digits at random, which no one could have made in advance.
inline constexpr std::size_t TellerLength = 9;
std::string Teller();
// Whether text is such a word.
bool IsTeller(std::string_view text);
// The current directory's entries reach the disk (best effort, as some file systems cannot
// flush a directory).
void FlushCurrentDirectory();
