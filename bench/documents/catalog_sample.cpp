/*
 * Builds a catalog purely from loop indexes and constants, with no clock or random input, and
 * turns a catalog into text by way of a Boost.JSON value. Remainders of the indexes decide which
 * optional members are set, so present and null values are mixed in a fixed pattern.
 */
#include <boost/json/value_from.hpp>

#include "documents/catalog_model.hpp"
#include "documents/document_text.hpp"
#include "response_model_baselines.hpp"  // Date as JSON

namespace BenchCatalog {

Catalog sampleCatalog() {
  using namespace std::chrono_literals;
  Catalog catalog;
  catalog.catalogId = "eu-home-and-garden";
  catalog.generatedAt = ombrix::Date{} + ombrix::referenceDateSinceUnixEpoch + 757'400'000s + 125ms;
  catalog.currency = "EUR";
  for (int c = 0; c < 8; ++c) {
    Category category;
    category.name = c == 0 ? "Home & Garden" : "Department " + std::to_string(c);
    // Integer division gives a parent with a lower number: 1 and 2 go under cat-0, 3 to 5 under
    // cat-1, 6 and 7 under cat-2, so there are no cycles.
    if (c > 0) category.parentId = "cat-" + std::to_string(c / 3);
    if (c % 4 == 1) category.imageUrl = "https://img.example.com/cat/" + std::to_string(c) + ".png";
    catalog.categories.emplace("cat-" + std::to_string(c), std::move(category));
  }
  for (int p = 0; p < 30; ++p) {
    Product product;
    product.id = "prd-" + std::to_string(40'000 + p * 113);
    // The two escaped bytes are the UTF-8 form of Ø, which puts non-ASCII text in every product
    // name.
    product.name = "Planter, glazed stoneware \xC3\x98" + std::to_string(20 + p) + " cm";
    if (p % 3 == 0) product.brand = "Terra";
    if (p % 5 == 0) product.description = "Frost-proof.\nDrainage hole; \"saucer\" sold apart.";
    product.price = 12.5 + p * 1.25;
    if (p % 4 == 0) product.salePrice = product.price * 0.8;
    if (p % 3 != 2) product.rating = 3.5 + (p % 3) * 0.5;
    product.reviewCount = p * 17;
    // 1 + p % 7 runs from 1 to 7, so each id refers to a category made above.
    product.categoryIds = {"cat-" + std::to_string(1 + p % 7), "cat-0"};
    product.attributes["material"] = "stoneware";
    product.attributes["finish"] = p % 2 == 0 ? std::optional<std::string>("glazed") : std::nullopt;
    // The key is present with a null value, which differs from a missing key.
    product.attributes["pattern"] = std::nullopt;
    product.attributes["origin"] = p % 3 == 0 ? std::optional<std::string>("PT") : std::nullopt;
    for (int v = 0; v < 3; ++v) {
      Variant variant;
      variant.sku = product.id + "-" + std::to_string(v);
      if (v != 2) variant.color = v == 0 ? "sand" : "slate";
      if (p % 2 == 0) variant.size = v == 0 ? "S" : "M";
      // For each product exactly one of the three variants has no stock value; the others range
      // from 0 to 39.
      if ((p + v) % 3 != 0) variant.stock = (p * 7 + v) % 40;
      if (v == 1 && p % 5 == 0) variant.priceOverride = product.price + 2.5;
      if (v == 0) {
        variant.dimensions = Dimensions{20.0 + p, 18.5, 20.0 + p, std::nullopt};
        if (p % 2 == 1) variant.dimensions->weightKg = 1.75;
      }
      // The key is copied from sku before the variant is moved, because a pair initialises its
      // first member first.
      product.variants.emplace(variant.sku, std::move(variant));
    }
    // Applies to products 9, 19 and 29, dated that many days before the catalog.
    if (p % 10 == 9) product.discontinuedAt = catalog.generatedAt - std::chrono::hours(24 * p);
    catalog.products.emplace(product.id, std::move(product));
  }
  return catalog;
}

std::string catalogJSON(const Catalog& catalog) {
  return BenchDocuments::compactText(boost::json::value_from(catalog));
}

}  // namespace BenchCatalog
