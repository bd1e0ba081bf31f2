// Date strategies of one encode call; everything else keeps seconds since 2001.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "ombrix/json/encode.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/values/date.hpp"

namespace Api {

// Holds a date behind a text member, so the test sees that the call's strategy also reaches dates
// inside a record.
struct Stop {
  std::string placeName;
  ombrix::Date arrivesAt;
};
BOOST_DESCRIBE_STRUCT(Stop, (), (placeName, arrivesAt))

}  // namespace Api

namespace {

using namespace std::chrono_literals;
using ombrix::json::DateStrategy;

// Takes nanoseconds, so literals in s, ms and us convert without loss. The count starts at 1970,
// which the rows rely on.
ombrix::Date sinceEpoch(std::chrono::nanoseconds time) { return ombrix::Date(time); }

TEST(DateStrategies, DatesAreWrittenAsTheCallAsks) {
  struct Row {
    DateStrategy dates;
    ombrix::Date date;
    std::string json;
  };
  // 978'307'200 s is the distance from 1970 to 2001, so 1500 ms more leaves 1.5 in the first row.
  // ISO fractions are as short as they can be: 250 ms gives .25, 1 ns needs all nine digits, and a
  // whole second gets none.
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
    // Only the sign is checked here: the least date lies in 1677 and must give a negative count,
    // the greatest in 2262 and must not. A conversion that overflowed could turn the sign.
    for (const ombrix::Date date : {ombrix::Date::min(), ombrix::Date::max()}) {
      const std::string text = ombrix::json::encode(date, {.dates = dates});
      EXPECT_EQ(text.front() == '-', date == ombrix::Date::min()) << text;
    }
  }
  for (const Row& row : rows) {
    const auto options = ombrix::json::EncodingOptions{.dates = row.dates};
    EXPECT_EQ(ombrix::json::encode(row.date, options), row.json);
    EXPECT_EQ(ombrix::json::encode(std::vector{row.date}, options), "[" + row.json + "]");
    EXPECT_EQ(ombrix::json::encode(Api::Stop{"x", row.date}, options),
              R"({"placeName":"x","arrivesAt":)" + row.json + "}");
  }
}

}  // namespace
