/*
 * Builds store errors that pair a code with a sentence saying where the failure happened. The
 * constructor composes that sentence and also keeps the bare reason and each place apart, since
 * forRecord and inTable work by constructing a new StoreError from those parts. Code that lacks a
 * place can leave it empty for a caller to fill in.
 */
#include <memory>
#include <string>
#include <utility>

#include "ombrix/detail/named_error_category.hpp"
#include "ombrix/hostkit/store/store_error.hpp"

namespace ombrix::hostkit {

namespace {

std::string storeMessage(int code) {
  switch (static_cast<StoreErrc>(code)) {
    case StoreErrc::openFailed: return "cannot open the database";
    case StoreErrc::sqlFailed: return "SQLite refused a statement";
    case StoreErrc::valueOutOfRange: return "value out of range for SQLite";
    case StoreErrc::invalidValue: return "value cannot be stored";
    case StoreErrc::invalidRow: return "stored row does not decode";
    case StoreErrc::busy: return "the database is busy";
    case StoreErrc::tableMismatch: return "the table is not the record type's";
    case StoreErrc::invalidName: return "a name the store cannot use";
    case StoreErrc::migrationFailed: return "a migration step failed";
  }
  // Reached by a number that matches no enumerator, since an error code can carry any int.
  return "unknown store error";
}

// "SQLite store: table t, record r, column c: reason", each place only when known.
std::string fullMessage(const std::string& reason, const std::string& recordId,
                        const std::string& column, const std::string& table) {
  std::string places;
  // The separator goes in front of every place but the first, so skipped names leave no stray
  // comma: table "t" and column "c" give "SQLite store: table t, column c: reason", and no places
  // give "SQLite store: reason".
  const auto add = [&](std::string_view what, const std::string& name) {
    if (name.empty()) return;
    if (!places.empty()) places += ", ";
    places += what;
    places += name;
  };
  add("table ", table);
  add("record ", recordId);
  add("column ", column);
  return "SQLite store: " + (places.empty() ? "" : places + ": ") + reason;
}

}  // namespace

const std::error_category& storeCategory() noexcept {
  // Error categories compare by address, so every code must refer to this one object.
  static const detail::NamedErrorCategory category("SqliteStore", storeMessage);
  return category;
}

// The base is initialized first, so fullMessage reads the strings before the members move them
// away.
StoreError::StoreError(StoreErrc code, std::string message, std::string recordId,
                       std::string column, std::string table)
    : SystemErrorWithMessage(code, fullMessage(message, recordId, column, table)),
      reason_(std::make_shared<const std::string>(std::move(message))),
      recordId_(std::make_shared<const std::string>(std::move(recordId))),
      column_(std::make_shared<const std::string>(std::move(column))),
      table_(std::make_shared<const std::string>(std::move(table))) {}

// Replaces the record id, but a column already set wins over the argument. Starting from *reason_
// keeps the "SQLite store:" prefix from appearing twice.
StoreError StoreError::forRecord(std::string recordId, std::string_view column) const {
  return StoreError(static_cast<StoreErrc>(code().value()), *reason_, std::move(recordId),
                    column_->empty() ? std::string(column) : *column_, *table_);
}

StoreError StoreError::inTable(std::string_view table) const {
  return StoreError(static_cast<StoreErrc>(code().value()), *reason_, *recordId_, *column_,
                    table_->empty() ? std::string(table) : *table_);
}

}  // namespace ombrix::hostkit
