// The encoder's text handling and numbers against independent references:
//   - UTF-8 validity as Boost.JSON's parser judges it (a different implementation);
//   - valid text parses back from the encoder's output unchanged, as a value and as a key,
//     and the dictionary holds the same text; invalid text fails with invalidText at the
//     first bad byte, both in the encoder and in the dictionary builder;
//   - the first eight bytes as a double: std::to_chars' shortest form, read back bit for bit.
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

#include "ombrix/json/detail/text_rules.hpp"
#include "ombrix/json/detail/value_writers.hpp"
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

void checkText(std::string_view text) {
  const std::size_t invalid = ombrix::json::detail::findInvalidUTF8(text);
  check(invalid == ombrix::detail::firstInvalidUTF8(text),
        "fast and plain UTF-8 checks differ");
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
  check(ombrix::json::toValue(asValue).as_object().at("k").as_string() == text, "dictionary text changed");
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
  char expected[64];
  const char* end = std::to_chars(expected, expected + sizeof expected, value).ptr;
  check(written == std::string_view(expected, static_cast<std::size_t>(end - expected)),
        "not std::to_chars' shortest form");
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
