#pragma once
// The backend's responses the sync example keeps: three DTO types, each described once and
// stored in its own table (article_dtos, product_dtos, promotion_dtos). Their coding keys come
// from the description: JSON keys and column names are the snake case of the member names
// (widget_type, published_at), and every column's type follows from its member's type.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/operators.hpp>

#include "ombrix/ombrix.hpp"

namespace Sync {

// Every record below compares member-wise and hashes alike (DescribedHash agrees with ==).
using boost::describe::operators::operator==;
using boost::describe::operators::operator!=;
template <class Record>
  requires ombrix::DescribedRecord<Record>
std::size_t hashValue(const Record& record) {
  return ombrix::DescribedHash{}(record);
}

struct Author {
  std::string name;
  std::optional<std::string> avatarURL;
};
BOOST_DESCRIBE_STRUCT(Author, (), (name, avatarURL))

struct Image {
  std::string url;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
};
BOOST_DESCRIBE_STRUCT(Image, (), (url, width, height))

// The members every response shares come first.
#define SYNC_SHARED id, widgetType, actionKey, title, updatedAt

struct ArticleDTO {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  Author author;
  std::optional<std::string> summary;
  std::vector<std::string> tags;
  ombrix::Date publishedAt;
  std::optional<std::int64_t> readingMinutes;
  using CodingKeys = ombrix::DescribedKeys<ArticleDTO, ombrix::SnakeCase>;
};
BOOST_DESCRIBE_STRUCT(ArticleDTO, (),
                      (SYNC_SHARED, author, summary, tags, publishedAt, readingMinutes))

struct ProductDTO {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  std::int64_t priceCents = 0;
  std::string currency;
  std::vector<Image> images;
  std::map<std::string, std::string> attributes;
  std::optional<double> rating;
  bool inStock = false;
  using CodingKeys = ombrix::DescribedKeys<ProductDTO, ombrix::SnakeCase>;
};
BOOST_DESCRIBE_STRUCT(ProductDTO, (),
                      (SYNC_SHARED, priceCents, currency, images, attributes, rating, inStock))

struct PromotionDTO {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  ombrix::Date startsAt;
  std::optional<ombrix::Date> endsAt;
  std::vector<std::string> productIDs;
  double discountPercent = 0;
  std::optional<std::string> terms;
  using CodingKeys = ombrix::DescribedKeys<PromotionDTO, ombrix::SnakeCase>;
};
BOOST_DESCRIBE_STRUCT(PromotionDTO, (),
                      (SYNC_SHARED, startsAt, endsAt, productIDs, discountPercent, terms))

#undef SYNC_SHARED

static_assert(ombrix::DTO<ArticleDTO> && ombrix::KeyedDatabaseStorable<ArticleDTO>);
static_assert(ombrix::DTO<ProductDTO> && ombrix::KeyedDatabaseStorable<ProductDTO>);
static_assert(ombrix::DTO<PromotionDTO> && ombrix::KeyedDatabaseStorable<PromotionDTO>);

}  // namespace Sync
