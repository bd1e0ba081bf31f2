#pragma once
// How the library drives Boost.JSON's tokenizer (boost::json::basic_parser): the base of its
// handlers, its options, and its numbers, converted from their text with std::from_chars
// (correctly rounded) instead of the tokenizer's faster approximation. A handler collects the
// parts of a number split across its input in NumberTokens, then converts the token.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include <boost/json/array.hpp>
#include <boost/json/error.hpp>
#include <boost/json/object.hpp>
#include <boost/json/parse_options.hpp>
#include <boost/json/string.hpp>

#include "ombrix/json/parse.hpp"

namespace ombrix::json::detail {

// What every handler of the tokenizer shares: each event accepted and ignored, and sizes
// without bounds. A handler declares the events it acts on (hiding these; the tokenizer calls
// them on the handler's own type, so nothing is virtual) and the sizes it bounds.
struct TokenizerHandler {
  using string_view = boost::json::string_view;
  using error_code = boost::json::error_code;

  static constexpr std::size_t max_object_size = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t max_array_size = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t max_key_size = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t max_string_size = std::numeric_limits<std::size_t>::max();

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }
  bool on_object_begin(error_code&) { return true; }
  bool on_object_end(std::size_t, error_code&) { return true; }
  bool on_array_begin(error_code&) { return true; }
  bool on_array_end(std::size_t, error_code&) { return true; }
  bool on_key_part(string_view, std::size_t, error_code&) { return true; }
  bool on_key(string_view, std::size_t, error_code&) { return true; }
  bool on_string_part(string_view, std::size_t, error_code&) { return true; }
  bool on_string(string_view, std::size_t, error_code&) { return true; }
  bool on_number_part(string_view, error_code&) { return true; }
  bool on_int64(std::int64_t, string_view, error_code&) { return true; }
  bool on_uint64(std::uint64_t, string_view, error_code&) { return true; }
  bool on_double(double, string_view, error_code&) { return true; }
  bool on_bool(bool, error_code&) { return true; }
  bool on_null(error_code&) { return true; }
  bool on_comment_part(string_view, error_code&) { return true; }
  bool on_comment(string_view, error_code&) { return true; }
};

// The sizes a handler that builds Boost.JSON values accepts: those values' own limits.
struct TokenizerLimits : TokenizerHandler {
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
