// How encoder and decoder errors name a map key in their coding path: as it is where it cannot
// be misread, quoted in brackets where it holds '.', '[', ']', '"', '\' or a control character
// or is empty, with every byte that is not UTF-8 shown as \xNN.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <string_view>

#include <boost/describe.hpp>
#include <boost/json/value.hpp>

#include "json/case_name.hpp"
#include "ombrix/detail/utf8.hpp"
#include "ombrix/json/json.hpp"

namespace CodingPathRecords {

struct Line {
  double price = 0;
};
BOOST_DESCRIBE_STRUCT(Line, (), (price))

struct Ledger {
  std::map<std::string, Line> totals;
};
BOOST_DESCRIBE_STRUCT(Ledger, (), (totals))

}  // namespace CodingPathRecords

namespace {

using CodingPathRecords::Ledger;
using CodingPathRecords::Line;
using ombrix::json::DecoderError;
using ombrix::json::EncoderError;

struct KeyCase {
  const char* name;
  std::string_view key;
  const char* codingPath;  // of a failure in the member "price" under that key
};

const KeyCase keyCases[] = {
    {"plain key", "net", "totals.net.price"},
    {"non-ASCII key", "caf\xC3\xA9", "totals.caf\xC3\xA9.price"},
    {"key with spaces", "net total", "totals.net total.price"},
    {"key with a dot", "a.b", "totals[\"a.b\"].price"},
    {"key with a bracket", "a[0]", "totals[\"a[0]\"].price"},
    {"key with a closing bracket", "x]", "totals[\"x]\"].price"},
    {"empty key", "", "totals[\"\"].price"},
    {"key with quotes", "say \"hi\"", "totals[\"say \\\"hi\\\"\"].price"},
    {"key with a backslash", "C:\\tmp", "totals[\"C:\\\\tmp\"].price"},
    {"key with a line feed", "two\nlines", "totals[\"two\\nlines\"].price"},
    {"key with a control character", std::string_view("\x01\x7F", 2),
     "totals[\"\\u0001\\u007F\"].price"},
};

class KeysInCodingPaths : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeysInCodingPaths, EncoderErrorQuotesKeysThatWouldBeMisread) {
  const KeyCase& c = GetParam();
  Ledger ledger;
  ledger.totals[std::string(c.key)] = Line{std::nan("")};
  for (const auto& attempt : {+[](const Ledger& l) { (void)ombrix::json::encode(l); },
                              +[](const Ledger& l) { (void)ombrix::json::toValue(l); }}) {
    try {
      attempt(ledger);
      ADD_FAILURE() << "encoded";
    } catch (const EncoderError& error) {
      EXPECT_EQ(error.codingPath(), c.codingPath);
      EXPECT_EQ(std::string(error.what()), std::string("JSON encoding failed at ") + c.codingPath +
                                               ": number is not finite (nan)");
    }
  }
}

TEST_P(KeysInCodingPaths, DecoderErrorQuotesKeysAlike) {
  const KeyCase& c = GetParam();
  boost::json::value json = {{"totals", boost::json::object{}}};
  json.as_object()["totals"].as_object()[c.key] = boost::json::object{{"price", "text"}};
  try {
    (void)ombrix::json::decode<Ledger>(json);
    ADD_FAILURE() << "decoded";
  } catch (const DecoderError& error) {
    EXPECT_EQ(error.codingPath(), c.codingPath);
    EXPECT_TRUE(std::string_view(error.what())
                    .starts_with(std::string("JSON decoding failed at ") + c.codingPath + ": "))
        << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysInCodingPaths, ::testing::ValuesIn(keyCases),
                         ombrix::testing::CaseName{});

// A key that is not UTF-8 cannot be written: the error names it with the bad bytes escaped, in
// a message that is valid UTF-8 itself.
TEST(CodingPath, ShowsBytesThatAreNotUTF8Escaped) {
  const struct {
    std::string_view key;
    const char* codingPath;
  } cases[] = {
      {"k\xE2\x82", "totals.k\\xE2\\x82"},
      {"a.b\xFF", "totals[\"a.b\\xFF\"]"},
      {"\\\xFF", "totals[\"\\\\\\xFF\"]"},  // a backslash of its own, then a bad byte
  };
  for (const auto& c : cases) {
    Ledger ledger;
    ledger.totals[std::string(c.key)] = Line{1};
    try {
      (void)ombrix::json::encode(ledger);
      ADD_FAILURE() << c.codingPath;
    } catch (const EncoderError& error) {
      EXPECT_EQ(error.code(), ombrix::json::EncoderErrc::invalidText);
      EXPECT_EQ(error.codingPath(), c.codingPath);
      EXPECT_EQ(ombrix::detail::firstInvalidUTF8(error.what()), std::string_view::npos);
    }
    boost::json::value json = {{"totals", boost::json::object{}}};
    json.as_object()["totals"].as_object()[c.key] = boost::json::object{{"price", true}};
    try {
      (void)ombrix::json::decode<Ledger>(json);
      ADD_FAILURE() << c.codingPath;
    } catch (const DecoderError& error) {
      EXPECT_EQ(error.codingPath(), std::string(c.codingPath) + ".price");
      EXPECT_EQ(ombrix::detail::firstInvalidUTF8(error.what()), std::string_view::npos);
    }
  }
}

}  // namespace
