// expect: ombrix: describe the record's member `id`, or name the primary key's member with
// The member `id` is left out of the description, so no key stands for it.
#include "ombrix/ombrix.hpp"

namespace Shop {
struct Order {
  std::string id;
  std::string slug;
  std::optional<ombrix::Date> updatedAt;
  using CodingKeys = ombrix::DescribedKeys<Order, ombrix::Rename<"slug", "id">>;
  friend bool operator==(const Order&, const Order&) = default;
};
BOOST_DESCRIBE_STRUCT(Order, (), (slug, updatedAt))
inline std::size_t hashValue(const Order& order) { return ombrix::DescribedHash{}(order); }
}  // namespace Shop

auto key = ombrix::primaryKeyOf<Shop::Order>();
