/*
 * Checks that text written from a Boost.JSON value matches what the encoder writes for typed data,
 * byte for byte, in four layouts. Tables of cases cover the failures and the quoting of single
 * strings, and both also check that a failed append leaves the output string as it was. The last
 * test puts Boost.JSON values inside the encoding of other records, where layout and coding path
 * have to carry on from the surrounding encoder.
 */
#include "ombrix/json/json_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "json/case_name.hpp"
#include "json/json_test_records.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/encoder_error.hpp"
#include "ombrix/json/parse.hpp"
#include "ombrix/json/to_value.hpp"

namespace {

using ombrix::json::EncoderErrc;
using ombrix::json::EncoderError;
using ombrix::json::EncodingOptions;
using ombrix::json::InvalidUTF8;

// The four combinations of the two options, so a check that loops over this array sees sorting and
// indentation both apart and together.
constexpr EncodingOptions everyLayout[] = {
    {}, {.prettyPrinted = true}, {.sortedKeys = true}, {.prettyPrinted = true, .sortedKeys = true}};

// Used in failure messages to tell which layout broke; {.sortedKeys = true} gives "compact,
// sorted".
std::string layoutName(EncodingOptions options) {
  return std::string(options.prettyPrinted ? "pretty" : "compact") +
         (options.sortedKeys ? ", sorted" : "");
}

// A Boost.JSON value is written as the encoder writes the typed value it came from, in every
// layout: the same brackets, separators, indentation, key order, escapes and numbers.
TEST(ValueText, IsTheEncodersTextOfTheSameValue) {
  Shop::Everything nested = Shop::sampleEverything();
  // A delete character, a control character and a slash in the name, and a four-byte UTF-8
  // character in the color, put the escaping rules to work.
  nested.tags.push_back({"\x7F\x01</script>", "\xF0\x9F\x8D\x95"});
  // Numbers at the edges of the notation: a zero with a sign, 1e-7 and 1e21 on the exponent side,
  // a large whole number held as a double, and the smallest subnormal.
  nested.rates = {{"zero", 0},    {"negativeZero", -0.0}, {"tiny", 1e-7},
                  {"huge", 1e21}, {"price", 788000000},   {"smallest", 5e-324}};
  // An empty object and an empty array inside an object, which have no members to put on lines of
  // their own in the pretty layouts.
  const std::vector<std::map<std::string, std::vector<Shop::Tag>>> empties{{}, {{"none", {}}}};
  // Each sample takes the options and returns a pair: the value, which does not depend on them,
  // and the encoder's text, which does.
  const std::vector<std::function<std::pair<boost::json::value, std::string>(EncodingOptions)>>
      samples = {
          [&](EncodingOptions o) {
            return std::pair(ombrix::json::toValue(nested), ombrix::json::encode(nested, o));
          },
          [&](EncodingOptions o) {
            return std::pair(ombrix::json::toValue(empties), ombrix::json::encode(empties, o));
          },
          [&](EncodingOptions o) {
            // The default record adds empty containers and absent optionals next to the filled
            // one.
            const std::vector<Shop::Everything> list{nested, Shop::Everything{}};
            return std::pair(ombrix::json::toValue(list), ombrix::json::encode(list, o));
          },
      };
  for (const EncodingOptions options : everyLayout) {
    for (const auto& sample : samples) {
      const auto [value, encoded] = sample(options);
      EXPECT_EQ(ombrix::json::valueText(value, options), encoded) << layoutName(options);
    }
  }
}

// The keys go in as b, é, Z. Sorted by bytes they come out as Z (0x5A), b (0x62), é (0xC3 first),
// inside the array as well as inside the object.
TEST(ValueText, SortsKeysAtEveryLevelInByteOrderKeepingEqualKeysInOrder) {
  boost::json::object inner;
  inner["b"] = 1;
  inner["\xC3\xA9"] = 2;  // above every ASCII key in byte order
  inner["Z"] = 3;
  boost::json::object outer;
  outer["z"] = inner;
  outer["a"] = boost::json::array{inner, nullptr};
  EXPECT_EQ(
      ombrix::json::valueText(outer, {.sortedKeys = true}),
      "{\"a\":[{\"Z\":3,\"b\":1,\"\xC3\xA9\":2},null],\"z\":{\"Z\":3,\"b\":1,\"\xC3\xA9\":2}}");
  // Without sorting, the members keep the order in which they were inserted.
  EXPECT_EQ(
      ombrix::json::valueText(outer),
      "{\"z\":{\"b\":1,\"\xC3\xA9\":2,\"Z\":3},\"a\":[{\"b\":1,\"\xC3\xA9\":2,\"Z\":3},null]}");
}

TEST(ValueText, WritesEveryDepthTheParserReads) {
  // As many arrays as the parser allows, one inside the other; the text must survive parsing and
  // writing unchanged.
  const std::string deepest =
      std::string(ombrix::json::maxParseDepth, '[') + std::string(ombrix::json::maxParseDepth, ']');
  EXPECT_EQ(ombrix::json::valueText(ombrix::json::parse(deepest)), deepest);
  const std::string shown = ombrix::json::valueText(
      ombrix::json::parse(R"({"a":[1,{"b":[]}],"c":{}})"), {.prettyPrinted = true});
  // Pretty text indents by two spaces and puts a space on both sides of the colon, while empty
  // containers stay closed on one line.
  EXPECT_EQ(shown, "{\n  \"a\" : [\n    1,\n    {\n      \"b\" : []\n    }\n  ],\n  \"c\" : {}\n}");
}

struct ValueFailureCase {
  const char* name;
  // A function rather than a value, so the value is built when the test runs and not while the
  // table is initialized.
  std::function<boost::json::value()> make;
  EncoderErrc code;
  // Comparing just the end lets the row for deep nesting leave out its long path of [0] steps.
  const char* message;  // the end of what()
};

// Levels counts the innermost empty array, so 3 gives [[[]]], and 0 gives the same single array as
// 1. Each pass copies the value built so far into a new array, which makes the cost grow with the
// square of the depth.
boost::json::value nestedArrays(std::size_t levels) {
  boost::json::value value = boost::json::array{};
  for (std::size_t i = 1; i < levels; ++i) value = boost::json::array{value};
  return value;
}

// Byte positions in the messages count from zero: in "ok\xFF" the bad byte is byte 2. A bad byte
// in a key appears escaped in the path, as k\xC0.
const ValueFailureCase valueFailures[] = {
    {"non-finite double",
     [] {
       return boost::json::value{{"a", {1, std::numeric_limits<double>::infinity()}}};
     },
     EncoderErrc::invalidValue, "JSON encoding failed at a[1]: number is not finite (inf)"},
    {"NaN", [] { return boost::json::value(std::nan("")); }, EncoderErrc::invalidValue,
     "JSON encoding failed: number is not finite (nan)"},
    {"text not UTF-8",
     [] {
       return boost::json::value{{"t", "ok\xFF"}};
     },
     EncoderErrc::invalidText, "JSON encoding failed at t: text is not valid UTF-8 (byte 2)"},
    {"key not UTF-8",
     [] {
       return boost::json::value{{"k\xC0", 1}};
     },
     EncoderErrc::invalidText, "JSON encoding failed at k\\xC0: text is not valid UTF-8 (byte 1)"},
    {"too deep", [] { return nestedArrays(ombrix::json::maxEncodingDepth + 1); },
     EncoderErrc::invalidValue, "[0][0]: nesting is deeper than 512 levels"},
};

class ValueTextFailures : public ::testing::TestWithParam<ValueFailureCase> {};

TEST_P(ValueTextFailures, FailAsTheEncoderFailsAndLeaveTheTextAlone) {
  const ValueFailureCase& c = GetParam();
  const boost::json::value value = c.make();
  for (const EncodingOptions options : everyLayout) {
    // Text already present shows that the function appends, and gives the failure something to
    // preserve.
    std::string out = "before";
    try {
      ombrix::json::appendValueText(out, value, options);
      ADD_FAILURE() << "written as " << out;
    } catch (const EncoderError& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_TRUE(std::string_view(error.what()).ends_with(c.message))
          << layoutName(options) << ": " << error.what();
    }
    // Members written before the bad one must be gone too: for the infinity at a[1], the opening
    // brackets, the key and the 1 come before the failure.
    EXPECT_EQ(out, "before");
  }
}

INSTANTIATE_TEST_SUITE_P(ValueText, ValueTextFailures, ::testing::ValuesIn(valueFailures),
                         ombrix::testing::CaseName{});

struct QuotedCase {
  const char* name;
  std::string text;
  std::string kept;  // the text written with InvalidUTF8::keep
  bool valid;        // whether InvalidUTF8::fail writes it too (the same)
};

// Under keep, invalid bytes pass through untouched while the escapes around them still apply: the
// line feed after the surrogate bytes becomes \n, and the slash after 5000 letters and a bad byte
// becomes \/.
const QuotedCase quotedCases[] = {
    {"plain", "abc", R"("abc")", true},
    {"escapes", "\"\\/\b\f\n\r\t\x01\x1F", R"("\"\\\/\b\f\n\r\t\u0001\u001f")", true},
    {"UTF-8", "caf\xC3\xA9 \xF0\x9F\x8D\x95", "\"caf\xC3\xA9 \xF0\x9F\x8D\x95\"", true},
    {"stray byte", "a\xFFz", "\"a\xFFz\"", false},
    {"cut sequence", "\xE2\x82", "\"\xE2\x82\"", false},
    {"surrogate", "\xED\xA0\x80\n", "\"\xED\xA0\x80\\n\"", false},
    {"long with invalid", std::string(5000, 'x') + "\xC0/",
     '"' + std::string(5000, 'x') + "\xC0\\/\"", false},
};

class QuotedTexts : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedTexts, AreEscapedAsTheEncoderEscapesThem) {
  const QuotedCase& c = GetParam();
  // The bracket stands for earlier output that has to remain in front of the quoted text.
  std::string kept = "[";
  ombrix::json::appendQuotedText(kept, c.text, InvalidUTF8::keep);
  EXPECT_EQ(kept, "[" + c.kept);
  std::string checked = "[";
  if (c.valid) {
    ombrix::json::appendQuotedText(checked, c.text);
    EXPECT_EQ(checked, "[" + c.kept);
    // substr(1) drops that bracket, leaving the bare string that encode writes.
    EXPECT_EQ(checked.substr(1), ombrix::json::encode(c.text));
  } else {
    try {
      ombrix::json::appendQuotedText(checked, c.text);
      ADD_FAILURE() << "written as " << checked;
    } catch (const EncoderError& error) {
      EXPECT_EQ(error.code(), EncoderErrc::invalidText);
    }
    EXPECT_EQ(checked, "[");
  }
}

INSTANTIATE_TEST_SUITE_P(ValueText, QuotedTexts, ::testing::ValuesIn(quotedCases),
                         ombrix::testing::CaseName{});

}  // namespace

namespace Shop {

// A record that keeps members it does not know as a Boost.JSON object, and writes them back.
struct WithExtras {
  std::string name;
  boost::json::value extras;
  friend void encodeJSON(ombrix::json::Encoder& encoder, const WithExtras& record) {
    encoder.encodeObject([&](ombrix::json::ObjectEncoder& object) {
      object.encode("name", record.name);
      object.encode("extras", record.extras);
      // The braces build an array holding two copies of extras, so the same object is also written
      // one level deeper than under "extras".
      object.encode("all", boost::json::value{record.extras, record.extras});
    });
  }
};

// Writes the values directly as array elements, so a path into one of them starts with an index
// instead of a key.
struct ExtrasInList {
  std::vector<boost::json::value> values;
  friend void encodeJSON(ombrix::json::Encoder& encoder, const ExtrasInList& list) {
    encoder.encodeArray([&](ombrix::json::ArrayEncoder& array) {
      for (const auto& value : list.values) array.encode(value);
    });
  }
};

}  // namespace Shop

namespace {

// Inside an encoding a Boost.JSON value continues the encoding's layout: its indentation, its
// key order, its coding path.
TEST(ValueText, ContinuesTheLayoutOfTheEncodingItIsWrittenIn) {
  // Keys out of order at two levels make the sorted layouts differ from the others, and the empty
  // objects test closing on one line.
  const char* const extras = R"({"z":{"y":1,"x":[2,{}]},"a":{}})";
  const Shop::WithExtras record{"n", ombrix::json::parse(extras)};
  // The same document as the record spelled out as text, with the members in the order encodeJSON
  // writes them, so the layouts without sorting agree as well.
  const std::string whole = std::string(R"({"name":"n","extras":)") + extras + R"(,"all":[)" +
                            extras + "," + extras + "]}";
  for (const EncodingOptions options : everyLayout) {
    EXPECT_EQ(ombrix::json::encode(record, options),
              ombrix::json::valueText(ombrix::json::parse(whole), options))
        << layoutName(options);
  }
  EXPECT_EQ(ombrix::json::encode(Shop::ExtrasInList{{1, {{"b", 1}, {"a", 2}}}},
                                 {.prettyPrinted = true, .sortedKeys = true}),
            "[\n  1,\n  {\n    \"a\" : 2,\n    \"b\" : 1\n  }\n]");
  try {
    (void)ombrix::json::encode(Shop::ExtrasInList{{1, {{"b", {0.5, NAN}}}}});
    ADD_FAILURE() << "NaN written";
  } catch (const EncoderError& error) {
    // The index comes from the surrounding array encoder and the rest from inside the value:
    // element 1, key b, then position 1, after the valid 0.5.
    EXPECT_EQ(error.codingPath(), "[1].b[1]");
  }
}

}  // namespace
