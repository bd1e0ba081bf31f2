#pragma once
// Log times as UTC text with nanoseconds: "2026-12-24T03:12:45.120000000Z".
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/values/date.hpp"

namespace ombrix::hostkit::detail {

// Every Date, Date::min() and Date::max() included.
void appendLogTime(std::string& out, Date time);
[[nodiscard]] std::string logTime(Date time);

struct ParsedLogTime {
  std::optional<Date> time;      // absent when the text is not a time Date holds
  bool outsideTheClock = false;  // the text is of the form, but its time is beyond Date's range
};
// Exactly the form appendLogTime writes (years 0000 to 9999); anything else is absent.
[[nodiscard]] ParsedLogTime parseLogTime(std::string_view text) noexcept;
// The first and last day Date holds, as "YYYY-MM-DD to YYYY-MM-DD".
[[nodiscard]] std::string clockRange();

}  // namespace ombrix::hostkit::detail
