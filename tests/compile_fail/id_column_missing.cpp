// expect: ombrix: add a member `id` (or a key with the text "id"
// No key has the text "id", so the table's id column has no type.
#include "ombrix/ombrix.hpp"

namespace Shop {
struct Order {
  std::string number;
  std::vector<std::string> tags;
  using CodingKeys = ombrix::DescribedKeys<Order>;
};
BOOST_DESCRIBE_STRUCT(Order, (), (number, tags))
}  // namespace Shop

constexpr auto type = ombrix::idColumnTypeOf<Shop::Order::CodingKeys>();
