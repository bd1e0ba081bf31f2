#pragma once
// Keyed records kept in a local SQLite database: tables made from their coding keys and kept
// in step with the record as it changes, rows written through the library's INSERT
// statements, and read back as records.
//
//   ombrix::hostkit::SqliteStore store("app.db");       // WAL, busy timeout, foreign keys on
//   store.createTable<HostApp::UserProfile>();          // makes or migrates the table
//   store.upsert(profiles);                             // one transaction, all or nothing
//   std::vector<HostApp::UserProfile> back = store.all<HostApp::UserProfile>();
//   std::optional<HostApp::UserProfile> one = store.find<HostApp::UserProfile>(42);
//   store.eraseAllExcept<HostApp::UserProfile>(idsTheBackendListed);
//
// Tables. A type's table is tableName<T>() with the columns of store_table.hpp, keyed by the
// column of primaryKeyOf<T>(). A schema-qualified name ("sales.orders") lives in the schema's own
// database file, attached on the first operation on such a type (once per store) next to the
// main file: "dir/app.db" gets "dir/app.sales.db" (an in-memory main database gets an
// in-memory schema). A schema name is letters, digits and '_' (StoreError invalidName
// otherwise). Identifiers SQLite would not take as they stand (a keyword such as `order`, a
// character outside letters, digits and '_') are quoted; values are always bound.
//
// The catalog. Each database file keeps, in its table ombrix_tables, one row per table the
// store made: table_name, record_type (the owner's qualified type name), columns (JSON: every
// column of the table with its declared type, as after the last createTable) and version
// (1 when made, one more for every createTable that added columns). A table is its owner's
// only: an operation of another record type on it is refused (StoreError tableMismatch naming
// both types). `sqlite3 app.db "SELECT * FROM ombrix_tables"` shows it.
//
// Migrations. createTable<T>() on an existing table adds the columns of new keys (NULL in the
// rows there) in one transaction; the column of a removed key stays, with its data, and writes
// leave it alone; a key whose column type changed, or another key column, is refused naming
// the table, the column and both types, and nothing changes. What cannot be automatic is an
// explicit step (store_migration.hpp): migrate() runs each once, in order.
//
// Writes. The statement is deriveSqlAndKeys<T>()'s, with the column updated_at added: the store
// sets it on every write to the time of the write (seconds since 2001-01-01T00:00:00Z, as
// every date is stored), whatever the record's updatedAt holds. upsert() adds
// ON CONFLICT(<key column>) DO UPDATE of every other column. A batch is all or nothing: any
// failure rolls all of it back and throws StoreError naming the table, the record's id and the
// column. Batches inside transaction() commit together.
//
// Reads come in primary-key order unless an order is asked for (integers ascending, texts by
// their bytes), each row read into the record straight from its columns (record_rows.hpp).
//
// Two connections (two processes) may write one database: a write waits up to the busy timeout
// for the other's lock, then throws StoreError busy naming the table.
//
// Values are bound, never spliced; see record_columns.hpp for what each member becomes, and
// record_rows.hpp for the way back.
//
// Thread safety: every member may be called from any thread; calls are serialised by the
// store's own lock (one SQLite connection). A transaction() holds it until it ends.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/json/object.hpp>

#include "ombrix/export.hpp"
#include "ombrix/hostkit/store/record_columns.hpp"
#include "ombrix/hostkit/store/record_rows.hpp"
#include "ombrix/hostkit/store/sqlite_database.hpp"
#include "ombrix/hostkit/store/statement_parameters.hpp"
#include "ombrix/hostkit/store/store_error.hpp"
#include "ombrix/hostkit/store/store_migration.hpp"
#include "ombrix/hostkit/store/store_query.hpp"
#include "ombrix/hostkit/store/store_table.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/storage/insert_statement.hpp"
#include "ombrix/storage/keyed_database_storable.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::hostkit {

template <class Records>
using RecordOf = std::remove_cvref_t<std::ranges::range_reference_t<Records>>;

// The value that identifies a T's row: what primaryKeyValueOf gives.
template <KeyedDatabaseStorable T>
using PrimaryKeyOf = std::remove_cvref_t<decltype(primaryKeyValueOf(std::declval<const T&>()))>;

struct StoreOptions {
  SqliteOptions sqlite;
  // The time written to updated_at; the system clock when empty.
  std::function<Date()> now;
};

class OMBRIX_HOSTKIT_API SqliteStore {
 public:
  explicit SqliteStore(std::string path, StoreOptions options = {});

  // Makes T's table, or brings an existing one up to T's keys (see Migrations above).
  template <KeyedDatabaseStorable T>
  void createTable() {
    std::lock_guard lock(mutex_);
    const TableDefinition& table = ready<T>();
    onTable(table, [&] { createTable(table); });
  }

  // An index on `column` of T's table, for where() and orders on it; idempotent.
  template <KeyedDatabaseStorable T>
  void createIndex(StoreColumn<T> column) {
    std::lock_guard lock(mutex_);
    const TableDefinition& table = ready<T>();
    onTable(table, [&] { createIndex(table, column.name()); });
  }

  // Runs every step not run before on this database, in order, each in its own transaction;
  // a step that throws is rolled back and throws StoreError migrationFailed naming it (the
  // later steps do not run).
  void migrate(const std::vector<MigrationStep>& steps);

  // For a migration step: T's table was made for the record type `formerType` (a qualified
  // name) and, when `formerTable` is given, under that name in T's schema; it becomes T's,
  // renamed to T's table name.
  template <KeyedDatabaseStorable T>
  void renameRecordType(std::string_view formerType, std::string_view formerTable = {}) {
    std::lock_guard lock(mutex_);
    const TableDefinition& table = tableDefinition<T>();
    onTable(table, [&] { renameRecordType(table, formerType, formerTable); });
  }

  // Runs statements without parameters (for migration steps).
  void execute(std::string_view sql);

  // Inserts every record; a record whose id is already stored fails the batch.
  template <std::ranges::input_range Records, class T = RecordOf<Records>>
    requires KeyedDatabaseStorable<T>
  void insert(Records&& records) {
    write<T>(records, false);
  }
  // Inserts every record, or updates every column of the stored row with its id.
  template <std::ranges::input_range Records, class T = RecordOf<Records>>
    requires KeyedDatabaseStorable<T>
  void upsert(Records&& records) {
    write<T>(records, true);
  }
  template <KeyedDatabaseStorable T>
  void insert(const T& record) {
    insert(std::span<const T>(&record, 1));
  }
  template <KeyedDatabaseStorable T>
  void upsert(const T& record) {
    upsert(std::span<const T>(&record, 1));
  }

  // Removes the rows with these ids (ids not stored are no error), in one transaction; gives
  // how many were removed.
  template <KeyedDatabaseStorable T, std::ranges::input_range Ids>
  std::int64_t erase(Ids&& ids) {
    std::lock_guard lock(mutex_);
    const TableDefinition& table = ready<T>();
    return onTable(table, [&] {
      SqliteStatement remove(db_.handle(), eraseSql(table));
      Batch batch(*this);
      std::int64_t removed = 0;
      for (const auto& id : ids) {
        bindKey<T>(remove, 1, id);
        remove.step();
        remove.reset();
        removed += db_.changes();
      }
      batch.commit();
      return removed;
    });
  }

  // Removes every row whose id is not among `ids`, in one transaction: the table then mirrors
  // a full listing of the backend (an empty `ids` removes every row). Gives how many were
  // removed.
  template <KeyedDatabaseStorable T, std::ranges::input_range Ids>
  std::int64_t eraseAllExcept(Ids&& ids) {
    std::lock_guard lock(mutex_);
    const TableDefinition& table = ready<T>();
    return onTable(table, [&] {
      Batch batch(*this);
      SqliteStatement keep = keptIds();
      for (const auto& id : ids) {
        bindKey<T>(keep, 1, id);
        keep.step();
        keep.reset();
      }
      const std::int64_t removed = eraseUnkept(table);
      batch.commit();
      return removed;
    });
  }

  // Runs `writes` in one transaction: every batch it writes commits together, or, when it
  // throws, none does (the exception passes through).
  template <std::invocable Writes>
  void transaction(Writes&& writes) {
    std::lock_guard lock(mutex_);
    Batch batch(*this);
    std::forward<Writes>(writes)();
    batch.commit();
  }

  // The rows of T's table in the order `options` asks for (primary-key order by default), a
  // page of them when it gives a limit or an offset.
  template <KeyedDatabaseStorable T>
  [[nodiscard]] std::vector<T> all(const ReadOptions<T>& options = {}) {
    return select<T>(
        "", [](SqliteStatement&) { return 1; }, options);
  }

  // The rows whose `column` holds `value` (an absent optional matches NULL).
  template <KeyedDatabaseStorable T, json::Encodable V>
  [[nodiscard]] std::vector<T> where(StoreColumn<T> column, const V& value,
                                     const ReadOptions<T>& options = {}) {
    return select<T>(
        " WHERE " + sqlIdentifier(column.name()) + " IS ?",
        [&](SqliteStatement& statement) {
          StatementParameters parameters{statement};
          writeColumnValue(value, parameters, 1, column.name());
          return 2;
        },
        options);
  }

  // The rows whose `column` lies within `range` ("changed since": where<T>(storeUpdatedAt,
  // since(lastSync))); a date compares as its seconds, a number as its value.
  template <KeyedDatabaseStorable T, json::Encodable V>
  [[nodiscard]] std::vector<T> where(StoreColumn<T> column, const Range<V>& range,
                                     const ReadOptions<T>& options = {}) {
    const std::string name = sqlIdentifier(column.name());
    std::string condition = " WHERE 1";
    if (range.from) condition += " AND " + name + " >= ?";
    if (range.before) condition += " AND " + name + " < ?";
    return select<T>(
        condition,
        [&](SqliteStatement& statement) {
          StatementParameters parameters{statement};
          int parameter = 1;
          for (const std::optional<V>* end : {&range.from, &range.before}) {
            if (*end) writeColumnValue(**end, parameters, parameter++, column.name());
          }
          return parameter;
        },
        options);
  }

  // The row whose id is `id`, if any.
  template <KeyedDatabaseStorable T>
  [[nodiscard]] std::optional<T> find(const PrimaryKeyOf<T>& id) {
    std::lock_guard lock(mutex_);
    const TableDefinition& table = ready<T>();
    return onTable(table, [&]() -> std::optional<T> {
      static char tag;  // one address per type (not const: never merged)
      SqliteStatement& select = cachedStatement(&tag, [&] { return findSql<T>(table); });
      bindKey<T>(select, 1, id);
      const Resetting resetting{select};
      if (!select.step()) return std::nullopt;
      std::optional<T> record(std::in_place);
      readRow(select, *record);
      return record;
    });
  }

  template <KeyedDatabaseStorable T>
  [[nodiscard]] std::int64_t count() {
    std::lock_guard lock(mutex_);
    const TableDefinition& table = ready<T>();
    return onTable(table, [&] { return count(table); });
  }

  // The rows of T's table as SQLite holds them, in primary-key order.
  template <KeyedDatabaseStorable T>
  [[nodiscard]] std::vector<boost::json::object> rows() {
    std::lock_guard lock(mutex_);
    const TableDefinition& table = ready<T>();
    return onTable(table, [&] {
      return rows("SELECT * FROM " + table.sqlName() + " ORDER BY " +
                  sqlIdentifier(table.primaryKey));
    });
  }
  // The rows of any query without parameters.
  [[nodiscard]] std::vector<boost::json::object> rows(std::string_view sql);

  // The statement a batch of T runs (deriveSqlAndKeys<T>()'s with updated_at added).
  template <KeyedDatabaseStorable T>
  [[nodiscard]] static std::string writeStatement(bool upsert) {
    return writeSql(tableDefinition<T>(), insertColumns<T>(), upsert);
  }

  // The file that holds `schema` (see Tables above).
  [[nodiscard]] std::string schemaPath(std::string_view schema) const;
  [[nodiscard]] const std::string& path() const noexcept { return db_.path(); }

 private:
  // A savepoint: released by commit(), rolled back when destroyed before (also on a throw).
  class Batch {
   public:
    explicit Batch(SqliteStore& store);
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    ~Batch();
    void commit();

   private:
    SqliteStore& store_;
    bool outermost_;
    bool done_ = false;
  };

  // Resets a cached statement when a read of it ends, so that it holds no read lock.
  struct Resetting {
    SqliteStatement& statement;
    ~Resetting() { statement.reset(); }
  };

  // T's table, with its schema attached and its owner checked once per store.
  template <KeyedDatabaseStorable T>
  const TableDefinition& ready() {
    const TableDefinition& table = tableDefinition<T>();
    if (!prepared_.contains(&table)) {
      onTable(table, [&] { prepare(table); });
      prepared_.insert(&table);
    }
    return table;
  }

  // Runs `work`, with the table named in the StoreError it throws.
  template <class Work>
  static decltype(auto) onTable(const TableDefinition& table, Work&& work) {
    try {
      return std::forward<Work>(work)();
    } catch (const StoreError& error) {
      throw error.inTable(table.displayName());
    }
  }

  template <KeyedDatabaseStorable T>
  static std::vector<std::string_view> insertColumns() {
    std::vector<std::string_view> columns;
    for (const auto key : deriveSqlAndKeys<T>().keys) columns.push_back(stringValue(key));
    return columns;
  }

  template <KeyedDatabaseStorable T>
  static std::string findSql(const TableDefinition& table) {
    return "SELECT " + selectList(recordColumns<T>()) + " FROM " + table.sqlName() + " WHERE " +
           sqlIdentifier(table.primaryKey) + " = ?";
  }

  // Binds the id `id` of a T's row, as its column holds it.
  template <KeyedDatabaseStorable T, class Id>
  static void bindKey(SqliteStatement& statement, int parameter, const Id& id) {
    StatementParameters parameters{statement};
    const PrimaryKeyOf<T>& key = id;
    writeColumnValue(key, parameters, parameter, tableDefinition<T>().primaryKey);
  }

  template <class Key>
  static std::string idText(const Key& key) {
    if constexpr (std::is_convertible_v<const Key&, std::string_view>) {
      return std::string(std::string_view(key));
    } else {
      try {
        return json::encode(key);
      } catch (const std::exception&) {
        return "(an id that cannot be written)";
      }
    }
  }

  // Reads the current row into `record`, a failure naming the row's id.
  template <KeyedDatabaseStorable T>
  static void readRow(const SqliteStatement& row, T& record) {
    try {
      readRecord(row, record);
    } catch (const StoreError& error) {
      throw error.forRecord(rowId(row, primaryKeyIndex<T>()), {});
    }
  }

  // Where the key column is among recordColumns<T>(), -1 when no member is coded under it.
  template <KeyedDatabaseStorable T>
  static int primaryKeyIndex() {
    static const int index = [] {
      const auto& columns = recordColumns<T>();
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == tableDefinition<T>().primaryKey) return static_cast<int>(i);
      }
      return -1;
    }();
    return index;
  }

  // The rows of T's table that `condition` (bound by `bindCondition`, which gives the next
  // parameter) selects, in the order and page `options` asks for.
  template <KeyedDatabaseStorable T, class BindCondition>
  std::vector<T> select(const std::string& condition, BindCondition bindCondition,
                        const ReadOptions<T>& options) {
    std::lock_guard lock(mutex_);
    const TableDefinition& table = ready<T>();
    return onTable(table, [&] {
      SqliteStatement select(
          db_.handle(), selectSql(table, selectList(recordColumns<T>()), condition,
                                  options.orderBy ? options.orderBy->name() : std::string_view(),
                                  options.descending));
      const int parameter = bindCondition(select);
      bindPage(select, parameter, options.limit, options.offset);
      std::vector<T> records;
      while (select.step()) readRow(select, records.emplace_back());
      return records;
    });
  }

  template <KeyedDatabaseStorable T, class Records>
  void write(Records& records, bool upsert) {
    std::lock_guard lock(mutex_);
    const TableDefinition& table = ready<T>();
    onTable(table, [&] {
      static char insertTag, upsertTag;  // one address per type and kind (never merged)
      SqliteStatement& statement = cachedStatement(upsert ? &upsertTag : &insertTag,
                                                   [&] { return writeStatement<T>(upsert); });
      const int updatedAtParameter = static_cast<int>(deriveSqlAndKeys<T>().keys.size()) + 1;
      const double now = secondsSinceReferenceDate(now_());
      KeepingParameters sink{{statement}, boundTexts_};
      Batch batch(*this);
      for (const T& record : records) {
        try {
          writeRecordColumns(record, sink);
          statement.bindReal(updatedAtParameter, now);
          statement.step();
          statement.reset();
        } catch (const StoreError& error) {
          statement.reset();
          throw error.forRecord(idText(primaryKeyValueOf(record)), {});
        }
      }
      batch.commit();
    });
  }

  template <class MakeSql>
  SqliteStatement& cachedStatement(const void* tag, MakeSql makeSql) {
    std::unique_ptr<SqliteStatement>& cached = statements_[tag];
    if (!cached) cached = std::make_unique<SqliteStatement>(db_.handle(), makeSql());
    return *cached;
  }

  // The statement's parameters, with the encoded texts of a row kept in `texts` (one string
  // per parameter, replaced when the next row binds that parameter) rather than copied by
  // SQLite.
  struct KeepingParameters : StatementParameters {
    std::vector<std::string>& texts;

    void ownedText(int parameter, std::string&& value) {
      const auto slot = static_cast<std::size_t>(parameter);
      if (texts.size() <= slot) texts.resize(slot + 1);
      texts[slot] = std::move(value);
      statement.bindText(parameter, texts[slot]);
    }
  };

  void prepare(const TableDefinition& table);
  void attachSchema(const TableDefinition& table);
  void createTable(const TableDefinition& table);
  // Rewrites the Base64 texts of the table's Data columns as their bytes.
  void convertDataToBlobs(const TableDefinition& table);
  void createIndex(const TableDefinition& table, std::string_view column);
  void renameRecordType(const TableDefinition& table, std::string_view formerType,
                        std::string_view formerTable);
  std::int64_t count(const TableDefinition& table);
  // The temporary table of ids that eraseAllExcept keeps, emptied, and its insert statement.
  SqliteStatement keptIds();
  std::int64_t eraseUnkept(const TableDefinition& table);
  // Forgets what was checked and prepared, after a migration step changed the schema.
  void forgetPrepared();

  static std::string writeSql(const TableDefinition& table,
                              const std::vector<std::string_view>& keys, bool upsert);
  static std::string eraseSql(const TableDefinition& table);
  static std::string selectList(const std::vector<std::string_view>& columns);
  static std::string selectSql(const TableDefinition& table, const std::string& columns,
                               const std::string& condition, std::string_view orderBy,
                               bool descending);
  static void bindPage(SqliteStatement& statement, int parameter, std::optional<std::int64_t> limit,
                       std::int64_t offset);
  static std::string rowId(const SqliteStatement& row, int column);

  std::recursive_mutex mutex_;
  SqliteDatabase db_;
  std::function<Date()> now_;
  std::unordered_map<const void*, std::unique_ptr<SqliteStatement>> statements_;
  std::unordered_set<const TableDefinition*> prepared_;
  std::vector<std::string> boundTexts_;  // KeepingParameters' texts, bound until the next row
  int openBatches_ = 0;
};

}  // namespace ombrix::hostkit
