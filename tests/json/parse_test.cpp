#include "ombrix/json/parse.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <boost/json/serialize.hpp>

#include "json/value_text.hpp"

namespace {

using ombrix::json::parse;
using ombrix::json::ParseErrc;
using ombrix::json::ParseError;
using ombrix::json::parseObjectOrArray;

std::string shortest(double value) {
  char text[ombrix::json::detail::maxNumberLength];
  const char* end = ombrix::json::detail::formatShortest(value, text);
  return {text, static_cast<std::size_t>(end - text)};
}

// The writer's shortest form, fixed notation fast path included, is std::to_chars' to the byte.
TEST(NumberText, IsTheShortestRoundTripFormOfStdToChars) {
  std::mt19937_64 random(2024);
  const auto check = [](double value) {
    char expected[64];
    const char* end = std::to_chars(expected, expected + sizeof expected, value).ptr;
    EXPECT_EQ(shortest(value), std::string(expected, static_cast<std::size_t>(end - expected)))
        << value;
  };
  for (int i = 0; i < 20000; ++i) {
    check(std::bit_cast<double>(random()));
    check(static_cast<double>(random() % 100'000'000'000'000'000ULL) /
          std::pow(10.0, static_cast<int>(random() % 16)));
    check(static_cast<double>(static_cast<std::int64_t>(random() % 2'000'000)) / 100.0 - 10'000);
    check(static_cast<double>(random() % 1'000'000) *
          std::pow(10.0, static_cast<int>(random() % 20)));
  }
  for (const double value : {0.0,
                             -0.0,
                             1e-5,
                             1.5e-5,
                             1e-6,
                             0.0001,
                             0.00012,
                             0.001,
                             0.5,
                             1.0,
                             100.0,
                             1e5,
                             1e6,
                             1234567.0,
                             1e14,
                             1e15,
                             999999999999999.0,
                             123456789012345.6,
                             9007199254740993.0,
                             5e-324,
                             1.7976931348623157e308}) {
    check(value);
  }
}

TEST(Parse, ReadsEveryDoubleBackBitForBit) {
  std::mt19937_64 random(99);
  for (int i = 0; i < 20000; ++i) {
    const double value = std::bit_cast<double>(random() & 0x7FEF'FFFF'FFFF'FFFFULL);
    const boost::json::value parsed = parse("[" + shortest(value) + "]");
    const boost::json::value& number = parsed.as_array().at(0);
    const double read = number.is_double()  ? number.get_double()
                        : number.is_int64() ? static_cast<double>(number.get_int64())
                                            : static_cast<double>(number.as_uint64());
    ASSERT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(value))
        << shortest(value);
  }
}

TEST(Parse, ReadsIntegersAsIntegersAndNegativeZeroAsADouble) {
  const boost::json::value parsed =
      parse("[0,-0,9223372036854775807,9223372036854775808,18446744073709551616,-0.0,1e-400]");
  const boost::json::array& a = parsed.as_array();
  EXPECT_TRUE(a[0].is_int64());
  ASSERT_TRUE(a[1].is_double());  // a negative zero keeps its sign
  EXPECT_TRUE(std::signbit(a[1].as_double()));
  EXPECT_TRUE(a[2].is_int64());
  EXPECT_TRUE(a[3].is_uint64());
  EXPECT_EQ(a[4].as_double(), 18446744073709551616.0);
  EXPECT_TRUE(std::signbit(a[5].as_double()));
  EXPECT_EQ(a[6].as_double(), 0.0);  // below the smallest subnormal
}

TEST(Parse, ReadsStructuresAndText) {
  EXPECT_EQ(
      parse(R"({"a":[true,null,"x\u00e9\ud83d\ude00"],"b":{}})"),
      (boost::json::object{{"a", boost::json::array{true, nullptr, "x\xC3\xA9\xF0\x9F\x98\x80"}},
                           {"b", boost::json::object{}}}));
  EXPECT_EQ(parse("3"), 3);
}

TEST(Parse, FailsWithClearErrors) {
  const struct {
    const char* text;
    ParseErrc code;
    const char* message;
  } cases[] = {
      {"[1,", ParseErrc::syntaxError, "JSON parsing failed at offset 3: incomplete JSON"},
      {"[1] x", ParseErrc::syntaxError,
       "JSON parsing failed at offset 4: extra data after the JSON value"},
      {"[1e400]", ParseErrc::numberOutOfRange,
       "JSON parsing failed at offset 6: number out of range: 1e400"},
      {"\"\xFF\"", ParseErrc::syntaxError, nullptr},
      {"", ParseErrc::syntaxError, nullptr},
      {"{\"a\" 1}", ParseErrc::syntaxError, nullptr},
  };
  for (const auto& c : cases) {
    try {
      (void)parse(c.text);
      ADD_FAILURE() << "parsed " << c.text;
    } catch (const ParseError& error) {
      EXPECT_EQ(error.code(), c.code) << c.text;
      EXPECT_STREQ(error.code().category().name(), "JSONParser");
      if (c.message != nullptr) {
        EXPECT_STREQ(error.what(), c.message);
      }
    }
  }
}

TEST(Parse, NestingBeyondTheLimitIsAnError) {
  const std::size_t limit = ombrix::json::maxParseDepth;
  EXPECT_NO_THROW((void)parse(std::string(limit, '[') + std::string(limit, ']')));
  EXPECT_THROW((void)parse(std::string(limit + 1, '[') + std::string(limit + 1, ']')), ParseError);
}

TEST(ParseObjectOrArray, RejectsASingleValueAtTheTopLevel) {
  EXPECT_TRUE(parseObjectOrArray("[]").is_array());
  EXPECT_TRUE(parseObjectOrArray(" {} ").is_object());
  for (const char* single : {"3", "\"text\"", "null", "true"}) {
    try {
      (void)parseObjectOrArray(single);
      ADD_FAILURE() << single;
    } catch (const ParseError& error) {
      EXPECT_EQ(error.code(), ParseErrc::notObjectOrArray);
      EXPECT_STREQ(error.what(),
                   "JSON parsing failed: the top level is neither an object nor an array");
    }
  }
}

}  // namespace
