#pragma once
// The two pieces of a qualified type name that the database names are made of.
#include <cstddef>
#include <string_view>

namespace ombrix::detail {

struct QualifiedNamePieces {
  std::string_view enclosing;  // the innermost enclosing name (the module for a top-level type)
  std::string_view own;        // the type's own name
  bool complete = false;       // false when the name has fewer than two non-empty pieces
};

// The last two non-empty pieces between dots; empty pieces (leading, trailing or doubled
// dots) do not count.
[[nodiscard]] constexpr QualifiedNamePieces qualifiedNamePieces(std::string_view name) noexcept {
  std::string_view found[2];
  std::size_t count = 0;
  std::size_t end = name.size();
  while (count < 2 && end > 0) {
    const std::size_t dot = name.rfind('.', end - 1);
    const std::size_t start = dot == std::string_view::npos ? 0 : dot + 1;
    if (start < end) found[count++] = name.substr(start, end - start);
    if (dot == std::string_view::npos) break;
    end = dot;
  }
  if (count < 2) return {};
  return {found[1], found[0], true};
}

[[nodiscard]] constexpr bool isAscii(std::string_view text) noexcept {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace ombrix::detail
