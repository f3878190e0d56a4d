// The page's files, built into the program (src/web/page/ and the terminal component that npm
// fetched into the build tree).
#pragma once

#include <span>
#include <string_view>

namespace web {

struct Asset {
  std::string_view path;  // as requested, "/" for the page
  std::string_view contentType;
  std::string_view body;
  std::string_view gzipped;  // the same compressed by gzip, or empty
};

// The file served at path, or nullptr.
const Asset* FindAsset(std::string_view path);
std::span<const Asset> Assets();

}  // namespace web
