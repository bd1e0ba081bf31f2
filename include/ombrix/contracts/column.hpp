#pragma once
// The sync client's description of a table column: a name and a column type.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ombrix::sync {

// The declared type of a column: one per SQLite storage class that a value can have.
// NULL is deliberately not among them: it is a value any column may hold, not a column type
// (a column declared "NULL" would only get SQLite's typeless BLOB affinity).
enum class ColumnType : std::uint8_t { integer, real, text, blob };

// The type's name in a CREATE TABLE statement; throws std::invalid_argument for a value that
// is none of the enumerators (rather than yield a column of some other type).
[[nodiscard]] constexpr std::string_view sqlTypeName(ColumnType type) {
  switch (type) {
    case ColumnType::integer: return "INTEGER";
    case ColumnType::real: return "REAL";
    case ColumnType::text: return "TEXT";
    case ColumnType::blob: return "BLOB";
  }
  throw std::invalid_argument("ombrix::sync::sqlTypeName: not a ColumnType");
}

struct Column {
  std::string name;
  ColumnType type;

  friend bool operator==(const Column&, const Column&) = default;
};

}  // namespace ombrix::sync
