#pragma once
// The sync client's description of a table column.
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix::sync {

// SQLite's storage classes.
enum class ColumnType : std::uint8_t { integer, real, text, blob, null };

[[nodiscard]] constexpr std::string_view sqlTypeName(ColumnType type) noexcept {
  switch (type) {
    case ColumnType::integer: return "INTEGER";
    case ColumnType::real: return "REAL";
    case ColumnType::text: return "TEXT";
    case ColumnType::blob: return "BLOB";
    case ColumnType::null: return "NULL";
  }
  return "BLOB";
}

struct Column {
  std::string name;
  ColumnType type;

  friend bool operator==(const Column&, const Column&) = default;
};

}  // namespace ombrix::sync
