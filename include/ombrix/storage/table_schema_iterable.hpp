#pragma once
// Coding keys that are the columns of one table.
//
// Keys made by DescribedKeys (ombrix/reflect/described_keys.hpp) need nothing more: a key's
// column type follows from the type of its member, the identifier column's from the key whose
// text is "id", and one column's type can be set among the keys' options:
//
//   using CodingKeys = ombrix::DescribedKeys<Order, ombrix::SnakeCase,
//                                            ombrix::ColumnTypeFor<"total", ColumnType::text>>;
//
// A hand-written key enum says the types itself:
//
//   struct UserProfile {
//     enum class CodingKeys { id, displayName };
//     BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, displayName)
//     friend constexpr ombrix::sync::ColumnType columnType(CodingKeys key) {
//       return key == CodingKeys::id ? ombrix::sync::ColumnType::integer
//                                    : ombrix::sync::ColumnType::text;
//     }
//     // Optional: the type of the identifier column, which allExceptId leaves out (by
//     // default the columnType of the key whose text is "id").
//     friend constexpr ombrix::sync::ColumnType idColumnType(std::type_identity<CodingKeys>) {
//       return ombrix::sync::ColumnType::integer;
//     }
//   };
//
// Both functions are found by argument-dependent lookup (hidden friends of the enclosing
// record, or free functions in the key type's namespace). A key type whose policy names its
// record (key_policies.hpp) may leave columnType out, or give a constexpr one that answers
// std::optional<ColumnType>: a type for the keys it cares about, std::nullopt for the rest. A
// column type not given follows from the type of the member the key is named after, as the
// store binds its value (hostkit record_columns.hpp):
//
//   bool, integers                   integer      Data                            blob
//   float, double, Date              real         optionals, MayBeAbsent,
//   text, UUID                       text           shared_ptr, unique_ptr        the wrapped type's
//   sequences, sets, maps, records,
//   variants, boost::json::value,
//   types with their own encoding    text (their JSON)
//
// Any other member type (an enum, say) needs its column type given; a compile-time error says
// so and names the type.
#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/json/fwd.hpp>
#include <boost/mp11/algorithm.hpp>
#include <boost/mp11/list.hpp>

#include "ombrix/contracts/column.hpp"
#include "ombrix/json/detail/value_kind.hpp"
#include "ombrix/json/encodable.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/reflect/described.hpp"
#include "ombrix/reflect/described_keys.hpp"

namespace ombrix {

namespace detail {

// Keep ordinary lookup from finding anything but the key type's own functions.
void columnType() = delete;
void idColumnType() = delete;

template <class K>
concept HasOwnColumnType = requires(K key) {
  { columnType(key) } -> std::same_as<sync::ColumnType>;
};

// An own columnType that answers for some keys and leaves the others (std::nullopt) derived.
template <class K>
concept HasPartialColumnType = requires(K key) {
  { columnType(key) } -> std::same_as<std::optional<sync::ColumnType>>;
};

template <class K>
concept HasOwnIdColumnType = requires {
  { idColumnType(std::type_identity<K>{}) } -> std::same_as<sync::ColumnType>;
};

template <class O>
concept ColumnTypeOption = std::derived_from<O, KeyOption> && requires {
  { O::member } -> std::convertible_to<std::string_view>;
  { O::columnType } -> std::convertible_to<sync::ColumnType>;
};

template <class T>
inline constexpr bool isVariant = false;
template <class... Types>
inline constexpr bool isVariant<std::variant<Types...>> = true;

// The column type that follows from a member's type, as the store binds its value; none for a
// type no rule covers (void: a key that names no member).
template <class M>
consteval std::optional<sync::ColumnType> derivedColumnType() {
  using json::detail::ValueKind;
  constexpr ValueKind kind = json::detail::valueKind<M>;
  if constexpr (std::is_void_v<M>) {
    return std::nullopt;
  } else if constexpr (json::HasOwnEncoding<M>) {
    return sync::ColumnType::text;
  } else if constexpr (kind == ValueKind::nullable) {
    return derivedColumnType<std::remove_cvref_t<decltype(*std::declval<const M&>())>>();
  } else if constexpr (kind == ValueKind::boolean || kind == ValueKind::integer) {
    return sync::ColumnType::integer;
  } else if constexpr (kind == ValueKind::floating || kind == ValueKind::date) {
    return sync::ColumnType::real;
  } else if constexpr (kind == ValueKind::text || kind == ValueKind::uuid) {
    return sync::ColumnType::text;
  } else if constexpr (kind == ValueKind::data) {
    return sync::ColumnType::blob;
  } else if constexpr (kind == ValueKind::map || kind == ValueKind::sequence ||
                       kind == ValueKind::record || json::detail::MapType<M> || isVariant<M> ||
                       std::same_as<M, boost::json::value>) {
    return sync::ColumnType::text;
  } else {
    return std::nullopt;
  }
}

// Fails, naming the member's type in the compiler's trace, when a column has no type.
template <class MemberType, bool hasColumnType>
struct ColumnTypeNeeded {
  static_assert(hasColumnType,
                "ombrix: add a column type for a member whose type gives none (see MemberType "
                "below: an enum, or a key that names no member): "
                "ombrix::ColumnTypeFor<\"member\", ombrix::sync::ColumnType::text> among the "
                "DescribedKeys options, or a columnType(key) of the key type that answers for it");
  static constexpr bool checked = true;
};

// The members the keys of K stand for.
template <HasKeyRecord K>
struct KeyMembers {
  using Record = KeyRecordOf<K>;
  using Members = CodedMembers<Record>;
  static constexpr std::size_t memberCount = boost::mp11::mp_size<Members>::value;
  static constexpr auto keys = allCases<K>();

  static constexpr std::array<std::size_t, keys.size()> memberIndex = [] {
    std::array<std::size_t, keys.size()> result{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
      result[i] = memberCount;
      std::size_t m = 0;
      boost::mp11::mp_for_each<Members>([&](auto member) {
        if (result[i] == memberCount && keyName(keys[i]) == member.name) result[i] = m;
        ++m;
      });
    }
    return result;
  }();

  template <std::size_t Key>
  static consteval auto memberTypeTag() {
    if constexpr (memberIndex[Key] < memberCount) {
      using Member = boost::mp11::mp_at_c<Members, memberIndex[Key]>;
      return std::type_identity<
          std::remove_cvref_t<decltype(std::declval<const Record&>().*Member::pointer)>>{};
    } else {
      return std::type_identity<void>{};
    }
  }

  // The type of the member of key number Key; void when the key names no member.
  template <std::size_t Key>
  using MemberType = typename decltype(memberTypeTag<Key>())::type;
};

// The column type a DescribedKeys option gives the member, if one does.
template <class K>
constexpr std::optional<sync::ColumnType> optionColumnType(std::string_view memberName) {
  std::optional<sync::ColumnType> type;
  if constexpr (DescribedKeyType<K>) {
    boost::mp11::mp_for_each<typename K::options>([&](auto option) {
      using Option = decltype(option);
      if constexpr (ColumnTypeOption<Option>) {
        if (!type && Option::member == memberName) type = Option::columnType;
      }
    });
  }
  return type;
}

template <class K>
constexpr bool columnTypeOptionsNameMembers() {
  bool all = true;
  if constexpr (DescribedKeyType<K>) {
    boost::mp11::mp_for_each<typename K::options>([&](auto option) {
      using Option = decltype(option);
      if constexpr (ColumnTypeOption<Option>) {
        all = all && std::ranges::any_of(allCases<K>(),
                                         [](K key) { return key.memberName() == Option::member; });
      }
    });
  }
  return all;
}

// The column type of every key that the key type does not answer for at run time, in the
// order of allCases: a DescribedKeys option's, else the member's type's. A key a partial
// columnType answers for at compile time needs neither.
template <HasKeyRecord K>
struct DerivedColumnTypes {
  using Members = KeyMembers<K>;
  static constexpr auto keys = Members::keys;

  static_assert(columnTypeOptionsNameMembers<K>(),
                "ombrix: name a described member in ColumnTypeFor<\"member\", type>: one of the "
                "ColumnTypeFor options of these DescribedKeys names none");

  template <std::size_t Key>
  static constexpr std::optional<sync::ColumnType> given() {
    if constexpr (constexpr auto option = optionColumnType<K>(keyName(keys[Key]));
                  option.has_value()) {
      return option;
    } else if constexpr (HasPartialColumnType<K>) {
      return columnType(keys[Key]);
    } else {
      return std::nullopt;
    }
  }

  template <std::size_t Key>
  static constexpr sync::ColumnType typeOf() {
    if constexpr (constexpr auto type = given<Key>(); type.has_value()) {
      return *type;
    } else {
      using Member = typename Members::template MemberType<Key>;
      constexpr std::optional<sync::ColumnType> derived = derivedColumnType<Member>();
      static_assert(ColumnTypeNeeded<Member, derived.has_value()>::checked);
      return derived.value_or(sync::ColumnType::text);
    }
  }

  static constexpr std::array<sync::ColumnType, keys.size()> types =
      []<std::size_t... Key>(std::index_sequence<Key...>) {
        return std::array<sync::ColumnType, keys.size()>{typeOf<Key>()...};
      }(std::make_index_sequence<keys.size()>{});

  static constexpr sync::ColumnType of(K key) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return types[i];
    }
    return sync::ColumnType::text;  // not one of the described keys: it has no member
  }
};

inline constexpr std::string_view idColumnName = "id";

// The place of the first key whose text is "id" among allCases, keyCount when there is none.
template <CodingKey K>
constexpr std::size_t idKeyIndex() {
  constexpr auto keys = allCases<K>();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (ombrix::stringValue(keys[i]) == idColumnName) return i;
  }
  return keys.size();
}

// Whether every key's text can be read at compile time.
template <class K>
concept KeyTextsAreConstant =
    requires { typename std::integral_constant<std::size_t, idKeyIndex<K>()>; };

template <class>
inline constexpr bool alwaysFalse = false;

}  // namespace detail

// A coding-key type (all keys in a fixed order, each with its text) whose keys have a column
// type: given by the key type, or derived from the members of the record its keys belong to.
template <class K>
concept TableSchemaIterable = CodingKey<K> && (detail::HasOwnColumnType<K> || HasKeyRecord<K>);

// The column type of a key's column: the key type's own columnType when it answers, else a
// DescribedKeys option's, else the one its member's type gives.
template <TableSchemaIterable K>
[[nodiscard]] constexpr sync::ColumnType columnTypeOf(K key) {
  if constexpr (detail::HasOwnColumnType<K>) {
    return columnType(key);
  } else {
    if constexpr (detail::HasPartialColumnType<K>) {
      if (const std::optional<sync::ColumnType> own = columnType(key)) return *own;
    }
    return detail::DerivedColumnTypes<K>::of(key);
  }
}

// The column type of the identifier column: the key type's own idColumnType, else the column
// type of the key whose text is "id".
template <TableSchemaIterable K>
[[nodiscard]] constexpr sync::ColumnType idColumnTypeOf() {
  if constexpr (detail::HasOwnIdColumnType<K>) {
    return idColumnType(std::type_identity<K>{});
  } else if constexpr (!detail::KeyTextsAreConstant<K>) {
    static_assert(detail::alwaysFalse<K>,
                  "ombrix: add idColumnType(std::type_identity<Keys>) to the coding keys: their "
                  "texts are read at run time, so the key of the id column is not known");
    return sync::ColumnType::text;
  } else {
    constexpr std::size_t index = detail::idKeyIndex<K>();
    if constexpr (index == keyCount<K>()) {
      static_assert(
          detail::alwaysFalse<K>,
          "ombrix: add a member `id` (or a key with the text \"id\", such as "
          "Rename<\"member\", \"id\">), or idColumnType(std::type_identity<Keys>) to "
          "the coding keys: the id column's type is that of the key whose text is \"id\"");
      return sync::ColumnType::text;
    } else {
      return columnTypeOf(allCases<K>()[index]);
    }
  }
}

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
