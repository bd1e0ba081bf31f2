/*
 * Maps store error codes to text and builds errors that name the record and column concerned. Each
 * StoreError holds its reason, record id and column separately from the composed message, so
 * forRecord can construct a fuller error from an existing one instead of editing its text.
 */
#include "ombrix/hostkit/store_error.hpp"

#include <memory>
#include <utility>

namespace ombrix::hostkit {

namespace {

class StoreCategory final : public std::error_category {
 public:
  [[nodiscard]] const char* name() const noexcept override { return "SqliteStore"; }
  [[nodiscard]] std::string message(int code) const override {
    switch (static_cast<StoreErrc>(code)) {
      case StoreErrc::openFailed: return "cannot open the database";
      case StoreErrc::sqlFailed: return "SQLite refused a statement";
      case StoreErrc::valueOutOfRange: return "value out of range for SQLite";
      case StoreErrc::invalidValue: return "value cannot be stored";
      case StoreErrc::invalidRow: return "stored row does not decode";
    }
    return "unknown store error";
  }
};

std::string fullMessage(const std::string& reason, const std::string& recordId,
                        const std::string& column) {
  // With record "7" alone the text first ends in "record 7, "; the last branch swaps that ", " for
  // ": ", giving "SQLite store: record 7: reason". With a column too it reads "record 7, column c:
  // reason".
  std::string message = "SQLite store: ";
  if (!recordId.empty()) message += "record " + recordId + ", ";
  if (!column.empty())
    message += "column " + column + ": ";
  else if (!recordId.empty())
    message.replace(message.size() - 2, 2, ": ");
  return message + reason;
}

}  // namespace

const std::error_category& storeCategory() noexcept {
  // A single instance, because std::error_category equality is object identity.
  static const StoreCategory category;
  return category;
}

StoreError::StoreError(StoreErrc code, std::string message, std::string recordId,
                       std::string column)
    : SystemErrorWithMessage(code, fullMessage(message, recordId, column)),
      reason_(std::make_shared<const std::string>(std::move(message))),
      recordId_(std::make_shared<const std::string>(std::move(recordId))),
      column_(std::make_shared<const std::string>(std::move(column))) {}

// Leaves this error unchanged. The given column is used only when none was recorded, so the place
// noted first is kept.
StoreError StoreError::forRecord(std::string recordId, std::string_view column) const {
  return StoreError(static_cast<StoreErrc>(code().value()), *reason_, std::move(recordId),
                    column_->empty() ? std::string(column) : *column_);
}

}  // namespace ombrix::hostkit
