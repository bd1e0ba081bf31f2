#pragma once
// The little SQLite layer a host needs to store keyed records through the library's statements:
// a table made from a key type's columns, inserts that bind each asDictionary() value in the
// order of deriveSqlAndKeys(), and rows read back as JSON objects. Values are always bound,
// never spliced into SQL. The example host, the tests and the benchmarks share it; the library
// itself executes no SQL.
#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "ombrix/contracts/column.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/storage/as_dictionary.hpp"
#include "ombrix/storage/insert_statement.hpp"
#include "ombrix/storage/table_schema_iterable.hpp"

namespace host_sqlite {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(sqlite3* db, std::string_view what)
      : std::runtime_error("sqlite: " + std::string(what) + ": " + sqlite3_errmsg(db)) {}
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
        SQLITE_OK) {
      throw SqliteError(db, "prepare " + std::string(sql));
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(statement_); }

  // Binds a dictionary value to the 1-based parameter. Text is not copied: it must stay
  // alive until the statement has been stepped. Lists and objects are stored as JSON text.
  void bind(int parameter, const boost::json::value& value) {
    int result = SQLITE_OK;
    switch (value.kind()) {
      case boost::json::kind::null: bindNull(parameter); return;
      case boost::json::kind::bool_:
        result = sqlite3_bind_int64(statement_, parameter, value.get_bool() ? 1 : 0);
        break;
      case boost::json::kind::int64:
        result = sqlite3_bind_int64(statement_, parameter, value.get_int64());
        break;
      case boost::json::kind::uint64:
        if (value.get_uint64() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
          throw std::range_error("an integer above INT64_MAX does not fit an SQLite integer");
        }
        result = sqlite3_bind_int64(statement_, parameter, static_cast<sqlite3_int64>(value.get_uint64()));
        break;
      case boost::json::kind::double_:
        result = sqlite3_bind_double(statement_, parameter, value.get_double());
        break;
      case boost::json::kind::string: {
        const boost::json::string& text = value.get_string();
        result = sqlite3_bind_text64(statement_, parameter, text.data(), text.size(), SQLITE_STATIC,
                                     SQLITE_UTF8);
        break;
      }
      case boost::json::kind::array:
      case boost::json::kind::object: {
        const std::string text = boost::json::serialize(value);
        result = sqlite3_bind_text64(statement_, parameter, text.data(), text.size(),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
    }
    if (result != SQLITE_OK) throw SqliteError(db_, "bind");
  }

  void bindNull(int parameter) {
    if (sqlite3_bind_null(statement_, parameter) != SQLITE_OK) throw SqliteError(db_, "bind");
  }

  // True while there is a row to read.
  bool step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw SqliteError(db_, "step");
  }

  // Ready to step again; the next step rebinds every parameter.
  void reset() { sqlite3_reset(statement_); }

  [[nodiscard]] boost::json::object row() const {
    boost::json::object row;
    for (int column = 0; column < sqlite3_column_count(statement_); ++column) {
      row[sqlite3_column_name(statement_, column)] = columnValue(column);
    }
    return row;
  }

  [[nodiscard]] sqlite3_stmt* handle() const { return statement_; }

 private:
  [[nodiscard]] boost::json::value columnValue(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
      case SQLITE_INTEGER: return sqlite3_column_int64(statement_, column);
      case SQLITE_FLOAT: return sqlite3_column_double(statement_, column);
      case SQLITE_NULL: return nullptr;
      default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return boost::json::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
      }
    }
  }

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

class Database {
 public:
  // Opens an existing database file, or with `create` also a new one.
  explicit Database(const std::string& path, bool create = false) {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("sqlite: open " + path + ": " + message);
    }
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() { sqlite3_close(db_); }

  void execute(std::string_view sql) {
    Statement statement(db_, sql);
    while (statement.step()) {
    }
  }

  // Opens the database file at `path` under the schema name `schema`.
  void attach(const std::string& path, std::string_view schema) {
    Statement statement(db_, "ATTACH DATABASE ? AS " + std::string(schema));
    const boost::json::value file = boost::json::string(path);  // bound without a copy
    statement.bind(1, file);
    statement.step();
  }

  [[nodiscard]] std::vector<boost::json::object> rows(std::string_view sql) {
    Statement statement(db_, sql);
    std::vector<boost::json::object> rows;
    while (statement.step()) rows.push_back(statement.row());
    return rows;
  }

  [[nodiscard]] sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// CREATE TABLE for a key type: the identifier column "id" as primary key, then allExceptId.
template <ombrix::TableSchemaIterable K>
std::string createTableSql(std::string_view table) {
  std::string sql = "CREATE TABLE " + std::string(table) + " (id " +
                    std::string(ombrix::sync::sqlTypeName(ombrix::idColumnTypeOf<K>())) +
                    " PRIMARY KEY";
  for (const ombrix::sync::Column& column : ombrix::allExceptId<K>()) {
    sql += ", " + column.name + " " + std::string(ombrix::sync::sqlTypeName(column.type));
  }
  return sql + ")";
}

template <ombrix::KeyedDatabaseStorable T>
void createTable(Database& db) {
  db.execute(createTableSql<typename T::CodingKeys>(ombrix::tableName<T>()));
}

// Prepares the type's INSERT once and binds each record's dictionary values in key order; a
// key the record's encoding left out is bound as NULL.
template <ombrix::KeyedDatabaseStorable T>
class Inserter {
 public:
  explicit Inserter(Database& db) : statement_(db.handle(), ombrix::deriveSqlAndKeys<T>().sql) {}

  void insert(const T& record) {
    const boost::json::object values = ombrix::asDictionary(record);
    const auto keys = ombrix::deriveSqlAndKeys<T>().keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const int parameter = static_cast<int>(i + 1);
      if (const boost::json::value* value = values.if_contains(ombrix::stringValue(keys[i]))) {
        statement_.bind(parameter, *value);
      } else {
        statement_.bindNull(parameter);
      }
    }
    statement_.step();
    statement_.reset();
  }

 private:
  Statement statement_;
};

}  // namespace host_sqlite
