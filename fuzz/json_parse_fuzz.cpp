// The parser and the decoder on arbitrary bytes, against Boost.JSON's tokenizer with the same
// depth limit (a handler of this file builds Boost's value tree, keeping each number's text):
//   - we accept exactly what Boost.JSON accepts, except a number beyond the range of double
//     (which it reads as infinity, and we name at its start), and reject at the very byte
//     where it stops (or, in a surrogate pair's second escape, at the bad hex digit itself
//     where Boost.JSON names the byte after it);
//   - the values have Boost.JSON's structure, and every number is what std::from_chars makes
//     of its text (int64, else uint64, else a correctly rounded double; "-0" a negative zero);
//   - an error's message is UTF-8, in our own words, and calls invalid UTF-8 by its name;
//   - the decoder fails with the parser's error on text that is not JSON, with a DecoderError
//     on JSON that does not fit, or reads a record that encodes and decodes back to itself;
//     read from the text it gives what it gives from the parsed tree (the same record or the
//     same error), and so does the reader of text on its own where it does not give up.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <boost/json/basic_parser_impl.hpp>

#include "json/value_stack_handler.hpp"
#include "json_fuzz_values.hpp"
#include "ombrix/detail/utf8.hpp"
#include "ombrix/json/json.hpp"

namespace {

using boost::json::error_code;
using boost::json::string_view;
using FuzzRecords::check;

constexpr std::string_view numberKey = "\x01number";

// Whether std::from_chars finds a number's text beyond the range of double (and not merely
// below its smallest subnormal, which reads as zero). Which of the two it is, strtod tells: it
// gives infinity for the one and zero or a subnormal for the other (the exponent's sign alone
// does not: "1000...000e-3" with 330 zeros is beyond).
bool beyondDouble(std::string_view text) {
  double value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec !=
      std::errc::result_out_of_range) {
    return false;
  }
  const std::string copy(text);
  return std::isinf(std::strtod(copy.c_str(), nullptr));
}

// Boost.JSON's tree, each number as {"\x01number": "<its text>"}. It also notes whether any
// number of the text is beyond double: the tree alone cannot tell, since of a key given twice
// it keeps only the last value.
class NumberTextHandler : public ombrix::json::detail::ValueStackHandler {
 public:
  bool on_number_part(string_view s, error_code&) {
    number_.append(s.data(), s.size());
    return true;
  }
  bool on_int64(std::int64_t, string_view s, error_code&) { return pushNumber(s); }
  bool on_uint64(std::uint64_t, string_view s, error_code&) { return pushNumber(s); }
  bool on_double(double, string_view s, error_code&) { return pushNumber(s); }

  [[nodiscard]] bool sawNumberBeyondDouble() const noexcept { return sawNumberBeyondDouble_; }

 private:
  bool pushNumber(string_view s) {
    number_.append(s.data(), s.size());
    sawNumberBeyondDouble_ = sawNumberBeyondDouble_ || beyondDouble(number_);
    stack_.push_key(numberKey);
    stack_.push_string(number_);
    stack_.push_object(1);
    number_.clear();
    return true;
  }

  std::string number_;
  bool sawNumberBeyondDouble_ = false;
};

// The number the parser must make of a number's text: int64, else uint64, else double, all
// by std::from_chars; "-0" is a negative zero.
void checkNumber(std::string_view text, const boost::json::value& ours) {
  const char* first = text.data();
  const char* last = first + text.size();
  check(!beyondDouble(text), "a number beyond double was accepted");
  if (text.find_first_of(".eE") == std::string_view::npos) {
    if (text == "-0") {
      check(ours.is_double() && ours.get_double() == 0 && std::signbit(ours.get_double()),
            "-0 is not a negative zero");
      return;
    }
    std::int64_t signedValue = 0;
    if (std::from_chars(first, last, signedValue).ec == std::errc{}) {
      check(ours.is_int64() && ours.get_int64() == signedValue, "an int64 read otherwise");
      return;
    }
    std::uint64_t unsignedValue = 0;
    if (std::from_chars(first, last, unsignedValue).ec == std::errc{}) {
      check(ours.is_uint64() && ours.get_uint64() == unsignedValue, "a uint64 read otherwise");
      return;
    }
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  check(end == last, "std::from_chars reads a JSON number otherwise");
  if (ec == std::errc::result_out_of_range) value = text.starts_with('-') ? -0.0 : 0.0;
  check(ours.is_double() &&
            std::bit_cast<std::uint64_t>(ours.get_double()) == std::bit_cast<std::uint64_t>(value),
        "a double read otherwise than by std::from_chars");
}

const boost::json::string* numberText(const boost::json::value& reference) {
  const auto* object = reference.if_object();
  if (object == nullptr || object->size() != 1 || object->begin()->key() != numberKey) {
    return nullptr;
  }
  return object->begin()->value().if_string();
}

// Our tree against Boost's, member by member.
void compareTrees(const boost::json::value& reference, const boost::json::value& ours) {
  if (const boost::json::string* text = numberText(reference)) {
    checkNumber(*text, ours);
    return;
  }
  check(ours.kind() == reference.kind(), "a value of another kind");
  if (const auto* array = reference.if_array()) {
    check(ours.get_array().size() == array->size(), "elements lost or added");
    for (std::size_t i = 0; i < array->size(); ++i) compareTrees((*array)[i], ours.get_array()[i]);
  } else if (const auto* object = reference.if_object()) {
    check(ours.get_object().size() == object->size(), "members lost or added");
    for (const auto& member : *object) {
      const boost::json::value* mine = ours.get_object().if_contains(member.key());
      check(mine != nullptr, "a member lost");
      compareTrees(member.value(), *mine);
    }
  } else {
    check(ours == reference, "a string, bool or null read otherwise");
  }
}

bool isUTF8(std::string_view text) {
  return ombrix::detail::firstInvalidUTF8(text) == std::string_view::npos;
}

void checkRejection(std::string_view text, const ombrix::json::ParseError& error,
                    bool boostAccepted, bool anyNumberBeyondDouble, std::size_t stop,
                    error_code boostError) {
  using ombrix::json::ParseErrc;
  const std::string_view what = error.what();
  check(isUTF8(what) && what.starts_with("JSON parsing failed at line "), "a bad message");
  check(error.location().has_value(), "an error without a location");
  const ombrix::json::TextLocation location = *error.location();
  check(location == ombrix::json::locate(text, location.offset), "an inconsistent location");
  if (error.code() == ParseErrc::numberOutOfRange) {
    // Named at its start, a number Boost.JSON read (as infinity) or gave up on.
    std::size_t end = location.offset;
    while (end < text.size() &&
           std::string_view("0123456789+-.eE").find(text[end]) != std::string_view::npos) {
      ++end;
    }
    check(stop >= location.offset, "a number out of range where Boost.JSON never read");
    check(beyondDouble(text.substr(location.offset, end - location.offset)) ||
              boostError == boost::json::error::exponent_overflow,
          "a number rejected as out of range that is not");
    check(!boostAccepted || anyNumberBeyondDouble, "no number out of range at all");
    return;
  }
  check(!boostAccepted, "rejected what Boost.JSON accepts");
  // At the byte where Boost.JSON stops; only after a bad hex digit in the second escape of a
  // surrogate pair does it name the byte after that digit, which we do not.
  const bool inPairEscape = location.offset < stop && stop - location.offset <= 12 &&
                            text.substr(0, location.offset).rfind("\\u") + 12 >= stop;
  check(location.offset == stop || inPairEscape, "rejected elsewhere than Boost.JSON");
  const std::size_t invalid = ombrix::detail::firstInvalidUTF8(text);
  switch (static_cast<ParseErrc>(error.code().value())) {
    case ParseErrc::nestingTooDeep:
      check(boostError == boost::json::error::too_deep, "too deep where Boost.JSON is not");
      break;
    case ParseErrc::invalidUTF8:
      check(invalid <= location.offset, "invalid UTF-8 where there is none");
      break;
    case ParseErrc::syntaxError:
      check(invalid == std::string_view::npos || invalid > location.offset,
            "invalid UTF-8 not named");
      check(what.find(": expected ") != std::string_view::npos ||
                what.find(": unescaped ") != std::string_view::npos ||
                what.find(": unpaired ") != std::string_view::npos,
            "a syntax error not in our own words");
      break;
    default: check(false, "an unexpected error code");
  }
}

// The decoder fails alike, or reads a record that survives encoding and decoding; reading `T`
// from the text gives what reading it from the parsed tree gives: the same record, encoded
// byte for byte alike, or the same error. The reader of text on its own, where it does not
// give up, reads only what parses, and what the tree gives.
template <class T>
void checkDecoding(std::string_view text, bool parses) {
  std::optional<std::string> fromTree;
  std::string treeError;
  if (parses) {
    try {
      fromTree = ombrix::json::encode(ombrix::json::decode<T>(ombrix::json::parse(text)));
    } catch (const ombrix::json::DecoderError& error) {
      treeError = error.what();
    }
  }
  T direct{};
  if (ombrix::json::detail::TextReader::readDocument(text, &direct,
                                                     &ombrix::json::detail::readErased<T>)) {
    check(parses, "the reader of text read what does not parse");
    check(fromTree == ombrix::json::encode(direct), "the reader of text read another value");
  }
  try {
    const T record = ombrix::json::decode<T>(text);
    check(parses, "decoded what does not parse");
    const std::string again = ombrix::json::encode(record);
    check(fromTree == again, "read from the text otherwise than from the tree");
    check(ombrix::json::decode<T>(again) == record, "a decoded record changed");
  } catch (const ombrix::json::ParseError&) {
    check(!parses, "a parse error from the decoder only");
  } catch (const ombrix::json::DecoderError& error) {
    check(parses, "a decoder error for what does not parse");
    check(isUTF8(error.what()), "a decoder error that is not UTF-8");
    check(!fromTree && treeError == error.what(), "failed otherwise than from the tree");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  boost::json::parse_options options;
  options.max_depth = ombrix::json::maxParseDepth;
  boost::json::basic_parser<NumberTextHandler> tokenizer(options);
  error_code boostError;
  const std::size_t stop = tokenizer.write_some(false, text.data(), text.size(), boostError);
  std::optional<boost::json::value> reference;
  if (!boostError && stop == text.size()) reference = tokenizer.handler().release();

  bool parses = true;
  try {
    const boost::json::value ours = ombrix::json::parse(text);
    check(reference.has_value(), "accepted what Boost.JSON rejects");
    compareTrees(*reference, ours);
  } catch (const ombrix::json::ParseError& error) {
    parses = false;
    checkRejection(text, error, reference.has_value(), tokenizer.handler().sawNumberBeyondDouble(),
                   stop, boostError);
  }
  checkDecoding<FuzzRecords::Node>(text, parses);
  checkDecoding<FuzzRecords::FlatNode>(text, parses);
  checkDecoding<std::vector<FuzzRecords::FlatNode>>(text, parses);
  return 0;
}
