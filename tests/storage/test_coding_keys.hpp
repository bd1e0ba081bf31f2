#pragma once
// Coding-key types with unusual key sets, shared by the statement and column-list tests.
#include <cstddef>
#include <string_view>

#include <boost/describe/enum.hpp>

#include "ombrix/contracts/column.hpp"
#include "storage/storable_test_records.hpp"

namespace storage_test {

template <class K, std::size_t N>
constexpr std::string_view textOf(K key, const std::string_view (&texts)[N]) {
  return texts[static_cast<std::size_t>(key)];
}

// The keys of the worked example: UserProfile's id, displayName, updatedAt and createdAt.
enum class ProfileKeys { id, displayName, updatedAt, createdAt };
BOOST_DESCRIBE_ENUM(ProfileKeys, id, displayName, updatedAt, createdAt)
constexpr std::string_view stringValue(ProfileKeys key) {
  return textOf(key, {"id", "display_name", "updated_at", "created_at"});
}
constexpr ombrix::sync::ColumnType columnType(ProfileKeys key) {
  switch (key) {
    case ProfileKeys::id: return ombrix::sync::ColumnType::integer;
    case ProfileKeys::displayName: return ombrix::sync::ColumnType::text;
    case ProfileKeys::updatedAt: return ombrix::sync::ColumnType::real;
    case ProfileKeys::createdAt: return ombrix::sync::ColumnType::blob;
  }
  return ombrix::sync::ColumnType::text;
}

// Three keys with the text "updated_at" around two others.
enum class ManyUpdatedAtKeys { first, id, second, name, third };
BOOST_DESCRIBE_ENUM(ManyUpdatedAtKeys, first, id, second, name, third)
constexpr std::string_view stringValue(ManyUpdatedAtKeys key) {
  return textOf(key, {"updated_at", "id", "updated_at", "name", "updated_at"});
}

// Two keys with the same text.
enum class DuplicateKeys { first, second };
BOOST_DESCRIBE_ENUM(DuplicateKeys, first, second)
constexpr std::string_view stringValue(DuplicateKeys key) { return textOf(key, {"name", "name"}); }

enum class NoKeys {};
BOOST_DESCRIBE_ENUM(NoKeys)

}  // namespace storage_test
