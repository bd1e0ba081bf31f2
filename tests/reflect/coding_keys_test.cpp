/*
 * Checks how an enum nested in a record decides which members are coded and under what names. The
 * sample records cover renamed keys, plain keys and no keys at all, and the tests ask for the
 * cases, their strings and the key of a member. Several checks are static_asserts, so a break
 * there stops the build.
 */
#include "ombrix/reflect/coding_keys.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include <boost/describe/class.hpp>

namespace HostApp {

// Keys and members differ both ways: internalNote has no key, and updatedAt is a key without a
// member.
struct UserProfile {
  std::string id;
  std::string displayName;
  std::string internalNote;  // not coded: CodingKeys leave it out

  enum class CodingKeys { id, displayName, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, displayName, updatedAt)

  friend constexpr std::string_view stringValue(CodingKeys key) {
    // Only renamed keys need a case; the rest fall back to the enumerator's own name, so id gives
    // "id".
    switch (key) {
      case CodingKeys::displayName: return "display_name";
      case CodingKeys::updatedAt: return "updated_at";
      default: return ombrix::enumeratorName(key);
    }
  }
};
BOOST_DESCRIBE_STRUCT(UserProfile, (), (id, displayName, internalNote))

struct Plain {
  int count;
  enum class CodingKeys { count };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, count)
};
BOOST_DESCRIBE_STRUCT(Plain, (), (count))

struct Uncoded {
  int width;
};
BOOST_DESCRIBE_STRUCT(Uncoded, (), (width))

enum class Empty {};
BOOST_DESCRIBE_ENUM(Empty)

}  // namespace HostApp

namespace {

using Keys = HostApp::UserProfile::CodingKeys;

TEST(CodingKeys, AllCasesKeepDeclarationOrder) {
  constexpr auto keys = ombrix::allCases<Keys>();
  static_assert(keys.size() == 3);
  EXPECT_EQ(keys, (std::array{Keys::id, Keys::displayName, Keys::updatedAt}));
  EXPECT_TRUE(ombrix::allCases<HostApp::Empty>().empty());
}

TEST(CodingKeys, StringValueIsTheEnumeratorNameUnlessOverridden) {
  static_assert(ombrix::stringValue(Keys::displayName) == "display_name");
  EXPECT_EQ(ombrix::stringValue(Keys::id), "id");
  EXPECT_EQ(ombrix::stringValue(Keys::updatedAt), "updated_at");
  EXPECT_EQ(ombrix::stringValue(HostApp::Plain::CodingKeys::count), "count");
  // 42 names no enumerator, and the result is empty text, not an error.
  EXPECT_EQ(ombrix::enumeratorName(static_cast<Keys>(42)), "");
}

TEST(CodingKeys, MembersAreCodedUnderTheirKeys) {
  static_assert(ombrix::codingKeyOfMember<HostApp::UserProfile>("displayName") == "display_name");
  EXPECT_EQ(ombrix::codingKeyOfMember<HostApp::UserProfile>("id"), "id");
  // Empty text marks a member that is left out.
  EXPECT_EQ(ombrix::codingKeyOfMember<HostApp::UserProfile>("internalNote"), "");
  // Without CodingKeys, a member is coded under its own name.
  EXPECT_EQ(ombrix::codingKeyOfMember<HostApp::Uncoded>("width"), "width");
}

TEST(CodingKeys, ConceptsTellKeyTypesAndKeyedRecords) {
  static_assert(ombrix::CodingKey<Keys>);
  static_assert(!ombrix::CodingKey<int>);
  static_assert(ombrix::HasCodingKeys<HostApp::UserProfile>);
  static_assert(!ombrix::HasCodingKeys<HostApp::Uncoded>);
  SUCCEED();
}

}  // namespace
