/*
 * Defines a tree of response structs, lists their members for Boost.Describe and builds one filled
 * instance. FeedResponse is the root: its products each carry a price and images, while the footer
 * sits in an optional and the pagination in a shared pointer, so both kinds of nullable occur.
 * completeResponse() uses constants and loop indexes alone, so repeated calls give equal contents.
 * A new member has to be added to its struct, to the describe list and, to keep the response
 * complete, to completeResponse().
 */
#pragma once
// A decoded response as data sources receive it: a dozen members of every kind and a list of
// 20 nested product records. completeResponse() has nothing absent or empty.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/contracts/data.hpp"
#include "ombrix/contracts/date.hpp"

namespace BenchApp {

// completeResponse() initialises this by position, so the order of the members matters: 640 lands
// in width and 480 in height.
struct Image {
  std::string url;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::vector<std::string> variants;
};
// The empty parentheses say that there are no base classes. A member left out of the list stays
// invisible to code that goes by the description.
BOOST_DESCRIBE_STRUCT(Image, (), (url, width, height, variants))

struct Price {
  double amount = 0;
  std::string currency;
  std::optional<double> discount;
};
BOOST_DESCRIBE_STRUCT(Price, (), (amount, currency, discount))

struct Product {
  std::string id;
  std::string title;
  std::optional<std::string> subtitle;
  Price price;
  std::vector<Image> images;
  std::set<std::string> tags;
  std::map<std::string, std::string> attributes;
  std::optional<ombrix::Date> availableFrom;
  bool inStock = false;
  std::int64_t rank = 0;
};
BOOST_DESCRIBE_STRUCT(Product, (), (id, title, subtitle, price, images, tags, attributes,
                                    availableFrom, inStock, rank))

struct Pagination {
  std::int64_t page = 0;
  std::optional<std::string> nextCursor;
};
BOOST_DESCRIBE_STRUCT(Pagination, (), (page, nextCursor))

struct Footer {
  std::vector<std::string> links;
  std::optional<std::string> note;
};
BOOST_DESCRIBE_STRUCT(Footer, (), (links, note))

struct FeedResponse {
  std::string id;
  std::string widgetType;
  std::string actionKey;
  std::string title;
  std::optional<ombrix::Date> updatedAt;
  std::optional<std::string> subtitle;
  std::vector<Product> products;
  std::vector<std::string> sections;
  std::set<std::string> flags;
  // Two ways to lack a value: the key may be missing, or present with an empty optional.
  std::map<std::string, std::optional<std::string>> analytics;
  std::optional<Footer> footer;
  // Null until assigned, unlike the plain members, so readers must test it first.
  std::shared_ptr<Pagination> pagination;
  // The braces zero the identifier; completeResponse() leaves it that way.
  boost::uuids::uuid requestId{};
  ombrix::Data token;
};
BOOST_DESCRIBE_STRUCT(FeedResponse, (), (id, widgetType, actionKey, title, updatedAt, subtitle,
                                         products, sections, flags, analytics, footer, pagination,
                                         requestId, token))

inline FeedResponse completeResponse() {
  FeedResponse response;
  response.id = "feed-2024-home";
  response.widgetType = "productCarousel";
  response.actionKey = "openProduct";
  response.title = "Recommended for you";
  // 54 years of 365 days, or 19,710 days, after Date{}; leap days are not counted. It must be set
  // before the loop, which copies it into each product.
  response.updatedAt = ombrix::Date{} + std::chrono::hours(24 * 365 * 54);
  response.subtitle = "Based on your recent views";
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    Product product;
    product.id = "product-" + n;
    product.title = "Product number " + n;
    product.subtitle = "A fine product";
    // Prices rise by one per product, from 19.99 at index 0 to 38.99 at index 19.
    product.price = {19.99 + i, "EUR", 0.1};
    for (int j = 0; j < 2; ++j) {
      product.images.push_back({"https://cdn.example.com/p/" + n + "/" + std::to_string(j) + ".jpg",
                                640, 480, {"thumb", "large"}});
    }
    product.tags = {"new", "popular"};
    product.attributes = {{"color", "blue"}, {"size", "M"}};
    product.availableFrom = response.updatedAt;
    product.inStock = true;
    product.rank = i;
    // Moving is fine because the loop body makes a new Product each time and never touches this
    // one again.
    response.products.push_back(std::move(product));
  }
  response.sections = {"top", "deals"};
  response.flags = {"personalised"};
  response.analytics = {{"campaign", "spring"}, {"variant", "b"}};
  response.footer = Footer{{"https://example.com/terms"}, "Prices include VAT"};
  response.pagination = std::make_shared<Pagination>(Pagination{1, "cursor-2"});
  response.token = ombrix::Data("opaque-session-token");
  return response;
}

}  // namespace BenchApp
