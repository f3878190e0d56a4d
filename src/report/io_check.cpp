// The error report of a failed operation on the application file, and the stop.
#include "report/io_check.h"

#include <cstring>
#include <string>

#include "pc/pc.h"

namespace {
std::string IoErrorReport(int error, std::string_view why) {
  const std::string what = why.empty() ? std::string(std::strerror(error)) : std::string(why);
  return "kslapp: KSL.APP: " + what + " (error " + std::to_string(error) + ")";
}
}  // namespace

void HaltOnIoError(int error, std::string_view why) { pc::HaltWithReport(error, IoErrorReport(error, why)); }
