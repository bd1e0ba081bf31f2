// expect: ombrix: give a member whose name the naming policy cannot convert its own text
#include "ombrix/ombrix.hpp"

namespace Shop {
struct Order {
  std::string id;
  std::string prixTTCé;
  using CodingKeys = ombrix::DescribedKeys<Order, ombrix::SnakeCase>;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id, prixTTCé))
}  // namespace Shop

auto text = ombrix::stringValue(Shop::Order::CodingKeys{});
