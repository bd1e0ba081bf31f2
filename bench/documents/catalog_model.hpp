#pragma once
// A catalog for the decoding benchmarks: products and categories in maps keyed by their ids,
// attributes in a map whose values may be null, variants keyed by SKU, and most optional
// members sent as null, as catalog exports do. sampleCatalog() builds the same catalog every
// time; catalogJSON() writes it compactly, null for every absent optional.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "ombrix/values/date.hpp"

namespace BenchCatalog {

struct Dimensions {
  double widthCm = 0;
  double heightCm = 0;
  double depthCm = 0;
  std::optional<double> weightKg;
  friend bool operator==(const Dimensions&, const Dimensions&) = default;
};
BOOST_DESCRIBE_STRUCT(Dimensions, (), (widthCm, heightCm, depthCm, weightKg))

struct Variant {
  std::string sku;
  std::optional<std::string> color;
  std::optional<std::string> size;
  std::optional<std::int64_t> stock;
  std::optional<double> priceOverride;
  std::optional<Dimensions> dimensions;
  friend bool operator==(const Variant&, const Variant&) = default;
};
BOOST_DESCRIBE_STRUCT(Variant, (), (sku, color, size, stock, priceOverride, dimensions))

struct Product {
  std::string id;
  std::string name;
  std::optional<std::string> brand;
  std::optional<std::string> description;
  double price = 0;
  std::optional<double> salePrice;
  std::optional<double> rating;
  std::int64_t reviewCount = 0;
  std::vector<std::string> categoryIds;
  std::map<std::string, std::optional<std::string>> attributes;
  std::map<std::string, Variant> variants;
  std::optional<ombrix::Date> discontinuedAt;
  friend bool operator==(const Product&, const Product&) = default;
};
BOOST_DESCRIBE_STRUCT(Product, (),
                      (id, name, brand, description, price, salePrice, rating, reviewCount,
                       categoryIds, attributes, variants, discontinuedAt))

struct Category {
  std::string name;
  std::optional<std::string> parentId;
  std::optional<std::string> imageUrl;
  friend bool operator==(const Category&, const Category&) = default;
};
BOOST_DESCRIBE_STRUCT(Category, (), (name, parentId, imageUrl))

struct Catalog {
  std::string catalogId;
  ombrix::Date generatedAt;
  std::string currency;
  std::map<std::string, Category> categories;
  std::map<std::string, Product> products;
  std::optional<std::string> nextCursor;
  friend bool operator==(const Catalog&, const Catalog&) = default;
};
BOOST_DESCRIBE_STRUCT(Catalog, (),
                      (catalogId, generatedAt, currency, categories, products, nextCursor))

Catalog sampleCatalog();
std::string catalogJSON(const Catalog& catalog);

}  // namespace BenchCatalog
