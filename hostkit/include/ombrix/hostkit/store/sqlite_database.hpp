#pragma once
// A thin RAII layer over one SQLite connection and its prepared statements. SQLite's own header
// stays out of this one: the kit links SQLite privately.
//
// A connection is opened in WAL mode with a busy timeout and foreign keys on. Neither class is
// safe to use from two threads at once; the store serialises its use of them.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "ombrix/export.hpp"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace ombrix::hostkit {

// The storage class of one value in a row.
enum class SqliteType { integer, real, text, blob, null };

// One value of a statement's current row, read without looking its column up again: valid
// until the statement steps or resets, and only while no other thread uses the connection.
class OMBRIX_HOSTKIT_API SqliteValue {
 public:
  explicit SqliteValue(sqlite3_value* value) noexcept : value_(value) {}

  [[nodiscard]] SqliteType type() const noexcept;
  [[nodiscard]] std::int64_t integer() const noexcept;
  [[nodiscard]] double real() const noexcept;
  // A BLOB gives its bytes.
  [[nodiscard]] std::string_view text() const noexcept;
  [[nodiscard]] std::span<const std::uint8_t> blob() const noexcept;

 private:
  sqlite3_value* value_;
};

class OMBRIX_HOSTKIT_API SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  // Parameters count from 1. Text bound with bindText must stay alive and unchanged until the
  // statement has been reset; bindTextCopy copies it.
  void bindNull(int parameter);
  void bindInteger(int parameter, std::int64_t value);
  void bindReal(int parameter, double value);
  void bindText(int parameter, std::string_view text);
  void bindTextCopy(int parameter, std::string_view text);
  void bindBlobCopy(int parameter, std::span<const std::uint8_t> bytes);

  // True while there is a row to read; throws StoreError with SQLite's message: busy when
  // another connection held the lock beyond the busy timeout, else sqlFailed.
  bool step();
  // Ready to step again with new bindings.
  void reset() noexcept;

  [[nodiscard]] int columnCount() const noexcept;
  [[nodiscard]] std::string_view columnName(int column) const noexcept;
  [[nodiscard]] SqliteValue value(int column) const noexcept;
  [[nodiscard]] SqliteType columnType(int column) const noexcept;
  [[nodiscard]] std::int64_t columnInteger(int column) const noexcept;
  [[nodiscard]] double columnReal(int column) const noexcept;
  [[nodiscard]] std::string_view columnText(int column) const noexcept;
  [[nodiscard]] std::span<const std::uint8_t> columnBlob(int column) const noexcept;
  // The column's value as SQLite holds it (a BLOB as its bytes in a JSON string).
  [[nodiscard]] boost::json::value columnValue(int column) const;
  // The whole current row, keyed by column name.
  [[nodiscard]] boost::json::object row() const;

  [[nodiscard]] std::string_view sql() const noexcept;

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

struct SqliteOptions {
  // How long a write waits for another connection's lock before it fails.
  std::chrono::milliseconds busyTimeout{5000};
  // Whether a missing file is created (otherwise opening it fails).
  bool create = true;
  // The most memory the page cache of each file the connection opens may take. A batch whose
  // changed pages fit is written to the file's log once, at its commit; past this SQLite writes
  // pages out in the middle of the batch, and again when the batch changes them once more.
  std::size_t cacheBytes = std::size_t{32} << 20;
};

class OMBRIX_HOSTKIT_API SqliteDatabase {
 public:
  // Throws StoreError (openFailed) naming the path and SQLite's message.
  explicit SqliteDatabase(std::string path, SqliteOptions options = {});
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;
  ~SqliteDatabase();

  // Runs statements without parameters (several, separated by ';'); a busy database throws
  // StoreError busy, as SqliteStatement::step does.
  void execute(std::string_view sql);
  // The rows the last INSERT, UPDATE or DELETE changed.
  [[nodiscard]] std::int64_t changes() const noexcept;
  // Opens the file `path` as the schema `schema` of this connection, in WAL mode too.
  void attach(const std::string& path, std::string_view schema);
  [[nodiscard]] bool hasSchema(std::string_view schema);

  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  [[nodiscard]] sqlite3* handle() const noexcept { return db_; }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
  std::string cacheSize_;  // the cache_size pragma's value for cacheBytes
};

// Whether `name` is letters, digits and '_', not starting with a digit.
[[nodiscard]] OMBRIX_HOSTKIT_API bool isWordName(std::string_view name) noexcept;

// The identifier as SQL text: unchanged when SQLite accepts it as it stands (letters, digits and
// '_', not starting with a digit, not a keyword), otherwise in double quotes with every '"'
// doubled.
[[nodiscard]] OMBRIX_HOSTKIT_API std::string sqlIdentifier(std::string_view name);

// A table name, schema-qualified or not ("sales.orders"), with each part an sqlIdentifier.
[[nodiscard]] OMBRIX_HOSTKIT_API std::string sqlTableName(std::string_view schema,
                                                          std::string_view table);

}  // namespace ombrix::hostkit
