#pragma once
// The benchmark response read back with the baseline libraries, written the way a user of each
// would. Boost.JSON: parse, then value_to through a Describe-driven conversion of our own (the
// one Boost 1.81 has for described classes refuses absent optionals and unknown keys), with
// conversions for the three platform types. nlohmann-json: parse, then hand-written from_json.
// Both read optionals as absent when the key is missing or null and skip unknown keys.
#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/members.hpp>
#include <boost/json/value_to.hpp>
#include <boost/mp11/algorithm.hpp>
#include <nlohmann/json.hpp>

#include "baseline_values.hpp"
#include "response_model.hpp"

// Date is a std::chrono type: its conversion is found through value_to_tag's namespace.
namespace boost::json {

inline ombrix::Date tag_invoke(value_to_tag<ombrix::Date>, const value& json) {
  return ombrix::dateFromSecondsSinceReferenceDate(json.to_number<double>());
}

}  // namespace boost::json

namespace ombrix {

inline Data tag_invoke(boost::json::value_to_tag<Data>, const boost::json::value& json) {
  return baseline::dataFromBase64(json.as_string());
}

}  // namespace ombrix

namespace boost::uuids {

inline uuid tag_invoke(boost::json::value_to_tag<uuid>, const boost::json::value& json) {
  return baseline::uuidFromText(json.as_string());
}

}  // namespace boost::uuids

namespace BenchApp {

template <class>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

template <class Record>
  requires boost::describe::has_describe_members<Record>::value
Record tag_invoke(boost::json::value_to_tag<Record>, const boost::json::value& json) {
  const boost::json::object& object = json.as_object();
  Record record;
  using Members = boost::describe::describe_members<Record, boost::describe::mod_public>;
  boost::mp11::mp_for_each<Members>([&](auto member) {
    auto& field = record.*member.pointer;
    using Field = std::remove_reference_t<decltype(field)>;
    if constexpr (isOptional<Field>) {
      const boost::json::value* found = object.if_contains(member.name);
      if (found != nullptr && !found->is_null())
        field = boost::json::value_to<typename Field::value_type>(*found);
    } else {
      field = boost::json::value_to<Field>(object.at(member.name));
    }
  });
  return record;
}

namespace nlohmann_reading {

template <class T>
void readIfPresent(const nlohmann::json& json, const char* key, std::optional<T>& value) {
  if (auto found = json.find(key); found != json.end() && !found->is_null())
    value = found->get<T>();
}

inline void readDateIfPresent(const nlohmann::json& json, const char* key,
                              std::optional<ombrix::Date>& date) {
  if (auto found = json.find(key); found != json.end() && !found->is_null())
    date = ombrix::dateFromSecondsSinceReferenceDate(found->get<double>());
}

}  // namespace nlohmann_reading

inline void from_json(const nlohmann::json& json, Money& money) {
  json.at("amount").get_to(money.amount);
  json.at("currency").get_to(money.currency);
  nlohmann_reading::readIfPresent(json, "discount", money.discount);
}

inline void from_json(const nlohmann::json& json, Item& item) {
  json.at("id").get_to(item.id);
  json.at("title").get_to(item.title);
  nlohmann_reading::readIfPresent(json, "subtitle", item.subtitle);
  json.at("price").get_to(item.price);
  json.at("tags").get_to(item.tags);
  nlohmann_reading::readDateIfPresent(json, "availableFrom", item.availableFrom);
  json.at("inStock").get_to(item.inStock);
  json.at("rank").get_to(item.rank);
}

inline void from_json(const nlohmann::json& json, CatalogResponse& response) {
  json.at("id").get_to(response.id);
  json.at("widgetType").get_to(response.widgetType);
  json.at("actionKey").get_to(response.actionKey);
  json.at("title").get_to(response.title);
  nlohmann_reading::readDateIfPresent(json, "updatedAt", response.updatedAt);
  nlohmann_reading::readIfPresent(json, "subtitle", response.subtitle);
  json.at("page").get_to(response.page);
  json.at("totalCount").get_to(response.totalCount);
  json.at("score").get_to(response.score);
  json.at("hasMore").get_to(response.hasMore);
  response.requestId = baseline::uuidFromText(json.at("requestId").get_ref<const std::string&>());
  response.token = baseline::dataFromBase64(json.at("token").get_ref<const std::string&>());
  json.at("flags").get_to(response.flags);
  json.at("tracking").get_to(response.tracking);
  json.at("items").get_to(response.items);
}

}  // namespace BenchApp
