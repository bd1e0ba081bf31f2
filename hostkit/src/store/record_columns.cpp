/*
 * Raises the store errors for record values that a column cannot take, each carrying the column's
 * name; the range check itself is left to the caller.
 */
#include "ombrix/hostkit/store/record_columns.hpp"

#include <string>

namespace ombrix::hostkit::detail {

void raiseIntegerOutOfRange(std::uint64_t value, std::string_view column) {
  throw StoreError(
      StoreErrc::valueOutOfRange,
      "the integer " + std::to_string(value) + " is beyond SQLite's signed 64-bit range", {},
      std::string(column));
}

void raiseUnstorableValue(const json::EncoderError& error, std::string_view column) {
  throw StoreError(StoreErrc::invalidValue, error.what(), {}, std::string(column));
}

}  // namespace ombrix::hostkit::detail
