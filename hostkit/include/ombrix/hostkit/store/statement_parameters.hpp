#pragma once
// The parameters of a prepared statement as a ColumnSink (record_columns.hpp): what the store
// binds a row through, and a host's own statement can too.
//
//   ombrix::hostkit::StatementParameters parameters{statement};
//   ombrix::hostkit::writeRecordColumns(record, parameters);
//
// Holds a reference to the statement; as the statement, not for use from several threads.
#include <cstdint>
#include <span>
#include <string_view>

#include "ombrix/hostkit/store/sqlite_database.hpp"

namespace ombrix::hostkit {

struct StatementParameters {
  SqliteStatement& statement;

  void null(int parameter) { statement.bindNull(parameter); }
  void integer(int parameter, std::int64_t value) { statement.bindInteger(parameter, value); }
  void real(int parameter, double value) { statement.bindReal(parameter, value); }
  void text(int parameter, std::string_view value) { statement.bindText(parameter, value); }
  void temporaryText(int parameter, std::string_view value) {
    statement.bindTextCopy(parameter, value);
  }
  void blob(int parameter, std::span<const std::uint8_t> bytes) {
    statement.bindBlobCopy(parameter, bytes);
  }
};

}  // namespace ombrix::hostkit
