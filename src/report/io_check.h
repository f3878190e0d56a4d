// The input/output check of the application file: a failed open, write or close ends the
// program at once with the error number as exit code.
#pragma once

// Reports "kslapp: KSL.APP: Permission denied (error 13)" for error 13, and ends the program
// with that number as exit code.
[[noreturn]] void HaltOnIoError(int error);
