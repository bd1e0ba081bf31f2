// expect: ombrix: name a described member in Rename<"member", "text">
#include "ombrix/ombrix.hpp"

namespace Shop {
struct Order {
  std::string id;
  bool isPublic = false;
  using CodingKeys = ombrix::DescribedKeys<Order, ombrix::Rename<"isPubilc", "public">>;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id, isPublic))
}  // namespace Shop

auto text = ombrix::stringValue(Shop::Order::CodingKeys{});
