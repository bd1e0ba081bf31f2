#pragma once
// The values decoding reads from a number's or a text's contents, shared by the readers of the
// tree and of the text. They raise DecodingFailure.
#include <cstdint>
#include <optional>
#include <string_view>

#include <boost/uuid/uuid.hpp>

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
[[nodiscard]] Data dataFromBase64(std::string_view text);
[[nodiscard]] boost::uuids::uuid uuidFromText(std::string_view text);

}  // namespace ombrix::json::detail
