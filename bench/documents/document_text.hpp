#pragma once
// A benchmark document as compact text the way API servers write it: members in their order,
// numbers in plain decimal (47.3769, where Boost.JSON writes 4.73769E1).
#include <string>

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <nlohmann/json.hpp>

namespace BenchDocuments {

inline std::string compactText(const boost::json::value& json) {
  return nlohmann::ordered_json::parse(boost::json::serialize(json)).dump();
}

}  // namespace BenchDocuments
