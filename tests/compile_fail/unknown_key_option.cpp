// expect: ombrix: pass DescribedKeys only a naming policy (MemberNames, SnakeCase) and key options
#include "ombrix/ombrix.hpp"

namespace Shop {
struct Order {
  std::string id;
  using CodingKeys = ombrix::DescribedKeys<Order, std::string>;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id))
}  // namespace Shop

auto text = ombrix::stringValue(Shop::Order::CodingKeys{});
