/*
 * Writes a Date as fixed-width UTC text and reads that same form back. Both directions work on
 * whole seconds plus a separate fraction, and leave only the calendar arithmetic to chrono's day
 * types. The digit helpers serve one direction each, and clockRange runs the writer on the clock's
 * two limits. No state is kept between calls.
 */
#include "log/log_time.hpp"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>

namespace ombrix::hostkit::detail {
namespace {

using Nanoseconds = std::chrono::nanoseconds;

// Fills the buffer from the right, so short values get leading zeros: 7 at width 2 gives "07". The
// value must not be negative and width must not exceed 20.
void appendDigits(std::string& out, std::int64_t value, int width) {
  std::array<char, 20> digits{};
  for (int i = width - 1; i >= 0; --i) {
    digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits.data(), static_cast<std::size_t>(width));
}

// A sign or a space fails like any other non-digit. After a failure value may hold part of a
// number, so callers must discard it.
bool readDigits(std::string_view text, std::size_t at, std::size_t width, std::int64_t& value) {
  if (text.size() < at + width) return false;
  value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

void appendLogTime(std::string& out, Date time) {
  // Whole numbers throughout: converting the day back to nanoseconds would overflow at the
  // clock's ends.
  constexpr std::int64_t perSecond = 1'000'000'000, perDay = 86'400;
  const std::int64_t count =
      std::chrono::duration_cast<Nanoseconds>(time.time_since_epoch()).count();
  std::int64_t seconds = count / perSecond, nanos = count % perSecond;
  // Division truncates toward zero, so times before 1970 need a borrow. A count of -1 gives 0
  // seconds and -1 nanos, corrected to -1 and 999999999; the day step below then yields
  // 1969-12-31T23:59:59.999999999Z.
  if (nanos < 0) {
    nanos += perSecond;
    --seconds;
  }
  std::int64_t days = seconds / perDay, secondOfDay = seconds % perDay;
  if (secondOfDay < 0) {
    secondOfDay += perDay;
    --days;
  }
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
  appendDigits(out, static_cast<int>(date.year()), 4);
  out += '-';
  appendDigits(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  appendDigits(out, static_cast<unsigned>(date.day()), 2);
  out += 'T';
  appendDigits(out, secondOfDay / 3600, 2);
  out += ':';
  appendDigits(out, secondOfDay / 60 % 60, 2);
  out += ':';
  appendDigits(out, secondOfDay % 60, 2);
  out += '.';
  appendDigits(out, nanos, 9);
  out += 'Z';
}

std::string logTime(Date time) {
  std::string text;
  appendLogTime(text, time);
  return text;
}

ParsedLogTime parseLogTime(std::string_view text) noexcept {
  // 0123456789012345678901234567890
  // YYYY-MM-DDTHH:MM:SS.nnnnnnnnnZ
  if (text.size() != 30 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != '.' || text[29] != 'Z') {
    return {};
  }
  std::int64_t year, month, day, hour, minute, second, nanos;
  if (!readDigits(text, 0, 4, year) || !readDigits(text, 5, 2, month) ||
      !readDigits(text, 8, 2, day) || !readDigits(text, 11, 2, hour) ||
      !readDigits(text, 14, 2, minute) || !readDigits(text, 17, 2, second) ||
      !readDigits(text, 20, 9, nanos)) {
    return {};
  }
  const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(year)},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // Second 60 is refused, so a leap second does not parse.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return {};
  // In seconds every year of the form fits; in the clock's own unit not all do.
  std::int64_t seconds =
      (std::chrono::sys_days{date}.time_since_epoch() + std::chrono::hours{hour} +
       std::chrono::minutes{minute} + std::chrono::seconds{second})
          .count();
  constexpr Date::rep perSecond =
      std::chrono::duration_cast<Date::duration>(std::chrono::seconds{1}).count();
  Date::rep fraction = std::chrono::duration_cast<Date::duration>(Nanoseconds{nanos}).count();
  // Half a second before 1970 arrives as -1 s plus 0.5 s and becomes 0 s minus 0.5 s. Near the
  // lower limit the unshifted seconds alone could overflow although the sum fits.
  if (seconds < 0 && fraction > 0) {  // so that the clock's first second fits too
    ++seconds;
    fraction -= perSecond;
  }
  Date::rep count{};
  // The addition runs only if the product fitted. Either overflow means well-formed text beyond
  // the clock, reported apart from malformed text.
  if (__builtin_mul_overflow(seconds, perSecond, &count) ||
      __builtin_add_overflow(count, fraction, &count)) {
    return {.time = std::nullopt, .outsideTheClock = true};
  }
  return {.time = Date{Date::duration{count}}};
}

std::string clockRange() {
  const auto day = [](Date time) { return logTime(time).substr(0, 10); };
  return day(Date::min()) + " to " + day(Date::max());
}

}  // namespace ombrix::hostkit::detail
