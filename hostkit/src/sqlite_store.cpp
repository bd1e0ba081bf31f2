/*
 * Creates tables, builds insert and upsert statements and reads query results over one SQLite
 * connection. A schema other than the built-in ones lives in a database file of its own beside the
 * main one, attached when its first table is created. Tables are keyed by id and carry an
 * updated_at column, which the write statements fill last. Batch nests transactions by counting
 * the open ones in the store.
 */
#include "ombrix/hostkit/sqlite_store.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

namespace ombrix::hostkit {

namespace {

constexpr std::string_view updatedAtColumn = "updated_at";

bool isInMemory(const std::string& path) { return path.empty() || path == ":memory:"; }

// The schema's name as a file name piece: letters, digits, '-' and '_' kept, others '_'.
std::string fileNamePiece(std::string_view schema) {
  std::string piece(schema);
  for (char& c : piece) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (!kept) c = '_';
  }
  return piece;
}

// These need no attaching: main and temp belong to the connection itself, and an empty name leaves
// the schema out of the SQL.
bool isBuiltInSchema(std::string_view schema) {
  return schema.empty() || schema == "main" || schema == "temp";
}

}  // namespace

SqliteStore::SqliteStore(std::string path, StoreOptions options)
    : db_(std::move(path), options.sqlite), now_(std::move(options.now)) {
  if (!now_) now_ = [] { return std::chrono::system_clock::now(); };
}

std::string SqliteStore::schemaPath(std::string_view schema) const {
  if (isInMemory(db_.path())) return ":memory:";
  const std::filesystem::path main(db_.path());
  // With the main file data/app.db, the schema logs gives data/app.logs.db.
  return (main.parent_path() /
          (main.stem().string() + "." + fileNamePiece(schema) + main.extension().string()))
      .string();
}

void SqliteStore::createTable(const TableDefinition& table,
                              const std::vector<std::string_view>& keys) {
  // The upsert's ON CONFLICT(id) can only work if the insert supplies an id, so a missing one is
  // reported before anything is created.
  if (std::ranges::find(keys, std::string_view("id")) == keys.end()) {
    throw StoreError(StoreErrc::sqlFailed,
                     "the table " + table.table + " needs a key \"id\" in its insert statement");
  }
  if (!isBuiltInSchema(table.schema) && !db_.hasSchema(table.schema)) {
    db_.attach(schemaPath(table.schema), table.schema);
  }
  // IF NOT EXISTS leaves a table that is already there as it is, so columns added to the
  // definition later do not reach it.
  std::string sql = "CREATE TABLE IF NOT EXISTS " + sqlTableName(table.schema, table.table) +
                    " (id " + std::string(sync::sqlTypeName(table.idType)) + " PRIMARY KEY";
  bool hasUpdatedAt = false;
  for (const sync::Column& column : table.columns) {
    sql += ", " + sqlIdentifier(column.name) + " " + std::string(sync::sqlTypeName(column.type));
    hasUpdatedAt = hasUpdatedAt || column.name == updatedAtColumn;
  }
  if (!hasUpdatedAt) sql += ", updated_at REAL";
  db_.execute(sql + ")");
}

std::string SqliteStore::writeSql(const TableDefinition& table,
                                  const std::vector<std::string_view>& keys, bool upsert) {
  // For the keys id and title the upsert reads: INSERT INTO t (id, title, updated_at) VALUES (?,
  // ?, ?) ON CONFLICT(id) DO UPDATE SET title = excluded.title, updated_at = excluded.updated_at.
  // The time is thus the parameter after the last key.
  std::string columns, placeholders, updates;
  for (const std::string_view key : keys) {
    const std::string column = sqlIdentifier(key);
    columns += column + ", ";
    placeholders += "?, ";
    if (key != "id") updates += column + " = excluded." + column + ", ";
  }
  std::string sql = "INSERT INTO " + sqlTableName(table.schema, table.table) + " (" + columns +
                    std::string(updatedAtColumn) + ") VALUES (" + placeholders + "?)";
  if (upsert) {
    sql += " ON CONFLICT(id) DO UPDATE SET " + updates + "updated_at = excluded.updated_at";
  }
  return sql;
}

std::vector<boost::json::object> SqliteStore::rows(std::string_view sql) {
  std::lock_guard lock(mutex_);
  SqliteStatement select(db_.handle(), sql);
  std::vector<boost::json::object> result;
  while (select.step()) result.push_back(select.row());
  return result;
}

SqliteStore::Batch::Batch(SqliteStore& store) : store_(store), outermost_(store.openBatches_ == 0) {
  // The outermost batch takes the write lock at once, so that it never fails half-way for
  // want of upgrading a read lock; inner ones are savepoints that can be undone alone.
  store_.db_.execute(outermost_ ? "BEGIN IMMEDIATE" : "SAVEPOINT batch");
  // Counted only once the statement has succeeded: if it throws, no destructor runs to count back
  // down.
  ++store_.openBatches_;
}

void SqliteStore::Batch::commit() {
  store_.db_.execute(outermost_ ? "COMMIT" : "RELEASE batch");
  // Set after the statement, so that a COMMIT that throws leaves the destructor to roll back.
  done_ = true;
  --store_.openBatches_;
}

SqliteStore::Batch::~Batch() {
  if (done_) return;
  --store_.openBatches_;
  try {
    // ROLLBACK TO undoes the savepoint's changes but keeps it open, hence the RELEASE. Savepoints
    // share one name and SQLite picks the newest, so batches must end in the reverse order of
    // their opening.
    store_.db_.execute(outermost_ ? "ROLLBACK" : "ROLLBACK TO batch; RELEASE batch");
  } catch (const StoreError&) {
    // SQLite has already rolled the transaction back (a full disk, an I/O error): nothing is
    // left to undo.
  }
}

}  // namespace ombrix::hostkit
