#pragma once
// Keyed records kept in a local SQLite database: tables made from their coding keys, rows
// written through the library's INSERT statements, and read back as records.
//
//   ombrix::hostkit::SqliteStore store("app.db");       // WAL, busy timeout, foreign keys on
//   store.createTable<HostApp::UserProfile>();          // idempotent
//   store.upsert(profiles);                             // one transaction, all or nothing
//   std::vector<HostApp::UserProfile> back = store.all<HostApp::UserProfile>();
//   std::optional<HostApp::UserProfile> one = store.find<HostApp::UserProfile>(42);
//
// Tables. A type's table is tableName<T>(): the column "id" (idColumnType) as primary key,
// then allExceptId<T::CodingKeys>(), plus an updated_at REAL column when the keys have none.
// A schema-qualified name ("sales.orders") lives in the schema's own database file, attached
// on first use next to the main file: "dir/app.db" gets "dir/app.sales.db" (an in-memory main
// database gets an in-memory schema). Identifiers SQLite would not take as they stand (a keyword
// such as `order`, a character outside letters, digits and '_') are quoted; ordinary names are
// written as they are.
//
// Writes. The statement is deriveSqlAndKeys<T>()'s, with the column updated_at added: the store
// sets it on every write to the time of the write (seconds since 2001-01-01T00:00:00Z, as
// every date is stored), whatever the record's updatedAt holds. upsert() adds
// ON CONFLICT(id) DO UPDATE of every other column. A batch is all or nothing: any failure
// rolls all of it back and throws StoreError naming the record's id and the column. Batches
// inside transaction() commit together.
//
// Values are bound, never spliced; see record_columns.hpp for what each member becomes, and
// record_rows.hpp for the way back.
//
// Thread safety: every member may be called from any thread; calls are serialised by the
// store's own lock (one SQLite connection). A transaction() holds it until it ends.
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
#include <utility>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include "ombrix/contracts/column.hpp"
#include "ombrix/export.hpp"
#include "ombrix/hostkit/record_columns.hpp"
#include "ombrix/hostkit/record_rows.hpp"
#include "ombrix/hostkit/sqlite_database.hpp"
#include "ombrix/hostkit/statement_parameters.hpp"
#include "ombrix/hostkit/store_error.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/storage/insert_statement.hpp"
#include "ombrix/storage/keyed_database_storable.hpp"
#include "ombrix/storage/table_names.hpp"
#include "ombrix/storage/table_schema_iterable.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::hostkit {

template <class Records>
using RecordOf = std::remove_cvref_t<std::ranges::range_reference_t<Records>>;

struct StoreOptions {
  SqliteOptions sqlite;
  // The time written to updated_at; the system clock when empty.
  std::function<Date()> now;
};

// What the store needs to know of a table, independent of the record type.
struct TableDefinition {
  std::string schema;  // "" for the main database
  std::string table;
  sync::ColumnType idType;
  std::vector<sync::Column> columns;  // allExceptId
};

class OMBRIX_HOSTKIT_API SqliteStore {
 public:
  explicit SqliteStore(std::string path, StoreOptions options = {});

  template <KeyedDatabaseStorable T>
  void createTable() {
    std::lock_guard lock(mutex_);
    createTable(tableDefinition<T>(), insertColumns<T>());
  }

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

  // Runs `writes` in one transaction: every batch it writes commits together, or, when it
  // throws, none does (the exception passes through).
  template <std::invocable Writes>
  void transaction(Writes&& writes) {
    std::lock_guard lock(mutex_);
    Batch batch(*this);
    std::forward<Writes>(writes)();
    batch.commit();
  }

  // Every row of T's table, in the order of insertion.
  template <KeyedDatabaseStorable T>
  [[nodiscard]] std::vector<T> all() {
    std::lock_guard lock(mutex_);
    SqliteStatement select(db_.handle(),
                           "SELECT * FROM " + qualifiedTable<T>() + " ORDER BY rowid");
    std::vector<T> records;
    while (select.step()) records.push_back(rowAsRecord<T>(select));
    return records;
  }

  // The row whose id is `id`, if any.
  template <KeyedDatabaseStorable T>
  [[nodiscard]] std::optional<T> find(const std::remove_cvref_t<decltype(T::id)>& id) {
    std::lock_guard lock(mutex_);
    SqliteStatement select(db_.handle(), "SELECT * FROM " + qualifiedTable<T>() + " WHERE id = ?");
    StatementParameters sink{select};
    writeColumnValue(id, sink, 1, "id");
    if (!select.step()) return std::nullopt;
    return rowAsRecord<T>(select);
  }

  // The rows of T's table as SQLite holds them, in the order of insertion.
  template <KeyedDatabaseStorable T>
  [[nodiscard]] std::vector<boost::json::object> rows() {
    return rows("SELECT * FROM " + qualifiedTable<T>() + " ORDER BY rowid");
  }
  // The rows of any query without parameters.
  [[nodiscard]] std::vector<boost::json::object> rows(std::string_view sql);

  template <KeyedDatabaseStorable T>
  [[nodiscard]] std::int64_t count() {
    return rows("SELECT count(*) AS n FROM " + qualifiedTable<T>()).front().at("n").as_int64();
  }

  // The statement a batch of T runs (deriveSqlAndKeys<T>()'s with updated_at added).
  template <KeyedDatabaseStorable T>
  [[nodiscard]] static std::string writeStatement(bool upsert) {
    const TableDefinition table = tableDefinition<T>();
    return writeSql(table, insertColumns<T>(), upsert);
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

  template <KeyedDatabaseStorable T>
  static TableDefinition tableDefinition() {
    const std::string_view name = tableName<T>();
    const std::size_t dot = name.find('.');
    using Keys = typename T::CodingKeys;
    return {dot == std::string_view::npos ? std::string() : std::string(name.substr(0, dot)),
            std::string(dot == std::string_view::npos ? name : name.substr(dot + 1)),
            idColumnTypeOf<Keys>(), allExceptId<Keys>()};
  }

  template <KeyedDatabaseStorable T>
  static std::vector<std::string_view> insertColumns() {
    std::vector<std::string_view> columns;
    for (const auto key : deriveSqlAndKeys<T>().keys) columns.push_back(stringValue(key));
    return columns;
  }

  template <KeyedDatabaseStorable T>
  static std::string qualifiedTable() {
    const TableDefinition table = tableDefinition<T>();
    return sqlTableName(table.schema, table.table);
  }

  template <class Record>
  static std::string recordId(const Record& record) {
    if constexpr (std::is_convertible_v<decltype(record.id), std::string_view>) {
      return std::string(record.id);
    } else {
      try {
        return json::encode(record.id);
      } catch (const std::exception&) {
        return "(an id that cannot be written)";
      }
    }
  }

  template <KeyedDatabaseStorable T, class Records>
  void write(Records& records, bool upsert) {
    std::lock_guard lock(mutex_);
    SqliteStatement& statement = cachedStatement<T>(upsert);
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
        throw error.forRecord(recordId(record), {});
      }
    }
    batch.commit();
  }

  template <KeyedDatabaseStorable T>
  SqliteStatement& cachedStatement(bool upsert) {
    static char insertTag, upsertTag;  // one address per type and kind (not const: never merged)
    std::unique_ptr<SqliteStatement>& cached = statements_[upsert ? &upsertTag : &insertTag];
    if (!cached)
      cached = std::make_unique<SqliteStatement>(db_.handle(), writeStatement<T>(upsert));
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

  void createTable(const TableDefinition& table, const std::vector<std::string_view>& keys);
  static std::string writeSql(const TableDefinition& table,
                              const std::vector<std::string_view>& keys, bool upsert);

  std::recursive_mutex mutex_;
  SqliteDatabase db_;
  std::function<Date()> now_;
  std::unordered_map<const void*, std::unique_ptr<SqliteStatement>> statements_;
  std::vector<std::string> boundTexts_;  // KeepingParameters' texts, bound until the next row
  int openBatches_ = 0;
};

}  // namespace ombrix::hostkit
