// expect: ombrix: give DescribedKeys one naming policy at most
#include "ombrix/ombrix.hpp"

namespace Shop {
struct Order {
  std::string id;
  using CodingKeys = ombrix::DescribedKeys<Order, ombrix::SnakeCase, ombrix::MemberNames>;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id))
}  // namespace Shop

auto text = ombrix::stringValue(Shop::Order::CodingKeys{});
