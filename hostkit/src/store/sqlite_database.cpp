/*
 * Wraps a SQLite connection and its prepared statements, turning SQLite's result codes into
 * StoreError. A statement is prepared, bound, stepped and read, then reset before it is bound
 * again. Texts and blobs read from a row are views into SQLite's memory, good only until the
 * statement moves on. Opening a database also sets its journal mode, foreign keys and cache, and
 * an attached database gets the same journal mode and cache size.
 */
#include "ombrix/hostkit/store/sqlite_database.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "ombrix/hostkit/store/store_error.hpp"

namespace ombrix::hostkit {

namespace {

constexpr std::string_view busyReason =
    "the database is busy: another connection held its lock beyond the busy timeout";

[[noreturn]] void raise(sqlite3* db, StoreErrc code, std::string_view what) {
  std::string message(what);
  message += ": ";
  // SQLite leaves the handle null only when it could not allocate one, so there is no connection
  // to ask for a message.
  message += db != nullptr ? sqlite3_errmsg(db) : "out of memory";
  throw StoreError(code, std::move(message));
}

// A failed statement's error: busy (with what was being run) or sqlFailed.
[[noreturn]] void raiseFailure(sqlite3* db, int result, std::string_view what) {
  // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
  // 517 & 0xff is 5, SQLITE_BUSY.
  if ((result & 0xff) == SQLITE_BUSY) {
    raise(db, StoreErrc::busy, std::string(busyReason) + " (" + std::string(what) + ")");
  }
  raise(db, StoreErrc::sqlFailed, what);
}

void check(sqlite3* db, int result, std::string_view what) {
  if (result != SQLITE_OK) raise(db, StoreErrc::sqlFailed, what);
}

// The length as SQLite's 64-bit length, for texts beyond 2 GiB too.
sqlite3_uint64 length(std::string_view text) { return static_cast<sqlite3_uint64>(text.size()); }

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  // The length is passed, so the text needs no terminating zero. Only its first statement is
  // compiled, as the pointer to the rest is null. After a failure statement_ is null, so nothing
  // is left to finalize.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
      SQLITE_OK) {
    raise(db, StoreErrc::sqlFailed, "cannot prepare " + std::string(sql));
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::bindNull(int parameter) {
  check(db_, sqlite3_bind_null(statement_, parameter), "bind");
}

void SqliteStatement::bindInteger(int parameter, std::int64_t value) {
  check(db_, sqlite3_bind_int64(statement_, parameter, value), "bind");
}

void SqliteStatement::bindReal(int parameter, double value) {
  check(db_, sqlite3_bind_double(statement_, parameter, value), "bind");
}

// SQLITE_STATIC makes SQLite keep the pointer without copying: the text must stay alive and
// unchanged until the statement has run and the parameter is bound anew or the statement
// destroyed. Use bindTextCopy for temporaries.
void SqliteStatement::bindText(int parameter, std::string_view text) {
  check(db_,
        sqlite3_bind_text64(statement_, parameter, text.data(), length(text), SQLITE_STATIC,
                            SQLITE_UTF8),
        "bind");
}

// SQLITE_TRANSIENT has SQLite copy the text before the call returns, so the caller may free it at
// once.
void SqliteStatement::bindTextCopy(int parameter, std::string_view text) {
  check(db_,
        sqlite3_bind_text64(statement_, parameter, text.data(), length(text), SQLITE_TRANSIENT,
                            SQLITE_UTF8),
        "bind");
}

void SqliteStatement::bindBlobCopy(int parameter, std::span<const std::uint8_t> bytes) {
  // A zero-length blob needs a pointer that is not null, or SQLite binds NULL.
  static constexpr std::uint8_t none = 0;
  check(db_,
        sqlite3_bind_blob64(statement_, parameter, bytes.empty() ? &none : bytes.data(),
                            static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT),
        "bind");
}

// True while a row is ready to be read, false once the statement has finished. A plain INSERT or
// UPDATE does all its work in the first call and returns false.
bool SqliteStatement::step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  sqlite3_reset(statement_);  // keeps a failed statement usable, and sets the message
  raiseFailure(db_, result, "cannot run " + std::string(sql()));
}

// Needed before binding again, since SQLite refuses to bind to a statement that has been stepped
// and not reset. The bound values survive the reset. The result is ignored because it only repeats
// the error of the last step.
void SqliteStatement::reset() noexcept { sqlite3_reset(statement_); }

int SqliteStatement::columnCount() const noexcept { return sqlite3_column_count(statement_); }

std::string_view SqliteStatement::columnName(int column) const noexcept {
  const char* name = sqlite3_column_name(statement_, column);
  // SQLite answers null for a column out of range or when memory runs out.
  return name != nullptr ? name : "";
}

SqliteType SqliteValue::type() const noexcept {
  switch (sqlite3_value_type(value_)) {
    case SQLITE_INTEGER: return SqliteType::integer;
    case SQLITE_FLOAT: return SqliteType::real;
    case SQLITE_TEXT: return SqliteType::text;
    case SQLITE_BLOB: return SqliteType::blob;
    default: return SqliteType::null;
  }
}

std::int64_t SqliteValue::integer() const noexcept { return sqlite3_value_int64(value_); }

double SqliteValue::real() const noexcept { return sqlite3_value_double(value_); }

std::string_view SqliteValue::text() const noexcept {
  // The pointer first, then the size (SQLite's documented order).
  const void* bytes = sqlite3_value_text(value_);
  // Asking for the text may convert the value, a number for instance, and so change its size; a
  // size taken earlier could be that of another form.
  const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value_));
  return bytes != nullptr ? std::string_view(static_cast<const char*>(bytes), size)
                          : std::string_view();
}

std::span<const std::uint8_t> SqliteValue::blob() const noexcept {
  const void* bytes = sqlite3_value_blob(value_);
  const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value_));
  // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both come out as an
  // empty span; type() tells them apart.
  return bytes != nullptr ? std::span(static_cast<const std::uint8_t*>(bytes), size)
                          : std::span<const std::uint8_t>();
}

// A column read through its value: one lookup of the column (and one check of the connection's
// state) rather than one per call.
SqliteValue SqliteStatement::value(int column) const noexcept {
  return SqliteValue(sqlite3_column_value(statement_, column));
}

SqliteType SqliteStatement::columnType(int column) const noexcept { return value(column).type(); }

std::int64_t SqliteStatement::columnInteger(int column) const noexcept {
  return value(column).integer();
}

double SqliteStatement::columnReal(int column) const noexcept { return value(column).real(); }

std::string_view SqliteStatement::columnText(int column) const noexcept {
  return value(column).text();
}

std::span<const std::uint8_t> SqliteStatement::columnBlob(int column) const noexcept {
  return value(column).blob();
}

boost::json::value SqliteStatement::columnValue(int column) const {
  switch (columnType(column)) {
    case SqliteType::integer: return columnInteger(column);
    case SqliteType::real: return columnReal(column);
    case SqliteType::null: return nullptr;
    case SqliteType::text:
    // JSON has no type for bytes, so a blob becomes a string just as text does, with no Base64
    // step.
    case SqliteType::blob: return boost::json::string(columnText(column));
  }
  return nullptr;
}

boost::json::object SqliteStatement::row() const {
  boost::json::object row;
  const int count = columnCount();
  row.reserve(static_cast<std::size_t>(count));
  // Columns that share a name, as a join can give, end up as one member holding the last one's
  // value.
  for (int column = 0; column < count; ++column) row[columnName(column)] = columnValue(column);
  return row;
}

std::string_view SqliteStatement::sql() const noexcept {
  const char* text = sqlite3_sql(statement_);
  return text != nullptr ? text : "";
}

// The cache size is kept as text for attach to use again. For example, 8388608 bytes are 8192 KiB
// and give "-8192", while 0 bytes are raised to 1 KiB and give "-1".
SqliteDatabase::SqliteDatabase(std::string path, SqliteOptions options)
    : path_(std::move(path)),
      // A negative cache_size counts KiB; at least one, at most what the pragma reads.
      cacheSize_(std::to_string(-static_cast<std::int64_t>(std::clamp<std::size_t>(
          options.cacheBytes / 1024, 1, std::numeric_limits<int>::max())))) {
  // No mutex of SQLite's own: a connection is used by one thread at a time (the store holds
  // its lock around every use), and SQLite's lock would be taken again by every column read.
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (options.create ? SQLITE_OPEN_CREATE : 0);
  const int opened = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
  // A constructor that throws gets no destructor call, so the catch below must close the handle,
  // which SQLite usually provides even when opening fails. By then the wal statement is already
  // finalized, as closing requires.
  try {
    if (opened != SQLITE_OK) raise(db_, StoreErrc::openFailed, "cannot open " + path_);
    sqlite3_extended_result_codes(db_, 1);
    // SQLite opens a write-protected file read-only instead of failing, even when asked for read
    // and write, so this has to be checked.
    if (sqlite3_db_readonly(db_, "main") == 1) {
      throw StoreError(StoreErrc::openFailed, "cannot open " + path_ + ": the file is read-only");
    }
    check(db_, sqlite3_busy_timeout(db_, static_cast<int>(options.busyTimeout.count())),
          "busy timeout");
    // journal_mode answers with a row, so it is stepped like a query; a file that cannot be
    // written fails here rather than at the first insert.
    SqliteStatement wal(db_, "PRAGMA journal_mode=WAL");
    while (wal.step()) {
    }
    // Unlike WAL mode, which is stored in the file, this setting and the cache size belong to the
    // connection and must be made at each opening. SQLite's usual default leaves foreign keys
    // unenforced.
    execute("PRAGMA foreign_keys=ON");
    execute("PRAGMA cache_size=" + cacheSize_);
  } catch (const StoreError& error) {
    sqlite3_close(db_);
    db_ = nullptr;
    if (error.code() == StoreErrc::openFailed) throw;
    throw StoreError(StoreErrc::openFailed, "cannot open " + path_ + ": " + error.reason());
  }
}

// Statements must be destroyed before their database: sqlite3_close refuses to close a connection
// that still has unfinalized ones.
SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

// Runs one or more statements separated by semicolons, stopping at the first that fails; rows they
// return are discarded. The copy supplies the terminating zero that sqlite3_exec needs.
void SqliteDatabase::execute(std::string_view sql) {
  char* message = nullptr;
  const std::string text(sql);
  const int result = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (result != SQLITE_OK) {
    std::string reason = "cannot run " + text + ": " + (message != nullptr ? message : "");
    // SQLite allocated the message, so SQLite frees it, once its text has been copied into the
    // reason.
    sqlite3_free(message);
    if ((result & 0xff) == SQLITE_BUSY) reason = std::string(busyReason) + " (" + reason + ")";
    throw StoreError((result & 0xff) == SQLITE_BUSY ? StoreErrc::busy : StoreErrc::sqlFailed,
                     std::move(reason));
  }
}

// Counts the rows of the latest INSERT, UPDATE or DELETE only, so it must be read before the next
// one runs.
std::int64_t SqliteDatabase::changes() const noexcept { return sqlite3_changes64(db_); }

// Call this outside a transaction, as SQLite refuses to switch a database to WAL inside one. The
// path is bound and so needs no quoting. Journal mode and cache size are kept for each database,
// so the main one's settings do not carry over.
void SqliteDatabase::attach(const std::string& path, std::string_view schema) {
  SqliteStatement attach(db_, "ATTACH DATABASE ? AS " + sqlIdentifier(schema));
  attach.bindText(1, path);
  attach.step();
  SqliteStatement wal(db_, "PRAGMA " + sqlIdentifier(schema) + ".journal_mode=WAL");
  while (wal.step()) {
  }
  execute("PRAGMA " + sqlIdentifier(schema) + ".cache_size=" + cacheSize_);
}

bool SqliteDatabase::hasSchema(std::string_view schema) {
  SqliteStatement list(db_, "SELECT 1 FROM pragma_database_list WHERE name = ?");
  list.bindText(1, schema);
  return list.step();
}

// Accepts a1 and _9 but neither 9a nor an empty name. The ranges are spelled out so that the
// locale cannot widen them.
bool isWordName(std::string_view name) noexcept {
  const auto isWordCharacter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  return !name.empty() && !(name.front() >= '0' && name.front() <= '9') &&
         std::all_of(name.begin(), name.end(), isWordCharacter);
}

// Plain words stay bare; keywords and other names are put in double quotes, with inner quotes
// doubled. So title stays title, order becomes "order", and a"b becomes "a""b".
std::string sqlIdentifier(std::string_view name) {
  if (isWordName(name) && sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) == 0) {
    return std::string(name);
  }
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string sqlTableName(std::string_view schema, std::string_view table) {
  // The two parts are quoted separately, so a dot inside a name stays part of that name: the table
  // a.b in the schema logs gives logs."a.b".
  return schema.empty() ? sqlIdentifier(table) : sqlIdentifier(schema) + "." + sqlIdentifier(table);
}

}  // namespace ombrix::hostkit
