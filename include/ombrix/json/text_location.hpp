#pragma once
// Where in a text a byte stands, as a person looks for it: line and column, both from 1.
#include <cstddef>
#include <string>
#include <string_view>

#include "ombrix/export.hpp"

namespace ombrix::json {

struct TextLocation {
  std::size_t offset = 0;  // bytes before the place
  std::size_t line = 1;    // 1 + the line feeds before it ('\r' is no line break of its own)
  std::size_t column = 1;  // 1 + the characters before it on its line: a UTF-8 sequence counts
                           // once, a byte that starts none counts on its own

  friend bool operator==(const TextLocation&, const TextLocation&) = default;
};

// The location of text[offset]; an offset at or beyond the end names the end of the text.
[[nodiscard]] OMBRIX_API TextLocation locate(std::string_view text, std::size_t offset) noexcept;

// "line 3, column 14", as messages name a location.
[[nodiscard]] OMBRIX_API std::string lineAndColumn(const TextLocation& location);

}  // namespace ombrix::json
