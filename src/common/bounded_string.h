// BoundedString: length-prefixed text of fixed capacity; storing a longer text keeps its
// first N characters. Every character is one code page 437 byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

template <std::size_t N>
class BoundedString {
  static_assert(N >= 1 && N <= 255, "a BoundedString holds 1 to 255 characters");

 public:
  static constexpr std::size_t Capacity = N;

  constexpr BoundedString() = default;
  constexpr BoundedString(std::string_view text) { Set(text); }

  constexpr void Set(std::string_view text) {
    length_ = static_cast<uint8_t>(text.size() < N ? text.size() : N);
    for (std::size_t i = 0; i < length_; ++i) chars_[i] = text[i];
  }
  constexpr BoundedString& operator=(std::string_view text) {
    Set(text);
    return *this;
  }

  // Appending to a full string leaves it unchanged.
  constexpr void Append(char c) {
    if (length_ < N) chars_[length_++] = c;
  }
  constexpr void RemoveLast() {
    if (length_ > 0) --length_;
  }
  constexpr void Truncate(std::size_t length) {
    if (length < length_) length_ = static_cast<uint8_t>(length);
  }
  constexpr void Clear() { length_ = 0; }

  constexpr std::size_t Length() const { return length_; }
  constexpr bool Empty() const { return length_ == 0; }
  constexpr char operator[](std::size_t i) const { return chars_[i]; }
  constexpr std::string_view View() const { return {chars_.data(), length_}; }
  constexpr operator std::string_view() const { return View(); }

 private:
  uint8_t length_ = 0;
  std::array<char, N> chars_{};
};
