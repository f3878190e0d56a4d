// The input/output check of the application file: a failed open, write or close ends the
// program at once with the error number as exit code.
#pragma once

#include <string_view>

// Reports "kslapp: KSL.APP: Permission denied (error 13)" for error 13, and ends the program
// with that number as exit code. What went wrong, when given, stands in the place of the
// error's own text: "kslapp: KSL.APP: the report was not saved, ... (error 11)".
[[noreturn]] void HaltOnIoError(int error, std::string_view why = {});
