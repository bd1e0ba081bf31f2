/*
 * Turns a column that does not fit its record into an invalidRow error that names the column.
 * Numbers are quoted in the message, while texts and blobs are described by their kind alone.
 */
#include "ombrix/hostkit/store/record_rows.hpp"

#include <string>

#include "ombrix/json/decoder_error.hpp"
#include "ombrix/json/parse.hpp"

namespace ombrix::hostkit::detail {

namespace {

std::string_view kindName(SqliteType type) {
  switch (type) {
    case SqliteType::integer: return "an INTEGER";
    case SqliteType::real: return "a REAL";
    case SqliteType::text: return "TEXT";
    case SqliteType::blob: return "a BLOB";
    case SqliteType::null: return "NULL";
  }
  // Reached only by a value outside the enumeration; the switch has no default.
  return "a value";
}

}  // namespace

void raiseColumnKind(const SqliteStatement& row, int column, std::string_view expected) {
  std::string found(kindName(row.columnType(column)));
  if (row.columnType(column) == SqliteType::integer) {
    found += " " + std::to_string(row.columnInteger(column));
  } else if (row.columnType(column) == SqliteType::real) {
    found += " " + std::to_string(row.columnReal(column));
  }
  throw StoreError(StoreErrc::invalidRow, "expected " + std::string(expected) + ", found " + found,
                   {}, std::string(row.columnName(column)));
}

void raiseUndecodableColumn(const std::exception& error, std::string_view column) {
  std::string place(column);
  if (const auto* decoding = dynamic_cast<const json::DecoderError*>(&error)) {
    const std::string& path = decoding->codingPath();
    // In the column tags, the path [2].name gives tags[2].name and the path name gives tags.name.
    // An empty path means the column's value as a whole.
    if (!path.empty()) place += (path.front() == '[' ? "" : ".") + path;
    throw StoreError(StoreErrc::invalidRow, decoding->reason(), {}, std::move(place));
  }
  throw StoreError(StoreErrc::invalidRow, error.what(), {}, std::move(place));
}

}  // namespace ombrix::hostkit::detail
