// The insert path of a keyed record: the statement from deriveSqlAndKeys(), against building
// the same text with std::ostringstream; and 100,000 records inserted into SQLite in one
// transaction by binding their asDictionary() values in key order (the host kit's binder of
// dictionary values), against a hand-written loop that binds the struct's members directly to
// the same prepared statement (the floor). store_insert_bench measures the store itself, which
// binds straight from the description.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "../tests/storage/storage_records.hpp"
#include "../tests/support/temporary_directory.hpp"
#include "ombrix/hostkit/store/record_columns.hpp"
#include "ombrix/hostkit/store/sqlite_database.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/hostkit/store/statement_parameters.hpp"
#include "ombrix/storage/as_dictionary.hpp"
#include "ombrix/storage/insert_statement.hpp"
#include "support/ratio.hpp"

namespace {

using HostApp::UserProfile;

void BM_DeriveSqlAndKeys(benchmark::State& state) {
  for (auto _ : state) {
    const auto statement = ombrix::deriveSqlAndKeys<UserProfile>();
    benchmark::DoNotOptimize(statement.sql.data());
    benchmark::DoNotOptimize(statement.keys.data());
  }
}
BENCHMARK(BM_DeriveSqlAndKeys);

// The same statement and key list, built on every call as straightforward code would.
void BM_OstringstreamSqlAndKeys(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<UserProfile::CodingKeys> keys;
    for (const auto key : ombrix::allCases<UserProfile::CodingKeys>()) {
      if (ombrix::stringValue(key) != "updated_at") keys.push_back(key);
    }
    std::ostringstream sql;
    sql << "INSERT INTO " << ombrix::tableName<UserProfile>() << " (";
    for (std::size_t i = 0; i < keys.size(); ++i)
      sql << (i == 0 ? "" : ", ") << ombrix::stringValue(keys[i]);
    sql << ") VALUES (";
    for (std::size_t i = 0; i < keys.size(); ++i) sql << (i == 0 ? "?" : ", ?");
    sql << ")";
    std::string text = sql.str();
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(keys);
  }
}
BENCHMARK(BM_OstringstreamSqlAndKeys);

std::vector<UserProfile> profiles(std::size_t count) {
  std::vector<UserProfile> result;
  result.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double seconds = 6.5e8 + static_cast<double>(i);
    result.push_back({static_cast<std::int64_t>(i + 1), "User Ärger #" + std::to_string(i),
                      ombrix::dateFromSecondsSinceReferenceDate(seconds + 60),
                      ombrix::dateFromSecondsSinceReferenceDate(seconds)});
  }
  return result;
}

using ombrix::hostkit::SqliteDatabase;
using ombrix::hostkit::SqliteStatement;

// Times one transaction of `count` inserts into a fresh table (made by the host kit's store);
// `insertAll` does the inserts through its own connection.
template <class InsertAll>
void runInsertTransactions(benchmark::State& state, InsertAll insertAll) {
  const auto records = profiles(static_cast<std::size_t>(state.range(0)));
  const ombrix::testing::TemporaryFile file;
  ombrix::hostkit::SqliteStore store(file.path());
  SqliteDatabase db(file.path());
  for (auto _ : state) {
    state.PauseTiming();
    (void)store.rows("DROP TABLE IF EXISTS user_profiles");
    store.createTable<UserProfile>();
    state.ResumeTiming();
    db.execute("BEGIN");
    insertAll(db, records);
    db.execute("COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SqliteInsertThroughDictionary(benchmark::State& state) {
  runInsertTransactions(state, [](SqliteDatabase& db, const std::vector<UserProfile>& records) {
    SqliteStatement statement(db.handle(), ombrix::deriveSqlAndKeys<UserProfile>().sql);
    ombrix::hostkit::StatementParameters columns{statement};
    const auto keys = ombrix::deriveSqlAndKeys<UserProfile>().keys;
    for (const UserProfile& record : records) {
      const boost::json::object values = ombrix::asDictionary(record);
      for (std::size_t i = 0; i < keys.size(); ++i) {
        const int parameter = static_cast<int>(i + 1);
        const std::string_view key = ombrix::stringValue(keys[i]);
        if (const boost::json::value* value = values.if_contains(key)) {
          ombrix::hostkit::bindJSONColumn(columns, parameter, *value, key, true);
        } else {
          columns.null(parameter);
        }
      }
      statement.step();
      statement.reset();
    }
  });
}
BENCHMARK(BM_SqliteInsertThroughDictionary)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_SqliteInsertHandwritten(benchmark::State& state) {
  runInsertTransactions(state, [](SqliteDatabase& db, const std::vector<UserProfile>& records) {
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db.handle(),
                       "INSERT INTO user_profiles (id, display_name, created_at) VALUES (?, ?, ?)",
                       -1, &insert, nullptr);
    for (const UserProfile& record : records) {
      sqlite3_bind_int64(insert, 1, record.id);
      sqlite3_bind_text64(insert, 2, record.displayName.data(), record.displayName.size(),
                          SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_double(insert, 3, ombrix::secondsSinceReferenceDate(record.createdAt));
      if (sqlite3_step(insert) != SQLITE_DONE) {
        throw std::runtime_error(sqlite3_errmsg(db.handle()));
      }
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  });
}
BENCHMARK(BM_SqliteInsertHandwritten)->Arg(100'000)->Unit(benchmark::kMillisecond);

OMBRIX_BENCH_RATIO("derive_sql_vs_ostringstream", "BM_DeriveSqlAndKeys",
                   "BM_OstringstreamSqlAndKeys");
OMBRIX_BENCH_RATIO("sqlite_insert_vs_handwritten", "BM_SqliteInsertThroughDictionary/100000",
                   "BM_SqliteInsertHandwritten/100000");

}  // namespace
