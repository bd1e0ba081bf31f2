#pragma once
// How the library drives Boost.JSON's tokenizer (boost::json::basic_parser): its options, and
// its numbers, converted from their text with std::from_chars
// (correctly rounded) instead of the tokenizer's faster approximation. A handler collects the
// parts of a number split across its input in NumberTokens, then converts the token.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/parse_options.hpp>
#include <boost/json/string.hpp>

#include "ombrix/detail/tokenizer_handler.hpp"
#include "ombrix/json/parse.hpp"

namespace ombrix::json::detail {

// The sizes a handler that builds Boost.JSON values accepts: those values' own limits.
struct TokenizerLimits : ombrix::detail::TokenizerHandler {
  static constexpr std::size_t max_object_size = boost::json::object::max_size();
  static constexpr std::size_t max_array_size = boost::json::array::max_size();
  static constexpr std::size_t max_key_size = boost::json::string::max_size();
  static constexpr std::size_t max_string_size = boost::json::string::max_size();
};

[[nodiscard]] inline boost::json::parse_options tokenizerOptions() {
  boost::json::parse_options options;
  options.max_depth = maxParseDepth;
  return options;
}

class NumberTokens {
 public:
  enum class Conversion { exact, outOfRange, malformed };

  void part(std::string_view text) { text_.append(text); }

  // An integer token (`last` its final part) is the double -0.0 when it is "-0": only a double
  // is written so. Forgets the parts.
  [[nodiscard]] bool endIntegerIsNegativeZero(std::int64_t value, std::string_view last) {
    const bool negative = text_.empty() ? last.starts_with('-') : text_.front() == '-';
    text_.clear();
    return value == 0 && negative;
  }
  void endInteger() noexcept { text_.clear(); }

  // The double token whose final part is `last`, as the nearest double: below the smallest
  // subnormal that is zero, above the largest (an `approximation` beyond 1) there is none.
  // Forgets the parts.
  [[nodiscard]] Conversion endDouble(double approximation, std::string_view last, double& value) {
    text_.append(last);
    const char* const first = text_.data();
    const char* const end = first + text_.size();
    const auto [stop, status] = std::from_chars(first, end, value);
    Conversion conversion = Conversion::exact;
    if (status == std::errc::result_out_of_range) {
      if (std::abs(approximation) > 1) {
        conversion = Conversion::outOfRange;
      } else {
        value = text_.front() == '-' ? -0.0 : 0.0;
      }
    } else if (status != std::errc{} || stop != end) {
      conversion = Conversion::malformed;
    }
    text_.clear();
    return conversion;
  }

 private:
  std::string text_;
};

}  // namespace ombrix::json::detail
