/*
 * Exercises `UserDefaults` stores that are constructed without a file, so each check concerns
 * conversion and validation rather than saving. Two tables drive most of it: one stores a value
 * and compares what every typed read returns, the other attempts a refused `set` and compares the
 * exact error text, then confirms the earlier value survived. The remaining tests cover missing
 * keys, removal, accepted C++ types, the nesting limit and use through the interface. Every test
 * builds its own store, so none depends on the order in which they run.
 */
#include "ombrix/platform/user_defaults.hpp"

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/user_defaults_errors.hpp"
#include "support/property_list_values.hpp"

namespace {

using ombrix::Data;
using ombrix::Date;
using ombrix::PropertyListArray;
using ombrix::PropertyListDictionary;
using ombrix::PropertyListValue;
using ombrix::UserDefaults;
using ombrix::UserDefaultsErrc;
using ombrix::UserDefaultsError;
using ombrix::testing::nestedArrays;
using ombrix::testing::userDefaultsErrorOf;

// The integer reads saturate at these limits instead of wrapping, as the rows for 1e300 and -1e300
// expect.
constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The quarter second is exact in binary, so the literal itself brings no rounding into the date
// comparisons.
const Date sampleDate = ombrix::dateFromSecondsSinceReferenceDate(700'000'000.25);
// Holds a zero byte and 0xFF, which never occurs in UTF-8, so treating the bytes as C text or as
// UTF-8 would show.
const Data sampleData{0x00, 0xFF, 0x10};

// One stored value and what each typed read gives for it.
struct ReadCase {
  // Also becomes the suffix of the test's name, so it must be unique and use only letters, digits
  // and underscores, as GoogleTest demands.
  const char* name;
  PropertyListValue stored;
  bool asBool;
  // Fractions are cut toward zero: 3.9 gives 3 and -3.9 gives -3.
  std::int64_t asInteger;
  double asDouble;
  // Has no default, so a row whose value has no text form must say `std::nullopt` itself.
  std::optional<std::string> asString;
  // Rows are filled by position, which is why the date row has to pass an explicit `std::nullopt`
  // here to reach `asDate`.
  std::optional<Data> asData = std::nullopt;
  std::optional<Date> asDate = std::nullopt;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of a dump of the object's bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class TypedReads : public ::testing::TestWithParam<ReadCase> {};

// Stores one row's value and runs all the typed reads on the same key, so a read that altered the
// stored value would also upset the later ones, ending with `object()`.
TEST_P(TypedReads, ConvertAsTheTableSays) {
  const ReadCase& c = GetParam();
  UserDefaults defaults;
  defaults.set(c.stored, "key");

  EXPECT_EQ(defaults.bool_("key"), c.asBool);
  EXPECT_EQ(defaults.integer("key"), c.asInteger);
  const double asDouble = defaults.double_("key");
  // NaN compares unequal to itself, so an equality check would fail even on the right answer.
  if (std::isnan(c.asDouble)) {
    EXPECT_TRUE(std::isnan(asDouble));
  } else {
    EXPECT_EQ(asDouble, c.asDouble);
    // -0.0 == 0.0 holds, so the comparison above cannot notice a lost sign; the negativeZero row
    // relies on this line.
    EXPECT_EQ(std::signbit(asDouble), std::signbit(c.asDouble));
  }
  EXPECT_EQ(defaults.string("key"), c.asString);
  EXPECT_EQ(defaults.data("key"), c.asData);
  EXPECT_EQ(defaults.date("key"), c.asDate);
  if (c.stored == c.stored) {  // NaN equals nothing
    EXPECT_EQ(defaults.object("key"), std::optional(c.stored))
        << "object() gives the value as stored";
  }
}

// Text counts as a number only if all of it parses, apart from surrounding white space: " 42\n"
// gives 42, but "12abc" gives 0. Out-of-range text saturates per type, so "99999999999999999999"
// reads as int64Max yet as 1e20, while "1e-400" underflows to zero and is therefore false.
// `string()` returns stored text unchanged, spaces included. The double expected for int64Max
// rounds to 9223372036854775808, the nearest representable value.
INSTANTIATE_TEST_SUITE_P(
    UserDefaults, TypedReads,
    ::testing::Values(
        ReadCase{"true", true, true, 1, 1.0, "1"}, ReadCase{"false", false, false, 0, 0.0, "0"},
        ReadCase{"integerZero", 0, false, 0, 0.0, "0"},
        ReadCase{"negativeInteger", -7, true, -7, -7.0, "-7"},
        ReadCase{"largestInteger", int64Max, true, int64Max, 9223372036854775807.0,
                 "9223372036854775807"},
        ReadCase{"double", 3.9, true, 3, 3.9, "3.9"},
        ReadCase{"negativeDouble", -3.9, true, -3, -3.9, "-3.9"},
        ReadCase{"smallDouble", 0.1, true, 0, 0.1, "0.1"},
        ReadCase{"hugeDouble", 1e300, true, int64Max, 1e300, "1e+300"},
        ReadCase{"hugeNegativeDouble", -1e300, true, int64Min, -1e300, "-1e+300"},
        ReadCase{"negativeZero", -0.0, false, 0, -0.0, "-0"},
        ReadCase{"notANumber", nan, false, 0, nan, "nan"},
        ReadCase{"textTrue", "true", true, 0, 0.0, "true"},
        ReadCase{"textYesUpperCase", "YES", true, 0, 0.0, "YES"},
        ReadCase{"textNo", "no", false, 0, 0.0, "no"}, ReadCase{"textOne", "1", true, 1, 1.0, "1"},
        ReadCase{"textZero", "0", false, 0, 0.0, "0"},
        ReadCase{"textIntegerWithSpaces", " 42\n", true, 42, 42.0, " 42\n"},
        ReadCase{"textPlusSign", "+17", true, 17, 17.0, "+17"},
        ReadCase{"textDecimal", "3.5", true, 3, 3.5, "3.5"},
        ReadCase{"textExponent", "-2.5e3", true, -2500, -2500.0, "-2.5e3"},
        ReadCase{"textBeyondInteger", "99999999999999999999", true, int64Max, 1e20,
                 "99999999999999999999"},
        ReadCase{"textBeyondDouble", "1e400", true, int64Max, inf, "1e400"},
        ReadCase{"textBeyondNegativeDouble", "-1e400", true, int64Min, -inf, "-1e400"},
        ReadCase{"textBelowSmallestDouble", "1e-400", false, 0, 0.0, "1e-400"},
        ReadCase{"textWithTrailingLetters", "12abc", false, 0, 0.0, "12abc"},
        ReadCase{"textWord", "abc", false, 0, 0.0, "abc"},
        ReadCase{"textEmpty", "", false, 0, 0.0, ""},
        ReadCase{"date", sampleDate, false, 0, 0.0, std::nullopt, std::nullopt, sampleDate},
        ReadCase{"data", sampleData, false, 0, 0.0, std::nullopt, sampleData},
        ReadCase{"array", PropertyListArray{1, "two"}, false, 0, 0.0, std::nullopt},
        ReadCase{"dictionary", PropertyListDictionary{{"a", 1}}, false, 0, 0.0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// `integer()` gives 0 both for a missing key and for a stored 0; `object()` tells them apart,
// since only the missing key gives `std::nullopt`.
TEST(UserDefaults, AMissingKeyGivesTheNeutralAnswer) {
  const UserDefaults defaults;
  EXPECT_FALSE(defaults.bool_("missing"));
  EXPECT_EQ(defaults.integer("missing"), 0);
  EXPECT_EQ(defaults.double_("missing"), 0.0);
  EXPECT_EQ(defaults.string("missing"), std::nullopt);
  EXPECT_EQ(defaults.data("missing"), std::nullopt);
  EXPECT_EQ(defaults.date("missing"), std::nullopt);
  EXPECT_EQ(defaults.object("missing"), std::nullopt);
}

// `date()` never converts: the number of seconds for the very same instant and an ISO text are
// both refused, unlike the lenient number and bool reads.
TEST(UserDefaults, DateReadsBackOnlyAStoredDate) {
  UserDefaults defaults;
  defaults.set(sampleDate, "date");
  defaults.set(ombrix::secondsSinceReferenceDate(sampleDate), "seconds");
  defaults.set(std::int64_t{700'000'000}, "integerSeconds");
  defaults.set("2023-03-08T12:00:00Z", "isoText");
  defaults.set("700000000", "numberText");
  defaults.set(Data("2023-03-08"), "data");

  EXPECT_EQ(defaults.date("date"), sampleDate);
  for (const char* key : {"seconds", "integerSeconds", "isoText", "numberText", "data"}) {
    EXPECT_EQ(defaults.date(key), std::nullopt) << key;
  }
  // Reading "seconds" as a date above must not have replaced the stored double with a date or
  // removed it.
  EXPECT_EQ(defaults.object("seconds"),
            std::optional<PropertyListValue>(ombrix::secondsSinceReferenceDate(sampleDate)))
      << "nothing is written back";
}

// A vector becomes an array, a map becomes a dictionary, and an optional or `std::any` is
// unwrapped, so the reads see the inner value.
TEST(UserDefaults, SetAcceptsContainersOptionalsAndValuesOfAnyType) {
  UserDefaults defaults;
  defaults.set(std::vector<std::string>{"a", "b"}, "list");
  defaults.set(std::map<std::string, int>{{"x", 1}}, "map");
  defaults.set(std::optional<double>(2.5), "optional");
  // The explicit `std::string` matters: a bare literal would put a `const char*` into the
  // `std::any`.
  defaults.set(std::any(std::string("boxed")), "any");
  defaults.set(PropertyListValue(true), "value");

  EXPECT_EQ(defaults.object("list"), std::optional<PropertyListValue>(PropertyListArray{"a", "b"}));
  EXPECT_EQ(defaults.object("map"),
            std::optional<PropertyListValue>(PropertyListDictionary{{"x", 1}}));
  EXPECT_EQ(defaults.double_("optional"), 2.5);
  EXPECT_EQ(defaults.string("any"), "boxed");
  EXPECT_TRUE(defaults.bool_("value"));
}

// An empty optional, an empty `std::any` and `std::nullopt` must all act like `removeObject()`,
// rather than raise an error or keep the old value.
TEST(UserDefaults, SetWithAnAbsentValueRemovesTheKey) {
  UserDefaults defaults;
  // Runs before each case; without it every case after the first would pass merely because the key
  // was already gone.
  const auto refill = [&] { defaults.set(1, "key"); };
  const std::vector<std::function<void()>> absentValues{
      [&] { defaults.set(std::nullopt, "key"); },
      [&] { defaults.set(std::optional<int>(), "key"); },
      [&] { defaults.set(std::any(), "key"); },
      [&] { defaults.set(std::optional<PropertyListValue>(), "key"); },
      [&] { defaults.removeObject("key"); },
  };
  for (std::size_t i = 0; i < absentValues.size(); ++i) {
    refill();
    absentValues[i]();
    EXPECT_EQ(defaults.object("key"), std::nullopt) << "absent value #" << i;
  }
  // Removing a key that was never there must pass without an exception.
  defaults.removeObject("never stored");
}

// A key is not tied to the kind of its first value: the integer gives way to the text entirely.
TEST(UserDefaults, SetReplacesAValueOfAnotherKind) {
  UserDefaults defaults;
  defaults.set(1, "key");
  defaults.set("text", "key");
  EXPECT_EQ(defaults.object("key"), std::optional<PropertyListValue>("text"));
}

// Stands for a type with no property-list form. Its name and its place in the anonymous namespace
// appear in the expected messages, so renaming or moving it changes them.
struct Profile {
  std::string name;
};

// A value that cannot be stored raises an error and leaves the key as it was.
struct RejectedCase {
  const char* name;
  // Makes the whole call, key included, because some rows test the key rather than the value.
  std::function<void(UserDefaults&)> set;
  // Compared in full, so any change to an error's wording must be made here too.
  const char* message;
};

void PrintTo(const RejectedCase& c, std::ostream* out) { *out << c.name; }

class RejectedValues : public ::testing::TestWithParam<RejectedCase> {};

// The value stored first shows that a refused `set` neither overwrites nor removes. Two rows write
// under another key; for them the last check shows only that "key" was left alone.
TEST_P(RejectedValues, RaiseAnErrorAndStoreNothing) {
  UserDefaults defaults;
  defaults.set("previous", "key");
  EXPECT_EQ(
      userDefaultsErrorOf([&] { GetParam().set(defaults); }, UserDefaultsErrc::valueNotStorable),
      GetParam().message);
  EXPECT_EQ(defaults.string("key"), "previous");
}

// Byte positions count from zero: in "caf\xC3" the lone lead byte is byte 3. Invalid bytes in keys
// are shown escaped, which keeps the message itself printable. Where both the key and the type are
// unacceptable, as in keyOfAnyValue, the type is what gets reported. The spelling of type names
// follows the standard library and its demangler, so another library may need other texts. The
// tooDeep row sits one level above the limit of 256.
INSTANTIATE_TEST_SUITE_P(
    UserDefaults, RejectedValues,
    ::testing::Values(
        RejectedCase{"anyOfARecord", [](UserDefaults& d) { d.set(std::any(Profile{"x"}), "key"); },
                     "UserDefaults: cannot store a value of type (anonymous namespace)::Profile "
                     "under key \"key\": not a property-list type"},
        RejectedCase{"anyOfAVector",
                     [](UserDefaults& d) { d.set(std::any(std::vector<int>{1}), "key"); },
                     "UserDefaults: cannot store a value of type std::vector<int, "
                     "std::allocator<int> > under key \"key\": not a property-list type"},
        RejectedCase{"invalidUTF8Text", [](UserDefaults& d) { d.set("caf\xC3", "key"); },
                     "UserDefaults: cannot store the value under key \"key\": the text is not "
                     "valid UTF-8 at byte 3"},
        RejectedCase{
            "invalidUTF8Nested",
            [](UserDefaults& d) {
              // The path in the message is built from dictionary keys and array indexes: the bad
              // text is element 1 of "list", hence /list/1.
              d.set(PropertyListDictionary{{"list", PropertyListArray{"ok", "\xFF"}}}, "key");
            },
            "UserDefaults: cannot store the value under key \"key\": the text at "
            "/list/1 is not valid UTF-8 at byte 0"},
        RejectedCase{"invalidUTF8DictionaryKey",
                     [](UserDefaults& d) {
                       // For a bad dictionary key the path names the dictionary holding it, /a. C0
                       // 80 is an overlong encoding of zero, which UTF-8 forbids, and it starts
                       // after "ok", at byte 2.
                       d.set(
                           PropertyListDictionary{{"a", PropertyListDictionary{{"ok\xC0\x80", 1}}}},
                           "key");
                     },
                     "UserDefaults: cannot store the value under key \"key\": the dictionary key "
                     "\"ok\\xC0\\x80\" at /a is not valid UTF-8 at byte 2"},
        RejectedCase{
            "invalidUTF8Key", [](UserDefaults& d) { d.set(1, "k\xED\xA0\x80\n"); },
            "UserDefaults: cannot store a value under the key \"k\\xED\\xA0\\x80\\n\": the "
            "key is not valid UTF-8 at byte 1"},
        RejectedCase{"keyOfAnyValue",
                     [](UserDefaults& d) { d.set(std::any(Profile{"x"}), "a\"\xFF"); },
                     "UserDefaults: cannot store a value of type (anonymous namespace)::Profile "
                     "under key \"a\\\"\\xFF\": not a property-list type"},
        RejectedCase{"tooDeep", [](UserDefaults& d) { d.set(nestedArrays(1, 257), "key"); },
                     "UserDefaults: cannot store the value under key \"key\": arrays and "
                     "dictionaries nest deeper than 256 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserDefaults, RejectsAKeyThatIsNotValidUTF8) {
  UserDefaults defaults;
  EXPECT_THROW(defaults.set(1, "\xED\xA0\x80"), UserDefaultsError);  // a UTF-16 surrogate
  // Reading with such a key does not throw; it simply finds nothing.
  EXPECT_EQ(defaults.object("\xED\xA0\x80"), std::nullopt);
}

// At this depth a copy that recursed once per level could exhaust the stack, so the depth check
// has to come before any copy, whichever overload the value arrives through.
TEST(UserDefaults, RefusesAVeryDeepValueBeforeCopyingIt) {
  constexpr std::size_t depth = 300'000;
  const PropertyListValue deep = nestedArrays(1, depth);
  std::map<std::string, PropertyListValue> map;
  // Emplaced from a temporary because an initializer list would copy its elements, and with them
  // the deep value.
  map.emplace("deep", nestedArrays(1, depth));
  UserDefaults defaults;
  defaults.set("previous", "key");
  // The vector copies these functions out of its initializer list; capturing by reference keeps
  // `deep` and `map` from being copied along with them.
  const std::vector<std::pair<const char*, std::function<void()>>> routes{
      {"value", [&] { defaults.set(deep, "key"); }},
      {"optional",
       [&] { defaults.set(std::optional<PropertyListValue>(nestedArrays(1, depth)), "key"); }},
      {"any", [&] { defaults.set(std::any(nestedArrays(1, depth)), "key"); }},
      {"array", [&] { defaults.set(*nestedArrays(1, depth).get<PropertyListArray>(), "key"); }},
      {"mapOfValues", [&] { defaults.set(map, "key"); }},
  };
  for (const auto& [route, set] : routes) {
    EXPECT_EQ(
        userDefaultsErrorOf(set, UserDefaultsErrc::valueNotStorable),
        "UserDefaults: cannot store the value under key \"key\": arrays and dictionaries nest "
        "deeper than 256 levels")
        << route;
    EXPECT_EQ(defaults.string("key"), "previous") << route;
  }
}

// The limit is inclusive: 256 levels are stored and read back whole, while the table above has 257
// refused.
TEST(UserDefaults, StoresTheDeepestAllowedNesting) {
  UserDefaults defaults;
  defaults.set(nestedArrays(1, 256), "key");
  EXPECT_EQ(defaults.object("key"), std::optional(nestedArrays(1, 256)));
}

// With no file to write to, `synchronize()` still reports success, even right after a change.
TEST(UserDefaults, InMemoryStoreSynchronizesTrivially) {
  UserDefaults defaults;
  defaults.set(1, "key");
  EXPECT_TRUE(defaults.synchronize());
}

// Calls go through a pointer to the interface, so a date, an integer and a `std::any` must each be
// accepted by its own `set` overloads, not just by those of the concrete class.
TEST(UserDefaults, WorksThroughTheInterface) {
  const std::shared_ptr<ombrix::UserDefaultsProtocol> defaults = std::make_shared<UserDefaults>();
  defaults->set(sampleDate, "when");
  defaults->set(5, "count");
  defaults->set(std::any(2.5), "ratio");
  EXPECT_EQ(defaults->date("when"), sampleDate);
  EXPECT_EQ(defaults->integer("count"), 5);
  EXPECT_EQ(defaults->double_("ratio"), 2.5);
  EXPECT_TRUE(defaults->synchronize());
}

}  // namespace
