#include "json/value_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace ombrix::json::detail {

namespace {

constexpr std::array<double, 16> powersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr std::uint64_t fifteenDigits = 1'000'000'000'000'000;

std::size_t digitCount(std::uint64_t n) noexcept {
  std::size_t count = 1;
  for (std::uint64_t limit = 10; count < 15 && n >= limit; limit *= 10) ++count;
  return count;
}

// The common numbers of API responses (prices, scores, dates with milliseconds) written in
// fixed notation without the general algorithm, or nullptr when another form may be shorter.
//
// Any decimal of at most 15 significant digits names exactly one double (DBL_DIG), and when
// one with k decimals names `magnitude`, magnitude * 10^k lies within 0.25 of it, so rounding
// finds it. Trying k = 0, 1, ... therefore yields the shortest digits, as std::to_chars
// would; it also picks fixed over scientific notation unless the latter is shorter, which is
// left to std::to_chars.
char* formatFixed(double value, char* out) noexcept {
  const double magnitude = std::abs(value);
  if (!(magnitude >= 1e-5 && magnitude < 1e15)) return nullptr;
  for (std::size_t decimals = 0; decimals < powersOfTen.size(); ++decimals) {
    // Adding one half is exact below 2^52, so truncating rounds to the nearest integer.
    const double scaled = magnitude * powersOfTen[decimals] + 0.5;
    if (scaled >= static_cast<double>(fifteenDigits)) return nullptr;
    const auto digits = static_cast<std::uint64_t>(scaled);
    if (static_cast<double>(digits) / powersOfTen[decimals] != magnitude) continue;
    const std::size_t count = digitCount(digits);
    // Fixed: the integer part (at least "0") and the decimals; scientific: the digits
    // without trailing zeros, a point when there are several, and e±XX.
    const std::size_t fixedLength = std::max(count, decimals + 1) + (decimals > 0 ? 1 : 0);
    std::uint64_t significant = digits;
    while (significant % 10 == 0) significant /= 10;
    const std::size_t significantCount = digitCount(significant);
    const std::size_t scientificLength = significantCount + (significantCount > 1 ? 1 : 0) + 4;
    if (fixedLength > scientificLength) return nullptr;
    if (value < 0) *out++ = '-';
    char* const end = out + fixedLength;
    char* cursor = end;
    std::uint64_t rest = digits;
    for (std::size_t position = 0; position < std::max(count, decimals + 1); ++position) {
      if (decimals > 0 && position == decimals) *--cursor = '.';
      *--cursor = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    return end;
  }
  return nullptr;
}

}  // namespace

char* formatShortest(double value, char* out) noexcept {
  if (char* end = formatFixed(value, out)) return end;
  return std::to_chars(out, out + maxNumberLength, value).ptr;
}

char* formatShortest(float value, char* out) noexcept {
  return std::to_chars(out, out + maxNumberLength, value).ptr;
}

char* formatBase64(std::span<const std::uint8_t> bytes, char* out) noexcept {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    *out++ = alphabet[(group >> 18) & 0x3F];
    *out++ = alphabet[(group >> 12) & 0x3F];
    *out++ = alphabet[(group >> 6) & 0x3F];
    *out++ = alphabet[group & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest != 0) {
    const std::uint32_t group =
        (std::uint32_t{bytes[i]} << 16) | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
    *out++ = alphabet[(group >> 18) & 0x3F];
    *out++ = alphabet[(group >> 12) & 0x3F];
    *out++ = rest == 2 ? alphabet[(group >> 6) & 0x3F] : '=';
    *out++ = '=';
  }
  return out;
}

char* formatUUID(const boost::uuids::uuid& uuid, char* out) noexcept {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::size_t i = 0;
  for (const std::uint8_t byte : uuid) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
    *out++ = hex[byte >> 4];
    *out++ = hex[byte & 0xF];
    ++i;
  }
  return out;
}

}  // namespace ombrix::json::detail
