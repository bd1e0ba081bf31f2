/*
 * Checks which C++ types become property-list values, how they are stored, and which errors are
 * raised for the rest. Types known at compile time are covered by static assertions, so a
 * regression there stops the build, while the contents of a std::any and the range of an integer
 * can only be checked when the tests run. The last test builds extremely deep values to check that
 * destroying them does not exhaust the stack.
 */
#include "ombrix/platform/property_list_value.hpp"

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ombrix/platform/user_defaults_error.hpp"
#include "ombrix/platform/user_defaults_protocol.hpp"
#include "platform/user_defaults_errors.hpp"

namespace {

using ombrix::PropertyListArray;
using ombrix::PropertyListConvertible;
using ombrix::PropertyListDictionary;
using ombrix::PropertyListValue;
using ombrix::toPropertyListValue;
using ombrix::UserDefaultsErrc;
using ombrix::testing::userDefaultsErrorOf;

// A type without a conversion. Its qualified name is part of an error text expected below, so
// renaming or moving it changes that test.
struct Record {
  int field = 0;
};
enum class Color { red };

// What `set` accepts where the type is known; anything else fails to compile there.
static_assert(PropertyListConvertible<bool>);
static_assert(PropertyListConvertible<int>);
static_assert(PropertyListConvertible<std::uint8_t>);
// Accepted by type although not every value fits; the range is checked at run time.
static_assert(PropertyListConvertible<std::uint64_t>);
static_assert(PropertyListConvertible<float>);
static_assert(PropertyListConvertible<double>);
static_assert(PropertyListConvertible<std::string>);
static_assert(PropertyListConvertible<std::string_view>);
static_assert(PropertyListConvertible<const char*>);
// decltype of a string literal is a reference to a const char array, here of 8 characters with the
// terminator, so arrays must be accepted as well as pointers.
static_assert(PropertyListConvertible<decltype("literal")>);
static_assert(PropertyListConvertible<ombrix::Date>);
static_assert(PropertyListConvertible<ombrix::Data>);
static_assert(PropertyListConvertible<std::vector<std::string>>);
// std::vector<bool> yields proxy objects and not real bool references, so element conversion
// cannot rely on the element type of an ordinary vector.
static_assert(PropertyListConvertible<std::vector<bool>>);
static_assert(PropertyListConvertible<std::map<std::string, std::vector<double>>>);
static_assert(PropertyListConvertible<std::unordered_map<std::string, ombrix::Date>>);
static_assert(PropertyListConvertible<PropertyListValue>);

static_assert(!PropertyListConvertible<char>, "a character is neither text nor a number");
static_assert(!PropertyListConvertible<char32_t>);
static_assert(!PropertyListConvertible<long double>, "would lose precision");
static_assert(!PropertyListConvertible<Color>);
static_assert(!PropertyListConvertible<Record>);
static_assert(!PropertyListConvertible<void*>);
static_assert(!PropertyListConvertible<std::nullptr_t>);
static_assert(!PropertyListConvertible<std::set<int>>);
static_assert(!PropertyListConvertible<std::map<int, int>>, "dictionary keys are text");
static_assert(!PropertyListConvertible<std::vector<std::optional<int>>>, "no null inside");
static_assert(!PropertyListConvertible<std::any>, "checked at run time instead");

// Setting a value accepts more than conversion does: an optional, nullopt and std::any are allowed
// at the top level. An optional still needs a convertible content type, hence the rejected
// optional Record.
static_assert(ombrix::detail::SettableValue<std::optional<int>>);
static_assert(ombrix::detail::SettableValue<std::nullopt_t>);
static_assert(ombrix::detail::SettableValue<std::any>);
static_assert(!ombrix::detail::SettableValue<std::optional<Record>>);
static_assert(!ombrix::detail::SettableValue<Record>);

// Constructors must not let a pointer or a character slip in as a bool.
static_assert(!std::is_constructible_v<PropertyListValue, void*>);
static_assert(!std::is_constructible_v<PropertyListValue, std::nullptr_t>);
static_assert(!std::is_constructible_v<PropertyListValue, char>);
static_assert(!std::is_constructible_v<PropertyListValue, long double>);

TEST(PropertyListValue, ConvertsEachKindToItsAlternative) {
  EXPECT_EQ(*PropertyListValue(true).get<bool>(), true);
  // Integers of any width are read back as std::int64_t, whatever type they came from.
  EXPECT_EQ(*PropertyListValue(std::uint8_t{200}).get<std::int64_t>(), 200);
  EXPECT_EQ(*PropertyListValue(-5).get<std::int64_t>(), -5);
  // 0.5 is exact in binary, so widening the float to double leaves nothing to round and the
  // comparison can be exact.
  EXPECT_EQ(*PropertyListValue(0.5f).get<double>(), 0.5);
  EXPECT_EQ(*PropertyListValue("text").get<std::string>(), "text")
      << "a C string is text, not a bool";
  EXPECT_EQ(*PropertyListValue(std::string_view("view")).get<std::string>(), "view");
}

TEST(PropertyListValue, ConvertsContainersElementByElement) {
  // The empty vector under "b" must survive as an empty array and not be dropped from the
  // dictionary.
  const std::map<std::string, std::vector<bool>> flags{{"a", {true, false}}, {"b", {}}};
  const PropertyListValue expected(PropertyListDictionary{
      {"a", PropertyListArray{true, false}},
      {"b", PropertyListArray{}},
  });
  EXPECT_EQ(toPropertyListValue(flags), expected);
  EXPECT_EQ(toPropertyListValue(std::vector<std::uint8_t>{1, 2}),
            PropertyListValue(PropertyListArray{1, 2}))
      << "bytes in a vector are integers, not Data";
}

TEST(PropertyListValue, RejectsAnUnsignedIntegerBeyondTheSignedRange) {
  // 9223372036854775807 is the largest signed 64-bit integer, so it is the last unsigned value
  // that still fits.
  EXPECT_EQ(*PropertyListValue(std::uint64_t{9223372036854775807U}).get<std::int64_t>(),
            std::numeric_limits<std::int64_t>::max());
  // The largest unsigned value must raise an error and not wrap around to -1.
  EXPECT_EQ(userDefaultsErrorOf(
                [] { (void)PropertyListValue(std::numeric_limits<std::uint64_t>::max()); },
                UserDefaultsErrc::valueNotStorable),
            "UserDefaults: cannot store the integer 18446744073709551615: it does not fit in a "
            "signed 64-bit integer");
}

TEST(PropertyListValue, ValuesOfAnyTypeConvertOnlyFromPropertyListTypes) {
  using ombrix::detail::propertyListValueFromAny;
  // The unsigned 7 equals the value made from a signed 7, since both end up as the same 64-bit
  // integer.
  EXPECT_EQ(propertyListValueFromAny(std::any(7U), "k"), PropertyListValue(7));
  // std::any stores a decayed copy, so it holds a const char* here and not an array.
  EXPECT_EQ(propertyListValueFromAny(std::any("text"), "k"), PropertyListValue("text"));
  EXPECT_EQ(propertyListValueFromAny(std::any(PropertyListArray{1}), "k"),
            PropertyListValue(PropertyListArray{1}));
  // An empty std::any is the absence of a value, not an error.
  EXPECT_EQ(propertyListValueFromAny(std::any(), "k"), std::nullopt);
  EXPECT_EQ(
      userDefaultsErrorOf([] { (void)propertyListValueFromAny(std::any(Record{}), "profile"); },
                          UserDefaultsErrc::valueNotStorable),
      "UserDefaults: cannot store a value of type (anonymous namespace)::Record under key "
      "\"profile\": not a property-list type");
}

TEST(PropertyListValue, AVeryDeepValueIsDestroyedWithoutRecursion) {
  // A recursive destructor would need far more stack than a thread has at this depth.
  for (const bool inDictionaries : {false, true}) {
    PropertyListValue value = 1;
    // Each round moves the value so far into a new container, adding one level without copying
    // what is already nested.
    for (int i = 0; i < 300'000; ++i) {
      if (inDictionaries) {
        PropertyListDictionary dictionary;
        dictionary.emplace("k", std::move(value));
        value = PropertyListValue(std::move(dictionary));
      } else {
        PropertyListArray array;
        array.push_back(std::move(value));
        // A sibling after the nested value, so that destruction also meets arrays with more than
        // one element.
        array.push_back(2);
        value = PropertyListValue(std::move(array));
      }
    }
    // The assignment has to release all 300,000 levels and still leave the new text readable.
    value = "replaced";  // destroys the old value
    EXPECT_EQ(*value.get<std::string>(), "replaced");
  }
}

}  // namespace
