#include "json/value_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "ombrix/detail/hex.hpp"

namespace ombrix::json::detail {

namespace {

constexpr std::array<double, 16> powersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr std::uint64_t fifteenDigits = 1'000'000'000'000'000;

// Every power of ten a std::uint64_t holds.
constexpr std::array<std::uint64_t, 20> integerPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// `value` as exactly `width` digits ending at `end`, two at a time from the pairs table. Four
// digits are split off per step, so that only one division in two waits for the one before.
void writeDigitsBefore(char* end, std::uint64_t value, std::size_t width) noexcept {
  static constexpr char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  for (; width >= 4; width -= 4) {
    const auto four = static_cast<std::uint32_t>(value % 10000);
    value /= 10000;
    end -= 4;
    std::memcpy(end, pairs + 2 * (four / 100), 2);
    std::memcpy(end + 2, pairs + 2 * (four % 100), 2);
  }
  if (width >= 2) {
    end -= 2;
    std::memcpy(end, pairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (width % 2 == 1) *--end = static_cast<char>('0' + value % 10);
}

// How many digits `value` has (one for zero). Compared in turn rather than computed, so that
// the writer's cursor, which depends on the count, follows the predicted branches instead of
// waiting for the digits.
[[gnu::always_inline]] inline std::size_t digitCount(std::uint64_t value) noexcept {
  std::size_t count = 1;
  while (count < integerPowersOfTen.size() && value >= integerPowersOfTen[count]) ++count;
  return count;
}

// `value` in decimal at `out`; returns the end.
[[gnu::always_inline]] inline char* writeDigits(char* out, std::uint64_t value) noexcept {
  const std::size_t count = digitCount(value);
  writeDigitsBefore(out + count, value, count);
  return out + count;
}

// Whether `Decimals` decimals name `magnitude`, and its digits with them. Each count of
// decimals is its own instantiation, so that its powers of ten are constants.
enum class Fit { named, unnamed, tooLong };
template <std::size_t Decimals>
[[gnu::always_inline]] inline Fit fitDecimals(double magnitude, std::uint64_t& digits) noexcept {
  constexpr double scale = powersOfTen[Decimals];
  const double product = magnitude * scale;
  // Below 2^52, adding 2^52 leaves no bits for fractions, so this rounds to the nearest integer
  // without a round trip through an integer register. Ties go to even, not up; a product that
  // lies halfway names no digits either way.
  const double nearest = (product + 0x1p52) - 0x1p52;
  if (nearest >= static_cast<double>(fifteenDigits)) return Fit::tooLong;
  // Through the signed conversion, which takes one instruction: nearest is below 2^50.
  digits = static_cast<std::uint64_t>(static_cast<std::int64_t>(nearest));
  // When the digits name `magnitude`, the product lies within digits * 2^-52 of them (half an
  // ulp of the value, and the product's own rounding): a product farther off is refused
  // without the slow division, which then only confirms the count of decimals that fits.
  if (std::abs(product - nearest) > nearest * 0x1p-50) return Fit::unnamed;
  return nearest / scale == magnitude ? Fit::named : Fit::unnamed;
}

// The integer part (at least "0"), then the decimals with their leading zeros. The integer
// division by a constant power of ten is a multiplication.
template <std::size_t Decimals>
[[gnu::always_inline]] inline char* writeDecimals(double value, std::uint64_t digits,
                                                  char* out) noexcept {
  constexpr std::uint64_t power = integerPowersOfTen[Decimals];
  if (value < 0) *out++ = '-';
  out = writeDigits(out, digits / power);
  if constexpr (Decimals != 0) {
    *out = '.';
    writeDigitsBefore(out + 1 + Decimals, digits % power, Decimals);
    out += 1 + Decimals;
  }
  return out;
}

// Tries First + K decimals for each K in turn: the first count that names the value gives its
// shortest digits. Returns true with `out` null when the digits grow too long.
template <std::size_t First, std::size_t... K>
bool tryDecimalsFrom(double value, double magnitude, char*& out,
                     std::index_sequence<K...> /*counts*/) noexcept {
  std::uint64_t digits = 0;
  const auto tryOne = [&]<std::size_t Decimals>() __attribute__((always_inline)) {
    switch (fitDecimals<Decimals>(magnitude, digits)) {
      case Fit::named: out = writeDecimals<Decimals>(value, digits, out); return true;
      case Fit::tooLong: out = nullptr; return true;
      case Fit::unnamed: return false;
    }
    return false;
  };
  return (tryOne.template operator()<First + K>() || ...);
}

// Three decimals as written after the integer part: the point and the digits up to the last
// that is not zero, or nothing when all are. Stored four bytes at a time.
struct ThreeDecimals {
  char text[4];
  std::uint8_t length;
};
constexpr std::array<ThreeDecimals, 1000> threeDecimals = [] {
  std::array<ThreeDecimals, 1000> table{};
  for (std::size_t n = 0; n < table.size(); ++n) {
    table[n] = {{'.', static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10),
                 static_cast<char>('0' + n % 10)},
                static_cast<std::uint8_t>(n == 0         ? 0
                                          : n % 100 == 0 ? 2
                                          : n % 10 == 0  ? 3
                                                         : 4)};
  }
  return table;
}();

// The counts of decimals other than three, after three gave `three`: out of line, so that the
// common case saves no registers for them.
[[gnu::noinline]] char* formatOtherDecimals(double value, double magnitude, Fit three,
                                            char* out) noexcept {
  if (three == Fit::tooLong) {  // too large for three decimals, perhaps not for fewer
    return tryDecimalsFrom<0>(value, magnitude, out, std::make_index_sequence<3>{}) ? out : nullptr;
  }
  constexpr std::size_t more = powersOfTen.size() - 4;
  return tryDecimalsFrom<4>(value, magnitude, out, std::make_index_sequence<more>{}) ? out
                                                                                     : nullptr;
}

// The common numbers of API responses (prices, scores, dates with milliseconds) written
// without the general algorithm, or nullptr when the general one must decide.
//
// Any decimal of at most 15 significant digits names exactly one double (DBL_DIG), and when
// one with k decimals names `magnitude`, magnitude * 10^j lies within 0.25 of its digits
// followed by j - k zeros for every j >= k (while they fit in 15 digits), so rounding finds
// them. Hence the digits for three decimals name the value exactly when some with at most
// three do, and dropping their trailing zeros gives the shortest; beyond three, trying k = 4, 5,
// ... yields the shortest digits, as std::to_chars would. In this range ECMAScript writes them in
// fixed notation.
char* formatFixed(double value, char* out) noexcept {
  const double magnitude = std::abs(value);
  if (!(magnitude >= 1e-6 && magnitude < 1e15)) return nullptr;
  std::uint64_t digits = 0;
  const Fit three = fitDecimals<3>(magnitude, digits);
  if (three != Fit::named) return formatOtherDecimals(value, magnitude, three, out);
  if (value < 0) *out++ = '-';
  out = writeDigits(out, digits / 1000);
  const ThreeDecimals& decimals = threeDecimals[digits % 1000];
  std::memcpy(out, decimals.text, sizeof decimals.text);
  return out + decimals.length;
}

// ECMAScript's Number::toString layout of the shortest digits std::to_chars finds: with k
// digits and the value being 0.digits * 10^n, integers up to 21 digits in full, fixed notation
// down to 1e-6, and d.ddde±x outside. Negative zero keeps its sign ("-0"), so that it reads
// back as itself.
template <class Number>
[[gnu::noinline]] char* formatECMAScript(Number value, char* out) noexcept {
  char scientific[maxNumberLength];
  const char* const end = std::to_chars(scientific, scientific + sizeof scientific, value,
                                        std::chars_format::scientific)
                              .ptr;
  const char* cursor = scientific;
  if (*cursor == '-') *out++ = *cursor++;
  char digits[maxNumberLength];
  int count = 0;
  for (; cursor != end && *cursor != 'e'; ++cursor) {
    if (*cursor != '.') digits[count++] = *cursor;
  }
  int exponent = 0;
  std::from_chars(cursor + (cursor[1] == '+' ? 2 : 1), end, exponent);
  const int n = exponent + 1;
  if (count == 1 && digits[0] == '0') {
    *out++ = '0';
  } else if (count <= n && n <= 21) {
    out = std::copy_n(digits, count, out);
    out = std::fill_n(out, n - count, '0');
  } else if (0 < n && n <= 21) {
    out = std::copy_n(digits, n, out);
    *out++ = '.';
    out = std::copy_n(digits + n, count - n, out);
  } else if (-6 < n && n <= 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -n, '0');
    out = std::copy_n(digits, count, out);
  } else {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      out = std::copy_n(digits + 1, count - 1, out);
    }
    *out++ = 'e';
    *out++ = n - 1 < 0 ? '-' : '+';
    out = std::to_chars(out, out + 4, n - 1 < 0 ? 1 - n : n - 1).ptr;
  }
  return out;
}

}  // namespace

char* formatShortest(double value, char* out) noexcept {
  if (char* end = formatFixed(value, out)) return end;
  return formatECMAScript(value, out);
}

char* formatShortest(float value, char* out) noexcept { return formatECMAScript(value, out); }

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
  std::size_t i = 0;
  for (const std::uint8_t byte : uuid) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
    out = ombrix::detail::writeHexByte(out, byte);
    ++i;
  }
  return out;
}

}  // namespace ombrix::json::detail

namespace ombrix::json {

char* writeNumberText(double value, char* out) noexcept {
  return detail::formatShortest(value, out);
}

}  // namespace ombrix::json
