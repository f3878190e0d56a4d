// Sealed texts: the head line is "<words> <length> <checksum>\n", in decimal.
#include "report/sealed_text.h"

#include <charconv>

uint64_t Checksum(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const char byte : bytes) hash = (hash ^ static_cast<uint8_t>(byte)) * 0x100000001b3u;
  return hash;
}

std::string Sealed(std::string_view head, std::string_view body) {
  return std::string(head) + " " + std::to_string(body.size()) + " " + std::to_string(Checksum(body)) + "\n" +
         std::string(body);
}

namespace {

// The last blank-separated number of text, which is cut back to what stands before it.
std::optional<uint64_t> TakeLastNumber(std::string_view& text) {
  const std::size_t blank = text.rfind(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view digits = text.substr(blank + 1);
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  text = text.substr(0, blank);
  return value;
}

}  // namespace

std::optional<Unsealed> Unseal(std::string_view sealed, std::string_view* after) {
  const std::size_t lineEnd = sealed.find('\n');
  if (lineEnd == std::string_view::npos) return std::nullopt;
  std::string_view head = sealed.substr(0, lineEnd);
  std::string_view body = sealed.substr(lineEnd + 1);
  const std::optional<uint64_t> checksum = TakeLastNumber(head);
  const std::optional<uint64_t> length = checksum ? TakeLastNumber(head) : std::nullopt;
  if (!length || *length > body.size() || (after == nullptr && *length != body.size())) return std::nullopt;
  if (after != nullptr) *after = body.substr(*length);
  body = body.substr(0, *length);
  if (*checksum != Checksum(body)) return std::nullopt;
  return Unsealed{head, body};
}
