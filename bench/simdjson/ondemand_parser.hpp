/*
 * Opens a document over padded text and converts single JSON values to C++ values. The overloads
 * taking an object and a key look the key up first and then convert what they found, and a
 * simdjson error becomes an exception on the way. find_field only searches forward, so callers
 * must ask for members in document order.
 */
#pragma once
// What the ondemand readers share: the parser behind Reader, and reading one member of each
// kind from an object.
#include <simdjson.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "baseline_values.hpp"
#include "ombrix/values/date.hpp"
#include "simdjson/ondemand_readers.hpp"

namespace ondemand_baseline {

// simdjson reads past the end of the text in whole blocks. A text of 100 bytes is stored in 164,
// and iterate() reports that 164 as the capacity.
static_assert(PaddedText::padding >= simdjson::SIMDJSON_PADDING);

namespace ondemand = simdjson::ondemand;

struct Reader::Parser {
  ondemand::parser parser;

  // The returned document uses this parser's buffers, so finish with one document before starting
  // the next.
  ondemand::document iterate(const PaddedText& text) {
    return parser.iterate(simdjson::padded_string_view(text.data(), text.size(), text.capacity()));
  }
};

// The view points into the parser's string buffer, hence the copy.
inline std::string text(ondemand::value value) { return std::string(std::string_view(value)); }

inline ombrix::Date date(ondemand::value value) {
  return ombrix::dateFromSecondsSinceReferenceDate(double(value));
}

inline std::string text(ondemand::object& object, std::string_view key) {
  return text(object.find_field(key).value());
}

inline std::int64_t integer(ondemand::object& object, std::string_view key) {
  return std::int64_t(object.find_field(key));
}

inline double number(ondemand::object& object, std::string_view key) {
  return double(object.find_field(key));
}

inline bool boolean(ondemand::object& object, std::string_view key) {
  return bool(object.find_field(key));
}

inline ombrix::Date date(ondemand::object& object, std::string_view key) {
  return date(object.find_field(key).value());
}

// A member that is there, maybe null.
template <class Read>
auto nullable(ondemand::object& object, std::string_view key, Read read)
    -> std::optional<decltype(read(std::declval<ondemand::value>()))> {
  ondemand::value value = object.find_field(key);
  if (value.is_null()) return std::nullopt;
  return read(value);
}

// A member that may be missing or null.
template <class Read>
auto optional(ondemand::object& object, std::string_view key, Read read)
    -> std::optional<decltype(read(std::declval<ondemand::value>()))> {
  auto found = object.find_field_unordered(key);
  // Only a missing key counts as absent; another error throws from value() below.
  if (found.error() == simdjson::NO_SUCH_FIELD) return std::nullopt;
  ondemand::value value = found.value();
  if (value.is_null()) return std::nullopt;
  return read(value);
}

// text and date are overloaded, so their bare names cannot be passed as the Read argument; these
// lambdas pick the overload taking a value.
inline constexpr auto readText = [](ondemand::value value) { return text(value); };
inline constexpr auto readDate = [](ondemand::value value) { return date(value); };
inline constexpr auto readNumber = [](ondemand::value value) { return double(value); };
inline constexpr auto readInteger = [](ondemand::value value) { return std::int64_t(value); };

}  // namespace ondemand_baseline
