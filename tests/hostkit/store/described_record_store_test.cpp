// A record as an application writes it, described once and nothing more: read from an API's
// camelCase JSON with ISO 8601 dates, logged, reported and kept in snake_case columns of a real
// SQLite file.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "hostkit/store/store_test_support.hpp"
#include "logging/recording_logger.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/json/decode.hpp"
#include "ombrix/logging/logging.hpp"
#include "ombrix/storage/storage.hpp"

namespace Shop {

// The test's second line item, the mug, has no unitPrice in the JSON; it decodes to nullopt and is
// the one the missing-field report names.
struct LineItem {
  std::string sku;
  std::int64_t quantity = 0;
  std::optional<double> unitPrice;
  friend bool operator==(const LineItem&, const LineItem&) = default;
};
// Decoding, columns and hashing see just the members listed here, while the defaulted == compares
// the declared ones, so a new member has to go into both places.
BOOST_DESCRIBE_STRUCT(LineItem, (), (sku, quantity, unitPrice))

struct Address {
  std::string city;
  std::optional<std::string> postCode;
  friend bool operator==(const Address&, const Address&) = default;
};
BOOST_DESCRIBE_STRUCT(Address, (), (city, postCode))

struct Order {
  std::int64_t id = 0;
  std::string widgetType, actionKey;
  // The derived INSERT leaves this column out and the store fills it with the time of the write,
  // so a value set here does not survive a round trip.
  std::optional<ombrix::Date> updatedAt;
  std::vector<LineItem> lineItems;
  std::optional<Address> giftAddress;
  std::map<std::string, std::string> attributes;
  std::set<std::string> tags;
  ombrix::Date placedAt;
  // Renamed to "public" by the coding keys, in the JSON as well as in the column.
  bool isPublic = false;
  ombrix::MayBeAbsent<std::string> cancelReason;
  using CodingKeys =
      ombrix::DescribedKeys<Order, ombrix::SnakeCase, ombrix::Rename<"isPublic", "public">>;
  friend bool operator==(const Order&, const Order&) = default;
};
// The order of this list is the order of the table's columns and of the statement's parameters,
// which the test spells out below.
BOOST_DESCRIBE_STRUCT(Order, (),
                      (id, widgetType, actionKey, updatedAt, lineItems, giftAddress, attributes,
                       tags, placedAt, isPublic, cancelReason))
inline std::size_t hashValue(const Order& order) { return ombrix::DescribedHash{}(order); }

}  // namespace Shop

namespace {

// As the shop's API sends it: camelCase keys (the columns are snake case) and ISO 8601 dates.
constexpr std::string_view orderJSON = R"({
  "id": 42, "widgetType": "receipt", "actionKey": "open", "updatedAt": "2023-03-08T20:26:40Z",
  "lineItems": [{"sku": "kettle", "quantity": 2, "unitPrice": 19.5}, {"sku": "mug", "quantity": 1}],
  "giftAddress": {"city": "Lyon"},
  "attributes": {"channel": "app", "couponCode": "SPRING"},
  "tags": ["gift", "express"],
  "placedAt": "2023-03-08T22:10:00.25+02:00",
  "public": true
})";
// The record's own keys are snake case; these options let the decoder match widgetType in the JSON
// to widget_type, and read dates from text.
constexpr ombrix::json::DecodingOptions shopAPI{.keys = ombrix::json::KeyStrategy::camelCase,
                                                .dates = ombrix::json::DateStrategy::iso8601};

TEST(DescribedRecordEndToEnd, DecodesLogsReportsAndRoundTripsThroughTheStore) {
  static_assert(ombrix::LoggableResponse<Shop::Order>);
  static_assert(ombrix::KeyedDatabaseStorable<Shop::Order>);
  const Shop::Order order = ombrix::json::decode<Shop::Order>(orderJSON, shopAPI);
  ASSERT_EQ(order.lineItems.size(), 2U);
  // The reference date is 2001-01-01 UTC, and 2023-03-08T20:26:40Z lies exactly 700000000 seconds
  // after it.
  EXPECT_EQ(ombrix::secondsSinceReferenceDate(*order.updatedAt), 700000000.0);
  // 22:10:00.25 at +02:00 is 20:10:00.25 UTC, 16 minutes 40 seconds before updatedAt less the
  // quarter second: 700000000 - 1000 + 0.25.
  EXPECT_EQ(ombrix::secondsSinceReferenceDate(order.placedAt), 699999000.25);
  // Map keys are data: the key strategy leaves them as the API wrote them.
  EXPECT_EQ(order.attributes.at("couponCode"), "SPRING");
  EXPECT_EQ(order.giftAddress->city, "Lyon");
  EXPECT_TRUE(order.isPublic);
  EXPECT_EQ(order.tags, (std::set<std::string>{"express", "gift"}));

  // Two pointers to one object: the calls go through the logging interface, and the recorder keeps
  // its own type so that the test can read what arrived.
  auto recorder = std::make_shared<ombrix::testing::RecordingLogger>();
  std::shared_ptr<ombrix::DTODataSourceLogging> logger = recorder;
  logger->logAPIResponse(order);
  logger->logEmptyFieldsInResponse(order, "Order");
  ASSERT_EQ(recorder->apiResponses.size(), 1U);
  EXPECT_EQ(recorder->apiResponses[0].id, "42");
  // Decoded without the shop's options, since the log holds the record in its own keys and default
  // date form, not as the API sent it.
  EXPECT_EQ(ombrix::json::decode<Shop::Order>(recorder->apiResponses[0].apiJSON), order);
  // The real optionals that are absent; the cancel reason is absent by design.
  ASSERT_EQ(recorder->warnings.size(), 1U);
  EXPECT_EQ(recorder->warnings[0].detail.as<ombrix::SimpleDetail>()->text,
            "The following fields were missing or empty:\n\n"
            "- 'Order.lineItems.[1].unitPrice' resolved to nil.\n"
            "- 'Order.giftAddress.postCode' resolved to nil.");

  // Eleven members but ten parameters: updated_at is missing because the store adds it itself.
  EXPECT_EQ(ombrix::deriveSqlAndKeys<Shop::Order>().sql,
            "INSERT INTO orders (id, widget_type, action_key, line_items, gift_address, "
            "attributes, tags, placed_at, public, cancel_reason) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)");
  hostkit_test::TemporaryDirectory directory;
  const std::string path = directory.file("shop.sqlite");
  // The second record reverses the optional parts of the first, with a cancel reason and no
  // address, so both columns are stored once with a value and once without.
  Shop::Order cancelled = order;
  cancelled.id = 43;
  cancelled.cancelReason = "out of stock";
  cancelled.giftAddress.reset();
  {
    // The inner scope closes this store before the file is opened again, so the rows read later
    // come from the file and not from a live connection.
    ombrix::hostkit::SqliteStore store(path);
    store.createTable<Shop::Order>();
    store.upsert(std::vector<Shop::Order>{order, cancelled});
    std::vector<std::string> columns;
    for (const auto& row : store.rows("SELECT name FROM pragma_table_info('orders')")) {
      columns.emplace_back(row.at("name").as_string());
    }
    EXPECT_EQ(columns, (std::vector<std::string>{"id", "widget_type", "action_key", "updated_at",
                                                 "line_items", "gift_address", "attributes", "tags",
                                                 "placed_at", "public", "cancel_reason"}));
  }
  ombrix::hostkit::SqliteStore reopened(path);
  std::vector<Shop::Order> back = reopened.all<Shop::Order>();
  ASSERT_EQ(back.size(), 2U);
  // Equality includes updatedAt, so the time of the write is first checked for presence and then
  // replaced by the value the records are compared with.
  for (Shop::Order& row : back) {
    EXPECT_TRUE(row.updatedAt.has_value());  // the time of the write, which the store keeps
    row.updatedAt = order.updatedAt;
  }
  cancelled.updatedAt = order.updatedAt;
  EXPECT_EQ(back[0], order);
  EXPECT_EQ(back[1], cancelled);
  EXPECT_EQ(reopened.find<Shop::Order>(43)->cancelReason, "out of stock");
}

}  // namespace
