#pragma once
// The store's error: what failed, where (the database file, the table, the record's id, the
// column) and SQLite's own message.
//
//   catch (const ombrix::hostkit::StoreError& error) {
//     error.code();      // StoreErrc::valueOutOfRange, category "SqliteStore"
//     error.table();     // "feeds" (empty when no table was being used)
//     error.recordId();  // "feed-17" (empty when no record was being written)
//     error.column();    // "view_count" (empty when the failure is not a column's)
//     error.what();      // "SQLite store: table feeds, record feed-17, column view_count: ..."
//   }
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "ombrix/detail/system_error_with_message.hpp"
#include "ombrix/export.hpp"

namespace ombrix::hostkit {

enum class StoreErrc {
  openFailed = 1,       // the database file cannot be opened or set up
  sqlFailed = 2,        // SQLite refused a statement (a constraint, a full disk, a busy lock)
  valueOutOfRange = 3,  // an unsigned integer beyond the signed 64-bit range
  invalidValue = 4,     // a value the record's encoding cannot write (a non-finite number)
  invalidRow = 5,       // a stored row that does not decode as the record type
  busy = 6,             // another connection held the database locked beyond the busy timeout
  tableMismatch = 7,    // the table is not the record type's: another type's, or a column's
                        // type or the key column differs
  invalidName = 8,      // a schema name the store cannot use
  migrationFailed = 9,  // an explicit migration step threw; it was rolled back
};

[[nodiscard]] OMBRIX_HOSTKIT_API const std::error_category& storeCategory() noexcept;

[[nodiscard]] inline std::error_code make_error_code(StoreErrc code) noexcept {
  return {static_cast<int>(code), storeCategory()};
}

class OMBRIX_HOSTKIT_API StoreError : public ombrix::detail::SystemErrorWithMessage {
 public:
  StoreError(StoreErrc code, std::string message, std::string recordId = {},
             std::string column = {}, std::string table = {});

  [[nodiscard]] const std::string& table() const noexcept { return *table_; }
  [[nodiscard]] const std::string& recordId() const noexcept { return *recordId_; }
  [[nodiscard]] const std::string& column() const noexcept { return *column_; }
  // The message without the record and column it names.
  [[nodiscard]] const std::string& reason() const noexcept { return *reason_; }

  // The same failure, now known to belong to the record `recordId` (and `column` when this
  // error named none).
  [[nodiscard]] StoreError forRecord(std::string recordId, std::string_view column) const;
  // The same failure, now known to concern `table` (when this error named none).
  [[nodiscard]] StoreError inTable(std::string_view table) const;

 private:
  std::shared_ptr<const std::string> reason_, recordId_, column_, table_;
};

}  // namespace ombrix::hostkit

template <>
struct std::is_error_code_enum<ombrix::hostkit::StoreErrc> : std::true_type {};
