#pragma once
// A storable record whose coding keys are the columns of its table.
//
// Besides DatabaseStorable and CodingKeys that fulfil TableSchemaIterable, the record has a
// primary-key column and hands out the value that identifies its row there (for the host's
// own UPDATE, DELETE or upsert statements; no operation of the core reads either).
//
// Keys made by DescribedKeys have both without a line more: the primary key is the key of the
// member `id`, or of the member a PrimaryKey<"member"> option names, and its value is that
// member's. A hand-written key enum names them:
//
//   static constexpr CodingKeys primaryKey = CodingKeys::id;
//   std::string primaryKeyValue() const { return id; }
//
// (primaryKeyValue may be left out when the keys' policy names the record: the value is then
// the member the primary key is named after.) primaryKeyOf<T>() and primaryKeyValueOf(record)
// read them either way.
#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include <boost/mp11/algorithm.hpp>

#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/reflect/described.hpp"
#include "ombrix/reflect/described_keys.hpp"
#include "ombrix/storage/database_storable.hpp"
#include "ombrix/storage/table_schema_iterable.hpp"

namespace ombrix {

namespace detail {

template <class T>
concept DeclaresPrimaryKey = HasCodingKeys<T> && requires {
  { T::primaryKey } -> std::convertible_to<typename T::CodingKeys>;
};

template <class T>
concept DeclaresPrimaryKeyValue =
    requires(const T& record) { requires !std::is_void_v<decltype(record.primaryKeyValue())>; };

template <class O>
concept PrimaryKeyOption = std::derived_from<O, KeyOption> && requires {
  { O::primaryKeyMember } -> std::convertible_to<std::string_view>;
};

inline constexpr std::string_view defaultPrimaryKeyMember = "id";

// The member a DescribedKeys type's primary key stands for.
template <DescribedKeyType K>
consteval std::string_view primaryKeyMember() {
  std::string_view member = defaultPrimaryKeyMember;
  std::size_t named = 0;
  boost::mp11::mp_for_each<typename K::options>([&](auto option) {
    if constexpr (PrimaryKeyOption<decltype(option)>) {
      member = decltype(option)::primaryKeyMember;
      ++named;
    }
  });
  return named <= 1 ? member : std::string_view();
}

template <DescribedKeyType K>
consteval std::size_t primaryKeyIndex() {
  constexpr auto keys = allCases<K>();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].memberName() == primaryKeyMember<K>()) return i;
  }
  return keys.size();
}

template <class T>
concept HasPrimaryKey = DeclaresPrimaryKey<T> || DescribedKeyType<typename T::CodingKeys>;

template <class T>
concept HasPrimaryKeyValue = DeclaresPrimaryKeyValue<T> || HasKeyRecord<typename T::CodingKeys>;

template <class>
inline constexpr bool noPrimaryKey = false;

}  // namespace detail

template <class T>
concept KeyedDatabaseStorable =
    DatabaseStorable<T> && HasCodingKeys<T> && TableSchemaIterable<typename T::CodingKeys> &&
    detail::HasPrimaryKey<T> && detail::HasPrimaryKeyValue<T>;

// The record's primary key: its own primaryKey, else that of its DescribedKeys.
template <KeyedDatabaseStorable T>
[[nodiscard]] constexpr typename T::CodingKeys primaryKeyOf() {
  using Keys = typename T::CodingKeys;
  if constexpr (detail::DeclaresPrimaryKey<T>) {
    return T::primaryKey;
  } else if constexpr (detail::primaryKeyMember<Keys>().empty()) {
    static_assert(detail::noPrimaryKey<T>,
                  "ombrix: give DescribedKeys one PrimaryKey<\"member\"> option at most");
    return Keys{};
  } else {
    constexpr std::size_t index = detail::primaryKeyIndex<Keys>();
    if constexpr (index == keyCount<Keys>()) {
      static_assert(detail::noPrimaryKey<T>,
                    "ombrix: describe the record's member `id`, or name the primary key's "
                    "member with ombrix::PrimaryKey<\"member\"> among the DescribedKeys options");
      return Keys{};
    } else {
      return allCases<Keys>()[index];
    }
  }
}

// The value that identifies the record's row: its own primaryKeyValue(), else the member its
// primary key stands for.
template <KeyedDatabaseStorable T>
[[nodiscard]] constexpr decltype(auto) primaryKeyValueOf(const T& record) {
  if constexpr (detail::DeclaresPrimaryKeyValue<T>) {
    return record.primaryKeyValue();
  } else {
    using Keys = typename T::CodingKeys;
    using Members = typename detail::KeyMembers<Keys>;
    constexpr std::size_t key = [] {
      const auto keys = allCases<Keys>();
      std::size_t i = 0;
      while (i < keys.size() && keys[i] != primaryKeyOf<T>()) ++i;
      return i;
    }();
    if constexpr (key == keyCount<Keys>() || Members::memberIndex[key] == Members::memberCount) {
      static_assert(detail::noPrimaryKey<T>,
                    "ombrix: add primaryKeyValue() to the record: its primary key names no "
                    "member whose value identifies the row");
      return 0;
    } else {
      using Member = boost::mp11::mp_at_c<typename Members::Members, Members::memberIndex[key]>;
      const KeyRecordOf<Keys>& owner = record;
      return (owner.*Member::pointer);
    }
  }
}

}  // namespace ombrix
