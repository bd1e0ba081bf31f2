/*
 * Turns SQLite columns into JSON values and failures into a StoreError that carries the row id or
 * column where known; a column of another type than expected passes through as columnValue gives
 * it.
 */
#include "ombrix/hostkit/record_rows.hpp"

#include <string>

#include <boost/json/serialize.hpp>

#include "ombrix/json/decoder_error.hpp"
#include "ombrix/json/parse.hpp"

namespace ombrix::hostkit::detail {

boost::json::value columnAsBool(const SqliteStatement& row, int column) {
  if (row.columnType(column) != SqliteType::integer) return row.columnValue(column);
  return row.columnInteger(column) != 0;
}

boost::json::value columnAsParsedJSON(const SqliteStatement& row, int column) {
  if (row.columnType(column) != SqliteType::text) return row.columnValue(column);
  const std::string_view text = row.columnText(column);
  // Only text that starts like an array or object is parsed; "12" or "true" stays as columnValue
  // gives it.
  if (text.empty() || (text.front() != '[' && text.front() != '{')) {
    return row.columnValue(column);
  }
  try {
    return json::parse(text);
  } catch (const json::ParseError& error) {
    throw StoreError(StoreErrc::invalidRow, error.what(), {}, std::string(row.columnName(column)));
  }
}

// Always throws. An id that is not a string is serialized, so 7 becomes "7"; the column is filled
// only for a DecoderError.
void raiseUndecodableRow(const std::exception& error, const boost::json::object& row) {
  std::string id;
  if (const boost::json::value* value = row.if_contains("id")) {
    id = value->is_string() ? std::string(value->get_string()) : boost::json::serialize(*value);
  }
  std::string column;
  if (const auto* decoding = dynamic_cast<const json::DecoderError*>(&error)) {
    column = decoding->codingPath();
  }
  throw StoreError(StoreErrc::invalidRow, error.what(), std::move(id), std::move(column));
}

}  // namespace ombrix::hostkit::detail
