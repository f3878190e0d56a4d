// Which file the name KSL.APP stands for. Anyone who may create files in the directory could
// have put the name there, so it is used only as a regular file of one name that the user or
// the directory's owner made (or, in a board's group directory, a member of its group: see
// TrustedOwner); a link is followed only when such a user made it and it points straight at
// such a file. Every check is made on the opened descriptor against the name.
#pragma once

#include <sys/stat.h>

#include <string>

struct AppPath {
  std::string path;      // KSL.APP itself or a followed link's target
  bool missing = false;  // nothing there yet: the file is made at path
  int error = 0;         // why the name cannot be used, or 0
  std::string why;       // words for the error report in place of the error's own, or empty
  // The name itself is at fault, not the input/output: what stands there is no file the user
  // may trust (a link, a device, a pipe, a directory, a second name, another user's file).
  bool untrusted = false;
  // Someone the user cannot trust put it there: the form goes on and the report waits.
  bool planted = false;
  struct stat status {};  // the lstat of path, where it is there
};
AppPath FindAppPath();

// Opens the file KSL.APP stands for, for appending (for reading too where it may be read, so
// that a killed writer's report can be looked at), creating it (O_EXCL, never through a link
// planted meanwhile) when create is set and it is missing. Returns the descriptor, or minus
// the error number with refusal set as FindAppPath sets it; created says whether it was made.
int OpenAppPath(bool create, AppPath& refusal, bool& created);

// Whether the open file still is the one that KSL.APP stands for: the sysop may have moved it
// away to send it, or removed it, while the form was being filled.
bool StillNamed(const struct stat& opened);
