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

[[nodiscard]] constexpr double secondsSinceReferenceDate(Date date) noexcept {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(date.time_since_epoch() - referenceDateSinceUnixEpoch)
      .count();
}

// Rounds to the clock's resolution; the caller checks that `seconds` is finite.
[[nodiscard]] inline Date dateFromSecondsSinceReferenceDate(double seconds) noexcept {
  using Tick = Date::duration;
  const auto ticks = std::llround(seconds * Tick::period::den / Tick::period::num);
  return Date{Tick{static_cast<Tick::rep>(ticks)} + referenceDateSinceUnixEpoch};
}

}  // namespace ombrix
