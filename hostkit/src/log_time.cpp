/*
 * Converts between Date and a UTC text of fixed width with nine decimals. Writing splits the time
 * at the start of its day, then prints date and clock field by field. Reading checks length and
 * separators, then digits, then ranges, and joins the same fields again. Each field has a fixed
 * place, so the reader never searches the text.
 */
#include "log_time.hpp"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>

namespace ombrix::hostkit::detail {
namespace {

using Nanoseconds = std::chrono::nanoseconds;

// Fills from the right, so short values get leading zeros: 7 in width 2 gives 07. value must not
// be negative, and width may be at most 20, the size of the buffer.
void appendDigits(std::string& out, std::int64_t value, int width) {
  std::array<char, 20> digits{};
  for (int i = width - 1; i >= 0; --i) {
    digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits.data(), static_cast<std::size_t>(width));
}

// Refuses signs and blanks. On failure value may hold part of the number, so callers use it only
// after true.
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
  const auto sinceEpoch = std::chrono::duration_cast<Nanoseconds>(time.time_since_epoch());
  // floor rounds down before 1970 too, where a cast would round towards zero: one nanosecond
  // before the epoch gives day -1 and the clock 23:59:59.999999999, never a negative one.
  const auto day = std::chrono::floor<std::chrono::days>(sinceEpoch);
  const std::chrono::year_month_day date{std::chrono::sys_days{day}};
  const std::chrono::hh_mm_ss clock{sinceEpoch - day};
  appendDigits(out, static_cast<int>(date.year()), 4);
  out += '-';
  appendDigits(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  appendDigits(out, static_cast<unsigned>(date.day()), 2);
  out += 'T';
  appendDigits(out, clock.hours().count(), 2);
  out += ':';
  appendDigits(out, clock.minutes().count(), 2);
  out += ':';
  appendDigits(out, clock.seconds().count(), 2);
  out += '.';
  appendDigits(out, clock.subseconds().count(), 9);
  out += 'Z';
}

std::string logTime(Date time) {
  std::string text;
  appendLogTime(text, time);
  return text;
}

std::optional<Date> parseLogTime(std::string_view text) noexcept {
  // 0123456789012345678901234567890
  // YYYY-MM-DDTHH:MM:SS.nnnnnnnnnZ
  if (text.size() != 30 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != '.' || text[29] != 'Z') {
    return std::nullopt;
  }
  std::int64_t year, month, day, hour, minute, second, nanos;
  if (!readDigits(text, 0, 4, year) || !readDigits(text, 5, 2, month) ||
      !readDigits(text, 8, 2, day) || !readDigits(text, 11, 2, hour) ||
      !readDigits(text, 14, 2, minute) || !readDigits(text, 17, 2, second) ||
      !readDigits(text, 20, 9, nanos)) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(year)},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // ok() refuses days such as 30 February, and second 60 is refused as well. nanos needs no check,
  // because nine digits stay below one second.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const auto sinceEpoch = std::chrono::sys_days{date}.time_since_epoch() +
                          std::chrono::hours{hour} + std::chrono::minutes{minute} +
                          std::chrono::seconds{second} + Nanoseconds{nanos};
  return Date{std::chrono::duration_cast<Date::duration>(sinceEpoch)};
}

}  // namespace ombrix::hostkit::detail
