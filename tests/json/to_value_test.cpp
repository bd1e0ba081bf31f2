#include "ombrix/json/to_value.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "json/json_test_records.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/parse.hpp"

namespace {

using ombrix::json::encode;

// The built value of something that encodes as an object.
template <class T>
boost::json::object toDictionary(const T& value) {
  return ombrix::json::toValue(value).as_object();
}

// Equal as Boost.JSON compares values, and beyond: the same kinds, the same member order and
// every double bit for bit (operator== takes -0.0 for 0.0 and never sees a one-ULP drift... it
// does, but this says which member).
void expectIdentical(const boost::json::value& actual, const boost::json::value& expected,
                     const std::string& path = "") {
  ASSERT_EQ(actual.kind(), expected.kind()) << path;
  switch (expected.kind()) {
    case boost::json::kind::double_:
      EXPECT_EQ(std::bit_cast<std::uint64_t>(actual.get_double()),
                std::bit_cast<std::uint64_t>(expected.get_double()))
          << path << ": " << actual.get_double() << " vs " << expected.get_double();
      break;
    case boost::json::kind::array: {
      const auto& a = actual.get_array();
      const auto& e = expected.get_array();
      ASSERT_EQ(a.size(), e.size()) << path;
      for (std::size_t i = 0; i < a.size(); ++i) {
        expectIdentical(a[i], e[i], path + "[" + std::to_string(i) + "]");
      }
      break;
    }
    case boost::json::kind::object: {
      const auto& a = actual.get_object();
      const auto& e = expected.get_object();
      ASSERT_EQ(a.size(), e.size()) << path;
      for (auto ia = a.begin(), ie = e.begin(); ia != a.end(); ++ia, ++ie) {
        ASSERT_EQ(ia->key(), ie->key()) << path;
        expectIdentical(ia->value(), ie->value(), path + "." + std::string(ie->key()));
      }
      break;
    }
    default: EXPECT_EQ(actual, expected) << path;
  }
}

// The dictionary is what encoding and a correctly rounded parse of the text give.
template <class T>
void expectSameAsEncodeThenParse(const T& record) {
  const boost::json::value viaText = ombrix::json::parse(encode(record));
  expectIdentical(toDictionary(record), viaText);
}

TEST(ToValue, IsExactlyEncodeThenParseForEveryMemberKind) {
  expectSameAsEncodeThenParse(Shop::sampleEverything());
  expectSameAsEncodeThenParse(Shop::Everything{});
  expectSameAsEncodeThenParse(Shop::Renamed{"Ann", 5, "scratch"});
  expectSameAsEncodeThenParse(Shop::Nothing{});
  Shop::Basket basket;
  basket.items = {{"a", 1}, {"b", 2.5}};
  basket.labels = {{"k", "v"}};
  basket.featured = Shop::Priced{"c", -0.0};
  expectSameAsEncodeThenParse(basket);
}

// Numbers are where a shortcut would differ: a double written without fraction or exponent
// reads back as an integer, one beyond 64 bits as a double, and -0.0 ("-0") as the double -0.0.
TEST(ToValue, NumbersTakeTheKindTheirTextReadsBackAs) {
  struct Numbers {
    std::vector<double> doubles;
    std::vector<float> floats;
    std::vector<std::int64_t> signedIntegers;
    std::vector<std::uint64_t> unsignedIntegers;
  };
  const Numbers numbers{
      {0.0, -0.0, 1.0, -1.0, 1e6, 123456.0, 1e15, 1e16, 1e21, 9007199254740993.0,
       18446744073709551616.0, 9223372036854775808.0, -9223372036854775808.0, 0.1, 5e-324,
       2.2250738585072014e-308, 1.7976931348623157e308, 19.99, 1e-7},
      {0.1F, 1.0F, 16777216.0F, 3.4028235e38F, 1e-45F, 0.3F},
      {std::numeric_limits<std::int64_t>::min(), -1, 0, std::numeric_limits<std::int64_t>::max()},
      {0, 9223372036854775807ULL, 9223372036854775808ULL,
       std::numeric_limits<std::uint64_t>::max()},
  };
  for (const double value : numbers.doubles) {
    const boost::json::value viaText = ombrix::json::parse(encode(std::vector{value}));
    expectIdentical(toDictionary(std::map<std::string, double>{{"n", value}}).at("n"),
                    viaText.as_array().at(0));
  }
  for (const float value : numbers.floats) {
    const boost::json::value viaText = ombrix::json::parse(encode(std::vector{value}));
    expectIdentical(toDictionary(std::map<std::string, float>{{"n", value}}).at("n"),
                    viaText.as_array().at(0));
  }
  for (const auto value : numbers.signedIntegers) {
    expectSameAsEncodeThenParse(std::map<std::string, std::int64_t>{{"n", value}});
  }
  for (const auto value : numbers.unsignedIntegers) {
    expectSameAsEncodeThenParse(std::map<std::string, std::uint64_t>{{"n", value}});
  }
  EXPECT_TRUE(toDictionary(std::map<std::string, double>{{"n", 1.0}}).at("n").is_int64());
  // Written in full up to 1e21 ("1000000"), so read back as an integer where one holds it.
  EXPECT_TRUE(toDictionary(std::map<std::string, double>{{"n", 1e6}}).at("n").is_int64());
  EXPECT_TRUE(toDictionary(std::map<std::string, double>{{"n", 1e19}}).at("n").is_uint64());
  EXPECT_TRUE(toDictionary(std::map<std::string, double>{{"n", 1e20}}).at("n").is_double());
  EXPECT_TRUE(toDictionary(std::map<std::string, double>{{"n", 1e21}}).at("n").is_double());
}

// Boost.JSON's own parser may miss the nearest double; the dictionary must hand a database
// exactly the values of the record.
TEST(ToValue, EveryDoubleComesBackExactly) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> prices(0.01, 10'000.0);
  Shop::Basket basket;
  for (int i = 0; i < 500; ++i)
    basket.items.push_back({"item", std::round(prices(random) * 100) / 100});
  for (int i = 0; i < 500; ++i) {
    basket.items.push_back({"bits", std::bit_cast<double>(random() & 0x7FEF'FFFF'FFFF'FFFFULL)});
  }
  const boost::json::object dictionary = toDictionary(basket);
  const boost::json::array& items = dictionary.at("items").as_array();
  ASSERT_EQ(items.size(), basket.items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const boost::json::value& price = items[i].as_object().at("price");
    const double read =
        price.is_double() ? price.get_double() : static_cast<double>(price.get_int64());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read),
              std::bit_cast<std::uint64_t>(basket.items[i].price))
        << "item " << i;
  }
}

TEST(ToValue, KeysAreTheCodingKeysVerbatimAndAbsentOptionalsHaveNoEntry) {
  const boost::json::object renamed = toDictionary(Shop::Renamed{"Ann", 5, "scratch"});
  EXPECT_EQ(renamed, (boost::json::object{{"display_name", "Ann"}, {"createdAt", 5}}));

  Shop::Tag tag{"plain", std::nullopt};
  EXPECT_EQ(toDictionary(tag), (boost::json::object{{"name", "plain"}}));

  EXPECT_TRUE(toDictionary(Shop::Nothing{}).empty());

  // A member written as null has an entry with the null value.
  const std::map<std::string, std::optional<std::int64_t>> withNull{{"gone", std::nullopt}};
  EXPECT_EQ(toDictionary(withNull), (boost::json::object{{"gone", nullptr}}));
}

TEST(ToValue, NestedRecordsListsDatesAndDataBecomeJSONValues) {
  const boost::json::object dictionary = toDictionary(Shop::sampleEverything());
  EXPECT_TRUE(dictionary.at("tag").is_object());
  EXPECT_TRUE(dictionary.at("tags").is_array());
  EXPECT_EQ(dictionary.at("holes"), (boost::json::array{1, nullptr, 3}));
  EXPECT_EQ(dictionary.at("createdAt"), 1.5);
  EXPECT_EQ(dictionary.at("payload"), "Zm9vYmFy");
  EXPECT_EQ(dictionary.at("uuid"), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
  EXPECT_EQ(dictionary.at("point"), (boost::json::array{3, -4}));
}

// Expects toValue to fail exactly as encode does on `value`; returns the encoder's message.
template <class T>
std::string sameFailure(const T& value) {
  std::string encoderMessage;
  try {
    (void)encode(value);
    ADD_FAILURE() << "encoded";
  } catch (const ombrix::json::EncoderError& error) {
    encoderMessage = error.what();
  }
  try {
    (void)ombrix::json::toValue(value);
    ADD_FAILURE() << "built";
  } catch (const ombrix::json::EncoderError& error) {
    EXPECT_EQ(error.what(), encoderMessage);
  }
  return encoderMessage;
}

// The builder fails exactly where and how the encoder fails.
TEST(ToValue, FailsWithTheEncodersErrorAtTheSamePath) {
  Shop::Basket nonFinite;
  nonFinite.items = {{"a", 1}, {"b", std::nan("")}};
  Shop::Basket badKey;
  badKey.labels = {{"ok", "v"}, {"\xC3", "v"}};
  Shop::Basket badText;
  badText.featured = Shop::Priced{"\xF4\x90\x80\x80", 1};
  std::unordered_map<std::string, std::vector<double>> nested{{"r", {1, 2, -INFINITY}}};

  sameFailure(nonFinite);
  sameFailure(badKey);
  sameFailure(badText);
  sameFailure(nested);
}

// Too deep a value, or a cycle of shared pointers, fails like the encoder instead of
// exhausting the stack.
TEST(ToValue, FailsLikeTheEncoderOnValuesNestedBeyondTheLimit) {
  const Shop::DeepChain deep(300'000);
  EXPECT_THAT(sameFailure(deep.root), ::testing::EndsWith("nesting is deeper than 512 levels"));
  auto cycle = std::make_shared<Shop::Link>(Shop::Link{"loop", nullptr});
  cycle->next = cycle;
  EXPECT_THAT(sameFailure(*cycle), ::testing::EndsWith("nesting is deeper than 512 levels"));
  cycle->next.reset();
  EXPECT_NO_THROW(
      (void)ombrix::json::toValue(Shop::DeepChain(ombrix::json::maxEncodingDepth / 2).root));
}

TEST(ToValue, HoldsEveryDescribedMemberWhateverItsAccess) {
  expectSameAsEncodeThenParse(Shop::Guarded("shown", "kept", 7));
  EXPECT_EQ(toDictionary(Shop::Guarded("shown", "kept", 7)),
            (boost::json::object{{"open", "shown"}, {"shared", 7}, {"secret", "kept"}}));
}

}  // namespace
