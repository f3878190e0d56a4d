// A text with a head line that ends in its length and checksum, so that a copy cut short by a
// kill, or changed since, is known for what it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "<head> <length> <checksum>\n" and the body.
std::string Sealed(std::string_view head, std::string_view body);

struct Unsealed {
  std::string_view head;  // the words before the length
  std::string_view body;
};
// The head and body of a whole sealed text, else nothing. With after given, bytes may follow
// the body and are put there; else the body must end the text.
std::optional<Unsealed> Unseal(std::string_view sealed, std::string_view* after = nullptr);

// FNV-1a, 64 bits: no defence against a forger, which the homes of sealed texts keep out.
uint64_t Checksum(std::string_view bytes);
