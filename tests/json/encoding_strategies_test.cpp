// Key and date strategies of one encode call; everything else keeps the record's own keys and
// seconds since 2001.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "ombrix/json/encode.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/json/to_value.hpp"
#include "ombrix/reflect/described_keys.hpp"
#include "ombrix/storage/key_policies.hpp"
#include "ombrix/values/date.hpp"

namespace Api {

// Has no CodingKeys of its own, so its member names serve as the keys until a strategy rewrites
// them. The describe list puts placeName before arrivesAt, and the unsorted expectations below
// depend on that order.
struct Stop {
  std::string placeName;
  ombrix::Date arrivesAt;
};
BOOST_DESCRIBE_STRUCT(Stop, (), (placeName, arrivesAt))

// Snake-case coding keys (the columns), an API that speaks camel case.
struct Trip {
  // The trailing capitals make the rewrite lossy: tripID becomes trip_id through the coding keys,
  // and camelCase turns that into tripId, not back into tripID.
  std::string tripID;
  std::vector<Stop> nextStops;
  // Its own name is rewritten to extraInfo under camelCase, but the entries' keys must come
  // through untouched.
  std::map<std::string, std::string> extra_info;
  // Left empty by sampleTrip(), and the expected JSON then has no key for it at all, not even a
  // null.
  std::optional<ombrix::Date> endsAt;
  // The leading underscore has to survive both rewrites: _internal_flag becomes _internalFlag, not
  // internalFlag.
  bool _internal_flag = false;
  using CodingKeys = ombrix::DescribedKeys<Trip, ombrix::SnakeCase>;
};
BOOST_DESCRIBE_STRUCT(Trip, (), (tripID, nextStops, extra_info, endsAt, _internal_flag))

}  // namespace Api

namespace {

using namespace std::chrono_literals;
using ombrix::json::DateStrategy;
using ombrix::json::KeyStrategy;

// Counts from 1970, while the default output counts from 2001, 978307200 seconds later. So
// 1767225600 s here is written as 788918400.
ombrix::Date sinceEpoch(std::chrono::nanoseconds time) { return ombrix::Date(time); }

// Aggregate initialisation goes by position, so the values must follow the member order of Trip.
// The second stop is 250 ms later than the first, to show a fractional second as .25.
Api::Trip sampleTrip() {
  return {"t1",
          {{"Lyon", sinceEpoch(1'767'225'600s)}, {"Gare_Nord", sinceEpoch(1'767'225'600s + 250ms)}},
          {{"seat_class", "first"}},
          std::nullopt,
          true};
}

TEST(EncodingStrategies, KeysAreRewrittenForTheCallOnly) {
  struct Row {
    KeyStrategy keys;
    std::string json;
  };
  // Under useCodingKeys the two records differ: Trip's keys are snake case through its CodingKeys,
  // while Stop's stay camel case. The other two rows bring both to one style, nested stops
  // included.
  const Row rows[] = {
      {KeyStrategy::useCodingKeys,
       R"({"_internal_flag":true,"extra_info":{"seat_class":"first"},"next_stops":[)"
       R"({"arrivesAt":788918400,"placeName":"Lyon"},{"arrivesAt":788918400.25,)"
       R"("placeName":"Gare_Nord"}],"trip_id":"t1"})"},
      // Sorted after rewriting; map keys are data and stay.
      {KeyStrategy::camelCase,
       R"({"_internalFlag":true,"extraInfo":{"seat_class":"first"},"nextStops":[)"
       R"({"arrivesAt":788918400,"placeName":"Lyon"},{"arrivesAt":788918400.25,)"
       R"("placeName":"Gare_Nord"}],"tripId":"t1"})"},
      {KeyStrategy::snakeCase,
       R"({"_internal_flag":true,"extra_info":{"seat_class":"first"},"next_stops":[)"
       R"({"arrives_at":788918400,"place_name":"Lyon"},{"arrives_at":788918400.25,)"
       R"("place_name":"Gare_Nord"}],"trip_id":"t1"})"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ombrix::json::encode(sampleTrip(), {.sortedKeys = true, .keys = row.keys}), row.json);
  }
  const std::string pretty = ombrix::json::encode(
      sampleTrip(), {.prettyPrinted = true, .sortedKeys = true, .keys = KeyStrategy::camelCase});
  // The 40 characters end just after extraInfo, before its closing quote, so they cover the
  // two-space indent, the spaces around the colon and the first two sorted keys.
  EXPECT_EQ(pretty.substr(0, 40), "{\n  \"_internalFlag\" : true,\n  \"extraInfo");
  // Declared order when unsorted.
  EXPECT_EQ(
      ombrix::json::encode(Api::Stop{"Lyon", sinceEpoch(0s)}, {.keys = KeyStrategy::snakeCase}),
      R"({"place_name":"Lyon","arrives_at":-978307200})");
  // What the record's keys are elsewhere does not change.
  EXPECT_TRUE(ombrix::json::toValue(sampleTrip()).as_object().contains("trip_id"));
}

TEST(EncodingStrategies, DatesAreWrittenAsTheCallAsks) {
  struct Row {
    DateStrategy dates;
    ombrix::Date date;
    std::string json;
  };
  // Fractions carry only the digits they need: 250 ms gives .25, 1 ns gives nine digits, and a
  // whole second has no point. The ISO texts include their JSON quotes, so each can be spliced
  // into a larger document as it stands.
  const Row rows[] = {
      {DateStrategy::secondsSinceReferenceDate, sinceEpoch(978'307'200s + 1500ms), "1.5"},
      {DateStrategy::secondsSince1970, sinceEpoch(1'767'225'600s + 250ms), "1767225600.25"},
      {DateStrategy::secondsSince1970, sinceEpoch(-1s), "-1"},
      {DateStrategy::millisecondsSince1970, sinceEpoch(1'767'225'600'123ms), "1767225600123"},
      {DateStrategy::millisecondsSince1970, sinceEpoch(1500us), "1.5"},
      {DateStrategy::iso8601, sinceEpoch(1'767'225'600s), R"("2026-01-01T00:00:00Z")"},
      {DateStrategy::iso8601, sinceEpoch(1'767'225'600s + 250ms), R"("2026-01-01T00:00:00.25Z")"},
      {DateStrategy::iso8601, sinceEpoch(1ns), R"("1970-01-01T00:00:00.000000001Z")"},
      {DateStrategy::iso8601, sinceEpoch(-1s), R"("1969-12-31T23:59:59Z")"},
      {DateStrategy::iso8601, ombrix::Date::min(), R"("1677-09-21T00:12:43.145224192Z")"},
      {DateStrategy::iso8601, ombrix::Date::max(), R"("2262-04-11T23:47:16.854775807Z")"},
  };
  // The ends of the clock's range.
  for (const DateStrategy dates :
       {DateStrategy::secondsSince1970, DateStrategy::millisecondsSince1970}) {
    for (const ombrix::Date date : {ombrix::Date::min(), ombrix::Date::max()}) {
      // Only the sign is checked, not the digits: the minimum lies before 1970 and must start with
      // a minus, the maximum must not.
      const std::string text = ombrix::json::encode(date, {.dates = dates});
      EXPECT_EQ(text.front() == '-', date == ombrix::Date::min()) << text;
    }
  }
  for (const Row& row : rows) {
    const auto options = ombrix::json::EncodingOptions{.dates = row.dates};
    EXPECT_EQ(ombrix::json::encode(row.date, options), row.json);
    // The strategy must also reach dates inside a container and, below, inside a record's member.
    EXPECT_EQ(ombrix::json::encode(std::vector{row.date}, options), "[" + row.json + "]");
    EXPECT_EQ(ombrix::json::encode(Api::Stop{"x", row.date}, options),
              R"({"placeName":"x","arrivesAt":)" + row.json + "}");
  }
}

}  // namespace
