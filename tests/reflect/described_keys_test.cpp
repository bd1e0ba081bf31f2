/*
 * Checks coding keys that are generated from Boost.Describe member lists instead of being written
 * out as an enumeration. Three sample records supply the input: one with a base class, a private
 * member and renames, one using a snake-case policy, and one without members. The tests look at
 * the order and texts of the keys, then send records through JSON and back. Many checks are
 * `static_assert`s, so a broken rule stops the build rather than failing a test.
 */
#include "ombrix/reflect/described_keys.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "ombrix/json/decode.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/storage/key_policies.hpp"

namespace Social {

struct Base {
  std::string id;
  friend bool operator==(const Base&, const Base&) = default;
};
// Has to stand in the namespace of the type, because Boost.Describe finds the description by
// argument-dependent lookup.
BOOST_DESCRIBE_STRUCT(Base, (), (id))

// Keys of every member, bases first, whatever the access; a keyword and a dash as key texts.
class Post : public Base {
 public:
  std::string authorName;
  bool isPublic = false;
  std::int64_t replyCount = 0;
  using CodingKeys = ombrix::DescribedKeys<Post, ombrix::Rename<"isPublic", "public">,
                                           ombrix::Rename<"replyCount", "reply-count">>;

  // The defaulted comparison includes the `Base` part and the private tag, so the JSON round trip
  // below also proves that those were restored.
  friend bool operator==(const Post&, const Post&) = default;
  [[nodiscard]] const std::string& secret() const { return internalTag; }
  void setSecret(std::string tag) { internalTag = std::move(tag); }

 private:
  // Listed in the last group of the description below, the private one. That macro sits inside the
  // class so that it may name private members.
  std::string internalTag;
  BOOST_DESCRIBE_CLASS(Post, (Base), (authorName, isPublic, replyCount), (), (internalTag))
};

// The member names are picked for the hard spots of snake case: a trailing and a leading run of
// capitals, and a digit before a capital.
struct Profile {
  std::string userID;
  std::string URLString;
  std::optional<std::string> version2Name;
  std::vector<std::string> topicTags;
  using CodingKeys = ombrix::DescribedKeys<Profile, ombrix::SnakeCase>;
  friend bool operator==(const Profile&, const Profile&) = default;
};
// May follow the `CodingKeys` alias because an alias only names the template specialization; it is
// not instantiated while `Profile` is still incomplete.
BOOST_DESCRIBE_STRUCT(Profile, (), (userID, URLString, version2Name, topicTags))

struct Nothing {
  using CodingKeys = ombrix::DescribedKeys<Nothing>;
};
BOOST_DESCRIBE_STRUCT(Nothing, (), ())

}  // namespace Social

namespace {

using PostKeys = Social::Post::CodingKeys;
using ProfileKeys = Social::Profile::CodingKeys;

// Five keys: one from `Base`, three public ones, then the private one.
TEST(DescribedKeys, OneKeyPerCodedMemberInOrder) {
  constexpr auto keys = ombrix::allCases<PostKeys>();
  static_assert(keys.size() == 5);
  std::vector<std::string_view> names;
  for (const auto key : keys) names.push_back(ombrix::keyName(key));
  EXPECT_EQ(names, (std::vector<std::string_view>{"id", "authorName", "isPublic", "replyCount",
                                                  "internalTag"}));
  static_assert(ombrix::allCases<Social::Nothing::CodingKeys>().empty());
  static_assert(ombrix::CodingKey<PostKeys> && ombrix::HasCodingKeys<Social::Post>);
  static_assert(std::is_same_v<ombrix::KeyRecordOf<PostKeys>, Social::Post>);
}

TEST(DescribedKeys, TextsFollowThePolicyAndTheRenames) {
  struct Row {
    std::string_view member;
    std::string_view text;
  };
  // `Post` names no policy, so members without a rename keep their own names as key texts.
  const Row postRows[] = {{"id", "id"},
                          {"authorName", "authorName"},
                          {"isPublic", "public"},
                          {"replyCount", "reply-count"},
                          {"internalTag", "internalTag"}};
  for (const Row& row : postRows) {
    EXPECT_EQ(ombrix::codingKeyOfMember<Social::Post>(row.member), row.text) << row.member;
  }
  // The snake-case rule of the naming rules, at compile time.
  static_assert(ombrix::stringValue(ProfileKeys::named("userID")) == "user_id");
  // No lowercase letter precedes a capital here, so no underscore is added; in "userID" one goes
  // between r and I, giving "user_id".
  static_assert(ombrix::stringValue(ProfileKeys::named("URLString")) == "urlstring");
  static_assert(ombrix::stringValue(ProfileKeys::named("version2Name")) == "version2_name");
  static_assert(ombrix::stringValue(ProfileKeys::named("topicTags")) == "topic_tags");
}

TEST(DescribedKeys, NamedKeysAreValuesLikeEnumerators) {
  constexpr auto author = PostKeys::named("authorName");
  static_assert(author == ombrix::allCases<PostKeys>()[1]);
  static_assert(author != PostKeys::named("id"));
  static_assert(author.index() == 1 && author.memberName() == "authorName");
  // A default-constructed key equals the key of the first member, here the inherited `id`.
  static_assert(PostKeys{} == PostKeys::named("id"));
  // An unknown member name gives an empty text at run time, not an error.
  EXPECT_EQ(ombrix::codingKeyOfMember<Social::Post>("noSuchMember"), "");
}

TEST(DescribedKeys, JSONIsWrittenAndReadUnderTheKeys) {
  Social::Post post;
  post.id = "p1";
  post.authorName = "Ada";
  post.isPublic = true;
  post.replyCount = 3;
  post.setSecret("t");
  // Sorting by key text fixes the output, so it can be compared as a whole string.
  const std::string text = ombrix::json::encode(post, {.sortedKeys = true});
  EXPECT_EQ(text,
            R"({"authorName":"Ada","id":"p1","internalTag":"t","public":true,"reply-count":3})");
  EXPECT_EQ(ombrix::json::decode<Social::Post>(text), post);

  const Social::Profile profile{"u1", "https://a.example", std::nullopt, {"c++"}};
  const std::string profileText = ombrix::json::encode(profile, {.sortedKeys = true});
  // The empty optional leaves no "version2_name" key at all, and decoding turns the absent key
  // back into an empty optional. Slashes are written escaped.
  EXPECT_EQ(profileText,
            R"({"topic_tags":["c++"],"urlstring":"https:\/\/a.example","user_id":"u1"})");
  EXPECT_EQ(ombrix::json::decode<Social::Profile>(profileText), profile);
}

}  // namespace
