/*
 * Checks that asDictionary turns a record into a boost::json::object, and which exception leaves
 * it when it cannot. A value the encoder refuses raises EncoderError, an encoding that is a single
 * value raises ParseError, and one that is an array raises a std::system_error carrying
 * CodableHelperErrc. Profile and Note are encoded member by member and give objects. Pair and
 * Token bring their own encodeJSON, which leads them into the later failures.
 */
#include "ombrix/storage/as_dictionary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include <boost/describe/class.hpp>
#include <boost/json/value.hpp>

#include "ombrix/json/decode.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/json/encoder_error.hpp"
#include "ombrix/json/parse.hpp"

namespace HostApp {

struct Profile {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  std::string displayName;
  double balance = 0;
  friend bool operator==(const Profile&, const Profile&) = default;
  // Hashing the id alone agrees with equality: equal profiles have equal ids. Profiles that differ
  // only elsewhere collide, which a hash may do.
  friend std::size_t hashValue(const Profile& p) { return std::hash<std::string>{}(p.id); }
};
BOOST_DESCRIBE_STRUCT(Profile, (), (id, updatedAt, displayName, balance))

// A described base: its members belong to the record's dictionary too.
struct Entity {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  // Note's defaulted comparison compares its Entity base through this operator; without it, Note's
  // own would be deleted.
  friend bool operator==(const Entity&, const Entity&) = default;
};
BOOST_DESCRIBE_STRUCT(Entity, (), (id, updatedAt))

struct Note : Entity {
  std::string text;
  friend bool operator==(const Note&, const Note&) = default;
  friend std::size_t hashValue(const Note& n) { return std::hash<std::string>{}(n.id); }
};
// Naming Entity as a base is what lets the encoder find id and updatedAt, which this description
// does not list itself.
BOOST_DESCRIBE_STRUCT(Note, (Entity), (text))

// Storable records whose own encoding writes an array, or a single value.
struct Pair {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  friend bool operator==(const Pair&, const Pair&) = default;
  friend std::size_t hashValue(const Pair& p) { return std::hash<std::string>{}(p.id); }
  // Takes the place of the member-by-member encoding, so the top level is an array of two elements
  // without keys. The description below is still needed, as DatabaseStorable asks for one.
  friend void encodeJSON(ombrix::json::Encoder& encoder, const Pair& pair) {
    encoder.encodeArray([&](ombrix::json::ArrayEncoder& array) {
      array.encode(pair.id);
      array.encode(pair.updatedAt);
    });
  }
};
BOOST_DESCRIBE_STRUCT(Pair, (), (id, updatedAt))

struct Token {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  double weight = 1;
  friend bool operator==(const Token&, const Token&) = default;
  friend std::size_t hashValue(const Token& t) { return std::hash<std::string>{}(t.id); }
  friend void encodeJSON(ombrix::json::Encoder& encoder, const Token& token) {
    // The whole encoding is one number with nothing around it, and id and updatedAt are not
    // written.
    encoder.encode(token.weight);
  }
};
BOOST_DESCRIBE_STRUCT(Token, (), (id, updatedAt, weight))

static_assert(ombrix::DatabaseStorable<Profile>);
static_assert(ombrix::DatabaseStorable<Note>);
// The concept accepts Pair and Token although neither encodes to an object, so that failure can
// only show at run time, in asDictionary.
static_assert(ombrix::DatabaseStorable<Pair>);
static_assert(ombrix::DatabaseStorable<Token>);

}  // namespace HostApp

namespace {

using namespace std::chrono_literals;

// Date{} is the Unix epoch and the offset moves it to the reference date. One day more, 86,400
// seconds, is why updatedAt is expected as 86400 below.
const ombrix::Date someDate = ombrix::Date{} + ombrix::referenceDateSinceUnixEpoch + 86'400s;

TEST(AsDictionary, HoldsTheRecordsMembersUnderTheirCodingKeys) {
  const HostApp::Profile profile{"u1", someDate, "Ann", 12.5};
  // Boost.JSON compares objects by key, so this checks names and values but not their order.
  EXPECT_EQ(ombrix::asDictionary(profile),
            (boost::json::object{
                {"id", "u1"}, {"updatedAt", 86400}, {"displayName", "Ann"}, {"balance", 12.5}}));
  const HostApp::Profile withoutDate{"u2", std::nullopt, "Bo", 0};
  // An empty optional leaves its key out altogether instead of writing null.
  EXPECT_FALSE(ombrix::asDictionary(withoutDate).contains("updatedAt"));
}

TEST(AsDictionary, IncludesTheMembersOfDescribedBases) {
  HostApp::Note note;
  note.id = "n1";
  note.text = "hello";
  EXPECT_EQ(ombrix::asDictionary(note), (boost::json::object{{"id", "n1"}, {"text", "hello"}}));
  // The way back: a text without updatedAt decodes to a note whose updatedAt is empty, equal to
  // the one encoded above.
  EXPECT_EQ(ombrix::json::decode<HostApp::Note>(R"({"id":"n1","text":"hello"})"), note);
}

// The three failure kinds are distinct types a caller can catch one by one.
TEST(AsDictionary, AnUnencodableRecordRaisesTheEncodersError) {
  // Each row spoils one member of an otherwise valid profile, and codingPath has to name that
  // member. NaN and the infinities have no JSON form, and the byte FF cannot occur in UTF-8.
  const struct {
    HostApp::Profile profile;
    ombrix::json::EncoderErrc code;
    const char* codingPath;
  } cases[] = {
      {{"u1", std::nullopt, "Ann", std::nan("")},
       ombrix::json::EncoderErrc::invalidValue,
       "balance"},
      {{"u1", std::nullopt, "Ann", INFINITY}, ombrix::json::EncoderErrc::invalidValue, "balance"},
      {{"u1", std::nullopt, "Ann", -INFINITY}, ombrix::json::EncoderErrc::invalidValue, "balance"},
      {{"u1", std::nullopt, "Ann\xFF", 0}, ombrix::json::EncoderErrc::invalidText, "displayName"},
  };
  for (const auto& c : cases) {
    // A try block instead of EXPECT_THROW, because the code and the path of the caught error are
    // checked too.
    try {
      (void)ombrix::asDictionary(c.profile);
      // Reached only if asDictionary returns, so a missing exception fails the test instead of
      // passing unnoticed.
      ADD_FAILURE() << "no error for " << c.codingPath;
    } catch (const ombrix::json::EncoderError& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(error.codingPath(), c.codingPath);
    }
  }
  // An own encoding's failure reaches the caller the same way, before any other check.
  const HostApp::Token token{"t", std::nullopt, INFINITY};
  // With a finite weight the same type ends in ParseError, as the next test shows. Getting
  // EncoderError here means that encoding failed before there was a text to parse.
  EXPECT_THROW((void)ombrix::asDictionary(token), ombrix::json::EncoderError);
}

TEST(AsDictionary, ARecordEncodedAsASingleValueRaisesTheParsersError) {
  const HostApp::Token token{"t", std::nullopt, 2.5};
  try {
    (void)ombrix::asDictionary(token);
    ADD_FAILURE() << "no error";
  } catch (const ombrix::json::ParseError& error) {
    // The number 2.5 is encoded without complaint; it is refused because the parser wants an
    // object or an array at the top level.
    EXPECT_EQ(error.code(), ombrix::json::ParseErrc::notObjectOrArray);
    EXPECT_STREQ(error.code().category().name(), "JSONParser");
    EXPECT_STREQ(error.what(),
                 "JSON parsing failed: the top level is neither an object nor an array");
  }
}

TEST(AsDictionary, ARecordEncodedAsAnArrayRaisesTheCodableHelperError) {
  const HostApp::Pair pair{"p", someDate};
  try {
    (void)ombrix::asDictionary(pair);
    // The two specific types are caught ahead of std::system_error. Should either derive from it,
    // it still lands in its own failing handler and is not taken for the expected error.
    ADD_FAILURE() << "no error";
  } catch (const ombrix::json::EncoderError&) {
    ADD_FAILURE() << "the encoder's error";
  } catch (const ombrix::json::ParseError&) {
    ADD_FAILURE() << "the parser's error";
  } catch (const std::system_error& error) {
    EXPECT_STREQ(error.code().category().name(), "CodableHelper");
    // The category name, the number and the message are compared as literals, so changing one of
    // them in the library breaks this test as it would break callers that rely on it.
    EXPECT_EQ(error.code().value(), 1);
    EXPECT_EQ(error.code(), ombrix::CodableHelperErrc::failedToConvertJSONToDictionary);
    EXPECT_STREQ(error.what(), "Failed to convert JSON to dictionary");
  }
}

}  // namespace
