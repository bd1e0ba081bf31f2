// A second, slow reading of a text that the tokenizer rejected, only to say why: it follows the
// JSON grammar up to the rejected byte and names what the grammar wanted there.
#include "json/syntax_diagnosis.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/detail/hex.hpp"
#include "ombrix/detail/utf8.hpp"

namespace ombrix::json::detail {

namespace {

using ombrix::detail::utf8SequenceLength;

using ombrix::detail::appendHexByte;
using ombrix::detail::hexDigitValue;

bool isHex(char c) noexcept { return hexDigitValue(c) >= 0; }

unsigned hexValue(char c) noexcept { return static_cast<unsigned>(hexDigitValue(c)); }

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

bool isWhitespace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool startsValue(char c) noexcept {
  return c == '{' || c == '[' || c == '"' || c == '-' || isDigit(c) || c == 't' || c == 'f' ||
         c == 'n';
}

std::string codeUnitEscape(unsigned unit) {
  std::string text = "\\u";
  appendHexByte(text, static_cast<unsigned char>(unit >> 8));
  appendHexByte(text, static_cast<unsigned char>(unit & 0xFF));
  return text;
}

std::string_view literalFor(char first) noexcept {
  return first == 't' ? "true" : first == 'f' ? "false" : "null";
}

// What may come next between two tokens.
enum class Grammar {
  value,             // at the start, after ':' and after ',' in an array
  valueOrArrayEnd,   // after '['
  keyOrObjectEnd,    // after '{'
  key,               // after ',' in an object
  colon,             // after a key
  commaOrObjectEnd,  // after a member's value
  commaOrArrayEnd,   // after an element
  end,               // after the top-level value
};

enum class Token { none, string, number, literal };

enum class StringPart {
  plain,
  escape,        // after '\'
  unicode,       // in the hex digits of \uXXXX
  lowBackslash,  // after a high surrogate escape: its low surrogate's '\' must follow
  lowU,          // ... and its 'u'
  loneLow,       // just after a low surrogate escape without a high surrogate before it
};

enum class NumberPart { minus, zero, integer, dot, fraction, exponentMark, exponentSign, exponent };

class GrammarScanner {
 public:
  explicit GrammarScanner(std::string_view text) : text_(text) {}

  // Follows text_[0, offset) up to its first byte that cannot continue a JSON text, if any:
  // where it stopped, or npos when it went astray (stopped within a character).
  std::size_t readUpTo(std::size_t offset) {
    std::size_t i = 0;
    while (i < offset) {
      const std::size_t advanced = step(i);
      if (advanced == 0) return i;
      if (i + advanced > offset) return std::string_view::npos;
      i += advanced;
    }
    return i;
  }

  [[nodiscard]] std::optional<SyntaxDiagnosis> diagnoseAt(std::size_t offset) {
    const bool atEnd = offset >= text_.size();
    const char c = atEnd ? '\0' : text_[offset];
    if (!atEnd && utf8SequenceLength(text_, offset) == 0) {
      return SyntaxDiagnosis{
          ParseErrc::invalidUTF8,
          std::string(token_ == Token::string ? "invalid UTF-8 in a string (" : "invalid UTF-8 (") +
              describeFound(text_, offset) + ")"};
    }
    switch (token_) {
      case Token::string: return diagnoseInString(offset, atEnd, c);
      case Token::number:
        if (const char* wanted = digitWanted()) {
          const bool sign = number_ == NumberPart::exponentMark && (c == '+' || c == '-');
          if (!atEnd && (isDigit(c) || sign)) return std::nullopt;
          return syntax(wanted, offset);
        }
        if (!atEnd && continuesNumber(c)) return std::nullopt;
        token_ = Token::none;  // the number ends here: what may follow a value
        valueDone();
        break;
      case Token::literal:
        if (!atEnd && c == literal_[literalIndex_]) return std::nullopt;
        return literalExpected();
      case Token::none: break;
    }
    if (atEnd ? grammar_ == Grammar::end : isWhitespace(c)) return std::nullopt;
    switch (grammar_) {
      case Grammar::value:
      case Grammar::valueOrArrayEnd:
        if (c == 't' || c == 'f' || c == 'n') {
          literal_ = literalFor(c);
          literalStart_ = offset;
          if (text_.substr(offset, literal_.size()) == literal_) return std::nullopt;
          return literalExpected();
        }
        if (!atEnd && (startsValue(c) || (c == ']' && grammar_ == Grammar::valueOrArrayEnd))) {
          return std::nullopt;
        }
        return syntax(grammar_ == Grammar::value ? "expected a value" : "expected a value or ']'",
                      offset);
      case Grammar::keyOrObjectEnd:
        if (c == '"' || c == '}') return std::nullopt;
        return syntax("expected a key in double quotes or '}'", offset);
      case Grammar::key:
        if (c == '"') return std::nullopt;
        return syntax("expected a key in double quotes", offset);
      case Grammar::colon:
        if (c == ':') return std::nullopt;
        return syntax("expected ':'", offset);
      case Grammar::commaOrObjectEnd:
        if (c == ',' || c == '}') return std::nullopt;
        return syntax("expected ',' or '}'", offset);
      case Grammar::commaOrArrayEnd:
        if (c == ',' || c == ']') return std::nullopt;
        return syntax("expected ',' or ']'", offset);
      case Grammar::end:
        return syntax("expected the end of the input after the JSON value", offset);
    }
    return std::nullopt;
  }

 private:
  SyntaxDiagnosis syntax(std::string_view expected, std::size_t offset) const {
    std::string reason(expected);
    reason += ", found ";
    reason += describeFound(text_, offset);
    return {ParseErrc::syntaxError, std::move(reason)};
  }

  // "expected 'true', found 'tru'": the letters of the word that was meant to be the literal.
  SyntaxDiagnosis literalExpected() const {
    std::string reason = "expected '";
    reason += literal_;
    reason += "', found '";
    std::size_t wordEnd = literalStart_;  // at its first letter, which the literal's shares
    constexpr std::size_t shownLetters = 16;
    while (wordEnd < text_.size() && wordEnd - literalStart_ < shownLetters &&
           ((text_[wordEnd] | 0x20) >= 'a' && (text_[wordEnd] | 0x20) <= 'z')) {
      ++wordEnd;
    }
    reason += text_.substr(literalStart_, wordEnd - literalStart_);
    reason += '\'';
    return {ParseErrc::syntaxError, std::move(reason)};
  }

  std::optional<SyntaxDiagnosis> diagnoseInString(std::size_t offset, bool atEnd, char c) const {
    switch (string_) {
      case StringPart::plain:
        if (cutCharacter_) {
          return SyntaxDiagnosis{ParseErrc::invalidUTF8,
                                 "invalid UTF-8 in a string (the input ends inside a character)"};
        }
        if (atEnd) return syntax("expected '\"' at the end of the string", offset);
        if (static_cast<unsigned char>(c) < 0x20) {
          return SyntaxDiagnosis{
              ParseErrc::syntaxError,
              "unescaped control character " + describeFound(text_, offset) + " in a string"};
        }
        return std::nullopt;
      case StringPart::escape:
        if (c == 'u' && !atEnd) return surrogateFault(offset + 1);
        if (!atEnd && std::string_view("\"\\/bfnrt").find(c) != std::string_view::npos) {
          return std::nullopt;
        }
        return syntax("expected one of \" \\ / b f n r t u after '\\' in a string", offset);
      case StringPart::unicode:
        if (atEnd || !isHex(c)) return syntax("expected a hex digit in a \\u escape", offset);
        if (hexCount_ == 0) return surrogateFault(offset);
        return std::nullopt;
      case StringPart::lowBackslash:
      case StringPart::lowU:
        return syntax(
            "expected a \\u escape of a low surrogate after " + codeUnitEscape(highSurrogate_),
            offset);
      case StringPart::loneLow:
        return SyntaxDiagnosis{ParseErrc::syntaxError,
                               "unpaired low surrogate " + codeUnitEscape(unit_) + " in a string"};
    }
    return std::nullopt;
  }

  // The code unit of the four hex digits at text_[at], if there are four.
  [[nodiscard]] std::optional<unsigned> codeUnitAt(std::size_t at) const {
    if (at + 4 > text_.size()) return std::nullopt;
    unsigned unit = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      if (!isHex(text_[i])) return std::nullopt;
      unit = unit * 16 + hexValue(text_[i]);
    }
    return unit;
  }

  // The tokenizer may reject a surrogate pair at the start of either escape, having looked
  // ahead: what is wrong with the escape whose hex digits start at text_[digits].
  [[nodiscard]] std::optional<SyntaxDiagnosis> surrogateFault(std::size_t digits) const {
    const auto isLow = [](unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    const std::optional<unsigned> unit = codeUnitAt(digits);
    if (!unit) return std::nullopt;
    unsigned high = highSurrogate_;
    std::optional<unsigned> second = unit;
    if (high == 0) {
      if (isLow(*unit)) {
        return SyntaxDiagnosis{ParseErrc::syntaxError,
                               "unpaired low surrogate " + codeUnitEscape(*unit) + " in a string"};
      }
      if (*unit < 0xD800 || *unit > 0xDBFF) return std::nullopt;
      high = *unit;
      if (text_.substr(digits + 4, 2) != "\\u") {
        return syntax("expected a \\u escape of a low surrogate after " + codeUnitEscape(high),
                      digits + 4);
      }
      second = codeUnitAt(digits + 6);
      if (!second) return std::nullopt;
    }
    if (isLow(*second)) return std::nullopt;
    return SyntaxDiagnosis{ParseErrc::syntaxError,
                           "expected a low surrogate (\\uDC00 to \\uDFFF) after " +
                               codeUnitEscape(high) + ", found " + codeUnitEscape(*second)};
  }

  // The message of a number cut off where a digit must follow, or nullptr.
  [[nodiscard]] const char* digitWanted() const noexcept {
    switch (number_) {
      case NumberPart::minus: return "expected a digit after '-'";
      case NumberPart::dot: return "expected a digit after '.'";
      case NumberPart::exponentMark:
      case NumberPart::exponentSign: return "expected a digit in the exponent";
      default: return nullptr;
    }
  }

  [[nodiscard]] bool continuesNumber(char c) const noexcept {
    const bool exponentMark = c == 'e' || c == 'E';
    switch (number_) {
      case NumberPart::zero: return c == '.' || exponentMark;
      case NumberPart::integer: return isDigit(c) || c == '.' || exponentMark;
      case NumberPart::fraction: return isDigit(c) || exponentMark;
      default: return isDigit(c);
    }
  }

  void valueDone() noexcept {
    if (containers_.empty()) {
      grammar_ = Grammar::end;
    } else {
      grammar_ = containers_.back() == '{' ? Grammar::commaOrObjectEnd : Grammar::commaOrArrayEnd;
    }
  }

  // How many bytes from text_[i] on continue a JSON text here, or 0 when none do.
  std::size_t step(std::size_t i) {
    const char c = text_[i];
    switch (token_) {
      case Token::string: return stepInString(i);
      case Token::number:
        if (digitWanted() != nullptr || continuesNumber(c)) return stepInNumber(c);
        token_ = Token::none;  // the number ended before c, which is read between the tokens
        valueDone();
        break;
      case Token::literal:
        if (c != literal_[literalIndex_]) return 0;
        if (++literalIndex_ == literal_.size()) {
          token_ = Token::none;
          valueDone();
        }
        return 1;
      case Token::none: break;
    }
    if (isWhitespace(c)) return 1;
    const bool valueWanted = grammar_ == Grammar::value || grammar_ == Grammar::valueOrArrayEnd;
    const bool keyWanted = grammar_ == Grammar::key || grammar_ == Grammar::keyOrObjectEnd;
    switch (c) {
      case '{':
      case '[':
        if (!valueWanted) return 0;
        containers_ += c;
        grammar_ = c == '{' ? Grammar::keyOrObjectEnd : Grammar::valueOrArrayEnd;
        return 1;
      case '}':
      case ']':
        if (c == '}'
                ? grammar_ != Grammar::keyOrObjectEnd && grammar_ != Grammar::commaOrObjectEnd
                : grammar_ != Grammar::valueOrArrayEnd && grammar_ != Grammar::commaOrArrayEnd) {
          return 0;
        }
        containers_.pop_back();
        valueDone();
        return 1;
      case ',':
        if (grammar_ != Grammar::commaOrObjectEnd && grammar_ != Grammar::commaOrArrayEnd) return 0;
        grammar_ = grammar_ == Grammar::commaOrObjectEnd ? Grammar::key : Grammar::value;
        return 1;
      case ':':
        if (grammar_ != Grammar::colon) return 0;
        grammar_ = Grammar::value;
        return 1;
      case '"':
        if (!valueWanted && !keyWanted) return 0;
        token_ = Token::string;
        string_ = StringPart::plain;
        stringIsKey_ = keyWanted;
        return 1;
      default: break;
    }
    if (!valueWanted) return 0;
    if (c == '-' || isDigit(c)) {
      token_ = Token::number;
      number_ = c == '-' ? NumberPart::minus : c == '0' ? NumberPart::zero : NumberPart::integer;
      return 1;
    }
    if (c == 't' || c == 'f' || c == 'n') {
      token_ = Token::literal;
      literal_ = literalFor(c);
      literalStart_ = i;
      literalIndex_ = 1;
      return 1;
    }
    return 0;
  }

  std::size_t stepInString(std::size_t i) {
    const char c = text_[i];
    switch (string_) {
      case StringPart::plain:
        if (c == '"') {
          token_ = Token::none;
          if (stringIsKey_) {
            grammar_ = Grammar::colon;
          } else {
            valueDone();
          }
          return 1;
        }
        if (c == '\\') {
          string_ = StringPart::escape;
          return 1;
        }
        if (static_cast<unsigned char>(c) < 0x20) return 0;
        if (const std::size_t length = utf8SequenceLength(text_, i)) return length;
        // The tokenizer reads on to the end only when the input ends inside a character.
        cutCharacter_ = true;
        return text_.size() - i;
      case StringPart::escape:
        if (c == 'u') {
          startUnicodeEscape();
          return 1;
        }
        if (std::string_view("\"\\/bfnrt").find(c) == std::string_view::npos) return 0;
        string_ = StringPart::plain;
        return 1;
      case StringPart::unicode:
        if (!isHex(c)) return 0;
        unit_ = unit_ * 16 + hexValue(c);
        if (++hexCount_ == 4) return finishUnicodeEscape() ? 1 : 0;
        return 1;
      case StringPart::lowBackslash:
        if (c != '\\') return 0;
        string_ = StringPart::lowU;
        return 1;
      case StringPart::lowU:
        if (c != 'u') return 0;
        startUnicodeEscape();
        return 1;
      case StringPart::loneLow: return 0;  // the tokenizer stops right after such an escape
    }
    return 0;
  }

  void startUnicodeEscape() noexcept {
    string_ = StringPart::unicode;
    hexCount_ = 0;
    unit_ = 0;
  }

  bool finishUnicodeEscape() noexcept {
    const bool high = unit_ >= 0xD800 && unit_ <= 0xDBFF;
    const bool low = unit_ >= 0xDC00 && unit_ <= 0xDFFF;
    if (highSurrogate_ != 0) {
      if (!low) return false;
      highSurrogate_ = 0;
      string_ = StringPart::plain;
    } else if (high) {
      highSurrogate_ = unit_;
      string_ = StringPart::lowBackslash;
    } else {
      string_ = low ? StringPart::loneLow : StringPart::plain;
    }
    return true;
  }

  // A byte that continues the number (a digit where one is wanted, or continuesNumber()).
  std::size_t stepInNumber(char c) {
    const bool exponentMark = c == 'e' || c == 'E';
    switch (number_) {
      case NumberPart::minus:
        if (!isDigit(c)) return 0;
        number_ = c == '0' ? NumberPart::zero : NumberPart::integer;
        return 1;
      case NumberPart::dot:
        if (!isDigit(c)) return 0;
        number_ = NumberPart::fraction;
        return 1;
      case NumberPart::exponentMark:
        if (c == '+' || c == '-') {
          number_ = NumberPart::exponentSign;
          return 1;
        }
        [[fallthrough]];
      case NumberPart::exponentSign:
        if (!isDigit(c)) return 0;
        number_ = NumberPart::exponent;
        return 1;
      default: break;
    }
    if (c == '.') {
      number_ = NumberPart::dot;
    } else if (exponentMark) {
      number_ = NumberPart::exponentMark;
    }
    return 1;
  }

  std::string_view text_;
  std::string containers_;  // '{' or '[' per open level, innermost last
  Grammar grammar_ = Grammar::value;
  Token token_ = Token::none;
  StringPart string_ = StringPart::plain;
  bool stringIsKey_ = false;
  bool cutCharacter_ = false;  // the input ends inside a UTF-8 sequence of a string
  unsigned hexCount_ = 0;
  unsigned unit_ = 0;           // the \u escape read so far
  unsigned highSurrogate_ = 0;  // a high surrogate escape waiting for its low one
  NumberPart number_ = NumberPart::zero;
  std::string_view literal_;
  std::size_t literalStart_ = 0;
  std::size_t literalIndex_ = 0;
};

}  // namespace

std::string describeFound(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return "the end of the input";
  const auto byte = static_cast<unsigned char>(text[offset]);
  const std::size_t length = utf8SequenceLength(text, offset);
  std::string found;
  if (length == 0) {
    found = "byte 0x";
    appendHexByte(found, byte);
  } else if (byte < 0x20 || byte == 0x7F) {
    found = "U+00";
    appendHexByte(found, byte);
  } else {
    found = '\'';
    found += text.substr(offset, length);
    found += '\'';
  }
  return found;
}

std::optional<SyntaxDiagnosis> diagnoseSyntaxError(std::string_view text, std::size_t offset) {
  GrammarScanner scanner(text);
  const std::size_t stop = scanner.readUpTo(std::min(offset, text.size()));
  // The tokenizer names the byte after a bad hex digit in the second escape of a surrogate
  // pair: the fault is then found a little before `offset`, inside that escape.
  constexpr std::size_t pairEscapeLength = 12;  // \uD83D\uDE00
  if (stop == std::string_view::npos || offset - stop > pairEscapeLength) return std::nullopt;
  std::optional<SyntaxDiagnosis> diagnosis = scanner.diagnoseAt(stop);
  if (diagnosis) diagnosis->offset = stop;
  return diagnosis;
}

}  // namespace ombrix::json::detail
