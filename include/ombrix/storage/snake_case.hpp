#pragma once
// Snake case of any text, and the fallback word of the database names.
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/export.hpp"

namespace ombrix {

// The fallback schema and table name ("public" is a reserved word in C++).
inline constexpr std::string_view public_ = "public";

// The snake-case form of UTF-8 text: an underscore between an ASCII lower-case letter or
// digit and a directly following ASCII upper-case letter, then the whole text lower-cased
// with Unicode's full, locale-independent mapping (the root locale's: U+0130 becomes
// "i\u0307", and a capital sigma at the end of a word becomes the final form "ς", since
// that rule belongs to every language). createdAt -> created_at, URLString -> urlstring,
// ÄpfelSaft -> äpfel_saft. Text that is not valid UTF-8 has no snake case (std::nullopt).
// Throws std::length_error for non-ASCII text longer than the Unicode library handles (2 GiB).
[[nodiscard]] OMBRIX_API std::optional<std::string> camelCaseToSnakeCase(std::string_view text);

}  // namespace ombrix
