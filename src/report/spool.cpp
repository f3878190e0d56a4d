// Spool files. In a directory that others may write, anyone can make a file of a spool
// file's name: only the user's own are read, and only whole ones, sealed with their length
// and checksum, are added.
#include "report/spool.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "report/beside_file.h"
#include "report/sealed_text.h"

namespace {

constexpr std::size_t StampDigits = 13;  // milliseconds since 1970, up to the year 2286
constexpr std::string_view SpoolHead = "kslapp-spool";
constexpr std::size_t SpoolLimit = 64 * 1024;

std::string SpoolName(long long stamp) {
  std::string digits = std::to_string(stamp);
  if (digits.size() < StampDigits) digits.insert(0, StampDigits - digits.size(), '0');
  return std::string(SpoolPrefix) + digits;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsSpoolName(std::string_view name) {
  if (!name.starts_with(SpoolPrefix)) return false;
  const std::string_view stamp = name.substr(SpoolPrefix.size(), StampDigits);
  const std::string_view teller = name.substr(std::min(name.size(), SpoolPrefix.size() + StampDigits));
  return stamp.size() == StampDigits && std::all_of(stamp.begin(), stamp.end(), IsDigit) &&
         (teller.empty() || IsTeller(teller));
}

std::string SpoolReport(std::string_view report) {
  using namespace std::chrono;
  const long long now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::string content = Sealed(SpoolHead, report);
  // A name already taken (another node's report of the same millisecond, or a file that
  // another user made of every name of the coming seconds) is passed over for one of the same
  // millisecond that no one could have guessed; it sorts after the plain one.
  const std::string plain = SpoolName(now);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string name = attempt == 0 ? plain : plain + Teller();
    struct stat taken {};
    if (::lstat(name.c_str(), &taken) == 0) continue;
    if (CreateOwnFile(name, content)) return name;
    if (errno != EEXIST) return {};
  }
  return {};
}

std::vector<std::string> SpoolFiles() {
  std::vector<std::string> names;
  DIR* directory = ::opendir(".");
  if (directory == nullptr) return names;
  while (const dirent* entry = ::readdir(directory)) {
    struct stat status {};
    if (IsSpoolName(entry->d_name) && ::lstat(entry->d_name, &status) == 0 && OwnFile(status))
      names.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> SpooledReport(std::string_view name) {
  if (!IsSpoolName(name)) return std::nullopt;
  const std::optional<std::string> content = ReadOwnFile(name, SpoolLimit);
  if (!content) return std::nullopt;
  const std::optional<Unsealed> sealed = Unseal(*content);
  if (!sealed || sealed->head != SpoolHead) return std::nullopt;
  return std::string(sealed->body);
}

void RemoveIfCutShort(std::string_view name) {
  const std::string path(name);
  struct stat status {};
  if (!IsSpoolName(name) || ::lstat(path.c_str(), &status) != 0 || !OwnFile(status) || SpooledReport(name))
    return;
  if (std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(status.st_mtime) >
      std::chrono::minutes(1))
    RemoveOwnFile(name);
}
