#pragma once
// A string literal as a template argument: Rename<"isPublic", "public">.
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace ombrix::detail {

template <std::size_t N>
struct LiteralText {
  char chars[N]{};
  // Implicit, so that a literal stands for the argument itself.
  consteval LiteralText(const char (&text)[N]) { std::copy_n(text, N, chars); }  // NOLINT
  [[nodiscard]] constexpr std::string_view view() const noexcept { return {chars, N - 1}; }
};

}  // namespace ombrix::detail
