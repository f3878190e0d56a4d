// The error report of a failed operation on the application file, and the stop.
#include "report/io_check.h"

#include <cstring>
#include <string>

#include "pc/pc.h"

namespace {
std::string IoErrorReport(int error) {
  return "kslapp: KSL.APP: " + std::string(std::strerror(error)) + " (error " + std::to_string(error) + ")";
}
}  // namespace

void HaltOnIoError(int error) { pc::HaltWithReport(error, IoErrorReport(error)); }
