#include <algorithm>
#include <charconv>
#include <string>

#include "ombrix/detail/hex.hpp"
#include "ombrix/detail/named_error_category.hpp"
#include "ombrix/detail/utf8.hpp"
#include "ombrix/json/decoder_error.hpp"
#include "ombrix/json/detail/coding_path_error.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/encoder_error.hpp"
#include "ombrix/json/parse.hpp"

namespace ombrix {

using detail::NamedErrorCategory;

namespace json {

const std::error_category& encoderCategory() noexcept {
  static const NamedErrorCategory category("JSONEncoder", [](int code) -> std::string {
    switch (static_cast<EncoderErrc>(code)) {
      case EncoderErrc::invalidValue: return "invalid value";
      case EncoderErrc::invalidText: return "text is not valid UTF-8";
    }
    return "unknown encoder error";
  });
  return category;
}

const std::error_category& decoderCategory() noexcept {
  static const NamedErrorCategory category("JSONDecoder", [](int code) -> std::string {
    switch (static_cast<DecoderErrc>(code)) {
      case DecoderErrc::typeMismatch: return "type mismatch";
      case DecoderErrc::keyNotFound: return "key not found";
      case DecoderErrc::valueNotFound: return "value not found";
      case DecoderErrc::dataCorrupted: return "data corrupted";
    }
    return "unknown decoder error";
  });
  return category;
}

const std::error_category& parserCategory() noexcept {
  static const NamedErrorCategory category("JSONParser", [](int code) -> std::string {
    switch (static_cast<ParseErrc>(code)) {
      case ParseErrc::syntaxError: return "syntax error";
      case ParseErrc::notObjectOrArray: return "the top level is neither an object nor an array";
      case ParseErrc::numberOutOfRange: return "number out of range";
      case ParseErrc::invalidUTF8: return "text is not valid UTF-8";
      case ParseErrc::nestingTooDeep: return "nesting too deep";
    }
    return "unknown parser error";
  });
  return category;
}

ParseError::ParseError(ParseErrc code, std::string reason)
    : SystemErrorWithMessage(code, "JSON parsing failed: " + reason) {}

ParseError::ParseError(ParseErrc code, TextLocation location, std::string reason)
    : SystemErrorWithMessage(code,
                             "JSON parsing failed at " + lineAndColumn(location) + ": " + reason),
      location_(location) {}

namespace detail {

namespace {

// With action "encoding", path "items[3].price" and reason "bad value" this gives "encoding failed
// at items[3].price: bad value". An empty path, meaning the top-level value, drops the " at "
// part.
std::string codingPathMessage(std::string_view action, const std::string& codingPath,
                              const std::string& reason) {
  std::string message(action);
  message += " failed";
  if (!codingPath.empty()) {
    message += " at ";
    message += codingPath;
  }
  message += ": ";
  message += reason;
  return message;
}

}  // namespace

// The base class is initialised first and its message only reads the two strings, so they may be
// moved into parts_ afterwards. Sharing the parts through a pointer lets copies of the exception,
// which must not throw, avoid copying strings.
CodingPathError::CodingPathError(std::error_code code, std::string_view action,
                                 std::string codingPath, std::string reason)
    : SystemErrorWithMessage(code, codingPathMessage(action, codingPath, reason)),
      parts_(std::make_shared<const Parts>(Parts{std::move(codingPath), std::move(reason)})) {}

namespace {

bool needsQuotes(char c) noexcept {
  return c == '.' || c == '[' || c == ']' || c == '"' || c == '\\' ||
         static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

}  // namespace

void CodingPath::prependKey(std::string_view key) {
  // A key stands as it is where it cannot be misread: totals.net. Otherwise it is quoted, in
  // brackets, with '"' and '\' escaped and control characters written \n, \t or \u00XX:
  // totals["a.b"], totals[""], totals["say \"hi\""]. Bytes that are not UTF-8 (the very reason
  // of some failures) are shown as \xNN in either form, so that the message stays valid text;
  // since a key with a '\' of its own is always quoted, a \x in a bare key is such a byte.
  const bool quoted = key.empty() || std::any_of(key.begin(), key.end(), needsQuotes);
  std::string segment;
  segment.reserve(key.size() + 4);
  if (quoted) segment += "[\"";
  for (std::size_t i = 0; i < key.size();) {
    const auto byte = static_cast<unsigned char>(key[i]);
    const std::size_t length = ombrix::detail::utf8SequenceLength(key, i);
    if (length == 0) {
      segment += "\\x";
      ombrix::detail::appendHexByte(segment, byte);
    } else if (key[i] == '"' || key[i] == '\\') {  // these and the control characters: quoted
      segment += '\\';
      segment += key[i];
    } else if (key[i] == '\n') {
      segment += "\\n";
    } else if (key[i] == '\t') {
      segment += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      segment += "\\u00";
      ombrix::detail::appendHexByte(segment, byte);
    } else {
      segment.append(key.substr(i, length));
    }
    i += std::max<std::size_t>(length, 1);
  }
  if (quoted) segment += "\"]";
  prepend(segment);
}

void CodingPath::prependIndex(std::size_t index) {
  std::string segment = "[";  // built piecewise: g++ 12 -O3 warns falsely on "[" + ... + "]"
  segment += std::to_string(index);
  segment += ']';
  prepend(segment);
}

// Segments are added from the inside out: "price", then index 3 gives "[3].price", then key
// "items" gives "items[3].price".
void CodingPath::prepend(std::string_view segment) {
  // A key follows its parent after a dot; an index follows directly: items[3].price.
  std::string joined(segment);
  // The dot depends on what follows the new segment, not on the segment itself. The innermost
  // segment has nothing after it and gets none.
  if (!text_.empty() && text_.front() != '[') joined += '.';
  joined += text_;
  text_ = std::move(joined);
}

void raiseEncodingFailure(EncoderErrc code, std::string reason) {
  throw EncodingFailure{code, std::move(reason), {}};
}

// Expects a value already known to be NaN or infinite, as a positive finite one would be named
// "inf". NaN is the only value that differs from itself, so that test comes first and covers NaN
// of either sign.
void raiseNonFiniteNumber(double value) {
  const char* name = value != value ? "nan" : value > 0 ? "inf" : "-inf";
  raiseEncodingFailure(EncoderErrc::invalidValue,
                       std::string("number is not finite (") + name + ")");
}

// The offset counts bytes from the start of the text, not characters, and points at the first byte
// of the sequence that was refused.
void raiseInvalidText(std::size_t offset) {
  raiseEncodingFailure(EncoderErrc::invalidText,
                       "text is not valid UTF-8 (byte " + std::to_string(offset) + ")");
}

}  // namespace detail

}  // namespace json

}  // namespace ombrix
