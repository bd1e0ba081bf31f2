#pragma once
// Coding keys that are the columns of one table.
//
//   struct UserProfile {
//     enum class CodingKeys { id, displayName };
//     BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, displayName)
//     friend constexpr ombrix::sync::ColumnType columnType(CodingKeys key) {
//       return key == CodingKeys::id ? ombrix::sync::ColumnType::integer
//                                    : ombrix::sync::ColumnType::text;
//     }
//     // The type of the identifier column, which allExceptId leaves out.
//     friend constexpr ombrix::sync::ColumnType idColumnType(std::type_identity<CodingKeys>) {
//       return ombrix::sync::ColumnType::integer;
//     }
//   };
//
// Both functions are found by argument-dependent lookup (hidden friends of the enclosing
// record, or free functions in the key type's namespace).
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ombrix/contracts/column.hpp"
#include "ombrix/reflect/coding_keys.hpp"

namespace ombrix {

namespace detail {

// Keep ordinary lookup from finding anything but the key type's own functions.
void columnType() = delete;
void idColumnType() = delete;

template <class K>
concept HasColumnTypes = requires(K key) {
  { columnType(key) } -> std::same_as<sync::ColumnType>;
  { idColumnType(std::type_identity<K>{}) } -> std::same_as<sync::ColumnType>;
};

}  // namespace detail

// A coding-key type (all keys in a fixed order, each with its text) whose keys have a column
// type, with the column type of the table's identifier column.
template <class K>
concept TableSchemaIterable = CodingKey<K> && detail::HasColumnTypes<K>;

namespace detail {
inline constexpr std::string_view idColumnName = "id";
}  // namespace detail

// The column definitions of every key except the identifier column (text exactly "id"), in
// the keys' order; names are the keys' texts verbatim.
template <TableSchemaIterable K>
[[nodiscard]] std::vector<sync::Column> allExceptId() {
  constexpr auto keys = allCases<K>();
  std::vector<sync::Column> columns;
  columns.reserve(keys.size());
  for (const K key : keys) {
    const std::string_view name = stringValue(key);
    if (name == detail::idColumnName) continue;
    columns.push_back({std::string(name), columnType(key)});
  }
  return columns;
}

}  // namespace ombrix
