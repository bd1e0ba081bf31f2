// A member absent by design reads and writes as the optional it is.
#include "ombrix/values/may_be_absent.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/json/value.hpp>

#include "ombrix/json/decode.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/parse.hpp"
#include "ombrix/json/to_value.hpp"
#include "ombrix/storage/hashable.hpp"

namespace Events {

struct Sponsor {
  std::string name;
  friend bool operator==(const Sponsor&, const Sponsor&) = default;
};
BOOST_DESCRIBE_STRUCT(Sponsor, (), (name))

struct Event {
  std::string title;
  ombrix::MayBeAbsent<std::string> cancelReason;
  ombrix::MayBeAbsent<Sponsor> sponsor;
  // Elements may be absent too; unlike a member, an absent element has to keep its place in the
  // list.
  std::vector<ombrix::MayBeAbsent<std::int64_t>> seats;
  friend bool operator==(const Event&, const Event&) = default;
};
BOOST_DESCRIBE_STRUCT(Event, (), (title, cancelReason, sponsor, seats))

}  // namespace Events

namespace {

using Events::Event;

TEST(MayBeAbsent, WritesAndReadsAsTheOptionalItWraps) {
  struct Row {
    Event event;
    std::string json;
  };
  // An absent member is left out of the object, but an absent element is written as null, so {1,
  // nullopt} becomes [1,null].
  const Row rows[] = {
      {{"a", {}, {}, {}}, R"({"seats":[],"title":"a"})"},
      {{"b", "rain", Events::Sponsor{"acme"}, {1, std::nullopt}},
       R"({"cancelReason":"rain","seats":[1,null],"sponsor":{"name":"acme"},"title":"b"})"},
  };
  for (const Row& row : rows) {
    // Sorting makes the expected text independent of the order in which the members are declared.
    EXPECT_EQ(ombrix::json::encode(row.event, {.sortedKeys = true}), row.json);
    EXPECT_EQ(ombrix::json::decode<Event>(row.json), row.event) << row.json;
    // Boost.JSON compares objects without regard to key order, so no sorting is needed here.
    EXPECT_EQ(ombrix::json::toValue(row.event), ombrix::json::parse(row.json)) << row.json;
  }
  // Missing or null: absent, as an optional would be.
  const Event fromNull =
      ombrix::json::decode<Event>(R"({"title":"c","cancelReason":null,"seats":[]})");
  EXPECT_FALSE(fromNull.cancelReason.has_value());
  // sponsor does not occur in the text at all, while cancelReason is there as null.
  EXPECT_FALSE(fromNull.sponsor.has_value());
}

TEST(MayBeAbsent, IsAnOptionalForItsUsers) {
  ombrix::MayBeAbsent<std::string> reason;
  EXPECT_FALSE(reason);
  reason = "late";
  EXPECT_EQ(*reason, "late");
  // The wrapper converts to the plain optional without a cast.
  const std::optional<std::string> plain = reason;
  EXPECT_EQ(plain, "late");
  // Comparison with a bare value has to work from both sides.
  EXPECT_TRUE(reason == "late" && "late" == reason && reason != "early");
  EXPECT_TRUE(reason == std::optional<std::string>("late") && reason != std::nullopt);
  // Assigning an empty optional clears the text that was held before.
  reason = std::optional<std::string>{};
  EXPECT_FALSE(reason.has_value());
  EXPECT_TRUE(reason == std::nullopt && reason != "late" &&
              reason == ombrix::MayBeAbsent<std::string>());
  // Hashed like the optional it wraps, so that equal records hash alike.
  const Event one{"a", "x", {}, {}};
  EXPECT_EQ(ombrix::DescribedHash{}(one), ombrix::DescribedHash{}(Event{"a", "x", {}, {}}));
  // The two events differ just in cancelReason, so an absent reason must contribute something
  // other than "x" to the hash.
  EXPECT_NE(ombrix::DescribedHash{}(one), ombrix::DescribedHash{}(Event{"a", {}, {}, {}}));
}

}  // namespace
