// Checks that an application file holds only whole reports (see tests/fuzz/report_shape.h).
// A missing or empty file holds none, which is whole too.
//
//   fault_app_check FILE [MIN_REPORTS]   prints "N reports"; exit code 1 (and why) otherwise
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "../fuzz/report_shape.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [MIN_REPORTS]\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::size_t reports = 0;
  const std::string fault = ReportShapeFault(text, reports);
  if (!fault.empty()) {
    std::printf("%s: %s\n", argv[1], fault.c_str());
    return 1;
  }
  std::printf("%zu reports\n", reports);
  if (argc > 2 && reports < std::strtoul(argv[2], nullptr, 10)) {
    std::printf("%s: fewer than %s reports\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
