#pragma once
// Log times as UTC text with nanoseconds: "2026-12-24T03:12:45.120000000Z".
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/values/date.hpp"

namespace ombrix::hostkit::detail {

void appendLogTime(std::string& out, Date time);
[[nodiscard]] std::string logTime(Date time);
// Exactly the form appendLogTime writes (years 0000 to 9999); anything else is absent.
[[nodiscard]] std::optional<Date> parseLogTime(std::string_view text) noexcept;

}  // namespace ombrix::hostkit::detail
