// The insert path of a keyed record: the statement from deriveSqlAndKeys(), against building
// the same text with std::ostringstream; and 100,000 records inserted into SQLite in one
// transaction by binding their asDictionary() values in key order, against a hand-written
// loop that binds the struct's members directly to the same prepared statement (the floor).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/support/temporary_directory.hpp"
#include "host_sqlite/database.hpp"
#include "../tests/storage/storage_records.hpp"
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
    for (std::size_t i = 0; i < keys.size(); ++i) sql << (i == 0 ? "" : ", ") << ombrix::stringValue(keys[i]);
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

// Times one transaction of `count` inserts into a fresh table; `insertAll` does the inserts.
template <class InsertAll>
void runInsertTransactions(benchmark::State& state, InsertAll insertAll) {
  const auto records = profiles(static_cast<std::size_t>(state.range(0)));
  const ombrix::testing::TemporaryFile file;
  host_sqlite::Database db(file.path());
  for (auto _ : state) {
    state.PauseTiming();
    db.execute("DROP TABLE IF EXISTS user_profiles");
    host_sqlite::createTable<UserProfile>(db);
    state.ResumeTiming();
    db.execute("BEGIN");
    insertAll(db, records);
    db.execute("COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SqliteInsertThroughDictionary(benchmark::State& state) {
  runInsertTransactions(state, [](host_sqlite::Database& db, const std::vector<UserProfile>& records) {
    host_sqlite::Inserter<UserProfile> inserter(db);
    for (const UserProfile& record : records) inserter.insert(record);
  });
}
BENCHMARK(BM_SqliteInsertThroughDictionary)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_SqliteInsertHandwritten(benchmark::State& state) {
  runInsertTransactions(state, [](host_sqlite::Database& db, const std::vector<UserProfile>& records) {
    host_sqlite::Statement statement(
        db.handle(), "INSERT INTO user_profiles (id, display_name, created_at) VALUES (?, ?, ?)");
    sqlite3_stmt* insert = statement.handle();
    for (const UserProfile& record : records) {
      sqlite3_bind_int64(insert, 1, record.id);
      sqlite3_bind_text64(insert, 2, record.displayName.data(), record.displayName.size(),
                          SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_double(insert, 3, ombrix::secondsSinceReferenceDate(record.createdAt));
      statement.step();
      statement.reset();
    }
  });
}
BENCHMARK(BM_SqliteInsertHandwritten)->Arg(100'000)->Unit(benchmark::kMillisecond);

OMBRIX_BENCH_RATIO("derive_sql_vs_ostringstream", "BM_DeriveSqlAndKeys", "BM_OstringstreamSqlAndKeys");
OMBRIX_BENCH_RATIO("sqlite_insert_vs_handwritten", "BM_SqliteInsertThroughDictionary/100000",
                   "BM_SqliteInsertHandwritten/100000");

}  // namespace
