/*
 * Turns parsed JSON values, and bare numbers or text, into integers, floating-point numbers,
 * bools, strings, dates, byte buffers and UUIDs. A reader first checks the kind of the JSON value,
 * then converts it itself or hands the contents to a function that knows nothing of JSON values. A
 * wrong kind fails as typeMismatch and unusable contents as dataCorrupted, both thrown through
 * raiseDecodingFailure; dateFromDecimal instead reports a date out of range as nullopt. Every date
 * passes through a 64-bit count of nanoseconds, so its range must be checked before that count is
 * narrowed or scaled. The functions share no mutable state.
 */
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <concepts>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "json/decoded_values.hpp"
#include "json/value_text.hpp"
#include "ombrix/json/detail/decoding_failure.hpp"

namespace ombrix::json::detail {

namespace {

// Words for the "found" half of a type mismatch message. The three number kinds share one name,
// since how the number is stored means nothing to whoever wrote the JSON.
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

// Raises dataCorrupted rather than typeMismatch: the value has the right kind and only its size is
// wrong.
[[noreturn]] void raiseOutOfRange(const std::string& what) {
  raiseDecodingFailure(DecoderErrc::dataCorrupted, what + " does not fit the member's type");
}

// A number as the encoder writes it: 1e+300, not three hundred digits.
std::string numberText(double value) {
  char text[maxNumberLength];
  return {text, static_cast<std::size_t>(formatShortest(value, text) - text)};
}

// The view points into the storage of `json`, so it must not outlive that value or a change to it.
// readText makes a copy for this reason.
std::string_view textOf(const boost::json::value& json) {
  const boost::json::string* text = json.if_string();
  if (text == nullptr) raiseTypeMismatch("text", json);
  return {text->data(), text->size()};
}

// An integral double as a signed magnitude; anything else is not an integer.
double integralDouble(const boost::json::value& json) {
  // The callers have already established that the value is a double; get_double does no conversion
  // from the integer kinds.
  const double value = json.get_double();
  // The finite check is needed because trunc leaves an infinity unchanged, so it would pass for an
  // integer.
  if (!std::isfinite(value) || std::trunc(value) != value) {
    raiseDecodingFailure(DecoderErrc::dataCorrupted, "number is not an integer");
  }
  return value;
}

// The result is signed char, not char, because plain char may be unsigned and could not carry the
// -1. '=' also gives -1, so padding in any place where a digit is due is rejected.
constexpr signed char base64Digit(char c) noexcept {
  if (c >= 'A' && c <= 'Z') return static_cast<signed char>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<signed char>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<signed char>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Accepts both letter cases; -1 marks anything else, and the caller must test for it before
// combining digits.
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

// Must not return: readDouble and readBool end with this call and have no value to give after it.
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

// The sign is tested before the cast, as -1 cast to unsigned would become the largest value and
// could pass a 64-bit max.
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
  // The literal is 2^64. The order of the tests matters: casting a double outside the range of
  // uint64 is undefined, so the first two must rule that out before the third casts.
  if (value < 0 || value >= 18446744073709551616.0 || static_cast<std::uint64_t>(value) > max) {
    raiseOutOfRange(numberText(value));
  }
  return static_cast<std::uint64_t>(value);
}

// Integers beyond 2^53 may be rounded to a neighbouring double; this is accepted and not reported.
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
  // A number too large for a float, such as 1e39, has become infinite by now and is refused
  // instead of being stored as infinity.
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
  // For 725846400.123 the significand is 725846400123 and the exponent -3, so the scale is 6 and
  // the result 725846400123000000.
  const int scale = exponent + 9;  // nanoseconds = significand * 10^scale
  std::uint64_t nanoseconds = significand;
  if (scale >= 0) {
    // The multiplication has no overflow check. It relies on the callers having limited the date,
    // which keeps the product within 64 bits.
    for (int k = 0; k < scale; ++k) nanoseconds *= 10;
  } else if (scale < -19) {
    // A divisor of 10^20 would not fit in 64 bits, and a significand of at most 17 digits divided
    // by it rounds to zero anyway.
    nanoseconds = 0;
  } else {
    std::uint64_t divisor = 1;
    for (int k = 0; k < -scale; ++k) divisor *= 10;
    // Adding half the divisor rounds halves up. For 1.5 ns, significand 15 and scale -1, this is
    // (15 + 5) / 10 = 2. The sign is applied afterwards, so -1.5 ns becomes -2.
    nanoseconds = (significand + divisor / 2) / divisor;
  }
  const auto magnitude = static_cast<std::int64_t>(nanoseconds);
  return negative ? -magnitude : magnitude;
}

// On a clock coarser than nanoseconds, round takes the nearest tick and a tie goes to the even
// one: with microseconds, 1500 ns and 2500 ns both become 2.
Date dateOfNanoseconds(std::int64_t sinceReference) {
  return Date{} + referenceDateSinceUnixEpoch +
         std::chrono::round<Date::duration>(std::chrono::nanoseconds(sinceReference));
}

// The date `sinceEpoch` ns after 1970, rounded to the clock's ticks: without rounding when the
// clock counts nanoseconds, since rounding steps past the ends of the clock's range.
Date dateOfNanosecondsSince1970(std::int64_t sinceEpoch) {
  const std::chrono::nanoseconds time(sinceEpoch);
  if constexpr (std::same_as<Date::duration, std::chrono::nanoseconds>) {
    return Date(time);
  } else {
    return Date(std::chrono::round<Date::duration>(time));
  }
}

}  // namespace

namespace {

// Stands for ±significand × 10^exponent, with the sign kept apart so that the digits can use the
// full unsigned range.
struct Decimal {
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;
};

// The shortest text [-]digits[.digits][e±exponent] of `value` as a significand and an exponent.
Decimal shortestDecimal(double value) {
  char text[maxNumberLength];
  const std::string_view decimal(text,
                                 static_cast<std::size_t>(formatShortest(value, text) - text));
  Decimal result{decimal.front() == '-'};
  std::size_t i = result.negative ? 1 : 0;
  // Each digit after the point lowers the exponent by one, so -1.25e-7 gives 125 with exponent -2
  // here, and -9 once the written exponent is added.
  for (bool fraction = false; i < decimal.size() && decimal[i] != 'e'; ++i) {
    if (decimal[i] == '.') {
      fraction = true;
      continue;
    }
    result.significand = result.significand * 10 + static_cast<std::uint64_t>(decimal[i] - '0');
    if (fraction) --result.exponent;
  }
  if (i < decimal.size()) {
    int written = 0;
    // from_chars accepts a minus sign but not a plus, so a '+' after the 'e' has to be skipped by
    // hand.
    std::from_chars(decimal.data() + i + (decimal[i + 1] == '+' ? 2 : 1),
                    decimal.data() + decimal.size(), written);
    result.exponent += written;
  }
  return result;
}

[[noreturn]] void raiseDateOutOfRange(std::string_view date) {
  raiseDecodingFailure(
      DecoderErrc::dataCorrupted,
      "date " + std::string(date) + " is outside the clock's range (the years 1677 to 2262)");
}

}  // namespace

// A date is read as the decimal the encoder writes for its seconds, not as the binary double:
// 725846400.123 is 725846400 s and 123 ms exactly, so dates with up to about sixteen digits
// (microseconds in this century) come back exactly as they were encoded.
Date dateFromSeconds(double seconds) {
  // Written as a negation so that NaN, for which both comparisons are false, is refused too.
  if (!(seconds >= earliestSeconds && seconds <= latestSeconds)) {
    raiseDateOutOfRange(numberText(seconds) + " s");
  }
  const Decimal decimal = shortestDecimal(seconds);
  return dateOfNanoseconds(
      nanosecondsOfDecimal(decimal.negative, decimal.significand, decimal.exponent));
}

Date dateFromUnixTime(double value, DateStrategy strategy) {
  const bool milliseconds = strategy == DateStrategy::millisecondsSince1970;
  // Dividing by 1000 may round, so this value serves only for the range check. The date itself is
  // taken from the digits of `value`.
  const double sinceReference = (milliseconds ? value / 1000 : value) -
                                static_cast<double>(referenceDateSinceUnixEpoch.count());
  if (!(sinceReference >= earliestSeconds && sinceReference <= latestSeconds)) {
    raiseDateOutOfRange(numberText(value) + (milliseconds ? " ms" : " s") + " since 1970");
  }
  Decimal decimal = shortestDecimal(value);
  // Milliseconds become seconds by moving the decimal point, which is exact: 1500 ms ends as
  // 1500000000 ns.
  if (milliseconds) decimal.exponent -= 3;
  return dateOfNanosecondsSince1970(
      nanosecondsOfDecimal(decimal.negative, decimal.significand, decimal.exponent));
}

Date dateFromISO8601(std::string_view text) {
  const auto notADate = [&] {
    raiseDecodingFailure(DecoderErrc::dataCorrupted,
                         "\"" + std::string(text) + "\" is not an ISO 8601 date");
  };
  // The position of the next unread character. `digits`, `take` and the fraction loop all advance
  // it, so the calls below must stay in the order of the text.
  std::size_t at = 0;
  const auto isDigitAt = [&](std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };
  // Reads exactly `count` digits, so a month written as "1" instead of "01" fails.
  const auto digits = [&](int count) {
    int value = 0;
    for (int k = 0; k < count; ++k, ++at) {
      if (!isDigitAt(at)) notADate();
      value = value * 10 + (text[at] - '0');
    }
    return value;
  };
  const auto take = [&](std::string_view oneOf) {
    if (at >= text.size() || oneOf.find(text[at]) == std::string_view::npos) notADate();
    return text[at++];
  };
  const int year = digits(4);
  take("-");
  const int month = digits(2);
  take("-");
  const int day = digits(2);
  take("Tt");
  const int hour = digits(2);
  take(":");
  const int minute = digits(2);
  take(":");
  const int second = digits(2);
  // The fraction to nanoseconds, rounded half up by the digit after them.
  std::int64_t nanoseconds = 0;
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    ++at;
    if (!isDigitAt(at)) notADate();
    int count = 0;
    bool roundUp = false;
    // Nine digits are kept and the tenth decides the rounding; later ones are consumed but
    // ignored. ".1234567895" gives 123456790.
    for (; isDigitAt(at); ++at, ++count) {
      if (count < 9) nanoseconds = nanoseconds * 10 + (text[at] - '0');
      if (count == 9) roundUp = text[at] >= '5';
    }
    // Pads a short fraction to nine digits, so ".5" is 500000000 ns.
    for (; count < 9; ++count) nanoseconds *= 10;
    // This may reach a full 1000000000, as for ".9999999996". It needs no carry here, because the
    // nanoseconds are added to the total below.
    nanoseconds += roundUp ? 1 : 0;
  }
  std::int64_t offsetSeconds = 0;
  // `take` has moved past the character it accepted, so text[at - 1] is that same character.
  if (take("Zz+-") != 'Z' && text[at - 1] != 'z') {
    const bool behind = text[at - 1] == '-';
    const int offsetHours = digits(2);
    if (at < text.size() && text[at] == ':') ++at;
    const int offsetMinutes = at < text.size() ? digits(2) : 0;
    if (offsetHours > 23 || offsetMinutes > 59) notADate();
    // Subtracted from the local time later: 12:00 at +02:00 is 10:00 UTC, and an offset behind UTC
    // moves the time forward.
    offsetSeconds = (behind ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
  }
  // Building the date checks nothing; ok() below refuses days such as 30 February.
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // Also refuses text left over after the offset, and a leap second written as 60.
  if (at != text.size() || !date.ok() || hour > 23 || minute > 59 || second > 59) notADate();
  const std::int64_t seconds =
      std::int64_t{std::chrono::sys_days(date).time_since_epoch().count()} * 86400 + hour * 3600 +
      minute * 60 + second - offsetSeconds;
  // Four-digit years reach far past the clock: the end of year 9999 is about 2.5e20 ns, which
  // overflows 64 bits. The wider type lets the range be tested before narrowing.
  __extension__ using Wide = __int128;
  const Wide sinceEpoch = Wide{seconds} * 1'000'000'000 + nanoseconds;
  if (sinceEpoch < std::numeric_limits<std::int64_t>::min() ||
      sinceEpoch > std::numeric_limits<std::int64_t>::max()) {
    raiseDateOutOfRange("\"" + std::string(text) + "\"");
  }
  return dateOfNanosecondsSince1970(static_cast<std::int64_t>(sinceEpoch));
}

// Gives nullopt instead of raising, which leaves the error to the caller.
std::optional<Date> dateFromDecimal(bool negative, std::uint64_t significand, int exponent) {
  // Compared exactly: significand × 10^exponent against the range's ends, whole numbers of
  // seconds (no decimal of 15 digits lies closer to them than a double's spacing there).
  __extension__ using Wide = unsigned __int128;
  const std::uint64_t limit =
      static_cast<std::uint64_t>(negative ? -earliestSeconds : latestSeconds);
  bool inRange = true;
  // A zero significand skips the checks: it is the reference date itself, whatever the exponent.
  if (significand != 0 && exponent >= 0) {
    Wide value = significand;
    // Stops at the first value beyond the limit, so a huge exponent neither runs long nor
    // overflows. 83 × 10^8 passes 8200000000 on the last step and is refused.
    for (int k = 0; k < exponent && inRange; ++k) {
      value *= 10;
      inRange = value <= limit;
    }
    // With exponent 0 the loop never runs, so the significand itself is compared here.
    inRange = inRange && value <= limit;
  } else if (significand != 0 && exponent > -30) {
    Wide bound = limit;
    for (int k = 0; k < -exponent; ++k) bound *= 10;
    inRange = significand <= bound;
  }
  if (!inRange) return std::nullopt;
  return dateOfNanoseconds(nanosecondsOfDecimal(negative, significand, exponent));
}

// The strategy decides which kind is expected: iso8601 needs text and the others a number, and the
// other kind raises a type mismatch.
Date readDate(const boost::json::value& json, DateStrategy strategy) {
  switch (strategy) {
    case DateStrategy::secondsSince1970:
    case DateStrategy::millisecondsSince1970: return dateFromUnixTime(readDouble(json), strategy);
    case DateStrategy::iso8601: return dateFromISO8601(textOf(json));
    case DateStrategy::secondsSinceReferenceDate: break;
  }
  return dateFromSeconds(readDouble(json));
}

Data readData(const boost::json::value& json) { return dataFromBase64(textOf(json)); }

// Takes padded Base64 in the standard alphabet, with no line breaks or spaces. Empty text gives an
// empty buffer.
Data dataFromBase64(std::string_view text) {
  if (text.size() % 4 != 0) {
    raiseDecodingFailure(DecoderErrc::dataCorrupted, "invalid Base64 length");
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding counts only in the last group of four. An '=' anywhere else is left to base64Digit,
    // which refuses it.
    const std::size_t padding =
        last ? (text[i + 3] == '=' ? 1 : 0) + (text[i + 2] == '=' && text[i + 3] == '=' ? 1 : 0)
             : 0;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4 - padding; ++k) {
      const signed char digit = base64Digit(text[i + k]);
      if (digit < 0) raiseDecodingFailure(DecoderErrc::dataCorrupted, "invalid Base64 text");
      // The first digit lands in the top six of 24 bits. "TWE=" has digits 19, 22 and 4, which
      // make 5071104; its upper two bytes are 77 and 97, and the padding drops the third.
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
  // This check keeps every index below in bounds: 16 bytes of two digits and four dashes are
  // exactly 36 characters.
  if (text.size() != 36) invalid();
  std::size_t position = 0;
  for (std::uint8_t& byte : uuid) {
    // Each dash falls just before a new byte, as the groups hold an even number of digits, so
    // testing once per byte finds all four.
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

// Has no value to return; it only makes sure that null is what stands there.
void readNull(const boost::json::value& json) {
  if (!json.is_null()) raiseTypeMismatch("null", json);
}

}  // namespace ombrix::json::detail
