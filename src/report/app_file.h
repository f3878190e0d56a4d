// The application file KSL.APP: opening it for appending, collecting the text of a report,
// and appending that text whole when the file is closed, by way of a spool file that keeps it
// until it is in.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view AppFileName = "KSL.APP";

struct AppFileState {
  std::string_view Name;  // bound by OpenAppFile; in the current directory
  bool Opened = false;    // a form filling is under way
  int Descriptor = -1;    // the file, unless the name stood for none to trust at the open
  bool Created = false;   // opened with create-if-missing
  std::string Pending;    // text written since the open, appended at close
  // Another program holding the lock (a stuck node, a sysop's tool, a reader's shared lock) is
  // waited for this long (--lock-wait).
  uint32_t LockWaitMs = 30'000;
};
extern AppFileState AppFile;

// Opens KSL.APP for appending, creating it when it is missing; never empties it.
void OpenAppFile();
// Keeps the pending text in a spool file, then appends it in one locked write and flushes it
// to disk; while another program holds the lock, or the name stands for no file to trust, the
// text waits in the spool file for the next save.
void CloseAppFile();

// Writing to the open file: a text, or a text with the CR LF line end.
void WriteAppText(std::string_view text);
void WriteAppLine(std::string_view text = {});
