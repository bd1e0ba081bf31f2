// The host kit's store writing 100,000 records in one transaction (its statement, every value
// bound straight from the record's description, updated_at set), against a hand-written loop
// that binds the struct's members to the same statement through the sqlite3 C API (the floor).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/storage/storage_records.hpp"
#include "../tests/support/temporary_directory.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "support/ratio.hpp"

namespace {

using HostApp::UserProfile;
using ombrix::hostkit::SqliteStore;

// Makes predictable records: for i = 0 the id is 1, createdAt is 650,000,000.5 seconds and
// updatedAt is 60 seconds later. The added half means no time is a whole number of seconds.
std::vector<UserProfile> profiles(std::size_t count) {
  std::vector<UserProfile> result;
  result.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double seconds = 6.5e8 + static_cast<double>(i) + 0.5;
    result.push_back({static_cast<std::int64_t>(i + 1), "User Ärger #" + std::to_string(i),
                      ombrix::dateFromSecondsSinceReferenceDate(seconds + 60),
                      ombrix::dateFromSecondsSinceReferenceDate(seconds)});
  }
  return result;
}

// Times one transaction of `count` records written into a fresh table by `writeAll`.
template <class WriteAll>
void runTransactions(benchmark::State& state, WriteAll writeAll) {
  const auto records = profiles(static_cast<std::size_t>(state.range(0)));
  // Declared before the store, so the store is destroyed before the file object.
  const ombrix::testing::TemporaryFile file;
  SqliteStore store(file.path());
  for (auto _ : state) {
    // Dropping and creating the table is not timed; each pass starts with an empty table, so rows
    // do not pile up from pass to pass.
    state.PauseTiming();
    (void)store.rows("DROP TABLE IF EXISTS user_profiles");
    store.createTable<UserProfile>();
    state.ResumeTiming();
    writeAll(store, records);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StoreInsert(benchmark::State& state) {
  runTransactions(state, [](SqliteStore& store, const std::vector<UserProfile>& records) {
    store.insert(records);
  });
}
BENCHMARK(BM_StoreInsert)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_HandwrittenInsert(benchmark::State& state) {
  runTransactions(state, [](SqliteStore& store, const std::vector<UserProfile>& records) {
    sqlite3* db = nullptr;
    // A second connection to the store's file. Opening it, preparing the statement and closing it
    // all fall within the timed part.
    sqlite3_open(store.path().c_str(), &db);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO user_profiles (id, display_name, created_at, updated_at) "
                       "VALUES (?, ?, ?, ?)",
                       -1, &insert, nullptr);
    // Read once, so the rows of one pass share the same updated_at; the records' own updatedAt is
    // not used.
    const double now = ombrix::secondsSinceReferenceDate(std::chrono::system_clock::now());
    // Takes the write lock at once and puts the inserts in one transaction; otherwise each insert
    // would commit by itself.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const UserProfile& record : records) {
      sqlite3_bind_int64(insert, 1, record.id);
      // SQLITE_STATIC makes SQLite use the string's bytes without copying them, so records must
      // stay alive and unchanged while they are bound.
      sqlite3_bind_text64(insert, 2, record.displayName.data(), record.displayName.size(),
                          SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_double(insert, 3, ombrix::secondsSinceReferenceDate(record.createdAt));
      sqlite3_bind_double(insert, 4, now);
      if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
      // A statement that has been stepped must be reset before new values can be bound. The old
      // bindings survive the reset, but the next round replaces all four.
      sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Comes before closing, since sqlite3_close refuses a connection that still has open
    // statements.
    sqlite3_finalize(insert);
    sqlite3_close(db);
  });
}
BENCHMARK(BM_HandwrittenInsert)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The suffix is the Arg value, which the library adds to the benchmark's name; change both
// together.
OMBRIX_BENCH_RATIO("store_insert_vs_handwritten", "BM_StoreInsert/100000",
                   "BM_HandwrittenInsert/100000");

}  // namespace
