#pragma once
// The benchmark response in the baseline libraries, written the way a user of each would:
// nlohmann-json to_json functions (absent optionals left out, like ours) and Boost.JSON
// value_from with conversions for the three platform types (Boost.JSON writes absent
// optionals as null; it has no way to leave them out).
#include <boost/json/value_from.hpp>
#include <nlohmann/json.hpp>

#include "baseline_values.hpp"
#include "response_model.hpp"

// Date is a std::chrono type: its conversion is found through value_from_tag's namespace.
namespace boost::json {

inline void tag_invoke(value_from_tag, value& json, const ombrix::Date& date) {
  json = ombrix::secondsSinceReferenceDate(date);
}

}  // namespace boost::json

namespace ombrix {

inline void tag_invoke(boost::json::value_from_tag, boost::json::value& json, const Data& data) {
  json = baseline::base64(data);
}

}  // namespace ombrix

namespace boost::uuids {

inline void tag_invoke(boost::json::value_from_tag, boost::json::value& json, const uuid& id) {
  json = baseline::upperUUID(id);
}

}  // namespace boost::uuids

namespace BenchApp {

template <class T>
void putIfPresent(nlohmann::json& json, const char* key, const std::optional<T>& value) {
  if (value) json[key] = *value;
}

inline void to_json(nlohmann::json& json, const Money& money) {
  json = {{"amount", money.amount}, {"currency", money.currency}};
  putIfPresent(json, "discount", money.discount);
}

inline void to_json(nlohmann::json& json, const Item& item) {
  json = {{"id", item.id},     {"title", item.title},     {"price", item.price},
          {"tags", item.tags}, {"inStock", item.inStock}, {"rank", item.rank}};
  putIfPresent(json, "subtitle", item.subtitle);
  if (item.availableFrom)
    json["availableFrom"] = ombrix::secondsSinceReferenceDate(*item.availableFrom);
}

inline void to_json(nlohmann::json& json, const CatalogResponse& response) {
  json = {{"id", response.id},
          {"widgetType", response.widgetType},
          {"actionKey", response.actionKey},
          {"title", response.title},
          {"page", response.page},
          {"totalCount", response.totalCount},
          {"score", response.score},
          {"hasMore", response.hasMore},
          {"requestId", baseline::upperUUID(response.requestId)},
          {"token", baseline::base64(response.token)},
          {"flags", response.flags},
          {"tracking", response.tracking},
          {"items", response.items}};
  if (response.updatedAt)
    json["updatedAt"] = ombrix::secondsSinceReferenceDate(*response.updatedAt);
  putIfPresent(json, "subtitle", response.subtitle);
}

}  // namespace BenchApp
