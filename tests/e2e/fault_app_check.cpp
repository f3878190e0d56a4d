// Checks that an application file holds only whole reports: each one its heading (the rule
// line, the form's title, the rule line again) and 43 lines in all, 41 for a request, every
// line ending in CR LF. A missing or empty file holds none, which is whole too.
//
//   fault_app_check FILE [MIN_REPORTS]   prints "N reports"; exit code 1 (and why) otherwise
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [MIN_REPORTS]\n", argv[0]);
    return 2;
  }
  const std::size_t atLeast = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 0;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  auto fail = [&](const char* why, std::size_t line) {
    std::printf("%s: %s (line %zu of %zu)\n", argv[1], why, line + 1, lines.size());
    return 1;
  };
  if (at != text.size()) return fail("the file ends inside a line", lines.size());
  const std::string rule(80, '\xCD');
  auto heading = [&](std::size_t i) {
    return i + 2 < lines.size() && lines[i] == rule && lines[i + 1].rfind("-=", 0) == 0 && lines[i + 2] == rule;
  };
  std::size_t reports = 0;
  for (std::size_t i = 0; i < lines.size(); ++reports) {
    if (!heading(i)) return fail("no report heading", i);
    const std::size_t length = lines[i + 1].find("Request Form") != std::string::npos ? 41 : 43;
    if (i + length != lines.size() && !heading(i + length)) return fail("a report of another length", i);
    i += length;
  }
  std::printf("%zu reports\n", reports);
  if (reports < atLeast) {
    std::printf("%s: fewer than %zu reports\n", argv[1], atLeast);
    return 1;
  }
  return 0;
}
