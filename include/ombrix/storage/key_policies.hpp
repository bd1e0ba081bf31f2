#pragma once
// Key policies: one line in a record says what its coding keys are made of.
//
// Keys made from the description (ombrix/reflect/described_keys.hpp), with the options the
// storage family reads:
//
//   struct Order {
//     std::string orderID;
//     std::optional<ombrix::Date> updatedAt;
//     std::vector<Line> lines;
//     bool isPublic = false;
//     ombrix::Date placedAt;
//     using CodingKeys =
//         ombrix::DescribedKeys<Order, ombrix::SnakeCase, ombrix::Rename<"isPublic", "public">,
//                               ombrix::PrimaryKey<"orderID">,
//                               ombrix::ColumnTypeFor<"placedAt", ombrix::sync::ColumnType::text>>;
//   };
//
//   SnakeCase                the keys' texts are the snake case of the member names, computed
//                            at compile time (orderID -> "order_id"; names must be ASCII)
//   ColumnTypeFor<"m", type> the column of member m has that type; every other column's type
//                            follows from its member's type (table_schema_iterable.hpp)
//   PrimaryKey<"m">          the record's primary key is member m's key (by default the key of
//                            the member `id`); see keyed_database_storable.hpp
//
// Policies of a hand-written key enum, named by one declaration (coding_keys.hpp):
//
//   struct UserProfile {
//     std::int64_t id = 0;
//     std::string displayName;
//     std::optional<ombrix::Date> updatedAt;
//     enum class CodingKeys { id, displayName, updatedAt };
//     BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, displayName, updatedAt)
//     friend ombrix::SnakeCaseKeys<UserProfile> codingKeyPolicy(CodingKeys);
//   };
//
// The keys are named like the record's members (each enumerator like the member it codes).
//
//   SnakeCaseKeys<Record>    key texts are the snake case of the member names, computed at
//                            compile time (displayName -> "display_name"), and column types
//                            come from the members' types
//   MemberNamedKeys<Record>  key texts are the member names; column types come from the
//                            members' types
//
// What the key type says itself still wins: its own stringValue over the policy's texts, its
// own columnType and idColumnType over the derived ones (table_schema_iterable.hpp). A key
// whose text should differ from the policy's gets an own stringValue that names it and leaves
// the rest to snakeCaseKeyText(key).
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include <boost/describe/enumerators.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ombrix/contracts/column.hpp"
#include "ombrix/detail/ascii_snake_case.hpp"
#include "ombrix/detail/fixed_string.hpp"
#include "ombrix/detail/literal_text.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/reflect/described_keys.hpp"

namespace ombrix {

// Keys named like the members of Record, whose types give the columns' types.
template <class Record>
struct MemberNamedKeys {
  using record = Record;
};

// The naming policy of DescribedKeys whose texts are the snake case of the member names,
// computed at compile time by the rule of camelCaseToSnakeCase (URLString -> "urlstring",
// version2Name -> "version2_name"). The Unicode lower-casing of the run-time conversion is not
// available at compile time, so member names must be ASCII.
struct SnakeCase {
  static constexpr bool canWrite(std::string_view name) noexcept {
    return !detail::writeAsciiSnakeCase(name, nullptr, 0).hasNonAscii;
  }
  static constexpr std::size_t textSize(std::string_view name) noexcept {
    return detail::writeAsciiSnakeCase(name, nullptr, 0).size;
  }
  static constexpr void writeText(std::string_view name, char* out) noexcept {
    detail::writeAsciiSnakeCase(name, out, textSize(name));
  }
};

// The column of member `Member` has the type `Type`, whatever its member's type would give.
template <detail::LiteralText Member, sync::ColumnType Type>
struct ColumnTypeFor : KeyOption {
  static constexpr std::string_view member = Member.view();
  static constexpr sync::ColumnType columnType = Type;
};

// The record's primary key is the key of member `Member`.
template <detail::LiteralText Member>
struct PrimaryKey : KeyOption {
  static constexpr std::string_view primaryKeyMember = Member.view();
};

namespace detail {

template <EnumCodingKey K>
struct SnakeCaseKeyTexts {
  static constexpr bool ascii = [] {
    bool all = true;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<K>>([&](auto descriptor) {
      all = all && !writeAsciiSnakeCase(descriptor.name, nullptr, 0).hasNonAscii;
    });
    return all;
  }();
  static_assert(ascii,
                "ombrix: give a key whose enumerator name is not ASCII its own stringValue: "
                "snake-case key texts are computed at compile time and need ASCII names");

  static constexpr std::size_t longest = [] {
    std::size_t size = 0;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<K>>([&](auto descriptor) {
      size = std::max(size, writeAsciiSnakeCase(descriptor.name, nullptr, 0).size);
    });
    return size;
  }();

  static constexpr std::array<FixedString<longest>, keyCount<K>()> texts = [] {
    std::array<FixedString<longest>, keyCount<K>()> result{};
    std::size_t i = 0;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<K>>([&](auto descriptor) {
      FixedString<longest>& text = result[i++];
      text.length = writeAsciiSnakeCase(descriptor.name, text.chars, longest).size;
    });
    return result;
  }();
};

}  // namespace detail

// The snake case of the key's enumerator name, a constant: displayName -> "display_name".
// Names must be ASCII (the Unicode lower-casing of the run-time conversion is not available at
// compile time); "" for a value that is none of the enumerators.
template <EnumCodingKey K>
[[nodiscard]] constexpr std::string_view snakeCaseKeyText(K key) noexcept {
  constexpr auto keys = allCases<K>();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return detail::SnakeCaseKeyTexts<K>::texts[i].view();
  }
  return {};
}

// Keys named like the members of Record, with the snake case of those names as their texts.
template <class Record>
struct SnakeCaseKeys : MemberNamedKeys<Record> {
  template <EnumCodingKey K>
  [[nodiscard]] static constexpr std::string_view text(K key) noexcept {
    return snakeCaseKeyText(key);
  }
};

}  // namespace ombrix
