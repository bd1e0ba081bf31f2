#pragma once
// The values decoding reads from a number's or a text's contents, shared by the readers of the
// tree and of the text. They raise DecodingFailure.
#include <cstdint>
#include <optional>
#include <string_view>

#include <boost/uuid/uuid.hpp>

#include "ombrix/json/coding_strategies.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::json::detail {

// The date `seconds` after the reference date, its nanoseconds read from the shortest text
// of `seconds` (as the encoder writes it).
[[nodiscard]] Date dateFromSeconds(double seconds);
// The same for the decimal [-]significand × 10^exponent of at most 15 digits (the shortest
// text of its double); nullopt beyond the clock's range.
[[nodiscard]] std::optional<Date> dateFromDecimal(bool negative, std::uint64_t significand,
                                                  int exponent);
// The date `value` seconds or milliseconds (by `strategy`) after 1970, its decimal read as
// dateFromSeconds reads it.
[[nodiscard]] Date dateFromUnixTime(double value, DateStrategy strategy);
// YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM|±HHMM), rounded to the clock's resolution.
[[nodiscard]] Date dateFromISO8601(std::string_view text);
[[nodiscard]] Data dataFromBase64(std::string_view text);
[[nodiscard]] boost::uuids::uuid uuidFromText(std::string_view text);

}  // namespace ombrix::json::detail
