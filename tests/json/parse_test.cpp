/*
 * Tests the JSON parser from both sides: what it reads and how it explains what it cannot. The
 * first tests check that numbers keep their bits and their kind and that text is decoded to UTF-8.
 * A table then pins the code, the offset and the full message for each kind of error, and a sweep
 * over damaged documents checks the wording in general. The rest covers line and column counting,
 * the nesting limit, and the entry point that accepts just an object or an array at the top level.
 */
#include "ombrix/json/parse.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <boost/json/serialize.hpp>

#include "json/case_name.hpp"
#include "json/value_text.hpp"
#include "ombrix/detail/utf8.hpp"

namespace {

using ombrix::json::parse;
using ombrix::json::ParseErrc;
using ombrix::json::ParseError;
using ombrix::json::parseObjectOrArray;

// The length comes from the returned end pointer, so the buffer needs no terminating zero.
std::string shortest(double value) {
  char text[ombrix::json::detail::maxNumberLength];
  const char* end = ombrix::json::detail::formatShortest(value, text);
  return {text, static_cast<std::size_t>(end - text)};
}

TEST(Parse, ReadsEveryDoubleBackBitForBit) {
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(99);
  for (int i = 0; i < 20000; ++i) {
    // The mask clears the sign and the lowest exponent bit. The exponent can then never be all
    // ones, which rules out infinities and NaNs, neither of which JSON can express; an exponent of
    // 0x7FF becomes 0x7FE.
    const double value = std::bit_cast<double>(random() & 0x7FEF'FFFF'FFFF'FFFFULL);
    const boost::json::value parsed = parse("[" + shortest(value) + "]");
    const boost::json::value& number = parsed.as_array().at(0);
    // A double whose text has neither a point nor an exponent can come back as an integer, so the
    // kind is checked before the value is converted for the comparison.
    const double read = number.is_double()  ? number.get_double()
                        : number.is_int64() ? static_cast<double>(number.get_int64())
                                            : static_cast<double>(number.as_uint64());
    // Comparing bits accepts no rounding at all, and the assertion ends the test at the first
    // mismatch instead of reporting thousands.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(value))
        << shortest(value);
  }
}

TEST(Parse, ReadsIntegersAsIntegersAndNegativeZeroAsADouble) {
  // The large numbers sit on the borders between kinds: 9223372036854775807 is the last that fits
  // a signed 64-bit integer, the next one needs an unsigned integer, and 18446744073709551616 is
  // one more than the largest unsigned value and becomes a double.
  const boost::json::value parsed =
      parse("[0,-0,9223372036854775807,9223372036854775808,18446744073709551616,-0.0,1e-400]");
  const boost::json::array& a = parsed.as_array();
  EXPECT_TRUE(a[0].is_int64());
  // An assertion rather than an expectation, since the next line's as_double() would throw for
  // another kind.
  ASSERT_TRUE(a[1].is_double());  // a negative zero keeps its sign
  EXPECT_TRUE(std::signbit(a[1].as_double()));
  EXPECT_TRUE(a[2].is_int64());
  EXPECT_TRUE(a[3].is_uint64());
  EXPECT_EQ(a[4].as_double(), 18446744073709551616.0);
  EXPECT_TRUE(std::signbit(a[5].as_double()));
  // A number too small for a double reads as zero, whereas one too large is an error, as the
  // numberOutOfRange rows of the failure table show.
  EXPECT_EQ(a[6].as_double(), 0.0);  // below the smallest subnormal
}

TEST(Parse, ReadsStructuresAndText) {
  EXPECT_EQ(
      parse(R"({"a":[true,null,"x\u00e9\ud83d\ude00"],"b":{}})"),
      (boost::json::object{{"a", boost::json::array{true, nullptr, "x\xC3\xA9\xF0\x9F\x98\x80"}},
                           {"b", boost::json::object{}}}));
  // A single number is a whole document for parse, unlike for parseObjectOrArray.
  EXPECT_EQ(parse("3"), 3);
}

// One broken text and the error it must produce. The place reported is where reading could not go
// on, often after the mistake itself: in "[01]" the 0 is a complete number, so the complaint is
// about the 1 at offset 2.
struct ParseFailureCase {
  const char* name;
  // A view is enough because the rows point at string literals, which live as long as the program.
  std::string_view text;
  ParseErrc code;
  // Counted in bytes from zero, while the message counts lines and characters from one. In {"café"
  // 1} the digit is at offset 9 and also in column 9, because é takes two bytes but one column.
  std::size_t offset;  // where location() points
  // Compared as a whole, so changing the parser's wording means changing these rows. The words
  // depend on the state: right after '[' a value or ']' is expected, but after a comma just a
  // value.
  const char* message;
};

// Each kind of place where a text stops being JSON, with the message that names it.
const ParseFailureCase parseFailures[] = {
    {"empty text", "", ParseErrc::syntaxError, 0,
     "JSON parsing failed at line 1, column 1: expected a value, found the end of the input"},
    {"only whitespace", " \n ", ParseErrc::syntaxError, 3,
     "JSON parsing failed at line 2, column 2: expected a value, found the end of the input"},
    {"missing comma in an object", "{\n  \"a\": 1,\n  \"b\": 2 \"c\": 3}", ParseErrc::syntaxError,
     21, "JSON parsing failed at line 3, column 10: expected ',' or '}', found '\"'"},
    {"missing comma in an array", "[1 2]", ParseErrc::syntaxError, 3,
     "JSON parsing failed at line 1, column 4: expected ',' or ']', found '2'"},
    {"missing colon", "{\"a\" 1}", ParseErrc::syntaxError, 5,
     "JSON parsing failed at line 1, column 6: expected ':', found '1'"},
    {"key that is no string", "{1:2}", ParseErrc::syntaxError, 1,
     "JSON parsing failed at line 1, column 2: expected a key in double quotes or '}', found '1'"},
    {"trailing comma in an object", "{\"a\":1,}", ParseErrc::syntaxError, 7,
     "JSON parsing failed at line 1, column 8: expected a key in double quotes, found '}'"},
    {"trailing comma in an array", "[1,]", ParseErrc::syntaxError, 3,
     "JSON parsing failed at line 1, column 4: expected a value, found ']'"},
    {"member without a value", "{\"a\":}", ParseErrc::syntaxError, 5,
     "JSON parsing failed at line 1, column 6: expected a value, found '}'"},
    {"cut after a comma", "[1,", ParseErrc::syntaxError, 3,
     "JSON parsing failed at line 1, column 4: expected a value, found the end of the input"},
    {"cut after an element", "[1,2", ParseErrc::syntaxError, 4,
     "JSON parsing failed at line 1, column 5: expected ',' or ']', found the end of the input"},
    {"cut after '['", "[", ParseErrc::syntaxError, 1,
     "JSON parsing failed at line 1, column 2: expected a value or ']', found the end of the "
     "input"},
    {"extra data", "[1] x", ParseErrc::syntaxError, 4,
     "JSON parsing failed at line 1, column 5: expected the end of the input after the JSON "
     "value, found 'x'"},
    {"leading zero", "[01]", ParseErrc::syntaxError, 2,
     "JSON parsing failed at line 1, column 3: expected ',' or ']', found '1'"},
    {"comment", "[1,/*x*/2]", ParseErrc::syntaxError, 3,
     "JSON parsing failed at line 1, column 4: expected a value, found '/'"},
    {"form feed as whitespace", "\f1", ParseErrc::syntaxError, 0,
     "JSON parsing failed at line 1, column 1: expected a value, found U+000C"},
    {"misspelt literal", "[tru]", ParseErrc::syntaxError, 1,
     "JSON parsing failed at line 1, column 2: expected 'true', found 'tru'"},
    {"literal cut short", "[fal", ParseErrc::syntaxError, 4,
     "JSON parsing failed at line 1, column 5: expected 'false', found 'fal'"},
    {"minus without digits", "[-]", ParseErrc::syntaxError, 2,
     "JSON parsing failed at line 1, column 3: expected a digit after '-', found ']'"},
    {"dot without digits", "[2.]", ParseErrc::syntaxError, 3,
     "JSON parsing failed at line 1, column 4: expected a digit after '.', found ']'"},
    {"exponent without digits", "[1e+a]", ParseErrc::syntaxError, 4,
     "JSON parsing failed at line 1, column 5: expected a digit in the exponent, found 'a'"},
    {"unclosed string", "\"abc", ParseErrc::syntaxError, 4,
     "JSON parsing failed at line 1, column 5: expected '\"' at the end of the string, found the "
     "end of the input"},
    {"unknown escape", "\"\\q\"", ParseErrc::syntaxError, 2,
     "JSON parsing failed at line 1, column 3: expected one of \" \\ / b f n r t u after '\\' in "
     "a string, found 'q'"},
    {"bad hex digit", "\"\\u12g4\"", ParseErrc::syntaxError, 5,
     "JSON parsing failed at line 1, column 6: expected a hex digit in a \\u escape, found 'g'"},
    {"bad hex digit in a low surrogate", "\"\\ud83d\\udz00\"", ParseErrc::syntaxError, 10,
     "JSON parsing failed at line 1, column 11: expected a hex digit in a \\u escape, found 'z'"},
    {"invalid byte in a low surrogate",
     "\"\\ud83d\\ud\x88"
     "00\"",
     ParseErrc::invalidUTF8, 10,
     "JSON parsing failed at line 1, column 11: invalid UTF-8 in a string (byte 0x88)"},
    {"high surrogate alone", "\"\\ud800\"", ParseErrc::syntaxError, 7,
     "JSON parsing failed at line 1, column 8: expected a \\u escape of a low surrogate after "
     "\\uD800, found '\"'"},
    {"high surrogate before no low one", "\"\\ud800\\u0041\"", ParseErrc::syntaxError, 9,
     "JSON parsing failed at line 1, column 10: expected a low surrogate (\\uDC00 to \\uDFFF) "
     "after \\uD800, found \\u0041"},
    {"low surrogate alone", "\"\\udc00\"", ParseErrc::syntaxError, 7,
     "JSON parsing failed at line 1, column 8: unpaired low surrogate \\uDC00 in a string"},
    {"raw line feed in a string", "[\"a\nb\"]", ParseErrc::syntaxError, 3,
     "JSON parsing failed at line 1, column 4: unescaped control character U+000A in a string"},
    {"columns count characters", "{\"caf\xC3\xA9\" 1}", ParseErrc::syntaxError, 9,
     "JSON parsing failed at line 1, column 9: expected ':', found '1'"},
    {"valid UTF-8 where a value belongs", "[\xC3\xA9]", ParseErrc::syntaxError, 1,
     "JSON parsing failed at line 1, column 2: expected a value or ']', found '\xC3\xA9'"},
    {"invalid byte in a string", "{\"k\":\n \"ab\xFF\"}", ParseErrc::invalidUTF8, 10,
     "JSON parsing failed at line 2, column 5: invalid UTF-8 in a string (byte 0xFF)"},
    {"truncated sequence in a string", "\"a\xC3\"", ParseErrc::invalidUTF8, 2,
     "JSON parsing failed at line 1, column 3: invalid UTF-8 in a string (byte 0xC3)"},
    {"input ending inside a character", "[\"\xC3", ParseErrc::invalidUTF8, 3,
     "JSON parsing failed at line 1, column 4: invalid UTF-8 in a string (the input ends inside "
     "a character)"},
    {"overlong form in a string", "\"\xE0\x80\x80\"", ParseErrc::invalidUTF8, 1,
     "JSON parsing failed at line 1, column 2: invalid UTF-8 in a string (byte 0xE0)"},
    {"encoded surrogate in a key", "{\"\xED\xA0\x80\":1}", ParseErrc::invalidUTF8, 2,
     "JSON parsing failed at line 1, column 3: invalid UTF-8 in a string (byte 0xED)"},
    {"invalid byte between tokens", "[1,\xFF]", ParseErrc::invalidUTF8, 3,
     "JSON parsing failed at line 1, column 4: invalid UTF-8 (byte 0xFF)"},
    {"invalid byte after the value", "[1]\x80", ParseErrc::invalidUTF8, 3,
     "JSON parsing failed at line 1, column 4: invalid UTF-8 (byte 0x80)"},
    {"number beyond double", "[1,\n 1e400]", ParseErrc::numberOutOfRange, 5,
     "JSON parsing failed at line 2, column 2: number out of range: 1e400"},
    {"negative number beyond double", "-1e400", ParseErrc::numberOutOfRange, 0,
     "JSON parsing failed at line 1, column 1: number out of range: -1e400"},
    {"exponent beyond any integer", "[1e99999999999999999999]", ParseErrc::numberOutOfRange, 1,
     "JSON parsing failed at line 1, column 2: number out of range: 1e99999999999999999999"},
    {"long number beyond double", "[1111111111111111111111111111111111111111111e400]",
     ParseErrc::numberOutOfRange, 1,
     "JSON parsing failed at line 1, column 2: number out of range: "
     "1111111111111111111111111111111111111111..."},
};

class ParseFailures : public ::testing::TestWithParam<ParseFailureCase> {};

// Runs once for each row of the table and checks the same error object in all its parts.
TEST_P(ParseFailures, NameTheLineTheColumnAndWhatWasExpected) {
  const ParseFailureCase& c = GetParam();
  try {
    (void)parse(c.text);
    ADD_FAILURE() << "parsed";
  } catch (const ParseError& error) {
    EXPECT_EQ(error.code(), c.code);
    EXPECT_STREQ(error.code().category().name(), "JSONParser");
    EXPECT_STREQ(error.what(), c.message);
    // The location is optional, so it has to be known to exist before the next line dereferences
    // it.
    ASSERT_TRUE(error.location().has_value());
    EXPECT_EQ(error.location()->offset, c.offset);
    // The message must be valid UTF-8 even when the input is not. That is why a bad byte is named
    // in hex, as in "byte 0xFF", while a whole character such as é is quoted as it is.
    EXPECT_EQ(ombrix::detail::firstInvalidUTF8(error.what()), std::string_view::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Parse, ParseFailures, ::testing::ValuesIn(parseFailures),
                         ombrix::testing::CaseName{});

// Every way of cutting a document short or changing one of its bytes that makes it no JSON is
// explained in the parser's own words, never in the tokenizer's ("syntax error").
TEST(Parse, ExplainsEveryBreakOfADocument) {
  // Contains each kind of JSON value, a number with sign, fraction and exponent, escapes with a
  // surrogate pair, and a raw two-byte character, so the cuts and changes below land inside all of
  // them.
  const std::string document =
      "{\"a\": [1, -2.5e+3, true, false, null, \"t\\u00e9\\ud83d\\ude00\\n\"],\n"
      " \"b\": {\"c\": {}, \"d\": []}, \"e\": 0, \"f\": \"\xC3\xA9\"}";
  // If the intact document failed to parse, the errors below would say nothing about the damage.
  ASSERT_NO_THROW((void)parse(document));
  // Text that still parses passes without a check, since some changes leave valid JSON, such as a
  // 0 in place of the 1. For a syntax error the message must contain one of three phrases; the one
  // other code accepted is invalidUTF8.
  const auto expectExplained = [](const std::string& text) {
    try {
      (void)parse(text);
    } catch (const ParseError& error) {
      const std::string_view what = error.what();
      if (error.code() == ParseErrc::syntaxError) {
        EXPECT_TRUE(what.find(": expected ") != std::string_view::npos ||
                    what.find(": unescaped") != std::string_view::npos ||
                    what.find(": unpaired") != std::string_view::npos)
            << what << " in " << text;
      } else {
        EXPECT_EQ(error.code(), ParseErrc::invalidUTF8) << what << " in " << text;
      }
      EXPECT_TRUE(error.location().has_value());
    }
  };
  // Stops before the full length. The document's last byte is the brace that closes it, so each
  // shorter prefix is incomplete.
  for (std::size_t length = 0; length < document.size(); ++length) {
    expectExplained(document.substr(0, length));
  }
  for (std::size_t i = 0; i < document.size(); ++i) {
    // The length is one more than the sixteen characters spelled out, so the literal's terminating
    // zero byte is tried as a replacement too. A plain conversion from the literal would stop
    // before it.
    for (const char replacement : std::string_view("x,]}:\"\\\x01\xFF 0e-u{[", 17)) {
      // A fresh copy for each attempt keeps the damage to a single byte.
      std::string changed = document;
      changed[i] = replacement;
      expectExplained(changed);
    }
  }
}

TEST(Locate, CountsLinesAndCharacters) {
  // Ten bytes on three lines: "ab", then é in two bytes, a stray 0xFF, an x and a carriage return
  // with its line feed, and finally y.
  const std::string_view text = "ab\n\xC3\xA9\xFFx\r\ny";
  using ombrix::json::locate;
  using ombrix::json::TextLocation;
  EXPECT_EQ(locate(text, 0), (TextLocation{0, 1, 1}));
  // The line feed still belongs to the line it ends; the next line starts at the byte after it.
  EXPECT_EQ(locate(text, 2), (TextLocation{2, 1, 3}));
  EXPECT_EQ(locate(text, 3), (TextLocation{3, 2, 1}));
  EXPECT_EQ(locate(text, 5), (TextLocation{5, 2, 2}));  // é is one character
  EXPECT_EQ(locate(text, 6), (TextLocation{6, 2, 3}));  // so is a byte that starts none
  // A carriage return followed by a line feed ends one line, not two.
  EXPECT_EQ(locate(text, 9), (TextLocation{9, 3, 1}));
  // An offset past the end is brought back to the text's size, 10, and the result holds that
  // offset instead of the 99 passed in.
  EXPECT_EQ(locate(text, 99), (TextLocation{10, 3, 2}));  // the end of the text
}

// Arrays and objects count alike towards the limit of 512, and the limit itself is still allowed.
TEST(Parse, NestingBeyondTheLimitIsAnError) {
  const std::size_t limit = ombrix::json::maxParseDepth;
  EXPECT_NO_THROW((void)parse(std::string(limit, '[') + std::string(limit, ']')));
  // 511 arrays around one object make exactly 512 levels; the number inside adds none.
  EXPECT_NO_THROW(
      (void)parse(std::string(limit - 1, '[') + "{\"a\":1}" + std::string(limit - 1, ']')));
  // Both texts open a 513th level, once with an array and once with an empty object.
  for (const std::string& deep : {std::string(limit + 1, '[') + std::string(limit + 1, ']'),
                                  std::string(limit, '[') + "{}" + std::string(limit, ']')}) {
    try {
      (void)parse(deep);
      ADD_FAILURE() << "parsed " << limit + 1 << " levels";
    } catch (const ParseError& error) {
      EXPECT_EQ(error.code(), ParseErrc::nestingTooDeep);
      // The error points at the bracket or brace that opens the level too many, which is why both
      // texts give column 513.
      EXPECT_STREQ(error.what(),
                   "JSON parsing failed at line 1, column 513: nesting is deeper than 512 levels");
    }
  }
}

TEST(ParseObjectOrArray, RejectsASingleValueAtTheTopLevel) {
  // Empty containers are enough, and whitespace around them does not matter.
  EXPECT_TRUE(parseObjectOrArray("[]").is_array());
  EXPECT_TRUE(parseObjectOrArray(" {} ").is_object());
  // Each of these is valid JSON on its own, so it is the top-level rule that rejects them and not
  // the syntax.
  for (const char* single : {"3", "\"text\"", "null", "true"}) {
    try {
      (void)parseObjectOrArray(single);
      ADD_FAILURE() << single;
    } catch (const ParseError& error) {
      EXPECT_EQ(error.code(), ParseErrc::notObjectOrArray);
      // This message names no line or column, because it is about the document as a whole.
      EXPECT_STREQ(error.what(),
                   "JSON parsing failed: the top level is neither an object nor an array");
    }
  }
}

}  // namespace
