/*
 * Keeps tables for record types and notes in a catalog table, one in each schema, which record
 * type owns a table, what columns it has and its version. A table's schema must be attached first,
 * which prepare does along with a check of the owner; createTable then makes the table or adds
 * missing columns, and writes the catalog row in the same Batch. Migrations and renames also run
 * in batches, and afterwards the store drops what it had cached. The rest builds SQL text, binds
 * pages and reads rows for the callers.
 */
#include "ombrix/hostkit/store/sqlite_store.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include "ombrix/json/decode.hpp"
#include "ombrix/json/decoder_error.hpp"

namespace ombrix::hostkit {

namespace {

bool isInMemory(const std::string& path) { return path.empty() || path == ":memory:"; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // The casts matter: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// SQLite ignores case in schema names, so MAIN is the main database too and must not be attached
// as a file.
bool isBuiltInSchema(std::string_view schema) {
  return schema.empty() || equalsIgnoringCase(schema, "main") || equalsIgnoringCase(schema, "temp");
}

std::string schemaPrefix(std::string_view schema) {
  return schema.empty() ? std::string() : sqlIdentifier(schema) + ".";
}

// Declared types are kept as they were typed in CREATE TABLE; a column declared as text must
// compare like one declared as TEXT.
std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// A column as the table has it.
struct ExistingColumn {
  std::string name;
  std::string type;  // the declared type, in upper case
  bool primaryKey;
};

// A table that does not exist gives no rows rather than an error, and createTable takes the empty
// list to mean just that.
std::vector<ExistingColumn> existingColumns(sqlite3* db, const TableDefinition& table) {
  SqliteStatement info(db, "SELECT name, type, pk FROM pragma_table_info(?, ?)");
  info.bindText(1, table.table);
  info.bindText(2, table.schema.empty() ? std::string_view("main") : table.schema);
  std::vector<ExistingColumn> columns;
  while (info.step()) {
    columns.push_back(
        {std::string(info.columnText(0)), upper(info.columnText(1)), info.columnInteger(2) == 1});
  }
  return columns;
}

// The catalog's form of the columns, such as [{"name":"id","type":"TEXT"}], in the table's own
// order.
std::string catalogColumns(const std::vector<ExistingColumn>& columns) {
  boost::json::array list;
  for (const ExistingColumn& column : columns) {
    list.push_back(boost::json::object{{"name", column.name}, {"type", column.type}});
  }
  return boost::json::serialize(list);
}

// The catalog's row for a table.
struct CatalogEntry {
  std::string recordType;
  // Starts at 1 and goes up by one when createTable adds columns to a catalogued table or
  // renameRecordType changes its row.
  std::int64_t version;
};

constexpr std::string_view catalogTable = "ombrix_tables";

std::optional<CatalogEntry> catalogEntry(sqlite3* db, std::string_view schema,
                                         std::string_view table) {
  // The catalog's existence is checked first because preparing a SELECT on a missing table throws.
  // A schema without a catalog and a table without a row both give nullopt.
  SqliteStatement exists(db, "SELECT 1 FROM " + schemaPrefix(schema) +
                                 "sqlite_master WHERE type = 'table' AND name = ?");
  exists.bindText(1, catalogTable);
  if (!exists.step()) return std::nullopt;
  SqliteStatement entry(db, "SELECT record_type, version FROM " + schemaPrefix(schema) +
                                std::string(catalogTable) + " WHERE table_name = ?");
  entry.bindText(1, table);
  if (!entry.step()) return std::nullopt;
  return CatalogEntry{std::string(entry.columnText(0)), entry.columnInteger(1)};
}

[[noreturn]] void raiseOwned(const TableDefinition& table, std::string_view owner) {
  throw StoreError(StoreErrc::tableMismatch, "the table belongs to the record type " +
                                                 std::string(owner) + "; the record type " +
                                                 table.recordType + " cannot use it");
}

}  // namespace

std::string TableDefinition::sqlName() const { return sqlTableName(schema, table); }

// Meant for people to read; nothing is quoted, so SQL needs sqlName instead.
std::string TableDefinition::displayName() const {
  return schema.empty() ? table : schema + "." + table;
}

SqliteStore::SqliteStore(std::string path, StoreOptions options)
    : db_(std::move(path), options.sqlite), now_(std::move(options.now)) {
  if (!now_) now_ = [] { return std::chrono::system_clock::now(); };
}

// The schema name goes in as it is, because attachSchema lets only plain words get this far. With
// the main file data/app.db, the schema logs gives data/app.logs.db.
std::string SqliteStore::schemaPath(std::string_view schema) const {
  if (isInMemory(db_.path())) return ":memory:";
  const std::filesystem::path main(db_.path());
  return (main.parent_path() /
          (main.stem().string() + "." + std::string(schema) + main.extension().string()))
      .string();
}

void SqliteStore::attachSchema(const TableDefinition& table) {
  if (isBuiltInSchema(table.schema)) return;
  // A schema name is its own file's name piece and an attached database's name: plain words
  // only, so that no two names share a file and none reaches outside the directory.
  if (!isWordName(table.schema)) {
    throw StoreError(StoreErrc::invalidName,
                     "the schema name \"" + table.schema +
                         "\" is not a plain name (letters, digits and '_', not starting with a "
                         "digit)");
  }
  // SQLite refuses to attach a second database under a name in use, hence the question first.
  if (!db_.hasSchema(table.schema)) db_.attach(schemaPath(table.schema), table.schema);
}

// Changes no table: a table without a catalog row passes, whether it is new or older than the
// catalog, and is left to createTable.
void SqliteStore::prepare(const TableDefinition& table) {
  attachSchema(table);
  const std::optional<CatalogEntry> entry = catalogEntry(db_.handle(), table.schema, table.table);
  if (entry && entry->recordType != table.recordType) raiseOwned(table, entry->recordType);
}

void SqliteStore::createTable(const TableDefinition& table) {
  // The batch covers the catalog, the table and its data together, so an exception at any point
  // below undoes them all. The schema must be attached by now, since attaching switches to WAL,
  // which SQLite refuses inside a transaction.
  Batch batch(*this);
  const std::string prefix = schemaPrefix(table.schema);
  db_.execute("CREATE TABLE IF NOT EXISTS " + prefix + std::string(catalogTable) +
              " (table_name TEXT PRIMARY KEY NOT NULL, record_type TEXT NOT NULL, columns TEXT "
              "NOT NULL, version INTEGER NOT NULL)");
  const std::optional<CatalogEntry> entry = catalogEntry(db_.handle(), table.schema, table.table);
  // Checked under the batch's write lock, so no other connection can claim the table between here
  // and the catalog row written below.
  if (entry && entry->recordType != table.recordType) raiseOwned(table, entry->recordType);
  std::vector<ExistingColumn> existing = existingColumns(db_.handle(), table);
  // A table without a row enters the catalog at version 1, even if columns are added to it now.
  std::int64_t version = entry ? entry->version : 1;
  if (existing.empty()) {
    std::string sql = "CREATE TABLE " + table.sqlName() + " (";
    for (const sync::Column& column : table.columns) {
      if (&column != &table.columns.front()) sql += ", ";
      sql += sqlIdentifier(column.name) + " " + std::string(sync::sqlTypeName(column.type));
      // NOT NULL is spelled out because SQLite otherwise allows NULL in a primary key that is not
      // an INTEGER one.
      if (column.name == table.primaryKey) sql += " PRIMARY KEY NOT NULL";
    }
    db_.execute(sql + ")");
  } else {
    // Every difference is found before anything changes.
    std::vector<const sync::Column*> added;
    for (const sync::Column& column : table.columns) {
      // SQLite compares column names without case, so Title in the table serves title in the
      // record type. Columns that the record type does not declare are left alone.
      const auto found = std::ranges::find_if(existing, [&](const ExistingColumn& have) {
        return equalsIgnoringCase(have.name, column.name);
      });
      const std::string_view type = sync::sqlTypeName(column.type);
      if (found == existing.end()) {
        added.push_back(&column);
      } else if (found->type != type) {
        throw StoreError(StoreErrc::tableMismatch,
                         "the column has the type " + found->type + ", the record type " +
                             table.recordType + " needs " + std::string(type) +
                             "; change it with an explicit migration step",
                         {}, column.name);
      }
    }
    // This also ensures that the key is never among the added columns, which matters because ALTER
    // TABLE cannot add a primary key.
    const auto key = std::ranges::find_if(existing, &ExistingColumn::primaryKey);
    if (key == existing.end() || !equalsIgnoringCase(key->name, table.primaryKey)) {
      throw StoreError(
          StoreErrc::tableMismatch,
          "the table's key column is " + (key == existing.end() ? std::string("none") : key->name) +
              ", the record type " + table.recordType + " declares " + table.primaryKey);
    }
    // Rows already in the table hold NULL in the new columns.
    for (const sync::Column* column : added) {
      db_.execute("ALTER TABLE " + table.sqlName() + " ADD COLUMN " + sqlIdentifier(column->name) +
                  " " + std::string(sync::sqlTypeName(column->type)));
    }
    // One step however many columns were added: three new columns at version 4 give version 5.
    if (!added.empty() && entry) ++version;
    // A table from before the catalog holds Data as Base64 text.
    if (!entry) convertDataToBlobs(table);
  }
  // Read again so that the catalog describes the table as it now stands, including the added
  // columns and those the record type does not declare.
  existing = existingColumns(db_.handle(), table);
  SqliteStatement record(db_.handle(), "INSERT OR REPLACE INTO " + prefix +
                                           std::string(catalogTable) +
                                           " (table_name, record_type, columns, version) VALUES "
                                           "(?, ?, ?, ?)");
  record.bindText(1, table.table);
  record.bindText(2, table.recordType);
  // A named variable, because bindText keeps only a pointer: a temporary would be gone before the
  // statement runs.
  const std::string columns = catalogColumns(existing);
  record.bindText(3, columns);
  record.bindInteger(4, version);
  record.step();
  batch.commit();
}

// Rewrites Base64 texts as blobs, column by column. Only values whose stored type is text are
// selected, so NULLs and existing blobs stay as they are. One text that does not decode throws,
// and createTable's batch then undoes the rows already converted.
void SqliteStore::convertDataToBlobs(const TableDefinition& table) {
  for (const std::string& column : table.dataColumns) {
    const std::string name = sqlIdentifier(column);
    // The rows are gathered before any is updated, so that the table does not change under the
    // SELECT that is reading it.
    std::vector<std::pair<std::int64_t, Data>> converted;
    SqliteStatement texts(db_.handle(), "SELECT rowid, " + name + " FROM " + table.sqlName() +
                                            " WHERE typeof(" + name + ") = 'text'");
    while (texts.step()) {
      try {
        converted.emplace_back(
            texts.columnInteger(0),
            json::decode<Data>(boost::json::value(boost::json::string(texts.columnText(1)))));
      } catch (const json::DecoderError& error) {
        throw StoreError(StoreErrc::invalidRow,
                         "a stored text is not the Base64 of bytes: " + error.reason(),
                         std::to_string(texts.columnInteger(0)), column);
      }
    }
    SqliteStatement update(db_.handle(),
                           "UPDATE " + table.sqlName() + " SET " + name + " = ? WHERE rowid = ?");
    for (const auto& [rowid, bytes] : converted) {
      update.bindBlobCopy(1, bytes.bytes());
      update.bindInteger(2, rowid);
      update.step();
      // Without the reset, binding the next row's values would fail.
      update.reset();
    }
  }
}

// The table event and the column day give the index event_by_day. In CREATE INDEX the schema goes
// before the index name, and SQLite accepts no schema on the table after ON.
void SqliteStore::createIndex(const TableDefinition& table, std::string_view column) {
  db_.execute("CREATE INDEX IF NOT EXISTS " +
              sqlTableName(table.schema, table.table + "_by_" + std::string(column)) + " ON " +
              sqlIdentifier(table.table) + " (" + sqlIdentifier(column) + ")");
}

void SqliteStore::migrate(const std::vector<MigrationStep>& steps) {
  std::lock_guard lock(mutex_);
  for (const MigrationStep& step : steps) {
    // The whole list is checked before a step runs. The name is the only mark of a step having
    // been applied, so a duplicate would be skipped as already done; a count other than 1 finds
    // it.
    if (step.name.empty() || !step.run ||
        std::ranges::count(steps, step.name, &MigrationStep::name) != 1) {
      throw StoreError(StoreErrc::migrationFailed,
                       "every migration step needs a name of its own and something to run (\"" +
                           step.name + "\")");
    }
  }
  db_.execute(
      "CREATE TABLE IF NOT EXISTS ombrix_migrations (name TEXT PRIMARY KEY NOT NULL, "
      "applied_at REAL NOT NULL)");
  for (const MigrationStep& step : steps) {
    // Each step has a batch of its own: if the third of five fails, only its changes are undone,
    // and the first two stay applied and recorded.
    Batch batch(*this);
    // Asked inside the batch, whose write lock keeps another connection from applying the same
    // step between the question and the record.
    SqliteStatement done(db_.handle(), "SELECT 1 FROM ombrix_migrations WHERE name = ?");
    done.bindText(1, step.name);
    if (done.step()) {
      batch.commit();
      continue;
    }
    done.reset();
    try {
      step.run(*this);
    } catch (const std::exception& error) {
      // The rollback follows when the batch is destroyed, and it may take away tables or columns
      // that the cached state relies on.
      forgetPrepared();
      throw StoreError(
          StoreErrc::migrationFailed,
          "the migration step \"" + step.name + "\" failed and was rolled back: " + error.what());
    }
    // A step that succeeds may have altered tables too, so the cache is dropped in this case as
    // well.
    forgetPrepared();
    // Written in the step's own batch, so that the changes and the note of them are kept or lost
    // together.
    SqliteStatement record(db_.handle(),
                           "INSERT INTO ombrix_migrations (name, applied_at) VALUES (?, ?)");
    record.bindText(1, step.name);
    record.bindReal(2, secondsSinceReferenceDate(now_()));
    record.step();
    batch.commit();
  }
}

void SqliteStore::renameRecordType(const TableDefinition& table, std::string_view formerType,
                                   std::string_view formerTable) {
  // Done before the batch opens, because attaching sets WAL mode, which cannot be done inside a
  // transaction.
  attachSchema(table);
  // An empty formerTable means that only the record type was renamed and the table keeps its name.
  const std::string former(formerTable.empty() ? std::string_view(table.table) : formerTable);
  Batch batch(*this);
  const std::optional<CatalogEntry> entry = catalogEntry(db_.handle(), table.schema, former);
  // A missing catalog row counts as a mismatch as well, so a table is never taken over without a
  // recorded former owner.
  if (!entry || entry->recordType != formerType) {
    throw StoreError(StoreErrc::tableMismatch,
                     "the table " + former + " is not the record type " + std::string(formerType) +
                         "'s" + (entry ? " (it belongs to " + entry->recordType + ")" : ""));
  }
  const std::string prefix = schemaPrefix(table.schema);
  if (former != table.table) {
    // The new name has no schema, since RENAME TO keeps the table in the database it is in.
    db_.execute("ALTER TABLE " + sqlTableName(table.schema, former) + " RENAME TO " +
                sqlIdentifier(table.table));
  }
  // The catalog row is changed in place and its version raised, so the recorded columns carry over
  // to the new names.
  SqliteStatement update(db_.handle(), "UPDATE " + prefix + std::string(catalogTable) +
                                           " SET table_name = ?, record_type = ?, version = "
                                           "version + 1 WHERE table_name = ?");
  update.bindText(1, table.table);
  update.bindText(2, table.recordType);
  update.bindText(3, former);
  update.step();
  batch.commit();
  // Comes after the commit, so that a rename that fails leaves the cached state as it was.
  forgetPrepared();
}

void SqliteStore::forgetPrepared() {
  prepared_.clear();
  statements_.clear();
}

// Takes the lock itself, as rows does; count, keptIds and eraseUnkept do not, and leave the
// locking to their caller.
void SqliteStore::execute(std::string_view sql) {
  std::lock_guard lock(mutex_);
  db_.execute(sql);
}

std::int64_t SqliteStore::count(const TableDefinition& table) {
  SqliteStatement count(db_.handle(), "SELECT count(*) FROM " + table.sqlName());
  // An aggregate without GROUP BY gives exactly one row, even for an empty table, so the result
  // needs no check.
  count.step();
  return count.columnInteger(0);
}

// First of three steps: call this, run the returned statement once for each id to keep, then call
// eraseUnkept. The temporary table is private to the connection and emptied first, in case an
// earlier run stopped half-way. Its id has no declared type, so integers and texts are stored as
// bound, and an id given twice is ignored.
SqliteStatement SqliteStore::keptIds() {
  db_.execute(
      "CREATE TEMP TABLE IF NOT EXISTS ombrix_kept_ids (id PRIMARY KEY); DELETE FROM "
      "temp.ombrix_kept_ids");
  return SqliteStatement(db_.handle(), "INSERT OR IGNORE INTO temp.ombrix_kept_ids VALUES (?)");
}

std::int64_t SqliteStore::eraseUnkept(const TableDefinition& table) {
  // With no ids kept, the condition holds for each row and the whole table is emptied.
  db_.execute("DELETE FROM " + table.sqlName() + " WHERE " + sqlIdentifier(table.primaryKey) +
              " NOT IN (SELECT id FROM temp.ombrix_kept_ids)");
  // Read before the next DELETE, which would replace the count with its own.
  const std::int64_t removed = db_.changes();
  db_.execute("DELETE FROM temp.ombrix_kept_ids");
  return removed;
}

std::string SqliteStore::eraseSql(const TableDefinition& table) {
  return "DELETE FROM " + table.sqlName() + " WHERE " + sqlIdentifier(table.primaryKey) + " = ?";
}

std::string SqliteStore::selectList(const std::vector<std::string_view>& columns) {
  std::string list;
  for (const std::string_view column : columns) {
    if (!list.empty()) list += ", ";
    list += sqlIdentifier(column);
  }
  return list;
}

// The condition is put straight after the table name, so it must bring its own leading space and
// WHERE, or be empty. Its parameters come before those of LIMIT and OFFSET, which bindPage fills.
std::string SqliteStore::selectSql(const TableDefinition& table, const std::string& columns,
                                   const std::string& condition, std::string_view orderBy,
                                   bool descending) {
  const std::string direction = descending ? " DESC" : "";
  std::string order = " ORDER BY ";
  // The key comes last in the order to settle ties; without it, rows with equal values could
  // appear on two pages or on none. Ordering by day, descending, with the key id gives ORDER BY
  // day DESC, id DESC.
  if (!orderBy.empty() && orderBy != table.primaryKey) {
    order += sqlIdentifier(orderBy) + direction + ", ";
  }
  order += sqlIdentifier(table.primaryKey) + direction;
  return "SELECT " + columns + " FROM " + table.sqlName() + condition + order + " LIMIT ? OFFSET ?";
}

// The parameter is the position of LIMIT, with OFFSET right after it: after a condition with two
// parameters it is 3, and the offset goes to 4.
void SqliteStore::bindPage(SqliteStatement& statement, int parameter,
                           std::optional<std::int64_t> limit, std::int64_t offset) {
  // SQLite reads a negative limit as no limit at all, so one from a caller is refused rather than
  // returning the whole table. A limit of 0 is valid and gives an empty page.
  if ((limit && *limit < 0) || offset < 0) {
    throw StoreError(StoreErrc::invalidValue, "a page's limit and offset are never negative");
  }
  statement.bindInteger(parameter, limit.value_or(-1));  // -1: no limit
  statement.bindInteger(parameter + 1, offset);
}

// A text id is returned bare, without the quotes that JSON would add, and the integer 42 gives
// "42". A negative column stands for a row without an id and gives an empty string.
std::string SqliteStore::rowId(const SqliteStatement& row, int column) {
  if (column < 0) return {};
  if (row.columnType(column) == SqliteType::text) return std::string(row.columnText(column));
  return boost::json::serialize(row.columnValue(column));
}

// Parameters follow the order of keys, with the update time last: three keys make it parameter 4.
// Without upsert, a row whose key is already present makes the statement fail.
std::string SqliteStore::writeSql(const TableDefinition& table,
                                  const std::vector<std::string_view>& keys, bool upsert) {
  std::string columns, placeholders, updates;
  for (const std::string_view key : keys) {
    const std::string column = sqlIdentifier(key);
    columns += column + ", ";
    placeholders += "?, ";
    // The key column is what the conflict was found on, so it already has the right value and is
    // left out of the update.
    if (key != table.primaryKey) updates += column + " = excluded." + column + ", ";
  }
  std::string sql = "INSERT INTO " + table.sqlName() + " (" + columns +
                    std::string(updatedAtColumnName) + ") VALUES (" + placeholders + "?)";
  if (upsert) {
    sql += " ON CONFLICT(" + sqlIdentifier(table.primaryKey) + ") DO UPDATE SET " + updates +
           "updated_at = excluded.updated_at";
  }
  return sql;
}

std::vector<boost::json::object> SqliteStore::rows(std::string_view sql) {
  // Held until the rows have been copied out, since the connection is opened without a mutex of
  // its own.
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
  // Raised only after the statement has worked, because a constructor that throws is not followed
  // by the destructor that lowers it.
  ++store_.openBatches_;
}

void SqliteStore::Batch::commit() {
  store_.db_.execute(outermost_ ? "COMMIT" : "RELEASE batch");
  // Stays false if the statement above throws, so the destructor still rolls back and lowers the
  // count.
  done_ = true;
  --store_.openBatches_;
}

SqliteStore::Batch::~Batch() {
  if (done_) return;
  // Lowered before the rollback, so the count is right even if the rollback throws and the next
  // batch is again the outermost.
  --store_.openBatches_;
  try {
    // An inner batch needs both statements: ROLLBACK TO undoes its changes but leaves the
    // savepoint open, and RELEASE removes it. As the savepoints share a name and the newest is
    // meant, inner batches must end before outer ones.
    store_.db_.execute(outermost_ ? "ROLLBACK" : "ROLLBACK TO batch; RELEASE batch");
  } catch (const StoreError&) {
    // SQLite has already rolled the transaction back (a full disk, an I/O error): nothing is
    // left to undo.
  }
}

}  // namespace ombrix::hostkit
