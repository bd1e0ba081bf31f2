#pragma once
// Reading JSON text into Boost.JSON values with correctly rounded numbers.
//
// Boost.JSON's own parser may miss the nearest double by one unit in the last place; these
// functions use its tokenizer but convert every number with std::from_chars, so a double
// written by the encoder comes back bit for bit. Integers are kept as Boost.JSON keeps them:
// int64 when they fit, else uint64, else double; "-0" is the double -0.0.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include <boost/json/value.hpp>

#include "ombrix/export.hpp"
#include "ombrix/json/detail/coding_path_error.hpp"
#include "ombrix/json/text_location.hpp"

namespace ombrix::json {

enum class ParseErrc {
  syntaxError = 1,       // not JSON
  notObjectOrArray = 2,  // parseObjectOrArray: the top level is a single value
  numberOutOfRange = 3,  // a number beyond the range of double
  invalidUTF8 = 4,       // bytes that are not UTF-8, in a string or between the tokens
  nestingTooDeep = 5,    // objects and arrays nested deeper than maxParseDepth
};

[[nodiscard]] OMBRIX_API const std::error_category& parserCategory() noexcept;

[[nodiscard]] inline std::error_code make_error_code(ParseErrc code) noexcept {
  return {static_cast<int>(code), parserCategory()};
}

// what() begins with "JSON parsing failed" and is valid UTF-8. A failure at a place in the text
// names it and says what was wrong there, as "expected <what>, found <what>" where the text
// breaks the grammar:
//   JSON parsing failed at line 3, column 14: expected ',' or '}', found '"'
//   JSON parsing failed at line 1, column 7: invalid UTF-8 in a string (byte 0xFF)
//   JSON parsing failed at line 2, column 1: expected a value, found the end of the input
// and one about the text as a whole has no place:
//   JSON parsing failed: the top level is neither an object nor an array
// Other reasons: "nesting is deeper than 512 levels", "number out of range: 1e400" (its text
// cut after 40 bytes), "unescaped control character U+000A in a string", "unpaired low
// surrogate \uDC00 in a string". Copies share the message and never throw.
class OMBRIX_API ParseError : public detail::SystemErrorWithMessage {
 public:
  ParseError(ParseErrc code, std::string reason);
  ParseError(ParseErrc code, TextLocation location, std::string reason);

  // Where the text stops being JSON: the first byte that cannot continue it (the end of the
  // input for a text cut short), or the start of a number out of range.
  [[nodiscard]] std::optional<TextLocation> location() const noexcept { return location_; }

 private:
  std::optional<TextLocation> location_;
};

inline constexpr std::size_t maxParseDepth = 512;

// Any JSON text (RFC 8259: no comments, no trailing commas), a single value at the top level
// included; surrounding whitespace is allowed. Accepts and rejects exactly what Boost.JSON's
// parser does with the same depth limit, except for numbers beyond the range of double, which
// Boost.JSON reads as infinity and we reject (ParseErrc::numberOutOfRange).
[[nodiscard]] OMBRIX_API boost::json::value parse(std::string_view text);

// JSON text whose top level is an object or an array, as the platform's parser requires
// without reading options; a single value there raises ParseErrc::notObjectOrArray.
[[nodiscard]] OMBRIX_API boost::json::value parseObjectOrArray(std::string_view text);

// Raises ParseErrc::notObjectOrArray, as parseObjectOrArray does, unless `value` is an object or
// an array.
OMBRIX_API void requireObjectOrArray(const boost::json::value& value);

}  // namespace ombrix::json

template <>
struct std::is_error_code_enum<ombrix::json::ParseErrc> : std::true_type {};
