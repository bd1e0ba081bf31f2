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
//
// A key type whose policy names its record (key_policies.hpp) may leave either out: a key's
// column type then comes from the type of the member it is named after, and the identifier
// column's from the member `id`:
//
//   bool, integers                  integer       Data                     blob
//   float, double                   real          Date                     real
//   text, UUID                      text          std::optional<T>         T's
//
// Any other member type needs the key type's own columnType (a compile-time error says so).
#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/contracts/column.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/reflect/described.hpp"
#include "ombrix/reflect/detail/view_kind.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix {

namespace detail {

// Keep ordinary lookup from finding anything but the key type's own functions.
void columnType() = delete;
void idColumnType() = delete;

template <class K>
concept HasOwnColumnType = requires(K key) {
  { columnType(key) } -> std::same_as<sync::ColumnType>;
};

template <class K>
concept HasOwnIdColumnType = requires {
  { idColumnType(std::type_identity<K>{}) } -> std::same_as<sync::ColumnType>;
};

template <class K>
concept HasKeyRecord = HasKeyPolicy<K> && requires { typename KeyPolicyOf<K>::record; } &&
                       DescribedRecord<typename KeyPolicyOf<K>::record>;

template <class>
inline constexpr bool noColumnTypeFor = false;

template <class M>
consteval sync::ColumnType columnTypeForMember() {
  if constexpr (IsOptional<M>::value) {
    return columnTypeForMember<typename M::value_type>();
  } else if constexpr (std::is_integral_v<M>) {
    return sync::ColumnType::integer;  // bool included
  } else if constexpr (std::is_floating_point_v<M> || std::same_as<M, Date>) {
    return sync::ColumnType::real;
  } else if constexpr (std::same_as<M, std::string> || std::same_as<M, std::string_view> ||
                       std::same_as<M, boost::uuids::uuid>) {
    return sync::ColumnType::text;
  } else if constexpr (std::same_as<M, Data>) {
    return sync::ColumnType::blob;
  } else {
    static_assert(noColumnTypeFor<M>,
                  "ombrix: no column type follows from this member's type; give the coding "
                  "keys their own columnType(key)");
    return sync::ColumnType::blob;
  }
}

template <class Record>
using ColumnMembers = boost::describe::describe_members<Record, boost::describe::mod_any_access |
                                                                    boost::describe::mod_inherited>;

// The column type of Record's member `name`; false in `found` when it has none of that name.
template <class Record>
constexpr sync::ColumnType memberColumnType(std::string_view name, bool& found) {
  sync::ColumnType type{};
  found = false;
  boost::mp11::mp_for_each<ColumnMembers<Record>>([&](auto member) {
    using Member = std::remove_cvref_t<decltype(std::declval<const Record&>().*member.pointer)>;
    if (!found && name == member.name) {
      type = columnTypeForMember<Member>();
      found = true;
    }
  });
  return type;
}

// The derived column type of every key, in the order of allCases, checked to exist.
template <class K>
struct DerivedColumnTypes {
  using Record = typename KeyPolicyOf<K>::record;

  static constexpr bool everyKeyNamesAMember = [] {
    for (const K key : allCases<K>()) {
      bool found = false;
      (void)memberColumnType<Record>(enumeratorName(key), found);
      if (!found) return false;
    }
    return true;
  }();
  static_assert(everyKeyNamesAMember,
                "ombrix: a coding key is not named like a member of the record its policy "
                "names, so its column type cannot follow from a member; give the coding keys "
                "their own columnType(key)");

  static constexpr auto types = [] {
    std::array<sync::ColumnType, keyCount<K>()> result{};
    std::size_t i = 0;
    for (const K key : allCases<K>()) {
      bool found = false;
      result[i++] = memberColumnType<Record>(enumeratorName(key), found);
    }
    return result;
  }();

  static constexpr bool hasId = [] {
    bool found = false;
    (void)memberColumnType<Record>("id", found);
    return found;
  }();

  static constexpr sync::ColumnType id = [] {
    bool found = false;
    return memberColumnType<Record>("id", found);
  }();
};

}  // namespace detail

// A coding-key type (all keys in a fixed order, each with its text) whose keys have a column
// type, with the column type of the table's identifier column: given by the key type, or
// derived from the members of the record its key policy names.
template <class K>
concept TableSchemaIterable =
    CodingKey<K> && (detail::HasOwnColumnType<K> || detail::HasKeyRecord<K>)&&(
                        detail::HasOwnIdColumnType<K> || detail::HasKeyRecord<K>);

// The column type of a key's column: the key type's own columnType, else the one its member's
// type gives.
template <TableSchemaIterable K>
[[nodiscard]] constexpr sync::ColumnType columnTypeOf(K key) {
  if constexpr (detail::HasOwnColumnType<K>) {
    return columnType(key);
  } else {
    constexpr auto keys = allCases<K>();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return detail::DerivedColumnTypes<K>::types[i];
    }
    return sync::ColumnType::text;  // not one of the described keys: it has no member
  }
}

// The column type of the identifier column: the key type's own idColumnType, else the one the
// record's member `id` gives.
template <TableSchemaIterable K>
[[nodiscard]] constexpr sync::ColumnType idColumnTypeOf() {
  if constexpr (detail::HasOwnIdColumnType<K>) {
    return idColumnType(std::type_identity<K>{});
  } else {
    static_assert(detail::DerivedColumnTypes<K>::hasId,
                  "ombrix: the record has no member `id` whose type gives the identifier "
                  "column's type; give the coding keys their own idColumnType");
    return detail::DerivedColumnTypes<K>::id;
  }
}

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
    columns.push_back({std::string(name), columnTypeOf(key)});
  }
  return columns;
}

}  // namespace ombrix
