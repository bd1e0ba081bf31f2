// expect: ombrix: add primaryKeyValue() to the record
// An enum's primary key that names no member: its value cannot follow from one.
#include "ombrix/ombrix.hpp"

namespace Shop {
struct Order {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  enum class CodingKeys { key, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, key, updatedAt)
  friend ombrix::MemberNamedKeys<Order> codingKeyPolicy(CodingKeys);
  friend constexpr ombrix::sync::ColumnType columnType(CodingKeys) {
    return ombrix::sync::ColumnType::text;
  }
  static constexpr CodingKeys primaryKey = CodingKeys::key;
  friend bool operator==(const Order&, const Order&) = default;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id, updatedAt))
inline std::size_t hashValue(const Order& order) { return ombrix::DescribedHash{}(order); }
}  // namespace Shop

const auto& value = ombrix::primaryKeyValueOf(Shop::Order{});
