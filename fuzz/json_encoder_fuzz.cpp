// The encoder's text handling and numbers against independent references:
//   - UTF-8 validity as Boost.JSON's parser judges it (a different implementation);
//   - valid text parses back from the encoder's output unchanged, as a value and as a key,
//     and the dictionary holds the same text; invalid text fails with invalidText at the
//     first bad byte, both in the encoder and in the dictionary builder;
//   - the first eight bytes as a double: std::to_chars' shortest digits in ECMAScript's layout
//     (a plain reference below), read back bit for bit.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/parse.hpp>

#include "ombrix/detail/utf8.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/encoder_error.hpp"
#include "ombrix/json/parse.hpp"
#include "ombrix/json/to_value.hpp"

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "json_encoder_fuzz: %s\n", what);
    std::abort();
  }
}

// Whether Boost.JSON's own parser accepts the bytes as the content of a string (only the
// characters JSON requires escaped are escaped; the rest, bad bytes included, stay raw).
bool boostAcceptsAsText(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '"' || c == '\\') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      json += escape;
    } else {
      json += c;
    }
  }
  json += '"';
  boost::json::error_code ec;
  const boost::json::value parsed = boost::json::parse(json, ec);
  if (!ec) check(parsed.as_string() == text, "Boost.JSON read other text than it was given");
  return !ec;
}

template <class Encode>
void expectInvalidText(Encode encode, std::size_t offset) {
  try {
    encode();
    check(false, "invalid UTF-8 was encoded");
  } catch (const ombrix::json::EncoderError& error) {
    check(error.code() == ombrix::json::EncoderErrc::invalidText, "wrong error code for bad text");
    check(error.reason() == "text is not valid UTF-8 (byte " + std::to_string(offset) + ")",
          "wrong offset of the bad byte");
  }
}

// The first invalid byte found one sequence at a time, without the word-at-a-time skip.
std::size_t firstInvalidBytewise(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = ombrix::detail::utf8SequenceLength(text, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

void checkText(std::string_view text) {
  const std::size_t invalid = ombrix::detail::firstInvalidUTF8(text);
  check(invalid == firstInvalidBytewise(text), "word-wise and bytewise UTF-8 checks differ");
  const bool valid = invalid == std::string_view::npos;
  check(valid == boostAcceptsAsText(text), "UTF-8 validity differs from Boost.JSON's");

  const std::string owned(text);
  const std::map<std::string, std::string> asValue{{"k", owned}};
  const std::map<std::string, std::int64_t> asKey{{owned, 1}};
  if (!valid) {
    expectInvalidText([&] { (void)ombrix::json::encode(owned); }, invalid);
    expectInvalidText([&] { (void)ombrix::json::encode(asKey, {.prettyPrinted = true}); }, invalid);
    expectInvalidText([&] { (void)ombrix::json::toValue(asValue).as_object(); }, invalid);
    return;
  }
  check(ombrix::json::parse(ombrix::json::encode(owned)).as_string() == text, "text changed");
  const boost::json::value key =
      boost::json::parse(ombrix::json::encode(asKey, {.sortedKeys = true}));
  check(key.as_object().begin()->key() == text, "key changed");
  check(ombrix::json::toValue(asValue).as_object().at("k").as_string() == text,
        "dictionary text changed");
}

// ECMAScript's Number::toString from the digits and exponent of std::to_chars' shortest
// scientific form, one rule at a time as the standard states them.
std::string ecmaScript(double value) {
  char scientific[64];
  const char* end = std::to_chars(scientific, scientific + sizeof scientific, value,
                                  std::chars_format::scientific)
                        .ptr;
  std::string text(scientific, static_cast<std::size_t>(end - scientific));
  std::string sign;
  if (text.front() == '-') {
    sign = "-";
    text.erase(0, 1);
  }
  const std::size_t e = text.find('e');
  std::string digits = text.substr(0, e);
  if (digits.size() > 1) digits.erase(1, 1);  // the point
  const int k = static_cast<int>(digits.size());
  const int n = std::stoi(text.substr(e + 1)) + 1;
  if (digits == "0") return sign + "0";
  if (k <= n && n <= 21) return sign + digits + std::string(static_cast<std::size_t>(n - k), '0');
  if (0 < n && n <= 21) return sign + digits.substr(0, n) + "." + digits.substr(n);
  if (-6 < n && n <= 0)
    return sign + "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  std::string mantissa = digits.substr(0, 1);
  if (k > 1) mantissa += "." + digits.substr(1);
  return sign + mantissa + "e" + (n - 1 < 0 ? "-" : "+") + std::to_string(std::abs(n - 1));
}

void checkNumber(double value) {
  if (!std::isfinite(value)) {
    try {
      (void)ombrix::json::encode(value);
      check(false, "a non-finite number was encoded");
    } catch (const ombrix::json::EncoderError& error) {
      check(error.code() == ombrix::json::EncoderErrc::invalidValue, "wrong error for non-finite");
    }
    return;
  }
  const std::string written = ombrix::json::encode(value);
  check(written == ecmaScript(value), "not the shortest digits in ECMAScript's layout");
  const boost::json::value read = ombrix::json::parse("[" + written + "]").as_array().at(0);
  const double back = read.is_double()  ? read.get_double()
                      : read.is_int64() ? static_cast<double>(read.get_int64())
                                        : static_cast<double>(read.get_uint64());
  // -0 reads back as the integer 0, as it does with any JSON parser.
  check(std::bit_cast<std::uint64_t>(back) == std::bit_cast<std::uint64_t>(value) ||
            (value == 0 && back == 0),
        "number did not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkText(text);
  if (size >= 8) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, 8);
    checkNumber(std::bit_cast<double>(bits));
  }
  return 0;
}
