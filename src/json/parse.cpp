// Boost.JSON's tokenizer with a handler of our own: numbers are converted from their text with
// std::from_chars (correctly rounded) instead of Boost.JSON's faster approximation.
#include "ombrix/json/parse.hpp"

#include <algorithm>
#include <string>

#include <boost/json/basic_parser_impl.hpp>

#include "json/syntax_diagnosis.hpp"
#include "json/value_stack_handler.hpp"
#include "ombrix/detail/utf8.hpp"
#include "ombrix/json/detail/tokenizer.hpp"

namespace ombrix::json {

namespace {

using boost::json::error_code;
using boost::json::string_view;

// Parsing makes one pass through Boost.JSON's tokenizer, whose events build the value on the
// handler's stack, and the text is read again only to explain a failure. Pieces of a number go to
// number_ until an end event converts the token and pushes it, or stops the tokenizer with an
// error. parse() then checks the handler's range flag, the error code and the consumed length, in
// that order, before it releases the value. Failures leave as ParseError, with a position from
// locate() where one is known.
class RoundingHandler : public detail::ValueStackHandler {
 public:
  bool on_number_part(string_view s, error_code&) {
    number_.part(s);
    return true;
  }
  bool on_int64(std::int64_t i, string_view s, error_code&) {
    // An int64 has no negative zero, so -0 is pushed as a double to keep its sign.
    if (number_.endIntegerIsNegativeZero(i, s)) {
      stack_.push_double(-0.0);
    } else {
      stack_.push_int64(i);
    }
    return true;
  }
  bool on_uint64(std::uint64_t u, string_view, error_code&) {
    number_.endInteger();
    stack_.push_uint64(u);
    return true;
  }
  bool on_double(double approximation, string_view s, error_code& ec) {
    double value = 0;
    switch (number_.endDouble(approximation, s, value)) {
      case detail::NumberTokens::Conversion::exact: break;
      case detail::NumberTokens::Conversion::outOfRange:
        outOfRange_ = true;
        // This code only makes the tokenizer stop. The flag set above is what tells parse() the
        // real cause.
        ec = boost::json::error::exception;
        return false;
      case detail::NumberTokens::Conversion::malformed:
        ec = boost::json::error::syntax;
        return false;
    }
    stack_.push_double(value);
    return true;
  }
  [[nodiscard]] bool outOfRange() const noexcept { return outOfRange_; }

 private:
  detail::NumberTokens number_;
  bool outOfRange_ = false;
};

bool isNumberByte(char c) noexcept {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// A number out of range: named at its start, with its text (the first digits of a long one).
[[noreturn]] void raiseNumberOutOfRange(std::string_view text, std::size_t stop) {
  // The stop may lie inside the number or just past it, so the scan goes back first and then
  // forward. For [1e999] stopped at offset 6, start becomes 1 and end 6, which gives 1e999.
  std::size_t start = std::min(stop, text.size());
  while (start > 0 && isNumberByte(text[start - 1])) --start;
  std::size_t end = start;
  while (end < text.size() && isNumberByte(text[end])) ++end;
  constexpr std::size_t shownBytes = 40;
  std::string reason = "number out of range: ";
  reason += text.substr(start, std::min(end - start, shownBytes));
  if (end - start > shownBytes) reason += "...";
  throw ParseError(ParseErrc::numberOutOfRange, locate(text, start), std::move(reason));
}

// The tokenizer stopped at text[stop] with `ec` (or with no error before the end of the text).
[[noreturn]] void raiseParseFailure(std::string_view text, std::size_t stop, error_code ec) {
  // The tokenizer can raise this itself, without on_double having set the flag.
  if (ec == boost::json::error::exponent_overflow) raiseNumberOutOfRange(text, stop);
  if (ec == boost::json::error::too_deep) {
    throw ParseError(ParseErrc::nestingTooDeep, locate(text, stop),
                     "nesting is deeper than " + std::to_string(maxParseDepth) + " levels");
  }
  if (auto diagnosis = detail::diagnoseSyntaxError(text, stop)) {
    throw ParseError(diagnosis->code, locate(text, diagnosis->offset),
                     std::move(diagnosis->reason));
  }
  // Not reached for any text the tokenizer rejects as we know it; its own words otherwise.
  throw ParseError(ParseErrc::syntaxError, locate(text, stop),
                   ec ? ec.message() : "extra data after the JSON value");
}

}  // namespace

boost::json::value parse(std::string_view text) {
  boost::json::basic_parser<RoundingHandler> parser(detail::tokenizerOptions());
  error_code ec;
  // The false says that no more input follows, so a text that breaks off is an error instead of a
  // pause.
  const std::size_t consumed = parser.write_some(false, text.data(), text.size(), ec);
  // This comes before the check of ec, which is set here too but holds only the generic code from
  // on_double.
  if (parser.handler().outOfRange()) raiseNumberOutOfRange(text, consumed);
  // Extra data after a complete value may leave ec clear, and then only the short count shows it.
  if (ec || consumed < text.size()) raiseParseFailure(text, consumed, ec);
  return parser.handler().release();
}

TextLocation locate(std::string_view text, std::size_t offset) noexcept {
  TextLocation location;
  location.offset = std::min(offset, text.size());
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < location.offset; ++i) {
    if (text[i] == '\n') {
      ++location.line;
      lineStart = i + 1;
    }
  }
  for (std::size_t i = lineStart; i < location.offset; ++location.column) {
    // Columns count characters, not bytes. An invalid byte has length 0 and counts as one column,
    // without which the loop would never advance.
    i += std::max<std::size_t>(ombrix::detail::utf8SequenceLength(text, i), 1);
  }
  return location;
}

std::string lineAndColumn(const TextLocation& location) {
  return "line " + std::to_string(location.line) + ", column " + std::to_string(location.column);
}

boost::json::value parseObjectOrArray(std::string_view text) {
  // The whole text is parsed first, so a syntax error is reported ahead of a wrong top level.
  boost::json::value value = parse(text);
  requireObjectOrArray(value);
  return value;
}

void requireObjectOrArray(const boost::json::value& value) {
  if (value.is_object() || value.is_array()) return;
  // A parsed value no longer knows its place in the text, so this error has no location.
  throw ParseError(ParseErrc::notObjectOrArray, "the top level is neither an object nor an array");
}

}  // namespace ombrix::json
