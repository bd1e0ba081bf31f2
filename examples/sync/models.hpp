#pragma once
// The backend's responses the sync example keeps: three DTO types, each described once and
// stored in its own table (article_dtos, product_dtos, promotion_dtos).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "ombrix/ombrix.hpp"

namespace Sync {

using ombrix::sync::ColumnType;

struct Author {
  std::string name;
  std::optional<std::string> avatarURL;
  friend bool operator==(const Author&, const Author&) = default;
};
BOOST_DESCRIBE_STRUCT(Author, (), (name, avatarURL))

struct Image {
  std::string url;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  friend bool operator==(const Image&, const Image&) = default;
};
BOOST_DESCRIBE_STRUCT(Image, (), (url, width, height))

// The members every response shares come first; column names are the keys' snake case.
#define SYNC_SHARED_KEYS id, widgetType, actionKey, title, updatedAt

[[nodiscard]] constexpr std::string_view sharedKeyText(std::string_view name) {
  if (name == "widgetType") return "widget_type";
  if (name == "actionKey") return "action_key";
  if (name == "updatedAt") return "updated_at";
  return name;
}

struct ArticleDTO {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  Author author;
  std::optional<std::string> summary;
  std::vector<std::string> tags;
  ombrix::Date publishedAt;
  std::optional<std::int64_t> readingMinutes;

  enum class CodingKeys { SYNC_SHARED_KEYS, author, summary, tags, publishedAt, readingMinutes };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, SYNC_SHARED_KEYS, author, summary, tags, publishedAt,
                             readingMinutes)
  friend constexpr std::string_view stringValue(CodingKeys key) {
    switch (key) {
      case CodingKeys::publishedAt: return "published_at";
      case CodingKeys::readingMinutes: return "reading_minutes";
      default: return sharedKeyText(ombrix::enumeratorName(key));
    }
  }
  friend constexpr ColumnType columnType(CodingKeys key) {
    switch (key) {
      case CodingKeys::updatedAt:
      case CodingKeys::publishedAt: return ColumnType::real;
      case CodingKeys::readingMinutes: return ColumnType::integer;
      default: return ColumnType::text;
    }
  }
  friend constexpr ColumnType idColumnType(std::type_identity<CodingKeys>) {
    return ColumnType::text;
  }
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] const std::string& primaryKeyValue() const { return id; }
  friend bool operator==(const ArticleDTO&, const ArticleDTO&) = default;
};
BOOST_DESCRIBE_STRUCT(ArticleDTO, (),
                      (SYNC_SHARED_KEYS, author, summary, tags, publishedAt, readingMinutes))

struct ProductDTO {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  std::int64_t priceCents = 0;
  std::string currency;
  std::vector<Image> images;
  std::map<std::string, std::string> attributes;
  std::optional<double> rating;
  bool inStock = false;

  enum class CodingKeys {
    SYNC_SHARED_KEYS,
    priceCents,
    currency,
    images,
    attributes,
    rating,
    inStock
  };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, SYNC_SHARED_KEYS, priceCents, currency, images, attributes,
                             rating, inStock)
  friend constexpr std::string_view stringValue(CodingKeys key) {
    switch (key) {
      case CodingKeys::priceCents: return "price_cents";
      case CodingKeys::inStock: return "in_stock";
      default: return sharedKeyText(ombrix::enumeratorName(key));
    }
  }
  friend constexpr ColumnType columnType(CodingKeys key) {
    switch (key) {
      case CodingKeys::updatedAt:
      case CodingKeys::rating: return ColumnType::real;
      case CodingKeys::priceCents:
      case CodingKeys::inStock: return ColumnType::integer;
      default: return ColumnType::text;
    }
  }
  friend constexpr ColumnType idColumnType(std::type_identity<CodingKeys>) {
    return ColumnType::text;
  }
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] const std::string& primaryKeyValue() const { return id; }
  friend bool operator==(const ProductDTO&, const ProductDTO&) = default;
};
BOOST_DESCRIBE_STRUCT(ProductDTO, (),
                      (SYNC_SHARED_KEYS, priceCents, currency, images, attributes, rating, inStock))

struct PromotionDTO {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  ombrix::Date startsAt;
  std::optional<ombrix::Date> endsAt;
  std::vector<std::string> productIDs;
  double discountPercent = 0;
  std::optional<std::string> terms;

  enum class CodingKeys { SYNC_SHARED_KEYS, startsAt, endsAt, productIDs, discountPercent, terms };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, SYNC_SHARED_KEYS, startsAt, endsAt, productIDs,
                             discountPercent, terms)
  friend constexpr std::string_view stringValue(CodingKeys key) {
    switch (key) {
      case CodingKeys::startsAt: return "starts_at";
      case CodingKeys::endsAt: return "ends_at";
      case CodingKeys::productIDs: return "product_ids";
      case CodingKeys::discountPercent: return "discount_percent";
      default: return sharedKeyText(ombrix::enumeratorName(key));
    }
  }
  friend constexpr ColumnType columnType(CodingKeys key) {
    switch (key) {
      case CodingKeys::updatedAt:
      case CodingKeys::startsAt:
      case CodingKeys::endsAt:
      case CodingKeys::discountPercent: return ColumnType::real;
      default: return ColumnType::text;
    }
  }
  friend constexpr ColumnType idColumnType(std::type_identity<CodingKeys>) {
    return ColumnType::text;
  }
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] const std::string& primaryKeyValue() const { return id; }
  friend bool operator==(const PromotionDTO&, const PromotionDTO&) = default;
};
BOOST_DESCRIBE_STRUCT(PromotionDTO, (),
                      (SYNC_SHARED_KEYS, startsAt, endsAt, productIDs, discountPercent, terms))

#undef SYNC_SHARED_KEYS

// Member-wise, as == compares them.
template <class DTO>
  requires requires(const DTO& dto) { dto.primaryKeyValue(); }
std::size_t hashValue(const DTO& dto) {
  return ombrix::DescribedHash{}(dto);
}

static_assert(ombrix::DTO<ArticleDTO> && ombrix::KeyedDatabaseStorable<ArticleDTO>);
static_assert(ombrix::DTO<ProductDTO> && ombrix::KeyedDatabaseStorable<ProductDTO>);
static_assert(ombrix::DTO<PromotionDTO> && ombrix::KeyedDatabaseStorable<PromotionDTO>);

}  // namespace Sync
