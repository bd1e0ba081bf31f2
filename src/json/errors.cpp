#include <charconv>
#include <string>

#include "ombrix/json/decoder_error.hpp"
#include "ombrix/json/detail/coding_path_error.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/text_rules.hpp"
#include "ombrix/json/encoder_error.hpp"
#include "ombrix/json/parse.hpp"

namespace ombrix {

namespace {

class NamedCategory : public std::error_category {
 public:
  using Messages = std::string (*)(int);
  constexpr NamedCategory(const char* name, Messages messages) noexcept
      : name_(name), messages_(messages) {}
  [[nodiscard]] const char* name() const noexcept override { return name_; }
  [[nodiscard]] std::string message(int code) const override { return messages_(code); }

 private:
  const char* name_;
  Messages messages_;
};

}  // namespace

namespace json {

const std::error_category& encoderCategory() noexcept {
  static const NamedCategory category("JSONEncoder", [](int code) -> std::string {
    switch (static_cast<EncoderErrc>(code)) {
      case EncoderErrc::invalidValue:
        return "invalid value";
      case EncoderErrc::invalidText:
        return "text is not valid UTF-8";
    }
    return "unknown encoder error";
  });
  return category;
}

const std::error_category& decoderCategory() noexcept {
  static const NamedCategory category("JSONDecoder", [](int code) -> std::string {
    switch (static_cast<DecoderErrc>(code)) {
      case DecoderErrc::typeMismatch:
        return "type mismatch";
      case DecoderErrc::keyNotFound:
        return "key not found";
      case DecoderErrc::valueNotFound:
        return "value not found";
      case DecoderErrc::dataCorrupted:
        return "data corrupted";
    }
    return "unknown decoder error";
  });
  return category;
}

const std::error_category& parserCategory() noexcept {
  static const NamedCategory category("JSONParser", [](int code) -> std::string {
    switch (static_cast<ParseErrc>(code)) {
      case ParseErrc::syntaxError:
        return "syntax error";
      case ParseErrc::notObjectOrArray:
        return "the top level is neither an object nor an array";
      case ParseErrc::numberOutOfRange:
        return "number out of range";
    }
    return "unknown parser error";
  });
  return category;
}

ParseError::ParseError(ParseErrc code, std::string reason)
    : SystemErrorWithMessage(code, "JSON parsing failed: " + reason) {}

ParseError::ParseError(ParseErrc code, std::size_t offset, std::string reason)
    : SystemErrorWithMessage(
          code, "JSON parsing failed at offset " + std::to_string(offset) + ": " + reason) {}

namespace detail {

namespace {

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

CodingPathError::CodingPathError(std::error_code code, std::string_view action,
                                 std::string codingPath, std::string reason)
    : SystemErrorWithMessage(code, codingPathMessage(action, codingPath, reason)),
      parts_(std::make_shared<const Parts>(Parts{std::move(codingPath), std::move(reason)})) {}

void CodingPath::prependKey(std::string_view key) {
  // A key that is not valid UTF-8 (the very reason of some failures) is shown with its bad
  // bytes as \xNN, so that the message itself stays valid text.
  std::string printable;
  printable.reserve(key.size());
  for (std::size_t i = 0; i < key.size();) {
    const std::size_t length = utf8SequenceLength(key, i);
    if (length == 0) {
      constexpr std::string_view hex = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(key[i++]);
      printable += "\\x";
      printable += hex[byte >> 4];
      printable += hex[byte & 0xF];
    } else {
      printable.append(key.substr(i, length));
      i += length;
    }
  }
  prepend(printable);
}

void CodingPath::prependIndex(std::size_t index) {
  std::string segment = "[";  // built piecewise: g++ 12 -O3 warns falsely on "[" + ... + "]"
  segment += std::to_string(index);
  segment += ']';
  prepend(segment);
}

void CodingPath::prepend(std::string_view segment) {
  // A key follows its parent after a dot; an index follows directly: items[3].price.
  std::string joined(segment);
  if (!text_.empty() && text_.front() != '[') joined += '.';
  joined += text_;
  text_ = std::move(joined);
}

void raiseEncodingFailure(EncoderErrc code, std::string reason) {
  throw EncodingFailure{code, std::move(reason), {}};
}

void raiseNonFiniteNumber(double value) {
  const char* name = value != value ? "nan" : value > 0 ? "inf" : "-inf";
  raiseEncodingFailure(EncoderErrc::invalidValue,
                       std::string("number is not finite (") + name + ")");
}

void raiseInvalidText(std::size_t offset) {
  raiseEncodingFailure(EncoderErrc::invalidText,
                       "text is not valid UTF-8 (byte " + std::to_string(offset) + ")");
}

}  // namespace detail

}  // namespace json

}  // namespace ombrix
