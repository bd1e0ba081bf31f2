/*
 * Checks the text that encode produces and the errors it throws, mostly by comparing whole
 * strings, so that member order, spacing and escapes all count. Where a fixed string would not do,
 * the text is parsed with Boost.JSON or compared with a simple escaper written here. Types with
 * their own encodeJSON drive the encoder directly, some of them wrongly on purpose. Failures sit
 * in a table of functions, which one parameterised test runs, checking code, path and message. The
 * last tests look at what calls might share: memory, threads and an encode call made inside
 * another.
 */
#include "ombrix/json/encode.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "json/case_name.hpp"
#include "json/json_test_records.hpp"
#include "ombrix/json/encoder_error.hpp"

namespace Shop {

// An object written by its own encoding, with its keys in no particular order.
struct Headers {
  // A vector of pairs and not a map, so that the order of the fields and any repeated names reach
  // the encoder unchanged.
  std::vector<std::pair<std::string, std::string>> fields;
  // Found by argument-dependent lookup as a friend in the type's namespace. The callback writes
  // the fields in vector order; any sorting is left to the encoder, which does it when the options
  // ask for it.
  friend void encodeJSON(ombrix::json::Encoder& encoder, const Headers& headers) {
    encoder.encodeObject([&](ombrix::json::ObjectEncoder& object) {
      for (const auto& [name, value] : headers.fields) object.encode(name, value);
    });
  }
};

// A single value written by its own encoding.
struct Cents {
  std::int64_t value = 0;
  // A single encode call makes the number itself the JSON value, with no object around it:
  // Cents{250} is written as 250.
  friend void encodeJSON(ombrix::json::Encoder& encoder, const Cents& cents) {
    encoder.encode(cents.value);
  }
};

// Leaves the encoder without a value. That has to be an error, since empty text is not JSON.
struct Silent {
  friend void encodeJSON(ombrix::json::Encoder&, const Silent&) {}
};

// The second call must be refused: two values in one place would run together as 12, which reads
// as a different number.
struct Chatty {
  friend void encodeJSON(ombrix::json::Encoder& encoder, const Chatty&) {
    encoder.encode(1);
    encoder.encode(2);
  }
};

// Gives just the reason. The encoder adds the path of the place it had reached, such as [0] for
// the first element of an array.
struct Refusing {
  friend void encodeJSON(ombrix::json::Encoder& encoder, const Refusing&) {
    encoder.fail("refuses to be written");
  }
};

}  // namespace Shop

namespace {

using ombrix::json::encode;
using ombrix::json::EncoderErrc;
using ombrix::json::EncoderError;

constexpr ombrix::json::EncodingOptions prettySorted{.prettyPrinted = true, .sortedKeys = true};

// The expected text is split around the é because raw string literals do not interpret \xC3\xA9,
// while the backslashes inside the raw parts are the JSON's own escapes. An optional holding 0 is
// written as "present":0, so a zero is not mistaken for an absent value, and an empty element of
// holes becomes null to keep its place.
TEST(Encode, WritesEveryMemberKindCompactlyInDeclarationOrder) {
  EXPECT_EQ(encode(Shop::sampleEverything()),
            R"({"count":-42,"big":18446744073709551615,"small":7,"price":19.99,"ratio":0.1,)"
            R"("flag":true,"title":"Caf)"
            "\xC3\xA9"
            R"( \"Nord\"\/1\n","createdAt":1.5,)"
            R"("payload":"Zm9vYmFy","uuid":"6F9619FF-8B86-D011-B42D-00C04FC964FF","present":0,)"
            R"("numbers":[1,-2,3],"labels":["a","b"],"rates":{"eur":0.92,"usd":1},)"
            R"("counts":{"seen":3},"tag":{"name":"sale","color":"red"},)"
            R"("tags":[{"name":"new"},{"name":"hot","color":"orange"}],"holes":[1,null,3],)"
            R"("point":[3,-4]})");
}

TEST(Encode, PrettySortedPutsOneMemberPerLineWithKeysSortedAtEveryLevel) {
  Shop::Basket basket;
  basket.items = {{"pear", 2.5}};
  // The labels are given with b first, so the expected text shows that nested keys are sorted too.
  // featured stays empty and does not appear.
  basket.labels = {{"b", "x"}, {"a", "y"}};
  EXPECT_EQ(encode(basket, prettySorted),
            "{\n"
            "  \"items\" : [\n"
            "    {\n"
            "      \"name\" : \"pear\",\n"
            "      \"price\" : 2.5\n"
            "    }\n"
            "  ],\n"
            "  \"labels\" : {\n"
            "    \"a\" : \"y\",\n"
            "    \"b\" : \"x\"\n"
            "  }\n"
            "}");
}

// Pretty printing breaks lines between members and elements; with none to separate, the brackets
// stay together, and a record without members gives {} in either layout.
TEST(Encode, EmptyContainersStayOnTheirLine) {
  Shop::Basket basket;
  EXPECT_EQ(encode(basket, prettySorted), "{\n  \"items\" : [],\n  \"labels\" : {}\n}");
  EXPECT_EQ(encode(Shop::Nothing{}, prettySorted), "{}");
  EXPECT_EQ(encode(Shop::Nothing{}), "{}");
}

TEST(Encode, EachOptionWorksOnItsOwn) {
  Shop::ForwardOrder value{"a", 1, {{"y", 1}, {"x", 2}}};
  EXPECT_EQ(encode(value, {.sortedKeys = true}), R"({"alpha":"a","beta":1,"gamma":{"x":2,"y":1}})");
  // With one entry in gamma there is one possible order for it, so the unsorted pretty text below
  // is fixed whatever container holds it. The members are declared in reverse, so sorting has to
  // move them.
  Shop::ReverseOrder reverse{{{"y", 1}}, 1, "a"};
  EXPECT_EQ(encode(reverse, {.sortedKeys = true}), R"({"alpha":"a","beta":1,"gamma":{"y":1}})");
  EXPECT_EQ(encode(reverse, {.prettyPrinted = true}),
            "{\n  \"gamma\" : {\n    \"y\" : 1\n  },\n  \"beta\" : 1,\n  \"alpha\" : \"a\"\n}");
}

// Two different types with the same keys and values must give the same bytes once sorted, whether
// compact or pretty. The entries of gamma are also given in opposite orders, so the nested object
// has to be sorted as well.
TEST(Encode, EqualContentInAnyDeclarationOrderGivesIdenticalSortedText) {
  const Shop::ForwardOrder forward{"text", 7, {{"k2", 2}, {"k1", 1}}};
  const Shop::ReverseOrder reverse{{{"k1", 1}, {"k2", 2}}, 7, "text"};
  EXPECT_EQ(encode(forward, prettySorted), encode(reverse, prettySorted));
  EXPECT_EQ(encode(forward, {.sortedKeys = true}), encode(reverse, {.sortedKeys = true}));
}

// Keys in ascending byte order of their UTF-8, wherever the order comes from: a record's
// keys (compile time), a std::map (already ordered), an unordered map and an object of an own
// encoding (both sorted at run time).
TEST(Encode, SortsByUTF8BytesWhateverTheSourceOfTheKeys) {
  // Chosen to tell byte order from other orders. Sorted they run: empty, A, B, _, a, ab, z, é, €.
  // Capitals come before the underscore and small letters, a prefix comes before the longer key,
  // and bytes from 0x80 up come last. Comparing them as signed chars would put é and € ahead of
  // the ASCII keys.
  const std::vector<std::string> keys = {"z", "\xC3\xA9",     "A", "a", "ab", "",
                                         "_", "\xE2\x82\xAC", "B"};
  std::vector<std::string> expected = keys;
  std::sort(expected.begin(), expected.end());  // std::string compares bytes as unsigned
  // Checks the expectation itself before anything is measured against it: the empty key first, and
  // the key that starts with byte 0xE2 last.
  ASSERT_EQ(expected.front(), "");
  ASSERT_EQ(expected.back(), "\xE2\x82\xAC");

  std::unordered_map<std::string, std::int64_t> unordered;
  std::map<std::string, std::int64_t> ordered;  // iterated in byte order already
  Shop::Headers headers;
  for (const std::string& key : keys) {
    unordered.emplace(key, 0);
    ordered.emplace(key, 0);
    headers.fields.emplace_back(key, "v");
  }
  // Each of the three sources is written both compact and pretty, and all six texts must list the
  // keys in the same order.
  for (const std::string& text :
       {encode(unordered, {.sortedKeys = true}), encode(headers, {.sortedKeys = true}),
        encode(ordered, {.sortedKeys = true}), encode(unordered, prettySorted),
        encode(headers, prettySorted), encode(ordered, prettySorted)}) {
    const boost::json::value parsed = boost::json::parse(text);
    std::vector<std::string> written;
    // A Boost.JSON object keeps its members in the order they were parsed, so this loop gives the
    // keys in the order they were written.
    for (const auto& member : parsed.as_object()) written.emplace_back(member.key());
    EXPECT_EQ(written, expected) << text;
  }
}

struct NonAscii {
  // Declared neither in byte order of the names nor of the coded keys, so the sort has to move
  // members. The values 1 to 3 show that each one travels with its key.
  std::int64_t z = 1;
  std::int64_t summer = 2;  // coded as "été", which sorts after every ASCII key
  std::int64_t A = 3;

  // Lists the members to write by name. The stringValue below can give an enumerator another key
  // text; here that applies to summer, and the others keep their own names.
  enum class CodingKeys { z, summer, A };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, z, summer, A)
  friend constexpr std::string_view stringValue(CodingKeys key) {
    return key == CodingKeys::summer ? "\xC3\xA9t\xC3\xA9" : ombrix::enumeratorName(key);
  }
};
BOOST_DESCRIBE_STRUCT(NonAscii, (), (z, summer, A))

TEST(Encode, RecordKeysSortAtCompileTimeInTheSameByteOrder) {
  // Sorting by member name would put summer before z. Its coded key begins with byte 0xC3, above
  // 'z' (0x7A), so it has to come last.
  EXPECT_EQ(encode(NonAscii{}, {.sortedKeys = true}), "{\"A\":3,\"z\":1,\"\xC3\xA9t\xC3\xA9\":2}");
}

// An inner object has to be finished and sorted before its text can move as part of the outer one.
// The numbers 1 to 5 are all different, so an entry that ended up in the wrong object or under the
// wrong key would show.
TEST(Encode, NestedRuntimeSortedObjectsKeepTheirOwnOrder) {
  std::unordered_map<std::string, std::unordered_map<std::string, std::int64_t>> nested{
      {"outer-b", {{"y", 1}, {"x", 2}, {"w", 3}}}, {"outer-a", {{"k", 4}, {"j", 5}}}};
  EXPECT_EQ(encode(nested, {.sortedKeys = true}),
            R"({"outer-a":{"j":5,"k":4},"outer-b":{"w":3,"x":2,"y":1}})");
  EXPECT_EQ(encode(nested, prettySorted),
            "{\n  \"outer-a\" : {\n    \"j\" : 5,\n    \"k\" : 4\n  },\n  \"outer-b\" : {\n"
            "    \"w\" : 3,\n    \"x\" : 2,\n    \"y\" : 1\n  }\n}");
  // Maps that come in key order, around and inside ones that are sorted as they close.
  const std::map<std::string, std::unordered_map<std::string, std::int64_t>> orderedOutside(
      nested.begin(), nested.end());
  EXPECT_EQ(encode(orderedOutside, {.sortedKeys = true}),
            R"({"outer-a":{"j":5,"k":4},"outer-b":{"w":3,"x":2,"y":1}})");
  // The opposite nesting: the outer map needs sorting, while the inner maps already come in order
  // and are carried along whole.
  const std::unordered_map<std::string, std::map<std::string, std::int64_t>> orderedInside{
      {"outer-b", {{"y", 1}, {"x", 2}}}, {"outer-a", {{"k", 4}, {"j", 5}}}};
  EXPECT_EQ(encode(orderedInside, {.sortedKeys = true}),
            R"({"outer-a":{"j":5,"k":4},"outer-b":{"x":2,"y":1}})");
}

// A map iterated in key order is written without a sort, byte for byte as a sorted one.
TEST(Encode, MapsInKeyOrderWriteTheSameTextAsSortedOnes) {
  // The values hold a slash and quotes, and one key is not ASCII, so escaping is compared along
  // with the order.
  const std::map<std::string, std::string> ordered = {
      {"source", "home/feed"}, {"campaign", "spring_24"}, {"\xC3\xA9t\xC3\xA9", "\"x\""}};
  const std::unordered_map<std::string, std::string> unordered(ordered.begin(), ordered.end());
  for (const ombrix::json::EncodingOptions options :
       {ombrix::json::EncodingOptions{.sortedKeys = true}, prettySorted,
        ombrix::json::EncodingOptions{}, ombrix::json::EncodingOptions{.prettyPrinted = true}}) {
    // The unordered map is sorted in every round, while the ordered map gets the options as they
    // are. A std::map thus comes out in key order even when sorting was not asked for.
    EXPECT_EQ(encode(ordered, options),
              encode(unordered, {.prettyPrinted = options.prettyPrinted, .sortedKeys = true}));
    // An empty map is {} under each of the four option sets, with no line break from pretty
    // printing.
    EXPECT_EQ(encode(std::map<std::string, std::int64_t>{}, options), "{}");
  }
  EXPECT_EQ(encode(ordered, prettySorted),
            "{\n  \"campaign\" : \"spring_24\",\n  \"source\" : \"home\\/feed\",\n"
            "  \"\xC3\xA9t\xC3\xA9\" : \"\\\"x\\\"\"\n}");
}

// The third member, "scratch", has no key and never reaches the text. Sorting goes by the key as
// coded: createdAt comes before display_name because 'c' < 'd'.
TEST(Encode, CodingKeysRenameAndLeaveOutMembers) {
  const Shop::Renamed renamed{"Ann", 5, "scratch"};
  EXPECT_EQ(encode(renamed), R"({"display_name":"Ann","createdAt":5})");
  EXPECT_EQ(encode(renamed, {.sortedKeys = true}), R"({"createdAt":5,"display_name":"Ann"})");
}

// Leaving out an empty optional is fine for a record's member, where a missing key says the same.
// Elsewhere something would be lost: an array's later elements would shift, a map would drop a
// key, and a document would have no value. Those three write null.
TEST(Encode, AbsentOptionalsAreLeftOutOfObjectsAndNullElsewhere) {
  Shop::Basket basket;
  EXPECT_EQ(encode(basket), R"({"items":[],"labels":{}})");
  // Once set, featured is written after labels and not where it would sort, since the default is
  // declaration order.
  basket.featured = Shop::Priced{"fig", 1};
  EXPECT_EQ(encode(basket), R"({"items":[],"labels":{},"featured":{"name":"fig","price":1}})");
  const std::vector<std::optional<std::int64_t>> elements{std::nullopt, 1};
  EXPECT_EQ(encode(elements), "[null,1]");
  const std::map<std::string, std::optional<std::int64_t>> entries{{"a", std::nullopt}};
  EXPECT_EQ(encode(entries), R"({"a":null})");
  EXPECT_EQ(encode(std::optional<std::int64_t>{}), "null");
}

TEST(Encode, DatesAreSecondsSinceTheReferenceDate) {
  using namespace std::chrono_literals;
  // Date{} is the Unix epoch, so adding the offset gives the reference date, the start of 2001 in
  // UTC, which is written as 0. Dates before it come out negative: a day before the Unix epoch is
  // -978307200 - 86400 = -978393600. Fractions follow the number layout tested further down, so 1
  // us is 0.000001 but 1 ns is 1e-9.
  const ombrix::Date reference = ombrix::Date{} + ombrix::referenceDateSinceUnixEpoch;
  const struct {
    ombrix::Date date;
    const char* json;
  } cases[] = {
      {reference, "0"},
      {reference + 1s, "1"},
      {reference + 1500ms, "1.5"},
      {reference - 250ms, "-0.25"},
      {reference + 1ns, "1e-9"},
      {reference + 1us, "0.000001"},
      {reference + 725'846'400s, "725846400"},  // 2024-01-01
      {reference + 788'000'000s, "788000000"},
      {reference + 725'846'400s + 123ms, "725846400.123"},
      {ombrix::Date{}, "-978307200"},  // the Unix epoch, before 2001
      {ombrix::Date{} - 86'400s, "-978393600"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.date), c.json);
}

// Lengths 0 to 6 cover each padding case twice: three bytes give four characters, one left over
// gives two and ==, two left over give three and =. The bytes FB FF BF split into the six-bit
// values 62, 63, 62, 63, which are + and / in the standard alphabet. The single zero byte shows
// that data does not end at a NUL.
TEST(Encode, DataIsPaddedStandardBase64) {
  const struct {
    ombrix::Data data;
    const char* json;
  } cases[] = {
      {ombrix::Data(""), R"("")"},
      {ombrix::Data("f"), R"("Zg==")"},
      {ombrix::Data("fo"), R"("Zm8=")"},
      {ombrix::Data("foo"), R"("Zm9v")"},
      {ombrix::Data("foob"), R"("Zm9vYg==")"},
      {ombrix::Data("fooba"), R"("Zm9vYmE=")"},
      {ombrix::Data("foobar"), R"("Zm9vYmFy")"},
      {ombrix::Data{0xFB, 0xFF, 0xBF}, R"("+\/+\/")"},  // '/' escaped like in any other text
      {ombrix::Data{0x00}, R"("AA==")"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.data), c.json);
}

// The shortest round-trip digits, laid out as JSON.stringify does: fixed notation for
// 1e-6 <= |x| < 1e21, the exponent form outside (negative zero keeps its sign).
TEST(Encode, NumbersUseTheirShortestDigitsInECMAScriptLayout) {
  const struct {
    double value;
    const char* json;
  } doubles[] = {
      {0.1, "0.1"},
      {1.0, "1"},
      {-0.0, "-0"},
      {19.99, "19.99"},
      {123456.0, "123456"},
      {1e6, "1000000"},
      {7.88e8, "788000000"},
      {1e15, "1000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e20, "100000000000000000000"},
      {999999999999999900000.0, "999999999999999900000"},  // the largest double below 1e21
      {1e21, "1e+21"},
      {-1e21, "-1e+21"},
      {1.5e22, "1.5e+22"},
      {1e-6, "0.000001"},
      {1.5e-6, "0.0000015"},
      {-1.2345e-6, "-0.0000012345"},
      {9.99e-7, "9.99e-7"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {-2.5e-7, "-2.5e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& c : doubles) EXPECT_EQ(encode(c.value), c.json) << c.json;
  // Floats need their own shortest digits. Widened to double first, 0.1F would be written as
  // 0.10000000149011612.
  EXPECT_EQ(encode(0.1F), "0.1");
  EXPECT_EQ(encode(1e21F), "1e+21");
  EXPECT_EQ(encode(3.4028235e38F), "3.4028235e+38");
  EXPECT_EQ(encode(1e-7F), "1e-7");
  // The smallest signed value has no positive counterpart in 64 bits, so code that negates before
  // writing digits would overflow here. The largest unsigned value does not fit a signed 64-bit
  // integer.
  EXPECT_EQ(encode(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(encode(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  // std::uint8_t is usually a character type, yet it must be written as a number and not as a
  // character.
  EXPECT_EQ(encode(std::uint8_t{255}), "255");
  // Around the one and two digit integers, written apart from the others.
  std::vector<std::int64_t> integers = {-100, -99, -10, -9, -1, 0, 1, 9, 10, 11, 99, 100, 101};
  std::string integersText = "[";
  for (const std::int64_t integer : integers) {
    EXPECT_EQ(encode(integer), std::to_string(integer));
    // Adding 100 keeps the argument from going negative: -100 becomes 0, and the list covers
    // unsigned values up to 201.
    EXPECT_EQ(encode(static_cast<std::uint64_t>(integer + 100)), std::to_string(integer + 100));
    // The text starts as "[", so a length above 1 means that an element is already there and a
    // comma is due.
    integersText += (integersText.size() > 1 ? "," : "") + std::to_string(integer);
  }
  EXPECT_EQ(encode(integers), integersText + "]");
  EXPECT_EQ(encode(true), "true");
  EXPECT_EQ(encode(nullptr), "null");
}

// The control characters need an explicit length of 3, because a C string would end at its first
// byte. Byte 0x7F, U+2028 and multi-byte text pass through unchanged. The last row puts a quote
// behind sixteen plain bytes, with more plain bytes after it.
TEST(Encode, EscapesControlCharactersQuotesBackslashesAndSlashesOnly) {
  const struct {
    std::string text;
    const char* json;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"/", R"("\/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      {"\xE2\x80\xA8", "\"\xE2\x80\xA8\""},
      {"0123456789abcdef\"0123456789", R"("0123456789abcdef\"0123456789")"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.text), c.json) << c.text;
}

// A plain reference: escape byte by byte as the encoder documents it.
std::string referenceQuoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, the bytes of é would be negative, fall below 0x20 and be escaped as
    // control characters. The unsigned copy prevents that.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '/': out += "\\/"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          constexpr std::string_view hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[byte >> 4];
          out += hex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// The plain runs are scanned a word at a time: every ASCII byte, at every place in and around
// a word, behind plain bytes and in front of the bytes either side of it, is written as the
// reference writes it.
TEST(Encode, EveryASCIIByteAtEveryPlaceOfAWordEscapesLikeTheReference) {
  // Stops at 0x7F because a lone byte from 0x80 up would be malformed UTF-8 and make encode throw.
  for (int byte = 0; byte < 0x80; ++byte) {
    // Zero to nine plain bytes in front move the byte through all eight places of a word and into
    // the next one.
    for (std::size_t before = 0; before <= 9; ++before) {
      // The byte is followed in turn by a plain letter, by itself and by the next byte value. The
      // mask turns 0x7F + 1 into 0, which keeps the text ASCII.
      for (const char after :
           {'a', static_cast<char>(byte), static_cast<char>((byte + 1) & 0x7F)}) {
        std::string text(before, 'x');
        text += static_cast<char>(byte);
        text += after;
        text += "tail";
        EXPECT_EQ(encode(text), referenceQuoted(text)) << "byte " << byte << " after " << before;
      }
    }
  }
}

// Long texts are escaped in chunks; sequences and escapes that straddle a chunk boundary, and
// eight-byte runs that are partly plain, must come out as if written byte by byte.
TEST(Encode, LongTextsEscapeLikeTheByteByByteReference) {
  // Whole characters of one to four bytes and an ordinary run of seven, so that random joins put
  // escapes and sequences at shifting places. Because pieces are added whole, no UTF-8 sequence is
  // cut.
  const std::vector<std::string> pieces = {"a",        "bcdefgh",      "\"",
                                           "/",        "\n",           std::string(1, '\0'),
                                           "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                           "\x1f"};
  // The fixed seed makes the texts the same on every run. The engine's output is laid down by the
  // standard and the index is taken with %, since the library's distributions may differ between
  // implementations.
  std::mt19937 random(20240501);
  // Lengths just below, at and above 8 and 4096, and one of several times 4096. A text can run up
  // to 6 bytes over, as the longest piece has 7, which is why the message prints the real size.
  for (std::size_t length : {7, 8, 9, 4095, 4096, 4097, 20000}) {
    std::string text;
    while (text.size() < length) text += pieces[random() % pieces.size()];
    EXPECT_EQ(encode(text), referenceQuoted(text)) << "length " << text.size();
    // A second check that does not depend on the reference escaper: parsing must give back the
    // original text.
    EXPECT_EQ(boost::json::parse(encode(text)).as_string(), text);
  }
}

TEST(Encode, OwnEncodingsWriteArraysSingleValuesAndObjects) {
  EXPECT_EQ(encode(Shop::Point{1, 2}), "[1,2]");
  EXPECT_EQ(encode(Shop::Point{1, 2}, {.prettyPrinted = true}), "[\n  1,\n  2\n]");
  EXPECT_EQ(encode(Shop::Cents{250}), "250");
  const Shop::Headers headers{{{"b", "2"}, {"a", "1"}}};
  EXPECT_EQ(encode(headers), R"({"b":"2","a":"1"})");
  EXPECT_EQ(encode(headers, {.sortedKeys = true}), R"({"a":"1","b":"2"})");
  // Sorting is stable: members with equal keys keep the order they were written in.
  const Shop::Headers repeated{{{"b", "1"}, {"a", "2"}, {"b", "3"}, {"a", "4"}, {"a", "5"}}};
  // Repeated keys are neither merged nor refused when written. The values number the fields in
  // writing order, so a must show 2, 4, 5 and b must show 1, 3.
  EXPECT_EQ(encode(repeated, {.sortedKeys = true}), R"({"a":"2","a":"4","a":"5","b":"1","b":"3"})");
  EXPECT_EQ(encode(repeated, prettySorted),
            "{\n  \"a\" : \"2\",\n  \"a\" : \"4\",\n  \"a\" : \"5\",\n  \"b\" : \"1\",\n"
            "  \"b\" : \"3\"\n}");
  const std::vector<Shop::Cents> list{{1}, {2}};
  EXPECT_EQ(encode(list), "[1,2]");
}

struct EncodingFailureCase {
  const char* name;
  // A function and not a value, because each row encodes a different type. The throwing call thus
  // runs inside the test's try block and not while the table is being built.
  std::string (*encodeIt)();
  EncoderErrc code;
  // Empty when the fault lies in the outermost value; the message then has no "at" part.
  const char* codingPath;
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in its reports in
// place of the raw bytes of the struct.
void PrintTo(const EncodingFailureCase& c, std::ostream* out) { *out << c.name; }

template <class T>
std::string encodePrettySorted(const T& value) {
  return encode(value, prettySorted);
}

// Paths join member names and map keys with dots and put array indexes, counted from zero, in
// brackets. Text errors also give the offset of the first bad sequence, counted from the start of
// that one string and not of the document.
const EncodingFailureCase encodingFailures[] = {
    {"NaN member",
     [] {
       return encode(Shop::Priced{"x", std::nan("")});
     },
     EncoderErrc::invalidValue, "price",
     "JSON encoding failed at price: number is not finite (nan)"},
    {"infinity in a nested record",
     [] {
       Shop::Basket basket;
       // Three sound items come first, so the path must show that the index was counted: items[3].
       basket.items = {
           {"a", 1}, {"b", 2}, {"c", 3}, {"d", std::numeric_limits<double>::infinity()}};
       return encode(basket);
     },
     EncoderErrc::invalidValue, "items[3].price",
     "JSON encoding failed at items[3].price: number is not finite (inf)"},
    {"negative infinity, sorted and pretty",
     [] {
       Shop::Basket basket;
       basket.featured = Shop::Priced{"z", -std::numeric_limits<double>::infinity()};
       return encodePrettySorted(basket);
     },
     EncoderErrc::invalidValue, "featured.price",
     "JSON encoding failed at featured.price: number is not finite (-inf)"},
    {"NaN in a map of an unsorted map",
     [] {
       // The outer map is sorted at run time and the inner one already comes in order, so the path
       // has to hold across both ways of writing an object.
       std::unordered_map<std::string, std::map<std::string, float>> rates{
           {"eu", {{"de", std::numeric_limits<float>::quiet_NaN()}}}};
       return encode(rates, {.sortedKeys = true});
     },
     EncoderErrc::invalidValue, "eu.de",
     "JSON encoding failed at eu.de: number is not finite (nan)"},
    {"NaN at the top level", [] { return encode(std::nan("")); }, EncoderErrc::invalidValue, "",
     "JSON encoding failed: number is not finite (nan)"},
    {"invalid UTF-8 in a member",
     [] {
       // The byte 0xC3 announces a second byte, but "(" cannot be one. The offset reported is 2,
       // where the sequence starts, and not that of the bracket.
       return encode(Shop::Priced{"ok\xC3(", 1});
     },
     EncoderErrc::invalidText, "name",
     "JSON encoding failed at name: text is not valid UTF-8 (byte 2)"},
    {"invalid UTF-8 in a map value",
     [] {
       Shop::Basket basket;
       basket.labels = {{"fine", "\xFF"}};
       return encodePrettySorted(basket);
     },
     EncoderErrc::invalidText, "labels.fine",
     "JSON encoding failed at labels.fine: text is not valid UTF-8 (byte 0)"},
    {"invalid UTF-8 in a map key",
     [] {
       Shop::Basket basket;
       // The fault is in the key itself, which is also part of the path. Its bad bytes are spelled
       // out there as \xE2\x82, so that the message stays readable.
       basket.labels = {{"k\xE2\x82", "v"}};
       return encode(basket);
     },
     EncoderErrc::invalidText, "labels.k\\xE2\\x82",
     "JSON encoding failed at labels.k\\xE2\\x82: text is not valid UTF-8 (byte 1)"},
    {"invalid UTF-8 in an array of optionals",
     [] {
       // The null in front takes up index 0, so the bad text is at [1].
       const std::vector<std::optional<std::string>> texts{std::nullopt, "\xED\xA0\x80"};
       return encode(texts);
     },
     EncoderErrc::invalidText, "[1]",
     "JSON encoding failed at [1]: text is not valid UTF-8 (byte 0)"},
    {"own encoding that gives up", [] { return encode(std::vector<Shop::Refusing>(2)); },
     EncoderErrc::invalidValue, "[0]", "JSON encoding failed at [0]: refuses to be written"},
    {"own encoding that writes nothing", [] { return encode(Shop::Silent{}); },
     EncoderErrc::invalidValue, "", "JSON encoding failed: the type's own encoding wrote no value"},
    {"own encoding that writes two values", [] { return encode(Shop::Chatty{}); },
     EncoderErrc::invalidValue, "", "JSON encoding failed: an encoding wrote more than one value"},
};

class EncodingFailures : public ::testing::TestWithParam<EncodingFailureCase> {};

// Runs the row's function and expects an EncoderError. Code, path and message are checked
// separately, so a failure shows which of them is wrong.
TEST_P(EncodingFailures, NameTheCodingPathAndTheReason) {
  const EncodingFailureCase& c = GetParam();
  try {
    // The text is kept so that, if nothing is thrown, the report can show what was written.
    const std::string text = c.encodeIt();
    ADD_FAILURE() << "encoded as " << text;
  } catch (const EncoderError& error) {
    EXPECT_EQ(error.code(), c.code);
    EXPECT_STREQ(error.code().category().name(), "JSONEncoder");
    EXPECT_EQ(error.codingPath(), c.codingPath);
    EXPECT_STREQ(error.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Encode, EncodingFailures, ::testing::ValuesIn(encodingFailures),
                         ombrix::testing::CaseName{});

TEST(Encode, RejectsEveryKindOfMalformedUTF8) {
  const char* const malformed[] = {
      "\x80",              // stray continuation byte
      "\xC0\xAF",          // overlong '/'
      "\xC1\xBF",          // overlong
      "\xE0\x80\xAF",      // overlong three-byte form
      "\xF0\x80\x80\xAF",  // overlong four-byte form
      "\xED\xA0\x80",      // UTF-16 surrogate
      "\xED\xBF\xBF",      // UTF-16 surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",  // lead byte out of range
      "\xFF",              // never valid
      "\xC3",              // truncated at the end
      "\xE2\x82",          // truncated at the end
      "\xF0\x9F\x98",      // truncated at the end
      "\xE2\x28\xA1",      // bad continuation
  };
  for (const char* bytes : malformed) {
    // The prefix is 18 bytes long, so the bad bytes lie beyond two full eight-byte words. Nothing
    // follows them, which makes the truncated sequences end with the text.
    const std::string text = std::string("plain text before ") + bytes;
    EXPECT_THROW((void)encode(text), EncoderError) << text;
  }
  // The edges of what is allowed, so that the checks above are not too strict: U+0080, U+07FF,
  // U+0800, U+D7FF and U+E000 on either side of the surrogates, U+10000 and U+10FFFF.
  const char* const wellFormed[] = {"\xC2\x80",        "\xDF\xBF",     "\xE0\xA0\x80",
                                    "\xED\x9F\xBF",    "\xEE\x80\x80", "\xF0\x90\x80\x80",
                                    "\xF4\x8F\xBF\xBF"};
  for (const char* bytes : wellFormed) EXPECT_NO_THROW((void)encode(std::string(bytes))) << bytes;
}

// The limit is 512 levels, so a chain of 256 nodes just fits, and one more node, at 514 levels,
// must fail with an ordinary error.
TEST(Encode, NestingDeeperThanTheLimitFailsInsteadOfOverflowingTheStack) {
  // Each node is an object holding an array: two levels per node.
  EXPECT_NO_THROW((void)encode(Shop::DeepChain(ombrix::json::maxEncodingDepth / 2).root));
  try {
    (void)encode(Shop::DeepChain(ombrix::json::maxEncodingDepth / 2 + 1).root);
    ADD_FAILURE() << "encoded";
  } catch (const EncoderError& error) {
    EXPECT_EQ(error.code(), EncoderErrc::invalidValue);
    // Compares the end of the message alone, because the path in front of it runs through hundreds
    // of levels.
    EXPECT_THAT(error.what(), ::testing::EndsWith("nesting is deeper than 512 levels"));
  }
}

// Private and protected described members are part of the record's JSON, like public ones.
TEST(Encode, WritesEveryDescribedMemberWhateverItsAccess) {
  // Without sorting, shared is written before secret. With sorting they change places, since 'e' <
  // 'h' at the second letter, so private and protected members take part in the sort too.
  const Shop::Guarded guarded("shown", "kept", 7);
  EXPECT_EQ(encode(guarded), R"({"open":"shown","shared":7,"secret":"kept"})");
  EXPECT_EQ(encode(guarded, {.sortedKeys = true}),
            R"({"open":"shown","secret":"kept","shared":7})");
}

// The string handed back holds little more than its text, whatever came before on the thread.
TEST(Encode, ReturnedTextsHoldNoMemoryBeyondTheirSize) {
  // 65536 strings of 120 letters give a text of about 8 MB, large enough for leftover memory to
  // show up in the next result.
  const std::vector<std::string> huge(1 << 16, std::string(120, 'x'));
  const std::string hugeText = encode(huge);
  // Allows a quarter more than the text plus 4096 bytes, so a buffer that simply doubled as it
  // grew could break the bound.
  EXPECT_LE(hugeText.capacity(), hugeText.size() + hugeText.size() / 4 + 4096);
  // Has the same type as the huge value, so a size remembered from that call would apply here. The
  // small result must still stay under 4096 bytes.
  const std::string tinyText = encode(std::vector<std::string>{"a"});
  EXPECT_EQ(tinyText, R"(["a"])");
  EXPECT_LT(tinyText.capacity(), 4096U);
  // The next text of the same type is still reserved once from the last one's size.
  EXPECT_EQ(encode(std::vector<std::string>{"b"}), R"(["b"])");
}

// Every member kind parses back with Boost.JSON to the value it was written from.
TEST(Encode, OutputParsesBackToTheSameValues) {
  const Shop::Everything value = Shop::sampleEverything();
  // The default and the pretty sorted layout must parse to the same values. Boost.JSON compares
  // objects without regard to member order, so one set of checks serves both.
  for (const auto options : {ombrix::json::EncodingOptions{}, prettySorted}) {
    const boost::json::object json = boost::json::parse(encode(value, options)).as_object();
    EXPECT_EQ(json.at("count"), -42);
    // Above the signed 64-bit range, so the parser stores it as an unsigned integer, and the
    // literal has to be unsigned as well.
    EXPECT_EQ(json.at("big"), 18446744073709551615ULL);
    EXPECT_EQ(json.at("small"), 7);
    EXPECT_EQ(json.at("ratio").as_double(), 0.1);
    EXPECT_EQ(json.at("flag"), true);
    EXPECT_EQ(json.at("title").as_string(), value.title);
    EXPECT_EQ(json.at("createdAt").as_double(), 1.5);
    EXPECT_EQ(json.at("payload").as_string(), "Zm9vYmFy");
    EXPECT_EQ(json.at("uuid").as_string(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(json.at("present"), 0);
    EXPECT_FALSE(json.contains("absent"));
    EXPECT_EQ(json.at("numbers"), (boost::json::array{1, -2, 3}));
    EXPECT_EQ(json.at("labels"), (boost::json::array{"a", "b"}));
    // usd is compared with the integer 1 because a number written without a fraction parses as an
    // integer, even next to 0.92 in the same map.
    EXPECT_EQ(json.at("rates"), (boost::json::object{{"eur", 0.92}, {"usd", 1}}));
    EXPECT_EQ(json.at("counts"), (boost::json::object{{"seen", 3}}));
    EXPECT_EQ(json.at("tag"), (boost::json::object{{"name", "sale"}, {"color", "red"}}));
    EXPECT_EQ(json.at("tags"), (boost::json::array{boost::json::object{{"name", "new"}},
                                                   {{"name", "hot"}, {"color", "orange"}}}));
    EXPECT_EQ(json.at("holes"), (boost::json::array{1, nullptr, 3}));
    EXPECT_EQ(json.at("point"), (boost::json::array{3, -4}));
    EXPECT_NEAR(json.at("price").as_double(), 19.99, 1e-12);  // Boost.JSON may miss by an ULP
  }
}

// Each thread encodes with buffers of its own: concurrent encodings of the same value,
// including runtime-sorted objects and nested encodings, give the same text.
TEST(Encode, EncodingsOnManyThreadsAtOnceShareNothing) {
  Shop::Everything value = Shop::sampleEverything();
  // The sample has a single entry here; four in reverse order give each encoding something to
  // sort.
  value.counts = {{"z", 1}, {"y", 2}, {"x", 3}, {"w", 4}};
  // Worked out before the threads start. From then on they only read value and expected, so
  // neither needs a lock.
  const std::string expected = encode(value, prettySorted);
  std::vector<std::thread> threads;
  // Atomic because eight threads may add to it at once. They count mismatches and leave the
  // assertion to the main thread.
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 8; ++t) {
    // Captures the locals by reference, which holds because the threads are joined before the test
    // returns. Together they make 8 * 200 = 1600 encodings.
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        if (encode(value, prettySorted) != expected) ++mismatches;
      }
    });
  }
  // The count is final only after all the joins, and a std::thread destroyed while still joinable
  // would end the program.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// Starts a complete encode call while the outer encoding is still under way on the same thread. If
// the two shared a buffer, the inner text would overwrite or mix with the half-written outer one.
struct Wrapper {
  Shop::Basket inner;
  friend void encodeJSON(ombrix::json::Encoder& encoder, const Wrapper& wrapper) {
    encoder.encode(encode(wrapper.inner));  // the inner document as text
  }
};

TEST(Encode, AnEncodingNestedInAnOwnEncodingGetsItsOwnBuffers) {
  Wrapper wrapper;
  wrapper.inner.items = {{"a", 1}};
  // The inner document is an ordinary string to the outer one, so its quotes are escaped once and
  // it appears as a single array element.
  EXPECT_EQ(encode(std::vector<Wrapper>{wrapper}),
            R"(["{\"items\":[{\"name\":\"a\",\"price\":1}],\"labels\":{}}"])");
}

}  // namespace
