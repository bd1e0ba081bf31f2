// The options of one decode call: how its JSON spells keys and dates, and strict decoding.
// Every case is read straight from the text and through the tree, which must agree.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/describe/class.hpp>

#include "json/case_name.hpp"
#include "json/decode_both_ways.hpp"
#include "ombrix/json/decode.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/values/date.hpp"

namespace Feed {

// The snake_case names give the camelCase strategy something to convert: display_name is read from
// displayName. The optional street_address becomes nullopt when the text has no such key.
struct Venue {
  std::string display_name;
  std::optional<std::string> street_address;
};
BOOST_DESCRIBE_STRUCT(Venue, (), (display_name, street_address))

struct Event {
  // Not optional, so a text without this key fails with "key not found"; the camelCase test below
  // relies on that.
  std::string event_id;
  ombrix::Date starts_at;
  // Optional, so the texts below may leave it out, even under strict decoding.
  std::optional<ombrix::Date> ends_at;
  std::vector<Venue> venues;
  std::map<std::string, std::string> ticket_tiers;  // keys are data: read as they stand
};
BOOST_DESCRIBE_STRUCT(Event, (), (event_id, starts_at, ends_at, venues, ticket_tiers))

struct Reading {
  // The camelCase names are the opposite of Event's: the snakeCase strategy has to convert these,
  // and a call with the default strategy reads sensorName as it stands.
  std::string sensorName;
  ombrix::Date takenAt;
};
BOOST_DESCRIBE_STRUCT(Reading, (), (sensorName, takenAt))

// Keys whose byte order changes under snake case ('Z' < '_' < 'b').
struct Ordering {
  // As declared, aZ sorts before a_b because 'Z' < '_' at the second byte. Under snake case the
  // keys are a_z and a_b, which first differ at the third byte, where 'b' < 'z', so a_b comes
  // first. A sort on the declared names would therefore give the wrong order.
  int aZ = 1;
  int a_b = 2;
};
BOOST_DESCRIBE_STRUCT(Ordering, (), (aZ, a_b))

struct Talk {
  // Written as the value of the "type" key that tells which alternative the variant holds. It is a
  // value, not a key, so it stays "talk" under either key strategy.
  static constexpr std::string_view caseName = "talk";
  std::string speakerName;
};
BOOST_DESCRIBE_STRUCT(Talk, (), (speakerName))

struct Session {
  // Even with a single alternative the variant is written with its tag, which is enough to see
  // which keys of the tagged object are respelled.
  std::variant<Talk> session_details;
};
BOOST_DESCRIBE_STRUCT(Session, (), (session_details))

}  // namespace Feed

namespace {

using ombrix::testing::decodeBothWays;
using namespace std::chrono_literals;
using ombrix::json::DateStrategy;
using ombrix::json::DecoderError;
using ombrix::json::DecodingOptions;
using ombrix::json::KeyStrategy;

// Expected dates are given as time since the Unix epoch, whatever strategy is being tested.
// Seconds, milliseconds and microseconds convert to nanoseconds without loss, so dates can be
// compared exactly.
ombrix::Date sinceEpoch(std::chrono::nanoseconds time) { return ombrix::Date(time); }

TEST(DecodingOptions, CamelCaseJSONIsReadIntoSnakeCaseKeys) {
  const std::string text =
      R"({"eventId":"e1","startsAt":0,"endsAt":60,"venues":[{"displayName":"Hall",)"
      R"("streetAddress":"1 Main St"},{"displayName":"Yard"}],"ticketTiers":{"early_bird":"9"}})";
  const auto event = decodeBothWays<Feed::Event>(text, {.keys = KeyStrategy::camelCase});
  EXPECT_EQ(event.event_id, "e1");
  // With no date strategy given, numbers count seconds from the reference date, which is 978307200
  // s after the Unix epoch; endsAt 60 is therefore 978307260.
  EXPECT_EQ(event.ends_at, sinceEpoch(978'307'260s));
  ASSERT_EQ(event.venues.size(), 2U);
  EXPECT_EQ(event.venues[0].street_address, "1 Main St");
  EXPECT_EQ(event.venues[1].street_address, std::nullopt);
  // A map's keys are not respelled: early_bird keeps its underscore although the strategy spells
  // the record's keys in camel case.
  EXPECT_EQ(event.ticket_tiers, (std::map<std::string, std::string>{{"early_bird", "9"}}));

  // The record's own keys are not the JSON's under this call's strategy, and other calls
  // keep them.
  try {
    (void)decodeBothWays<Feed::Event>(R"({"event_id":"e1","starts_at":0,"venues":[],)"
                                      R"("ticket_tiers":{}})",
                                      {.keys = KeyStrategy::camelCase});
    ADD_FAILURE() << "decoded";
  } catch (const DecoderError& error) {
    // The path gives the missing key as the JSON should have spelled it, eventId, and not the
    // member's name event_id.
    EXPECT_STREQ(error.what(), "JSON decoding failed at eventId: key not found");
  }
  EXPECT_EQ(ombrix::json::decode<Feed::Event>(
                R"({"event_id":"e2","starts_at":0,"venues":[],"ticket_tiers":{}})")
                .event_id,
            "e2");
}

// Goes from record to text and back with the same strategy, then checks where the spelling meets
// the other features: sorted keys, pretty printing and tagged variants.
TEST(EncodingKeyStrategies, WriteTheKeysAsTheCallSpellsThemAndReadBack) {
  Feed::Event event;
  event.event_id = "e1";
  event.venues = {{"Hall", std::nullopt}};
  event.ticket_tiers = {{"early_bird", "9"}};
  // For encoding the key strategy is a template argument, while decoding takes it as a run-time
  // option. The two have to match for the text to read back.
  const std::string camel = ombrix::json::encode<KeyStrategy::camelCase>(event);
  // starts_at was never set, so it holds the Unix epoch, which is 978307200 s before the reference
  // date and hence negative. The empty ends_at and street_address leave no key behind.
  EXPECT_EQ(camel, R"({"eventId":"e1","startsAt":-978307200,"venues":[{"displayName":"Hall"}],)"
                   R"("ticketTiers":{"early_bird":"9"}})");
  const auto back = decodeBothWays<Feed::Event>(camel, {.keys = KeyStrategy::camelCase});
  EXPECT_EQ(back.event_id, event.event_id);
  EXPECT_EQ(back.venues.at(0).display_name, "Hall");
  EXPECT_EQ(back.ticket_tiers, event.ticket_tiers);
  // Sorted by the keys as written; the record's own keys elsewhere.
  EXPECT_EQ(ombrix::json::encode<KeyStrategy::snakeCase>(Feed::Ordering{}, {.sortedKeys = true}),
            R"({"a_b":2,"a_z":1})");
  EXPECT_EQ(ombrix::json::encode(Feed::Ordering{}, {.sortedKeys = true}), R"({"aZ":1,"a_b":2})");
  EXPECT_EQ(
      ombrix::json::encode<KeyStrategy::snakeCase>(Feed::Reading{"t", {}}, {.prettyPrinted = true}),
      "{\n  \"sensor_name\" : \"t\",\n  \"taken_at\" : -978307200\n}");
  // The members of a tagged variant's alternative too, not its tag.
  const Feed::Session session{Feed::Talk{"Ada"}};
  const std::string sessionText = ombrix::json::encode<KeyStrategy::camelCase>(session);
  EXPECT_EQ(sessionText, R"({"sessionDetails":{"type":"talk","speakerName":"Ada"}})");
  // Sorting covers the tag as well: "speaker_name" < "type", so the tag moves behind the member,
  // whereas the unsorted text above starts with it.
  EXPECT_EQ(ombrix::json::encode<KeyStrategy::snakeCase>(session, {.sortedKeys = true}),
            R"({"session_details":{"speaker_name":"Ada","type":"talk"}})");
  // std::get throws if the variant holds another alternative, so this line checks the tag's choice
  // along with the name.
  EXPECT_EQ(std::get<Feed::Talk>(
                decodeBothWays<Feed::Session>(sessionText, {.keys = KeyStrategy::camelCase})
                    .session_details)
                .speakerName,
            "Ada");
}

TEST(DecodingOptions, SnakeCaseJSONIsReadIntoCamelCaseKeys) {
  // Sets two options in one call: the keys are converted and the date is read as text, each
  // independently of the other.
  const auto reading = decodeBothWays<Feed::Reading>(
      R"({"sensor_name":"t1","taken_at":"2026-01-01T00:00:00Z"})",
      {.keys = KeyStrategy::snakeCase, .dates = DateStrategy::iso8601});
  EXPECT_EQ(reading.sensorName, "t1");
  EXPECT_EQ(reading.takenAt, sinceEpoch(1'767'225'600s));
}

// One row: a date strategy, a JSON value and the date it must give. The same json is decoded alone
// and pasted into an object, so text dates carry their own quotes.
struct DateCase {
  const char* name;
  DateStrategy dates;
  const char* json;
  ombrix::Date date;
};

class DatesRead : public ::testing::TestWithParam<DateCase> {};

// Takes each row through three checks: the date as the whole document, the date as a member of a
// record, and the encoder's own text for that date read back. The third starts from row.date and
// not from row.json, because several texts can mean the same date.
TEST_P(DatesRead, AsTheCallAsks) {
  const DateCase& row = GetParam();
  const DecodingOptions options{.dates = row.dates};
  EXPECT_EQ(decodeBothWays<ombrix::Date>(row.json, options), row.date);
  // The raw JSON is pasted in after the colon, so a row's json must be exactly one complete value.
  const auto reading = decodeBothWays<Feed::Reading>(
      std::string(R"({"sensorName":"s","takenAt":)") + row.json + "}", options);
  EXPECT_EQ(reading.takenAt, row.date);
  // What the encoder writes with the same strategy reads back.
  EXPECT_EQ(
      decodeBothWays<ombrix::Date>(ombrix::json::encode(row.date, {.dates = row.dates}), options),
      row.date);
}

// Offsets are subtracted to get UTC: 02:30 at +02:30 is 00:00Z, and 19:00:00.5 on 31 December at
// -0500 is 00:00:00.5Z on 1 January. The tenth fraction digit is rounded, not cut, so 1.5 ns
// becomes 2 ns. Fractions of a millisecond count too: 1.5 ms is 1500 us. The earliest and latest
// rows are the two ends of a signed 64-bit count of nanoseconds, where one step further would
// overflow.
INSTANTIATE_TEST_SUITE_P(
    Decode, DatesRead,
    ::testing::Values(
        DateCase{"reference", DateStrategy::secondsSinceReferenceDate, "1.5",
                 sinceEpoch(978'307'200s + 1500ms)},
        DateCase{"seconds1970", DateStrategy::secondsSince1970, "1767225600.25",
                 sinceEpoch(1'767'225'600s + 250ms)},
        DateCase{"seconds1970Negative", DateStrategy::secondsSince1970, "-1", sinceEpoch(-1s)},
        DateCase{"milliseconds1970", DateStrategy::millisecondsSince1970, "1767225600123",
                 sinceEpoch(1'767'225'600'123ms)},
        DateCase{"milliseconds1970Fraction", DateStrategy::millisecondsSince1970, "1.5",
                 sinceEpoch(1500us)},
        DateCase{"isoUTC", DateStrategy::iso8601, R"("2026-01-01T00:00:00Z")",
                 sinceEpoch(1'767'225'600s)},
        DateCase{"isoFraction", DateStrategy::iso8601, R"("2026-01-01T00:00:00.25Z")",
                 sinceEpoch(1'767'225'600s + 250ms)},
        DateCase{"isoNanoseconds", DateStrategy::iso8601, R"("1970-01-01T00:00:00.000000001Z")",
                 sinceEpoch(1ns)},
        DateCase{"isoBeyondNanosecondsRounds", DateStrategy::iso8601,
                 R"("1970-01-01T00:00:00.0000000015Z")", sinceEpoch(2ns)},
        DateCase{"isoOffsetAhead", DateStrategy::iso8601, R"("2026-01-01T02:30:00+02:30")",
                 sinceEpoch(1'767'225'600s)},
        DateCase{"isoOffsetBehindNoColon", DateStrategy::iso8601, R"("2025-12-31T19:00:00.5-0500")",
                 sinceEpoch(1'767'225'600s + 500ms)},
        DateCase{"isoLeapDay", DateStrategy::iso8601, R"("2024-02-29T12:00:00Z")",
                 sinceEpoch(1'709'208'000s)},
        DateCase{"isoEarliest", DateStrategy::iso8601, R"("1677-09-21T00:12:43.145224192Z")",
                 ombrix::Date::min()},
        DateCase{"isoLatest", DateStrategy::iso8601, R"("2262-04-11T23:47:16.854775807Z")",
                 ombrix::Date::max()}),
    ombrix::testing::CaseName{});

// One text that must be refused. Each row carries complete options and not just a date strategy,
// so that key spelling and strictness can be combined with it.
struct FailureCase {
  const char* name;
  DecodingOptions options;
  const char* json;  // of a Feed::Reading
  // The whole of what(), path included, so any change of wording shows up here.
  const char* error;
};

class OptionFailures : public ::testing::TestWithParam<FailureCase> {};

// Decoding must throw. If it returns, the failure is recorded with the text that got through; if
// it throws, the full message is compared.
TEST_P(OptionFailures, NameThePathAndTheText) {
  const FailureCase& row = GetParam();
  try {
    (void)decodeBothWays<Feed::Reading>(row.json, row.options);
    ADD_FAILURE() << "decoded " << row.json;
  } catch (const DecoderError& error) {
    EXPECT_STREQ(error.what(), row.error);
  }
}

// Keys and strictness stay at their defaults, so these rows use the record's own key names.
constexpr DecodingOptions iso{.dates = DateStrategy::iso8601};
// Dates stay at the default strategy, which is why the strict rows give takenAt as the number 0
// and not as text.
constexpr DecodingOptions strict{.strict = true};

// The date errors are of three kinds: text that is no date (2025 has no 29 February, and a point
// needs digits after it), a real date the clock cannot hold, and a value of the wrong type, such
// as 5 where text is expected. The clock reaches about 9.22e9 s either side of 1970, so -1e10 s
// and 1e19 ms both fall outside. In the last row the record's own spelling, sensorName, counts as
// unknown, because the strategy expects sensor_name.
INSTANTIATE_TEST_SUITE_P(
    Decode, OptionFailures,
    ::testing::Values(
        FailureCase{"isoNoOffset", iso, R"({"sensorName":"s","takenAt":"2026-01-01T00:00:00"})",
                    "JSON decoding failed at takenAt: \"2026-01-01T00:00:00\" is not an ISO 8601 "
                    "date"},
        FailureCase{"isoNoDate", iso, R"({"sensorName":"s","takenAt":"soon"})",
                    "JSON decoding failed at takenAt: \"soon\" is not an ISO 8601 date"},
        FailureCase{"isoNoSuchDay", iso, R"({"sensorName":"s","takenAt":"2025-02-29T00:00:00Z"})",
                    "JSON decoding failed at takenAt: \"2025-02-29T00:00:00Z\" is not an ISO 8601 "
                    "date"},
        FailureCase{"isoTrailing", iso, R"({"sensorName":"s","takenAt":"2025-01-01T00:00:00Zx"})",
                    "JSON decoding failed at takenAt: \"2025-01-01T00:00:00Zx\" is not an ISO "
                    "8601 date"},
        FailureCase{"isoEmptyFraction", iso,
                    R"({"sensorName":"s","takenAt":"2025-01-01T00:00:00.Z"})",
                    "JSON decoding failed at takenAt: \"2025-01-01T00:00:00.Z\" is not an ISO "
                    "8601 date"},
        FailureCase{"isoBeyondRange", iso, R"({"sensorName":"s","takenAt":"2263-01-01T00:00:00Z"})",
                    "JSON decoding failed at takenAt: date \"2263-01-01T00:00:00Z\" is outside the "
                    "clock's range (the years 1677 to 2262)"},
        FailureCase{"isoNumber", iso, R"({"sensorName":"s","takenAt":5})",
                    "JSON decoding failed at takenAt: expected text, found a number"},
        FailureCase{"millisecondsBeyondRange",
                    {.dates = DateStrategy::millisecondsSince1970},
                    R"({"sensorName":"s","takenAt":1e19})",
                    "JSON decoding failed at takenAt: date 10000000000000000000 ms since 1970 is "
                    "outside the "
                    "clock's range (the years 1677 to 2262)"},
        FailureCase{
            "secondsBeforeRange",
            {.dates = DateStrategy::secondsSince1970},
            R"({"sensorName":"s","takenAt":-1e10})",
            "JSON decoding failed at takenAt: date -10000000000 s since 1970 is outside the "
            "clock's range (the years 1677 to 2262)"},
        FailureCase{"strictUnknownMember", strict, R"({"sensorName":"s","takenAt":0,"unit":"C"})",
                    "JSON decoding failed at unit: unknown key"},
        FailureCase{"strictDuplicateMember", strict,
                    R"({"sensorName":"s","takenAt":0,"sensorName":"t"})",
                    "JSON decoding failed at sensorName: duplicate key"},
        FailureCase{"strictUnknownSnakeCaseMember",
                    {.keys = KeyStrategy::snakeCase, .strict = true},
                    R"({"sensor_name":"s","sensorName":"s","taken_at":0})",
                    "JSON decoding failed at sensorName: unknown key"}),
    ombrix::testing::CaseName{});

// Calls the text reader directly, with no decode call around it, so the true it returns shows that
// the reader itself copes with these options. The first text combines a key strategy, a date
// strategy and strictness in one call.
TEST(DecodingOptions, AreReadStraightFromText) {
  using ombrix::json::detail::readErased;
  using ombrix::json::detail::TextReader;
  Feed::Event event;
  EXPECT_TRUE(TextReader::readDocument(
      R"({"eventId":"e","startsAt":"2026-01-01T00:00:00.5+01:00","venues":[{"displayName":"a"}],)"
      R"("ticketTiers":{}})",
      &event, &readErased<Feed::Event>,
      {.keys = KeyStrategy::camelCase, .dates = DateStrategy::iso8601, .strict = true}));
  // 00:00:00.5 at +01:00 is 23:00:00.5Z on the day before, so 3600 s come off 1767225600.
  EXPECT_EQ(event.starts_at, sinceEpoch(1'767'222'000s + 500ms));
  Feed::Reading reading;
  EXPECT_TRUE(TextReader::readDocument(R"({"sensorName":"s","takenAt":1767225600123})", &reading,
                                       &readErased<Feed::Reading>,
                                       {.dates = DateStrategy::millisecondsSince1970}));
  EXPECT_EQ(reading.takenAt, sinceEpoch(1'767'225'600'123ms));
}

TEST(DecodingOptions, StrictDecodingNamesThePathOfNestedFaults) {
  const DecodingOptions options{.keys = KeyStrategy::camelCase, .strict = true};
  // Decoded first to show that the options accept a sound text, so the failures below come from
  // the one fault in each. The map key x passes strict decoding, since no set of known keys exists
  // for a map.
  const std::string valid =
      R"({"eventId":"e","startsAt":0,"venues":[{"displayName":"a"}],"ticketTiers":{"x":"1"}})";
  EXPECT_EQ(ombrix::json::decode<Feed::Event>(valid, options).venues.at(0).display_name, "a");
  struct Row {
    std::string json;
    const char* error;
  };
  // In the first row the fault is in the second venue, so the path must carry the index 1, counted
  // from zero. In the second, y stands between the two x keys, so comparing neighbours alone would
  // miss the repeat. Map keys cannot be unknown, but they can still be duplicates.
  const Row rows[] = {
      {R"({"eventId":"e","startsAt":0,"venues":[{"displayName":"a"},{"displayName":"b","x":1}],)"
       R"("ticketTiers":{}})",
       "JSON decoding failed at venues[1].x: unknown key"},
      {R"({"eventId":"e","startsAt":0,"venues":[],"ticketTiers":{"x":"1","y":"2","x":"3"}})",
       "JSON decoding failed at ticketTiers.x: duplicate key"},
  };
  // Each text is decoded twice. The strict call must throw with the full path, and the tolerant
  // one keeps the same key strategy, so strictness is the one thing that differs.
  for (const Row& row : rows) {
    try {
      (void)ombrix::json::decode<Feed::Event>(row.json, options);
      ADD_FAILURE() << "decoded " << row.json;
    } catch (const DecoderError& error) {
      EXPECT_STREQ(error.what(), row.error);
    }
    // Tolerant decoding reads the same texts.
    EXPECT_NO_THROW((void)ombrix::json::decode<Feed::Event>(row.json, {.keys = options.keys}));
  }
}

}  // namespace
