/*
 * Reads one catalog response, an object at the root, into a CatalogResponse. readResponse takes
 * the members in document order and hands each element of items to readItem, which in turn uses
 * readMoney for the price. Members read with optional may be missing or null; the others must be
 * there, or the read throws.
 */
#include "simdjson/ondemand_parser.hpp"

namespace ondemand_baseline {

namespace {

BenchApp::Money readMoney(ondemand::object object) {
  BenchApp::Money money;
  money.amount = number(object, "amount");
  money.currency = text(object, "currency");
  // A missing or null discount leaves the optional empty, so it stays distinct from a discount of
  // 0.
  money.discount = optional(object, "discount", readNumber);
  return money;
}

BenchApp::Item readItem(ondemand::object object) {
  BenchApp::Item item;
  item.id = text(object, "id");
  item.title = text(object, "title");
  item.subtitle = optional(object, "subtitle", readText);
  item.price = readMoney(object.find_field("price").get_object());
  for (ondemand::value tag : object.find_field("tags").get_array()) item.tags.push_back(text(tag));
  item.availableFrom = optional(object, "availableFrom", readDate);
  item.inStock = boolean(object, "inStock");
  item.rank = integer(object, "rank");
  return item;
}

}  // namespace

BenchApp::CatalogResponse Reader::readResponse(const PaddedText& json) {
  ondemand::document document = parser_->iterate(json);
  ondemand::object object = document.get_object();
  BenchApp::CatalogResponse response;
  response.id = text(object, "id");
  response.widgetType = text(object, "widgetType");
  response.actionKey = text(object, "actionKey");
  response.title = text(object, "title");
  response.updatedAt = optional(object, "updatedAt", readDate);
  response.subtitle = optional(object, "subtitle", readText);
  response.page = integer(object, "page");
  response.totalCount = integer(object, "totalCount");
  response.score = number(object, "score");
  response.hasMore = boolean(object, "hasMore");
  // The id and the token go to their converters as views, without a std::string in between.
  response.requestId = baseline::uuidFromText(std::string_view(object.find_field("requestId")));
  response.token = baseline::dataFromBase64(std::string_view(object.find_field("token")));
  // The hint at the end pays off when flags arrive in the container's own order; in another order
  // they still land in the right place.
  for (ondemand::value flag : object.find_field("flags").get_array())
    response.flags.emplace_hint(response.flags.end(), std::string_view(flag));
  // The keys of tracking are not known beforehand, so its members are walked instead of looked up.
  for (ondemand::field member : object.find_field("tracking").get_object()) {
    const std::string_view key = member.unescaped_key();
    response.tracking.emplace_hint(response.tracking.end(), key, std::string_view(member.value()));
  }
  for (ondemand::value item : object.find_field("items").get_array())
    response.items.push_back(readItem(item.get_object()));
  return response;
}

}  // namespace ondemand_baseline
