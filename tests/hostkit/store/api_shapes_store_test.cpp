// A record of the shapes public APIs send, described once: a payload chosen by its `type`
// member, a member of any JSON, a map keyed by integers, a key that is a C++ keyword and an
// integer id; read from camelCase JSON with ISO 8601 dates into snake_case keys, logged,
// reported for the payload it holds only, and kept in a real SQLite file.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/json/value.hpp>

#include "hostkit/store/store_test_support.hpp"
#include "logging/recording_logger.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/json/decode.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/parse.hpp"
#include "ombrix/logging/logging.hpp"
#include "ombrix/storage/storage.hpp"

namespace Social {

struct TextBody {
  static constexpr std::string_view caseName = "text";
  std::string body;
  std::optional<std::string> mood;
  bool operator==(const TextBody&) const = default;
};
BOOST_DESCRIBE_STRUCT(TextBody, (), (body, mood))

struct Photo {
  static constexpr std::string_view caseName = "photo";
  std::string url;
  std::optional<std::int32_t> width;
  std::optional<std::string> caption;
  bool operator==(const Photo&) const = default;
};
BOOST_DESCRIBE_STRUCT(Photo, (), (url, width, caption))

struct Post {
  std::int64_t id = 0;
  std::string widgetType, actionKey;
  std::optional<ombrix::Date> updatedAt;
  ombrix::Date postedAt;
  std::variant<TextBody, Photo> payload;
  boost::json::value metadata;
  std::optional<boost::json::value> extension;
  std::map<std::int32_t, std::string> reactionsByUser;
  bool isPublic = false;
  bool operator==(const Post&) const = default;
  using CodingKeys =
      ombrix::DescribedKeys<Post, ombrix::SnakeCase, ombrix::Rename<"isPublic", "public">>;
};
BOOST_DESCRIBE_STRUCT(Post, (),
                      (id, widgetType, actionKey, updatedAt, postedAt, payload, metadata, extension,
                       reactionsByUser, isPublic))

}  // namespace Social

template <>
struct std::hash<Social::Post> : ombrix::DescribedHash {};

namespace {

// As the API sends it: camelCase keys, ISO 8601 dates, the tag after the payload's members.
constexpr std::string_view postJSON = R"({
  "id": 9001, "widgetType": "feed", "actionKey": "open", "updatedAt": "2026-01-02T00:00:00Z",
  "postedAt": "2026-01-01T12:30:00.25+01:00",
  "payload": {"url": "https://img.example/1.png", "caption": null, "type": "photo"},
  "metadata": {"source": "api", "ranks": [3, 1.5, null], "flags": {"z": true, "a": false}},
  "reactionsByUser": {"17": "like", "3": "wow"},
  "public": true,
  "unusedByTheApp": {"deep": [1, 2]}
})";

const ombrix::json::DecodingOptions apiOptions{.keys = ombrix::json::KeyStrategy::camelCase,
                                               .dates = ombrix::json::DateStrategy::iso8601};

TEST(APIShapesEndToEnd, DecodesLogsReportsAndRoundTripsThroughTheStore) {
  static_assert(ombrix::KeyedDatabaseStorable<Social::Post>);
  const auto post = ombrix::json::decode<Social::Post>(postJSON, apiOptions);
  EXPECT_EQ(post.postedAt,
            ombrix::Date(std::chrono::seconds(1'767'267'000)) + std::chrono::milliseconds(250));
  ASSERT_TRUE(std::holds_alternative<Social::Photo>(post.payload));
  EXPECT_EQ(std::get<Social::Photo>(post.payload).caption, std::nullopt);
  EXPECT_EQ(post.metadata.at("ranks").as_array().size(), 3U);
  EXPECT_EQ(post.extension, std::nullopt);
  EXPECT_EQ(post.reactionsByUser, (std::map<std::int32_t, std::string>{{3, "wow"}, {17, "like"}}));
  EXPECT_TRUE(post.isPublic);
  // Strict decoding names what the record does not know.
  try {
    (void)ombrix::json::decode<Social::Post>(postJSON, {apiOptions.keys, apiOptions.dates, true});
    ADD_FAILURE() << "decoded";
  } catch (const ombrix::json::DecoderError& error) {
    EXPECT_STREQ(error.what(), "JSON decoding failed at unusedByTheApp: unknown key");
  }
  // Written back in the API's spelling with the tag, and read again.
  EXPECT_EQ(ombrix::json::decode<Social::Post>(
                ombrix::json::encode(post, {.dates = ombrix::json::DateStrategy::iso8601}),
                {.dates = ombrix::json::DateStrategy::iso8601}),
            post);

  // Logged with the record's own keys and seconds since 2001, through the integer id's
  // overload; reported for the photo it holds, not for the text payload's members.
  auto recorder = std::make_shared<ombrix::testing::RecordingLogger>();
  std::shared_ptr<ombrix::DTODataSourceLogging> logger = recorder;
  logger->logAPIResponse(post);
  logger->logEmptyFieldsInResponse(post, "Post");
  ASSERT_EQ(recorder->apiResponses.size(), 1U);
  EXPECT_EQ(recorder->apiResponses[0].id, "9001");
  const std::string& logged = recorder->apiResponses[0].apiJSON;
  const boost::json::value loggedValue = ombrix::json::parse(logged);
  EXPECT_EQ(loggedValue.at("payload"),
            ombrix::json::parse(R"({"type":"photo","url":"https://img.example/1.png"})"));
  EXPECT_EQ(loggedValue.at("posted_at"), 788'959'800.25);
  // Sorted keys: integer keys as text, and the keys inside any JSON too.
  EXPECT_LT(logged.find(R"("17" : "like")"), logged.find(R"("3" : "wow")")) << logged;
  EXPECT_LT(logged.find(R"("a" : false)"), logged.find(R"("z" : true)")) << logged;
  EXPECT_EQ(ombrix::json::decode<Social::Post>(logged), post);
  ASSERT_EQ(recorder->warnings.size(), 1U);
  EXPECT_EQ(recorder->warnings[0].detail.as<ombrix::SimpleDetail>()->text,
            "The following fields were missing or empty:\n\n"
            "- 'Post.payload.photo.width' resolved to nil.\n"
            "- 'Post.payload.photo.caption' resolved to nil.\n"
            "- 'Post.extension' resolved to nil.");

  Social::Post textPost = post;
  textPost.id = 9002;
  textPost.payload = Social::TextBody{"hello", "glad"};
  textPost.metadata = 7;  // any JSON, a scalar too, is kept as its JSON text
  textPost.extension = boost::json::value("{not an object");
  textPost.reactionsByUser.clear();
  const std::vector<Social::Post> back =
      hostkit_test::throughAStoreFile(std::vector<Social::Post>{post, textPost}, post.updatedAt);
  textPost.updatedAt = post.updatedAt;
  ASSERT_EQ(back.size(), 2U);
  EXPECT_EQ(back[0], post);
  EXPECT_EQ(back[1], textPost);
  EXPECT_EQ(std::get<Social::TextBody>(back[1].payload).mood, "glad");
}

}  // namespace
