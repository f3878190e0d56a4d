// Spool files. In a directory that others may write, anyone can make a file of a spool
// file's name: only the user's own are read, and only whole ones, sealed with their length
// and checksum, are added. A note is a line after the sealed report, sealed itself, so that a
// note cut short by a kill is no note (and its append had not begun).
#include "report/spool.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "report/beside_file.h"
#include "report/sealed_text.h"

namespace {

constexpr std::size_t StampDigits = 13;  // milliseconds since 1970, up to the year 2286
constexpr std::string_view SpoolHead = "kslapp-spool";
constexpr std::string_view NoteHead = "kslapp-at ";
// A report, its head and a few notes: no more than this.
constexpr std::size_t SpoolLimit = 64 * 1024;

std::string SpoolName(long long stamp) {
  std::string digits = std::to_string(stamp);
  if (digits.size() < StampDigits) digits.insert(0, StampDigits - digits.size(), '0');
  return std::string(SpoolPrefix) + digits;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "kslapp-at <device> <inode> <at> <checksum of what stands before it>\n"
std::string NoteLine(const AppendNote& note) {
  const std::string words = std::string(NoteHead) + std::to_string(note.device) + " " +
                            std::to_string(note.inode) + " " + std::to_string(note.at);
  return words + " " + std::to_string(Checksum(words)) + "\n";
}

template <typename Number>
bool TakeNumber(std::string_view& text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  return true;
}

std::optional<AppendNote> ParseNote(std::string_view line) {
  AppendNote note;
  long long at = -1;
  uint64_t checksum = 0;
  std::string_view rest = line;
  if (!rest.starts_with(NoteHead)) return std::nullopt;
  rest.remove_prefix(NoteHead.size());
  if (!TakeNumber(rest, note.device) || !TakeNumber(rest, note.inode) || !TakeNumber(rest, at) || at < 0)
    return std::nullopt;
  const std::string_view words = line.substr(0, line.size() - rest.size() - 1);
  if (!TakeNumber(rest, checksum) || !rest.empty() || checksum != Checksum(words)) return std::nullopt;
  note.at = static_cast<off_t>(at);
  return note;
}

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
  return CreateOwnFile(SpoolName(now), Sealed(SpoolHead, report));
}

std::vector<std::string> SpoolFiles() { return OwnFilesNamed(IsSpoolName); }

std::optional<Spooled> ReadSpool(std::string_view name) {
  if (!IsSpoolName(name)) return std::nullopt;
  const std::optional<std::string> content = ReadOwnFile(name, SpoolLimit);
  if (!content) return std::nullopt;
  std::string_view notes;
  const std::optional<Unsealed> sealed = Unseal(*content, &notes);
  if (!sealed || sealed->head != SpoolHead) return std::nullopt;
  Spooled spooled{std::string(sealed->body), std::nullopt};
  // Whole lines only: the last one may have been cut by a kill before its append began.
  for (std::size_t end; (end = notes.find('\n')) != std::string_view::npos; notes.remove_prefix(end + 1))
    if (const std::optional<AppendNote> note = ParseNote(notes.substr(0, end))) spooled.note = note;
  return spooled;
}

std::optional<std::string> SpooledReport(std::string_view name) {
  std::optional<Spooled> spooled = ReadSpool(name);
  if (!spooled) return std::nullopt;
  return std::move(spooled->report);
}

bool NoteAppend(std::string_view name, const struct stat& status) {
  return AppendOwnFile(name, NoteLine({status.st_dev, status.st_ino, status.st_size}));
}

void RemoveIfCutShort(std::string_view name) {
  const std::string path(name);
  struct stat status {};
  if (!IsSpoolName(name) || ::lstat(path.c_str(), &status) != 0 || !OwnFile(status) || ReadSpool(name))
    return;
  if (std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(status.st_mtime) >
      std::chrono::minutes(1))
    RemoveOwnFile(name);
}
