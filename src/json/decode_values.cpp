#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "json/decoded_values.hpp"
#include "json/value_text.hpp"
#include "ombrix/json/detail/decoding_failure.hpp"

namespace ombrix::json::detail {

namespace {

std::string_view kindName(const boost::json::value& json) {
  switch (json.kind()) {
    case boost::json::kind::null: return "null";
    case boost::json::kind::bool_: return "a bool";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_: return "a number";
    case boost::json::kind::string: return "text";
    case boost::json::kind::array: return "an array";
    case boost::json::kind::object: return "an object";
  }
  return "a value";
}

[[noreturn]] void raiseOutOfRange(const std::string& what) {
  raiseDecodingFailure(DecoderErrc::dataCorrupted, what + " does not fit the member's type");
}

// A number as the encoder writes it: 1e+300, not three hundred digits.
std::string numberText(double value) {
  char text[maxNumberLength];
  return {text, static_cast<std::size_t>(formatShortest(value, text) - text)};
}

std::string_view textOf(const boost::json::value& json) {
  const boost::json::string* text = json.if_string();
  if (text == nullptr) raiseTypeMismatch("text", json);
  return {text->data(), text->size()};
}

// An integral double as a signed magnitude; anything else is not an integer.
double integralDouble(const boost::json::value& json) {
  const double value = json.get_double();
  if (!std::isfinite(value) || std::trunc(value) != value) {
    raiseDecodingFailure(DecoderErrc::dataCorrupted, "number is not an integer");
  }
  return value;
}

constexpr signed char base64Digit(char c) noexcept {
  if (c >= 'A' && c <= 'Z') return static_cast<signed char>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<signed char>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<signed char>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

constexpr int hexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void raiseDecodingFailure(DecoderErrc code, std::string reason) {
  throw DecodingFailure{code, std::move(reason), {}};
}

void raiseTypeMismatch(std::string_view expected, const boost::json::value& found) {
  raiseDecodingFailure(DecoderErrc::typeMismatch, "expected " + std::string(expected) + ", found " +
                                                      std::string(kindName(found)));
}

std::int64_t readSignedInteger(const boost::json::value& json, std::int64_t min, std::int64_t max) {
  if (const std::int64_t* value = json.if_int64()) {
    if (*value < min || *value > max) raiseOutOfRange(std::to_string(*value));
    return *value;
  }
  if (const std::uint64_t* value = json.if_uint64()) {
    if (*value > static_cast<std::uint64_t>(max)) raiseOutOfRange(std::to_string(*value));
    return static_cast<std::int64_t>(*value);
  }
  if (!json.is_double()) raiseTypeMismatch("a number", json);
  const double value = integralDouble(json);
  // -2^63 is exact as a double; 2^63 (the double just above INT64_MAX) is out of range.
  if (value < static_cast<double>(min) || value >= -static_cast<double>(INT64_MIN) ||
      static_cast<std::int64_t>(value) > max) {
    raiseOutOfRange(numberText(value));
  }
  return static_cast<std::int64_t>(value);
}

std::uint64_t readUnsignedInteger(const boost::json::value& json, std::uint64_t max) {
  if (const std::int64_t* value = json.if_int64()) {
    if (*value < 0 || static_cast<std::uint64_t>(*value) > max)
      raiseOutOfRange(std::to_string(*value));
    return static_cast<std::uint64_t>(*value);
  }
  if (const std::uint64_t* value = json.if_uint64()) {
    if (*value > max) raiseOutOfRange(std::to_string(*value));
    return *value;
  }
  if (!json.is_double()) raiseTypeMismatch("a number", json);
  const double value = integralDouble(json);
  if (value < 0 || value >= 18446744073709551616.0 || static_cast<std::uint64_t>(value) > max) {
    raiseOutOfRange(numberText(value));
  }
  return static_cast<std::uint64_t>(value);
}

double readDouble(const boost::json::value& json) {
  if (const double* value = json.if_double()) return *value;
  if (const std::int64_t* value = json.if_int64()) return static_cast<double>(*value);
  if (const std::uint64_t* value = json.if_uint64()) return static_cast<double>(*value);
  raiseTypeMismatch("a number", json);
}

float readFloat(const boost::json::value& json) {
  const double value = readDouble(json);
  // Rounded to the nearest float first: the shortest text of FLT_MAX reads as a double a
  // little above it and must still come back as FLT_MAX.
  const auto narrowed = static_cast<float>(value);
  if (!std::isfinite(narrowed)) raiseOutOfRange(numberText(value));
  return narrowed;
}

bool readBool(const boost::json::value& json) {
  if (const bool* value = json.if_bool()) return *value;
  raiseTypeMismatch("a bool", json);
}

std::string readText(const boost::json::value& json) { return std::string(textOf(json)); }

namespace {

// The clock counts nanoseconds in 64 bits: about 1677 to 2262.
constexpr double earliestSeconds = -9.2e9;
constexpr double latestSeconds = 8.2e9;

// The nanoseconds, rounded half away from zero, of the decimal significand × 10^exponent.
std::int64_t nanosecondsOfDecimal(bool negative, std::uint64_t significand, int exponent) {
  const int scale = exponent + 9;  // nanoseconds = significand * 10^scale
  std::uint64_t nanoseconds = significand;
  if (scale >= 0) {
    for (int k = 0; k < scale; ++k) nanoseconds *= 10;
  } else if (scale < -19) {
    nanoseconds = 0;
  } else {
    std::uint64_t divisor = 1;
    for (int k = 0; k < -scale; ++k) divisor *= 10;
    nanoseconds = (significand + divisor / 2) / divisor;
  }
  const auto magnitude = static_cast<std::int64_t>(nanoseconds);
  return negative ? -magnitude : magnitude;
}

Date dateOfNanoseconds(std::int64_t sinceReference) {
  return Date{} + referenceDateSinceUnixEpoch +
         std::chrono::round<Date::duration>(std::chrono::nanoseconds(sinceReference));
}

}  // namespace

// A date is read as the decimal the encoder writes for its seconds, not as the binary double:
// 725846400.123 is 725846400 s and 123 ms exactly, so dates with up to about sixteen digits
// (microseconds in this century) come back exactly as they were encoded.
Date dateFromSeconds(double seconds) {
  if (!(seconds >= earliestSeconds && seconds <= latestSeconds)) {
    raiseDecodingFailure(
        DecoderErrc::dataCorrupted,
        "date " + numberText(seconds) + " s is outside the clock's range (the years 1677 to 2262)");
  }
  // The shortest text [-]digits[.digits][e±exponent] as a significand and an exponent.
  char text[maxNumberLength];
  const std::string_view decimal(text,
                                 static_cast<std::size_t>(formatShortest(seconds, text) - text));
  std::uint64_t significand = 0;
  int exponent = 0;
  std::size_t i = decimal.front() == '-' ? 1 : 0;
  for (bool fraction = false; i < decimal.size() && decimal[i] != 'e'; ++i) {
    if (decimal[i] == '.') {
      fraction = true;
      continue;
    }
    significand = significand * 10 + static_cast<std::uint64_t>(decimal[i] - '0');
    if (fraction) --exponent;
  }
  if (i < decimal.size()) {
    int written = 0;
    std::from_chars(decimal.data() + i + (decimal[i + 1] == '+' ? 2 : 1),
                    decimal.data() + decimal.size(), written);
    exponent += written;
  }
  return dateOfNanoseconds(nanosecondsOfDecimal(decimal.front() == '-', significand, exponent));
}

std::optional<Date> dateFromDecimal(bool negative, std::uint64_t significand, int exponent) {
  // Compared exactly: significand × 10^exponent against the range's ends, whole numbers of
  // seconds (no decimal of 15 digits lies closer to them than a double's spacing there).
  __extension__ using Wide = unsigned __int128;
  const std::uint64_t limit =
      static_cast<std::uint64_t>(negative ? -earliestSeconds : latestSeconds);
  bool inRange = true;
  if (significand != 0 && exponent >= 0) {
    Wide value = significand;
    for (int k = 0; k < exponent && inRange; ++k) {
      value *= 10;
      inRange = value <= limit;
    }
    inRange = inRange && value <= limit;
  } else if (significand != 0 && exponent > -30) {
    Wide bound = limit;
    for (int k = 0; k < -exponent; ++k) bound *= 10;
    inRange = significand <= bound;
  }
  if (!inRange) return std::nullopt;
  return dateOfNanoseconds(nanosecondsOfDecimal(negative, significand, exponent));
}

Date readDate(const boost::json::value& json) { return dateFromSeconds(readDouble(json)); }

Data readData(const boost::json::value& json) { return dataFromBase64(textOf(json)); }

Data dataFromBase64(std::string_view text) {
  if (text.size() % 4 != 0) {
    raiseDecodingFailure(DecoderErrc::dataCorrupted, "invalid Base64 length");
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t padding =
        last ? (text[i + 3] == '=' ? 1 : 0) + (text[i + 2] == '=' && text[i + 3] == '=' ? 1 : 0)
             : 0;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4 - padding; ++k) {
      const signed char digit = base64Digit(text[i + k]);
      if (digit < 0) raiseDecodingFailure(DecoderErrc::dataCorrupted, "invalid Base64 text");
      group |= static_cast<std::uint32_t>(digit) << (18 - 6 * k);
    }
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
  }
  return Data(std::move(bytes));
}

boost::uuids::uuid readUUID(const boost::json::value& json) { return uuidFromText(textOf(json)); }

boost::uuids::uuid uuidFromText(std::string_view text) {
  boost::uuids::uuid uuid{};
  const auto invalid = [] {
    raiseDecodingFailure(DecoderErrc::dataCorrupted, "invalid UUID text");
  };
  if (text.size() != 36) invalid();
  std::size_t position = 0;
  for (std::uint8_t& byte : uuid) {
    if (position == 8 || position == 13 || position == 18 || position == 23) {
      if (text[position++] != '-') invalid();
    }
    const int high = hexDigit(text[position]);
    const int low = hexDigit(text[position + 1]);
    if (high < 0 || low < 0) invalid();
    byte = static_cast<std::uint8_t>(high << 4 | low);
    position += 2;
  }
  return uuid;
}

void readNull(const boost::json::value& json) {
  if (!json.is_null()) raiseTypeMismatch("null", json);
}

}  // namespace ombrix::json::detail
