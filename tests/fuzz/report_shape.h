// What every application file must look like, whatever was typed: whole reports only, each
// its heading (the rule line, the form's title, the rule line again) and 43 lines in all, 41
// for a request, every line ending in CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Empty when text is whole reports only (or nothing); else what is wrong. Counts the reports.
inline std::string ReportShapeFault(const std::string& text, std::size_t& reports) {
  reports = 0;
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  if (at != text.size()) return "the file ends inside a line";
  const std::string rule(80, '\xCD');
  auto heading = [&](std::size_t i) {
    return i + 2 < lines.size() && lines[i] == rule && lines[i + 1].rfind("-=", 0) == 0 &&
           lines[i + 2] == rule;
  };
  for (std::size_t i = 0; i < lines.size(); ++reports) {
    if (!heading(i)) return "no report heading at line " + std::to_string(i + 1);
    const std::size_t length = lines[i + 1].find("Request Form") != std::string::npos ? 41 : 43;
    if (i + length != lines.size() && !heading(i + length))
      return "the report at line " + std::to_string(i + 1) + " is not " + std::to_string(length) + " lines";
    i += length;
  }
  return {};
}
