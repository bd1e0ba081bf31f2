// Shapes that public APIs send: a payload chosen by a tag member, a member of any JSON and
// maps keyed by integers. Each is read straight from the text and through the tree alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/json/value.hpp>

#include "json/decode_both_ways.hpp"
#include "ombrix/json/decode.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/to_value.hpp"

namespace Social {

struct TextPost {
  // The text that the tag has in JSON for this alternative. It is not described as a member, so it
  // is written only as the tag.
  static constexpr std::string_view caseName = "text";
  std::string body;
  bool operator==(const TextPost&) const = default;
};
BOOST_DESCRIBE_STRUCT(TextPost, (), (body))

struct PhotoPost {
  static constexpr std::string_view caseName = "photo";
  std::string url;
  std::optional<std::int32_t> width;
  std::vector<std::string> tags;
  bool operator==(const PhotoPost&) const = default;
};
BOOST_DESCRIBE_STRUCT(PhotoPost, (), (url, width, tags))

struct Poll {
  // Has no members, so its JSON is the tag alone: {"type":"poll"}. It is still described, with
  // empty lists, to count as a record.
  static constexpr std::string_view caseName = "poll";
  bool operator==(const Poll&) const = default;
};
BOOST_DESCRIBE_STRUCT(Poll, (), ())

using Payload = std::variant<TextPost, PhotoPost, Poll>;

// Has the variant both as a direct member and inside a list, so tags are read and written at both
// depths.
struct Post {
  std::string id;
  Payload payload;
  std::vector<Payload> replies;
};
BOOST_DESCRIBE_STRUCT(Post, (), (id, payload, replies))

// A tag under another key.
struct Circle {
  static constexpr std::string_view caseName = "circle";
  double radius = 0;
};
BOOST_DESCRIBE_STRUCT(Circle, (), (radius))
struct Square {
  static constexpr std::string_view caseName = "square";
  double side = 0;
};
BOOST_DESCRIBE_STRUCT(Square, (), (side))
using Shape = std::variant<Circle, Square>;

struct Hook {
  std::string name;
  // Any JSON, null included: a null is kept as a value, but the key itself must be there.
  boost::json::value config;
  // Here null and a missing key both mean absent, and an absent value is left out when writing.
  std::optional<boost::json::value> extra;
};
BOOST_DESCRIBE_STRUCT(Hook, (), (name, config, extra))

struct Catalog {
  std::map<std::int64_t, std::string> byId;
  // The key type sets the range, 0 to 65535, and a key outside it is an error.
  std::unordered_map<std::uint16_t, std::vector<int>> byPort;
};
BOOST_DESCRIBE_STRUCT(Catalog, (), (byId, byPort))

}  // namespace Social

// Replaces the usual "type" for this variant only. The specialisation has to come before the first
// use of Shape's tag.
template <>
inline constexpr std::string_view ombrix::json::variantTagKey<Social::Shape> = "kind";

namespace {

using ombrix::json::DecoderError;
using ombrix::json::DecodingOptions;
using ombrix::testing::decodeBothWays;

// Gives the error's message, or "decoded" if there was none, so that an unexpected success shows
// up as a plain text mismatch.
std::string decodeError(const std::string& text, const DecodingOptions& options = {}) {
  try {
    (void)ombrix::json::decode<Social::Post>(text, options);
  } catch (const DecoderError& error) {
    return error.what();
  }
  return "decoded";
}

TEST(TaggedVariant, TheTagChoosesTheAlternativeWhereverItStands) {
  // The tag stands second in the payload and last in the third reply, so the members before it are
  // met while the alternative is still unknown.
  const auto post = decodeBothWays<Social::Post>(
      R"({"id":"p1","payload":{"url":"u","type":"photo","tags":["a"]},)"
      R"("replies":[{"type":"text","body":"hi"},{"type":"poll"},{"body":"x","type":"text"}]})");
  // Indices follow the order of the variant's alternatives: 1 is PhotoPost and 2, below, is Poll.
  ASSERT_EQ(post.payload.index(), 1U);
  EXPECT_EQ(std::get<Social::PhotoPost>(post.payload),
            (Social::PhotoPost{"u", std::nullopt, {"a"}}));
  ASSERT_EQ(post.replies.size(), 3U);
  EXPECT_EQ(std::get<Social::TextPost>(post.replies[0]).body, "hi");
  EXPECT_EQ(post.replies[1].index(), 2U);
  EXPECT_EQ(std::get<Social::TextPost>(post.replies[2]).body, "x");
}

TEST(TaggedVariant, IsWrittenWithItsTagAndReadBack) {
  const Social::Post post{"p2", Social::PhotoPost{"u", 640, {}}, {Social::TextPost{"hi"}}};
  // Without sorting, the tag is written before the alternative's own members.
  EXPECT_EQ(ombrix::json::encode(post),
            R"({"id":"p2","payload":{"type":"photo","url":"u","width":640,"tags":[]},)"
            R"("replies":[{"type":"text","body":"hi"}]})");
  // With sorting, the tag takes its place among the members like any other key: "tags", "type",
  // "url", "width".
  EXPECT_EQ(ombrix::json::encode(post, {.sortedKeys = true}),
            R"({"id":"p2","payload":{"tags":[],"type":"photo","url":"u","width":640},)"
            R"("replies":[{"body":"hi","type":"text"}]})");
  // The sorted text puts "body" before "type", so reading it back also covers a tag that comes
  // late.
  for (const bool sorted : {false, true}) {
    const auto back =
        decodeBothWays<Social::Post>(ombrix::json::encode(post, {.sortedKeys = sorted}));
    EXPECT_EQ(back.payload, post.payload);
    EXPECT_EQ(back.replies, post.replies);
  }
  EXPECT_EQ(ombrix::json::toValue(post).at("payload").at("type"), "photo");

  // Typed as the variant so that the tag is written, here under "kind".
  const Social::Shape square = Social::Square{2};
  EXPECT_EQ(ombrix::json::encode(square), R"({"kind":"square","side":2})");
  EXPECT_EQ(
      std::get<Social::Square>(decodeBothWays<Social::Shape>(R"({"side":3,"kind":"square"})")).side,
      3);
}

TEST(TaggedVariant, FailuresNameTheTag) {
  struct Row {
    std::string json;
    DecodingOptions options;
    const char* error;
  };
  // Trouble with the tag itself is reported at payload.type, but a payload that is no object at
  // payload, as there is no tag to look for. The strict row with "url" fails although PhotoPost
  // has such a member: only the chosen alternative's members count.
  const Row rows[] = {
      {R"({"id":"p","payload":{"body":"x"},"replies":[]})",
       {},
       "JSON decoding failed at payload.type: key not found"},
      {R"({"id":"p","payload":{"type":"video"},"replies":[]})",
       {},
       "JSON decoding failed at payload.type: \"video\" names none of the variant's alternatives"},
      {R"({"id":"p","payload":{"type":7},"replies":[]})",
       {},
       "JSON decoding failed at payload.type: expected text, found a number"},
      {R"({"id":"p","payload":{"type":null},"replies":[]})",
       {},
       "JSON decoding failed at payload.type: null for a member that is not optional"},
      {R"({"id":"p","payload":{"type":"text"},"replies":[]})",
       {},
       "JSON decoding failed at payload.body: key not found"},
      {R"({"id":"p","payload":["text"],"replies":[]})",
       {},
       "JSON decoding failed at payload: expected an object, found an array"},
      {R"({"id":"p","payload":{"type":"text","body":"b","url":"u"},"replies":[]})",
       {.strict = true},
       "JSON decoding failed at payload.url: unknown key"},
      {R"({"id":"p","payload":{"type":"text","body":"b","type":"poll"},"replies":[]})",
       {.strict = true},
       "JSON decoding failed at payload.type: duplicate key"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(decodeError(row.json, row.options), row.error) << row.json;
    // Rows without strict must fail on both ways of reading; the two strict ones are checked
    // through decode alone.
    if (!row.options.strict) {
      EXPECT_THROW((void)decodeBothWays<Social::Post>(row.json, row.options), DecoderError);
    }
  }
  // Strict decoding knows the tag as a member of each alternative.
  EXPECT_EQ(decodeBothWays<Social::Post>(R"({"id":"p","payload":{"body":"b","type":"text"},)"
                                         R"("replies":[{"type":"poll"}]})",
                                         {.strict = true})
                .replies.size(),
            1U);
}

TEST(AnyJSON, IsKeptAsItStandsAndNullInAnOptionalIsAbsent) {
  // "z" stands before "a" on purpose, to show whether the order of keys survives.
  const auto hook = decodeBothWays<Social::Hook>(
      R"({"name":"h","config":{"z":[1,2.5,"x",null],"a":{"b":true}},"extra":null})");
  EXPECT_EQ(hook.config, ombrix::json::parse(R"({"z":[1,2.5,"x",null],"a":{"b":true}})"));
  EXPECT_EQ(hook.extra, std::nullopt);
  // Boost.JSON compares objects without regard to order, so only this text proves that "z" still
  // comes first. The absent extra is not written at all.
  EXPECT_EQ(ombrix::json::encode(hook),
            R"({"name":"h","config":{"z":[1,2.5,"x",null],"a":{"b":true}}})");
  // Sorting reaches into the free JSON too, while the array keeps its order.
  EXPECT_EQ(ombrix::json::encode(hook, {.sortedKeys = true}),
            R"({"config":{"a":{"b":true},"z":[1,2.5,"x",null]},"name":"h"})");

  // The same null that made extra absent above is a value of its own in config, and it is written
  // back.
  const auto scalars = decodeBothWays<Social::Hook>(R"({"name":"h","config":null,"extra":7})");
  EXPECT_TRUE(scalars.config.is_null());
  EXPECT_EQ(scalars.extra, boost::json::value(7));
  EXPECT_EQ(ombrix::json::encode(scalars), R"({"name":"h","config":null,"extra":7})");

  // A member of any JSON is still required: null would do, a missing key does not.
  try {
    (void)decodeBothWays<Social::Hook>(R"({"name":"h"})");
    ADD_FAILURE() << "decoded";
  } catch (const DecoderError& error) {
    EXPECT_STREQ(error.what(), "JSON decoding failed at config: key not found");
  }
  // Strict checks go down into the free JSON, and the path names the repeated key there.
  try {
    (void)ombrix::json::decode<Social::Hook>(R"({"name":"h","config":{"a":1,"a":2}})",
                                             {.strict = true});
    ADD_FAILURE() << "decoded";
  } catch (const DecoderError& error) {
    EXPECT_STREQ(error.what(), "JSON decoding failed at config.a: duplicate key");
  }
}

TEST(AnyJSON, FailsToEncodeWhatJSONCannotHold) {
  // JSON has no way to write infinity, and the failure must come from deep inside the value as
  // well.
  Social::Hook hook{"h", boost::json::object{{"n", std::numeric_limits<double>::infinity()}}, {}};
  EXPECT_THROW((void)ombrix::json::encode(hook), ombrix::json::EncoderError);
  // Takes the place of the object with the infinity, so this failure comes only from the byte
  // 0xff, which is not valid UTF-8.
  hook.config = boost::json::string("\xff");
  EXPECT_THROW((void)ombrix::json::encode(hook), ombrix::json::EncoderError);
}

TEST(IntegerKeyedMaps, AreObjectsKeyedByDecimalText) {
  Social::Catalog catalog;
  // std::map orders these by number, so they are written as -3, 2, 10. Sorted as text they become
  // -3, 10, 2, because "1" comes before "2".
  catalog.byId = {{-3, "minus"}, {2, "two"}, {10, "ten"}};
  // One entry only, since the order of an unordered_map is not fixed and the expected text is.
  catalog.byPort = {{8080, {1}}};
  EXPECT_EQ(ombrix::json::encode(catalog),
            R"({"byId":{"-3":"minus","2":"two","10":"ten"},"byPort":{"8080":[1]}})");
  // Sorted as text, as every object's keys.
  EXPECT_EQ(ombrix::json::encode(catalog, {.sortedKeys = true}),
            R"({"byId":{"-3":"minus","10":"ten","2":"two"},"byPort":{"8080":[1]}})");
  const auto back = decodeBothWays<Social::Catalog>(ombrix::json::encode(catalog));
  EXPECT_EQ(back.byId, catalog.byId);
  EXPECT_EQ(back.byPort, catalog.byPort);

  // None of these is the plain decimal text of a uint16: 65536 is one too large, and a space, a
  // sign or a fraction is refused instead of skipped. In the path, an empty key or one with a dot
  // is put in brackets, as "1.5" would otherwise look like two steps.
  const struct {
    std::string key;
    std::string path;
  } badKeys[] = {{"x", "byPort.x"},         {"", R"(byPort[""])"}, {"1.5", R"(byPort["1.5"])"},
                 {"65536", "byPort.65536"}, {" 1", "byPort. 1"},   {"+1", "byPort.+1"}};
  for (const auto& [key, path] : badKeys) {
    // The key is spliced in unescaped, which works because no row has a quote or a backslash.
    const std::string json = R"({"byId":{},"byPort":{")" + key + R"(":[]}})";
    try {
      (void)decodeBothWays<Social::Catalog>(json);
      ADD_FAILURE() << "decoded " << json;
    } catch (const DecoderError& error) {
      EXPECT_EQ(error.codingPath(), path) << json;
      EXPECT_EQ(error.reason(), "\"" + key + "\" is not a key of this map's integer type");
    }
  }
}

// None of these shapes sends the reader to the tree (which would give the same value, slower).
TEST(APIShapes, AreReadStraightFromText) {
  using ombrix::json::detail::readErased;
  using ombrix::json::detail::TextReader;
  Social::Post post;
  // The tag follows "url" here, so even a late tag must not send the reader to the tree. A true
  // result means the text reader handled the whole document itself.
  EXPECT_TRUE(TextReader::readDocument(
      R"({"id":"p","payload":{"url":"u","type":"photo","tags":[]},"replies":[{"type":"poll"}]})",
      &post, &readErased<Social::Post>, {.strict = true}));
  Social::Hook hook;
  EXPECT_TRUE(TextReader::readDocument(R"({"name":"h","config":{"a":[1,{"b":null}]},"extra":null})",
                                       &hook, &readErased<Social::Hook>, {.strict = true}));
  Social::Catalog catalog;
  EXPECT_TRUE(TextReader::readDocument(R"({"byId":{"-1":"a","7":"b"},"byPort":{"80":[1,2]}})",
                                       &catalog, &readErased<Social::Catalog>));
}

}  // namespace
