#pragma once
// What the store needs to know of a keyed record's table, found once per type from its
// contracts: where it lives, which record type owns it, its key column and its columns.
//
//   tableName<T>() "sales.orders"  schema "sales", table "orders" (no '.': the main database)
//   primary key                    the column of primaryKeyOf<T>() (its key's text)
//   columns                        the key "id" (idColumnTypeOf) when there is one, then
//                                  allExceptId<T::CodingKeys>(), then updated_at REAL when no
//                                  key has that text (the store's time of the write)
//   data columns                   those of Data members, which hold their bytes as a BLOB
//   owner                          qualifiedTypeName<T>()
#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ombrix/contracts/column.hpp"
#include "ombrix/export.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/reflect/type_name.hpp"
#include "ombrix/storage/keyed_database_storable.hpp"
#include "ombrix/storage/table_names.hpp"
#include "ombrix/storage/table_schema_iterable.hpp"
#include "ombrix/values/data.hpp"

namespace ombrix::hostkit {

inline constexpr std::string_view updatedAtColumnName = "updated_at";

struct OMBRIX_HOSTKIT_API TableDefinition {
  std::string schema;  // "" for the main database
  std::string table;
  std::string recordType;  // the owner's qualified name
  std::string primaryKey;  // the key column
  std::vector<sync::Column> columns;
  std::vector<std::string> dataColumns;

  // The table as SQL names it ("sales"."orders" where quoting is needed).
  [[nodiscard]] std::string sqlName() const;
  // The table as messages name it: tableName<T>().
  [[nodiscard]] std::string displayName() const;
};

namespace detail {

template <class>
inline constexpr bool holdsData = false;
template <>
inline constexpr bool holdsData<Data> = true;
template <>
inline constexpr bool holdsData<std::optional<Data>> = true;

template <class K>
constexpr bool hasIdKey() {
  for (const K key : allCases<K>()) {
    if (stringValue(key) == ombrix::detail::idColumnName) return true;
  }
  return false;
}

template <KeyedDatabaseStorable T>
std::vector<std::string> dataColumnsOf() {
  std::vector<std::string> columns;
  using Members = boost::describe::describe_members<T, boost::describe::mod_any_access |
                                                           boost::describe::mod_inherited>;
  boost::mp11::mp_for_each<Members>([&](auto descriptor) {
    using Value = std::remove_cvref_t<decltype(std::declval<const T&>().*descriptor.pointer)>;
    const std::string_view key = codingKeyOfMember<T>(descriptor.name);
    if (holdsData<Value> && !key.empty()) columns.emplace_back(key);
  });
  return columns;
}

}  // namespace detail

// T's table, found once.
template <KeyedDatabaseStorable T>
[[nodiscard]] const TableDefinition& tableDefinition() {
  static const TableDefinition definition = [] {
    using Keys = typename T::CodingKeys;
    const std::string_view name = tableName<T>();
    const std::size_t dot = name.find('.');
    TableDefinition table;
    if (dot != std::string_view::npos) table.schema = name.substr(0, dot);
    table.table = dot == std::string_view::npos ? name : name.substr(dot + 1);
    table.recordType = qualifiedTypeName<T>();
    table.primaryKey = stringValue(static_cast<Keys>(primaryKeyOf<T>()));
    if constexpr (detail::hasIdKey<Keys>()) {
      table.columns.push_back({std::string(ombrix::detail::idColumnName), idColumnTypeOf<Keys>()});
    }
    for (sync::Column& column : allExceptId<Keys>()) table.columns.push_back(std::move(column));
    if (std::ranges::none_of(table.columns, [](const sync::Column& column) {
          return column.name == updatedAtColumnName;
        })) {
      table.columns.push_back({std::string(updatedAtColumnName), sync::ColumnType::real});
    }
    table.dataColumns = detail::dataColumnsOf<T>();
    return table;
  }();
  return definition;
}

}  // namespace ombrix::hostkit
