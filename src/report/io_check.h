// The input/output check of the application file: a failed open, write or close ends the
// program at once with the error number as exit code.
#pragma once

#include <string>

// "kslapp: KSL.APP: Permission denied (error 13)" for error 13.
std::string IoErrorReport(int error);
[[noreturn]] void HaltOnIoError(int error);
