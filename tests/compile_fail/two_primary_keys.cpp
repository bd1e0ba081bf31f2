// expect: ombrix: give DescribedKeys one PrimaryKey<"member"> option at most
#include "ombrix/ombrix.hpp"

namespace Shop {
struct Order {
  std::string id;
  std::int64_t number = 0;
  std::optional<ombrix::Date> updatedAt;
  using CodingKeys =
      ombrix::DescribedKeys<Order, ombrix::PrimaryKey<"id">, ombrix::PrimaryKey<"number">>;
  friend bool operator==(const Order&, const Order&) = default;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id, number, updatedAt))
inline std::size_t hashValue(const Order& order) { return ombrix::DescribedHash{}(order); }
}  // namespace Shop

auto key = ombrix::primaryKeyOf<Shop::Order>();
