#pragma once
// A string of bounded length built at compile time, kept as a constant.
#include <cstddef>
#include <string_view>

namespace ombrix::detail {

template <std::size_t Capacity>
struct FixedString {
  char chars[Capacity + 1]{};
  std::size_t length = 0;

  constexpr void push_back(char c) { chars[length++] = c; }
  constexpr void append(std::string_view text) {
    for (char c : text) push_back(c);
  }
  constexpr void truncate(std::size_t newLength) {
    for (std::size_t i = newLength; i < length; ++i) chars[i] = '\0';
    length = newLength;
  }
  [[nodiscard]] constexpr std::size_t size() const { return length; }
  [[nodiscard]] static constexpr std::size_t capacity() { return Capacity; }
  [[nodiscard]] constexpr std::string_view view() const { return {chars, length}; }
};

}  // namespace ombrix::detail
