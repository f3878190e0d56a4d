// Whether a file can be opened for reading and writing; never reports an error.
#pragma once

#include <string_view>

// False for an empty name, a missing file, a directory and a file that cannot be opened for
// both reading and writing (such as a read-only one). errno is left as it was.
bool FileExists(std::string_view name);
