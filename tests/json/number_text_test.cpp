// The writer's numbers: the digits of std::to_chars' shortest round-trip form, in the layout of
// ECMAScript's Number::toString (integers below 1e21 padded with zeros after those digits),
// read back bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "ombrix/json/number_text.hpp"

namespace {

std::string written(double value) {
  char text[ombrix::json::maxNumberTextLength];
  const char* end = ombrix::json::writeNumberText(value, text);
  return {text, static_cast<std::size_t>(end - text)};
}

// The significant digits of a number text, whatever its notation: no sign, point, exponent or
// leading and trailing zeros.
std::string significantDigits(const std::string& text) {
  std::string digits;
  for (const char c : text.substr(0, text.find('e'))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  digits.erase(0, first);
  digits.erase(digits.find_last_not_of('0') + 1);
  return digits;
}

void expectECMAScriptForm(double value) {
  const std::string text = written(value);
  char shortest[64];
  // Scientific: in fixed notation std::to_chars writes integers with all their digits.
  const char* end =
      std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
  EXPECT_EQ(significantDigits(text),
            significantDigits(std::string(shortest, static_cast<std::size_t>(end - shortest))))
      << text;
  const double magnitude = std::abs(value);
  const bool fixed = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
  EXPECT_EQ(text.find('e') == std::string::npos, fixed) << text;
  double back = 0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << text;
}

TEST(NumberText, IsTheShortestDigitsInECMAScriptLayout) {
  std::mt19937_64 random(2024);
  for (int i = 0; i < 20000; ++i) {
    expectECMAScriptForm(std::bit_cast<double>(random() & 0x7FEF'FFFF'FFFF'FFFFULL));
    expectECMAScriptForm(static_cast<double>(random() % 100'000'000'000'000'000ULL) /
                         std::pow(10.0, static_cast<int>(random() % 16)));
    expectECMAScriptForm(
        static_cast<double>(static_cast<std::int64_t>(random() % 2'000'000)) / 100.0 - 10'000);
    expectECMAScriptForm(static_cast<double>(random() % 1'000'000) *
                         std::pow(10.0, static_cast<int>(random() % 24)));
    expectECMAScriptForm(static_cast<double>(random() % 1'000'000) /
                         std::pow(10.0, static_cast<int>(random() % 14)));
  }
  for (const double value : {0.0, -0.0, 1e-7, 1e-6, 9.999999999999999e-7, 1e21,
                             999999999999999900000.0, 5e-324, 1.7976931348623157e308}) {
    expectECMAScriptForm(value);
  }
  // Where three decimals stop fitting in fifteen digits but fewer still do, and decimals
  // with trailing zeros at each count up to three and just beyond.
  for (const double value :
       {999999999999.875, 1000000000000.5, 4503599627370.5, 99999999999999.9, 999999999999999.0,
        123456789012.25, 0.001, 0.0015, 0.0001, 1.125, 1.1, 19.99, 20.0, 0.15, 0.8734}) {
    expectECMAScriptForm(value);
    expectECMAScriptForm(-value);
  }
}

// Each count of integer digits the fixed layout writes, at both ends: the last value with one
// digit fewer and the first with one more, bare and with one, three or four decimals.
TEST(NumberText, WritesEveryCountOfIntegerDigits) {
  std::uint64_t power = 10;
  for (int digits = 1; digits < 16; ++digits, power *= 10) {
    const std::string below = std::to_string(power - 1);
    const std::string at = std::to_string(power);
    const auto exact = [](double value, const std::string& text) {
      EXPECT_EQ(written(value), text);
      EXPECT_EQ(written(-value), "-" + text);
      expectECMAScriptForm(value);
    };
    exact(static_cast<double>(power - 1), below);
    exact(static_cast<double>(power), at);
    if (digits + 1 < 15) exact(static_cast<double>(power - 1) + 0.5, below + ".5");
    if (digits + 3 < 15) exact(static_cast<double>(power) + 0.125, at + ".125");
    if (digits + 4 < 15) exact(static_cast<double>(power - 1) + 0.0625, below + ".0625");
  }
}

}  // namespace
