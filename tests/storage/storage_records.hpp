#pragma once
// Keyed records as a host declares them, stored in a real SQLite database by the round-trip
// test and the insert benchmark; HostApp::UserProfile is the example host's own record.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "host_app/models.hpp"
#include "ombrix/contracts/column.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/storage/hashable.hpp"
#include "ombrix/storage/key_policies.hpp"
#include "ombrix/values/date.hpp"

namespace Sales {

// Lives in the schema "sales", which the library only names: the host attaches it.
struct Order {
  static constexpr std::string_view tableName = "sales.orders";

  std::string id;
  std::int64_t totalCents = 0;
  std::string note;
  double weightKg = 0;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { id, totalCents, note, weightKg, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, totalCents, note, weightKg, updatedAt)
  // total_cents, weight_kg, ...; INTEGER, REAL, TEXT as the members' types say.
  friend ombrix::SnakeCaseKeys<Order> codingKeyPolicy(CodingKeys);
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] const std::string& primaryKeyValue() const { return id; }

  friend bool operator==(const Order&, const Order&) = default;
};
// Boost.Describe finds this description by argument-dependent lookup, so it must stay in the
// namespace of Order.
BOOST_DESCRIBE_STRUCT(Order, (), (id, totalCents, note, weightKg, updatedAt))
inline std::size_t hashValue(const Order& order) { return ombrix::DescribedHash{}(order); }

}  // namespace Sales

namespace Catalog {

// Its keys leave updatedAt out, so it is neither encoded nor a column.
struct Product {
  std::string id;
  std::string name;
  std::int64_t priceCents = 0;
  std::optional<std::string> description;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { id, name, priceCents, description };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, name, priceCents, description)
  friend constexpr std::string_view stringValue(CodingKeys key) {
    return key == CodingKeys::priceCents ? "price_cents" : ombrix::enumeratorName(key);
  }
  friend constexpr ombrix::sync::ColumnType columnType(CodingKeys key) {
    return key == CodingKeys::priceCents ? ombrix::sync::ColumnType::integer
                                         : ombrix::sync::ColumnType::text;
  }
  friend constexpr ombrix::sync::ColumnType idColumnType(std::type_identity<CodingKeys>) {
    return ombrix::sync::ColumnType::text;
  }
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] const std::string& primaryKeyValue() const { return id; }

  // Compares updatedAt as well, although it is not stored: a product that has one set cannot get
  // that value back from its table.
  friend bool operator==(const Product&, const Product&) = default;
};
// Describes the members of the struct, not its columns, which is why updatedAt is listed here and
// missing from CodingKeys.
BOOST_DESCRIBE_STRUCT(Product, (), (id, name, priceCents, description, updatedAt))
inline std::size_t hashValue(const Product& product) { return ombrix::DescribedHash{}(product); }

}  // namespace Catalog
