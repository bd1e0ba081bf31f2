#include "ombrix/json/detail/dictionary_values.hpp"

#include <charconv>
#include <string_view>

#include "json/value_text.hpp"

namespace ombrix::json::detail {

namespace {

// What a correctly rounded parse makes of the shortest text of `number`.
template <class Number>
void setParsedNumber(boost::json::value& target, std::string_view text, Number number) {
  const char* const first = text.data();
  const char* const last = first + text.size();
  // "-0" is a negative zero: the parser keeps it a double, whose sign an integer would lose.
  if (text.find_first_of(".e") == std::string_view::npos && text != "-0") {
    std::int64_t signedValue = 0;
    if (std::from_chars(first, last, signedValue).ec == std::errc{}) {
      target.emplace_int64() = signedValue;
      return;
    }
    // Reached by 9223372036854775808, one above INT64_MAX. Whole numbers too large for this type
    // too, or below INT64_MIN, go on to be stored as doubles.
    std::uint64_t unsignedValue = 0;
    if (std::from_chars(first, last, unsignedValue).ec == std::errc{}) {
      target.emplace_uint64() = unsignedValue;
      return;
    }
  }
  if constexpr (std::same_as<Number, double>) {
    target.emplace_double() = number;  // the shortest text of a double reads back as itself
  } else {
    // Parsing the text instead of widening the float stores 0.1f as 0.1, not as
    // 0.10000000149011612.
    std::from_chars(first, last, target.emplace_double());
  }
}

template <class Number>
void setFiniteNumber(boost::json::value& target, Number value) {
  char text[maxNumberLength];
  const char* const end = formatShortest(value, text);
  setParsedNumber(target, std::string_view(text, static_cast<std::size_t>(end - text)), value);
}

}  // namespace

void setNumber(boost::json::value& target, double value) { setFiniteNumber(target, value); }
void setNumber(boost::json::value& target, float value) { setFiniteNumber(target, value); }

void setBase64(boost::json::value& target, std::span<const std::uint8_t> bytes) {
  boost::json::string& text = target.emplace_string();
  // Sized first because the formatter writes through a bare pointer and cannot grow the string.
  text.resize(base64Length(bytes.size()));
  formatBase64(bytes, text.data());
}

void setUUID(boost::json::value& target, const boost::uuids::uuid& uuid) {
  boost::json::string& text = target.emplace_string();
  text.resize(uuidTextLength);
  formatUUID(uuid, text.data());
}

}  // namespace ombrix::json::detail
