#pragma once
// A realistic decoded API response for the JSON benchmarks: a dozen top-level members of
// every kind (text, integers, doubles, bool, Date, Data, UUID, optionals present and absent,
// a set, a map) and a list of 20 nested product records. sampleResponse() fills it the same
// way every time. Records compare equal member by member (the decoding benchmarks check every
// reader against it).
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace BenchApp {

struct Money {
  double amount = 0;
  std::string currency;
  std::optional<double> discount;
  friend bool operator==(const Money&, const Money&) = default;
};
BOOST_DESCRIBE_STRUCT(Money, (), (amount, currency, discount))

struct Item {
  std::string id;
  std::string title;
  std::optional<std::string> subtitle;
  Money price;
  std::vector<std::string> tags;
  std::optional<ombrix::Date> availableFrom;
  bool inStock = false;
  std::int64_t rank = 0;
  friend bool operator==(const Item&, const Item&) = default;
};
BOOST_DESCRIBE_STRUCT(Item, (), (id, title, subtitle, price, tags, availableFrom, inStock, rank))

struct CatalogResponse {
  std::string id;
  std::string widgetType;
  std::string actionKey;
  std::string title;
  std::optional<ombrix::Date> updatedAt;
  std::optional<std::string> subtitle;  // absent in the sample
  std::int64_t page = 0;
  std::int64_t totalCount = 0;
  double score = 0;
  bool hasMore = false;
  boost::uuids::uuid requestId{};
  ombrix::Data token;
  std::set<std::string> flags;
  std::map<std::string, std::string> tracking;
  std::vector<Item> items;
  friend bool operator==(const CatalogResponse&, const CatalogResponse&) = default;
};
BOOST_DESCRIBE_STRUCT(CatalogResponse, (),
                      (id, widgetType, actionKey, title, updatedAt, subtitle, page, totalCount,
                       score, hasMore, requestId, token, flags, tracking, items))

inline CatalogResponse sampleResponse() {
  using namespace std::chrono_literals;
  // 725,846,400 s is exactly 8,401 days, counted from the reference date rather than from the Unix
  // epoch. The extra 250 ms give the time a fraction, one that binary floating point holds
  // exactly.
  const ombrix::Date updated =
      ombrix::Date{} + ombrix::referenceDateSinceUnixEpoch + 725'846'400s + 250ms;
  CatalogResponse response;
  response.id = "catalog-2024-spring";
  response.widgetType = "productCarousel";
  response.actionKey = "open_catalog";
  response.title = "Spring picks for you";
  response.updatedAt = updated;
  response.page = 3;
  response.totalCount = 1284;
  response.score = 0.8734;
  response.hasMore = true;
  // The generator parses the text and throws if it isn't a valid UUID.
  response.requestId = boost::uuids::string_generator()("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
  response.token = ombrix::Data("session-token-0123456789");
  // The set sorts these, so iteration gives beta, cached, personalized.
  response.flags = {"personalized", "beta", "cached"};
  response.tracking = {{"campaign", "spring_24"}, {"source", "home/feed"}, {"variant", "B"}};
  for (int i = 0; i < 20; ++i) {
    Item item;
    // Runs from sku-100000 to sku-100703 in steps of 37.
    item.id = "sku-" + std::to_string(100'000 + i * 37);
    // The escapes are one non-ASCII character in UTF-8, so encoders meet multi-byte text. The
    // space after them ends the last escape.
    item.title = "Garden chair model " + std::to_string(i) + " \xE2\x80\x94 oak";
    // Present for 7 of the 20 items, indexes 0, 3 and on to 18. The inner quotes make a JSON
    // writer escape them.
    if (i % 3 == 0) item.subtitle = "Weatherproof, \"easy\" assembly";
    // Computed in whole cents, then divided: index 0 gives 19.99 and index 1 gives 23.09. Indexes
    // 0, 4, 8, 12 and 16 have a discount.
    item.price = {(1999 + i * 310) / 100.0, "EUR",
                  i % 4 == 0 ? std::optional<double>(0.15) : std::nullopt};
    item.tags = {"outdoor", i % 2 == 0 ? "new" : "sale"};
    // Set for odd indexes only, that many days after updated: item 3 gets three days.
    if (i % 2 == 1) item.availableFrom = updated + std::chrono::hours(24 * i);
    item.inStock = i % 5 != 0;
    item.rank = i + 1;
    response.items.push_back(std::move(item));
  }
  return response;
}

}  // namespace BenchApp
