#pragma once
// Reading JSON text into Boost.JSON values with correctly rounded numbers.
//
// Boost.JSON's own parser may miss the nearest double by one unit in the last place; these
// functions use its tokenizer but convert every number with std::from_chars, so a double
// written by the encoder comes back bit for bit. Integers are kept as Boost.JSON keeps them:
// int64 when they fit, else uint64, else double.
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include <boost/json/value.hpp>

#include "ombrix/json/detail/coding_path_error.hpp"

namespace ombrix::json {

enum class ParseErrc {
  syntaxError = 1,       // not JSON (also: nesting deeper than maxParseDepth)
  notObjectOrArray = 2,  // parseObjectOrArray: the top level is a single value
  numberOutOfRange = 3,  // a number beyond the range of double
};

[[nodiscard]] const std::error_category& parserCategory() noexcept;

[[nodiscard]] inline std::error_code make_error_code(ParseErrc code) noexcept {
  return {static_cast<int>(code), parserCategory()};
}

// what(): "JSON parsing failed at offset 12: <reason>", or "JSON parsing failed: <reason>".
class ParseError : public detail::SystemErrorWithMessage {
 public:
  ParseError(ParseErrc code, std::string reason);
  ParseError(ParseErrc code, std::size_t offset, std::string reason);
};

inline constexpr std::size_t maxParseDepth = 512;

// Any JSON text, a single value at the top level included.
[[nodiscard]] boost::json::value parse(std::string_view text);

// JSON text whose top level is an object or an array, as the platform's parser requires
// without reading options; a single value there raises ParseErrc::notObjectOrArray.
[[nodiscard]] boost::json::value parseObjectOrArray(std::string_view text);

// Raises ParseErrc::notObjectOrArray, as parseObjectOrArray does, unless `value` is an object or
// an array.
void requireObjectOrArray(const boost::json::value& value);

}  // namespace ombrix::json

template <>
struct std::is_error_code_enum<ombrix::json::ParseErrc> : std::true_type {};
