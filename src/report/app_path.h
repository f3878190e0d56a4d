// Which file the name KSL.APP stands for. Anyone who may create files in the directory could
// have put the name there, so it must be a regular file, and a link is followed only when the
// user or the directory's owner made it (the kernel's protected_symlinks rule) and it points
// straight at a regular file; a file of several names only where no one else may add names.
#pragma once

#include <sys/stat.h>

#include <string>

struct AppPath {
  std::string path;      // KSL.APP itself or a followed link's target
  bool missing = false;  // nothing there yet: the file is made at path
  int error = 0;         // why the name cannot be used, or 0
  std::string why;       // words for the error report in place of the error's own, or empty
  // The name itself is at fault, not the input/output: what stands there is no regular file
  // the user may trust (a planted link, a device, a pipe, a directory, a planted second name).
  bool untrusted = false;
};
AppPath FindAppPath();

// Opens the file KSL.APP stands for, for appending (for reading too where it may be read, so
// that a killed writer's report can be looked at), creating it when create is set and it is
// missing. Returns the descriptor, or minus the error number with refusal's error, why and
// untrusted set as FindAppPath sets them.
int OpenAppPath(bool create, AppPath& refusal);

// Whether the open file still is the one that KSL.APP stands for: the sysop may have moved it
// away to send it, or removed it, while the form was being filled.
bool StillNamed(const struct stat& opened);
