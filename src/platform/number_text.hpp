#pragma once
// Numbers as text, shared by the defaults file and the typed reads.
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace ombrix::detail {

// The shortest text that std::from_chars reads back as `value` ("nan", "inf", "-inf" too).
inline std::string shortestText(double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return {buffer.data(), result.ptr};
}

// `text` when all of it is one number in std::from_chars' form.
template <class Number>
std::optional<Number> wholeNumber(std::string_view text) noexcept {
  Number value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace ombrix::detail
