#pragma once
// A point in time, and its conversion to the JSON form our peers use: seconds (with fraction)
// since the reference date 2001-01-01T00:00:00Z.
#include <chrono>
#include <cmath>
#include <cstdint>

namespace ombrix {

using Date = std::chrono::system_clock::time_point;

// 2001-01-01T00:00:00Z counted from the Unix epoch.
inline constexpr std::chrono::seconds referenceDateSinceUnixEpoch{978'307'200};

// Whole seconds and the fraction are converted apart: a tick count beyond 2^53 (nanoseconds
// more than 104 days from 2001) is not exact as a double, and rounding it first would miss
// the double nearest to the date (725846400.123 s would come out as 725846400.12300003).
[[nodiscard]] constexpr double secondsSinceReferenceDate(Date date) noexcept {
  using Seconds = std::chrono::duration<double>;
  const auto sinceReference = date.time_since_epoch() - referenceDateSinceUnixEpoch;
  const auto whole = std::chrono::floor<std::chrono::seconds>(sinceReference);
  return static_cast<double>(whole.count()) +
         std::chrono::duration_cast<Seconds>(sinceReference - whole).count();
}

// Rounds to the clock's resolution; the caller checks that `seconds` is finite and within the
// clock's range. Whole seconds and the fraction are scaled apart, for the same reason.
[[nodiscard]] inline Date dateFromSecondsSinceReferenceDate(double seconds) noexcept {
  using Tick = Date::duration;
  const double whole = std::floor(seconds);
  const auto fraction = std::llround((seconds - whole) * Tick::period::den / Tick::period::num);
  return Date{
      std::chrono::duration_cast<Tick>(std::chrono::seconds(static_cast<std::int64_t>(whole))) +
      Tick{static_cast<Tick::rep>(fraction)} + referenceDateSinceUnixEpoch};
}

}  // namespace ombrix
