/*
 * Fills a Catalog from JSON text in one forward pass of simdjson's On-Demand API. readCatalog
 * starts the pass and walks the categories and products, handing each entry's object to a record
 * reader; products go on to variants, and variants to dimensions. They all advance one cursor over
 * the text, so the order of the reads matters.
 */
#include "simdjson/ondemand_parser.hpp"

namespace ondemand_baseline {

namespace {

using namespace BenchCatalog;

// Takes a value where the other record readers take an object, because readVariant passes it to
// nullable, as it does readNumber.
Dimensions readDimensions(ondemand::value value) {
  ondemand::object object = value.get_object();
  Dimensions dimensions;
  dimensions.widthCm = number(object, "widthCm");
  dimensions.heightCm = number(object, "heightCm");
  dimensions.depthCm = number(object, "depthCm");
  dimensions.weightKg = nullable(object, "weightKg", readNumber);
  return dimensions;
}

Variant readVariant(ondemand::object object) {
  Variant variant;
  variant.sku = text(object, "sku");
  variant.color = nullable(object, "color", readText);
  variant.size = nullable(object, "size", readText);
  variant.stock = nullable(object, "stock", readInteger);
  variant.priceOverride = nullable(object, "priceOverride", readNumber);
  variant.dimensions = nullable(object, "dimensions", readDimensions);
  return variant;
}

Product readProduct(ondemand::object object) {
  Product product;
  product.id = text(object, "id");
  product.name = text(object, "name");
  product.brand = nullable(object, "brand", readText);
  product.description = nullable(object, "description", readText);
  product.price = number(object, "price");
  product.salePrice = nullable(object, "salePrice", readNumber);
  product.rating = nullable(object, "rating", readNumber);
  product.reviewCount = integer(object, "reviewCount");
  // find_field searches only forward, so categoryIds, attributes and variants have to follow
  // reviewCount in the JSON in this order.
  for (ondemand::value id : object.find_field("categoryIds").get_array())
    product.categoryIds.push_back(text(id));
  for (ondemand::field attribute : object.find_field("attributes").get_object()) {
    const std::string_view key = attribute.unescaped_key();
    ondemand::value value = attribute.value();
    // is_null does not consume a value that is not null, so text can still read it. A null
    // attribute keeps its key, with an empty optional.
    product.attributes.emplace(
        key, value.is_null() ? std::nullopt : std::optional<std::string>(text(value)));
  }
  for (ondemand::field variant : object.find_field("variants").get_object()) {
    // The view points into the parser's string buffer and lasts until the parser's next iterate,
    // so reading the variant leaves it intact.
    const std::string_view key = variant.unescaped_key();
    product.variants.emplace(key, readVariant(variant.value().get_object()));
  }
  product.discontinuedAt = nullable(object, "discontinuedAt", readDate);
  return product;
}

Category readCategory(ondemand::object object) {
  Category category;
  category.name = text(object, "name");
  category.parentId = nullable(object, "parentId", readText);
  category.imageUrl = nullable(object, "imageUrl", readText);
  return category;
}

}  // namespace

Catalog Reader::readCatalog(const PaddedText& json) {
  // iterate needs allocated padding after the text, and reuses the parser's buffers: one parser
  // can serve only one document at a time.
  ondemand::document document = parser_->iterate(json);
  ondemand::object object = document.get_object();
  Catalog catalog;
  catalog.catalogId = text(object, "catalogId");
  catalog.generatedAt = date(object, "generatedAt");
  catalog.currency = text(object, "currency");
  for (ondemand::field category : object.find_field("categories").get_object()) {
    const std::string_view key = category.unescaped_key();
    catalog.categories.emplace(key, readCategory(category.value().get_object()));
  }
  for (ondemand::field product : object.find_field("products").get_object()) {
    const std::string_view key = product.unescaped_key();
    catalog.products.emplace(key, readProduct(product.value().get_object()));
  }
  catalog.nextCursor = nullable(object, "nextCursor", readText);
  return catalog;
}

}  // namespace ondemand_baseline
