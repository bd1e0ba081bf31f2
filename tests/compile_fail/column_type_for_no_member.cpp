// expect: ombrix: name a described member in ColumnTypeFor<"member", type>
#include "ombrix/ombrix.hpp"

namespace Shop {
struct Order {
  std::string id;
  std::int64_t total = 0;
  using CodingKeys =
      ombrix::DescribedKeys<Order, ombrix::ColumnTypeFor<"totl", ombrix::sync::ColumnType::text>>;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id, total))
}  // namespace Shop

auto columns = ombrix::allExceptId<Shop::Order::CodingKeys>();
