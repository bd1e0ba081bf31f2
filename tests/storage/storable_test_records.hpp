#pragma once
// Storable record types for the storage tests, named through the qualified-name override so
// that a test can give any name text.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "ombrix/storage/table_schema_iterable.hpp"
#include "ombrix/values/date.hpp"

namespace storage_test {

template <std::size_t N>
struct Literal {
  char text[N]{};
  constexpr Literal(const char (&literal)[N]) { std::copy_n(literal, N, text); }  // NOLINT
  [[nodiscard]] constexpr std::string_view view() const { return {text, N - 1}; }
};

// The least a DatabaseStorable type needs, under the qualified name Name.
template <Literal Name>
struct NamedRecord {
  static constexpr std::string_view qualifiedTypeName = Name.view();

  std::string id;
  std::optional<ombrix::Date> updatedAt;

  friend bool operator==(const NamedRecord&, const NamedRecord&) = default;
  friend std::size_t hashValue(const NamedRecord& record) {
    return std::hash<std::string>{}(record.id);
  }
  BOOST_DESCRIBE_CLASS(NamedRecord, (), (id, updatedAt), (), ())
};

// A KeyedDatabaseStorable type with the coding keys Keys, named "HostApp.UserProfile" (table
// user_profiles) unless Name says otherwise.
template <class Keys, Literal Name = "HostApp.UserProfile">
struct KeyedRecord : NamedRecord<Name> {
  using CodingKeys = Keys;
  static constexpr CodingKeys primaryKey{};
  [[nodiscard]] std::string primaryKeyValue() const { return this->id; }
  BOOST_DESCRIBE_CLASS(KeyedRecord, (NamedRecord<Name>), (), (), ())
};

// Key types of the tests: every key's column is text, and so is the identifier column.
template <ombrix::CodingKey K>
constexpr ombrix::sync::ColumnType columnType(K) {
  return ombrix::sync::ColumnType::text;
}
template <ombrix::CodingKey K>
constexpr ombrix::sync::ColumnType idColumnType(std::type_identity<K>) {
  return ombrix::sync::ColumnType::text;
}

}  // namespace storage_test
