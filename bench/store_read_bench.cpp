// The host kit's store reading 100,000 rows back into records (all<T>(): each member read from
// its column), against a hand-written loop that reads the same columns into the same records
// through the sqlite3 C API (the floor).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../tests/storage/storage_records.hpp"
#include "../tests/support/temporary_directory.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "support/ratio.hpp"

namespace {

using HostApp::UserProfile;
using ombrix::hostkit::SqliteStore;

// A database file with `count` profiles, made once per benchmark.
class StoredProfiles {
 public:
  // Creates the table and fills it once, so the benchmarks time reading alone. Ids run from 1 to
  // count, and updatedAt is passed in empty.
  explicit StoredProfiles(std::size_t count) : store_(file_.path()) {
    std::vector<UserProfile> profiles;
    profiles.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const double seconds = 6.5e8 + static_cast<double>(i) + 0.5;
      profiles.push_back({static_cast<std::int64_t>(i + 1), "User Ärger #" + std::to_string(i),
                          std::nullopt, ombrix::dateFromSecondsSinceReferenceDate(seconds)});
    }
    store_.createTable<UserProfile>();
    store_.insert(profiles);
  }
  SqliteStore& store() { return store_; }

 private:
  // Must stay above store_: members are built in this order, and the store's constructor needs the
  // path. Destruction runs in reverse, so the store goes first.
  ombrix::testing::TemporaryFile file_;
  SqliteStore store_;
};

void BM_StoreReadAll(benchmark::State& state) {
  StoredProfiles stored(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // The vector is built and destroyed in each pass, so freeing the records is timed too, as in
    // the handwritten loop.
    std::vector<UserProfile> profiles = stored.store().all<UserProfile>();
    benchmark::DoNotOptimize(profiles.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreReadAll)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_HandwrittenReadAll(benchmark::State& state) {
  StoredProfiles stored(static_cast<std::size_t>(state.range(0)));
  sqlite3* db = nullptr;
  // This connection is opened once, outside the timing, while the statement is prepared anew in
  // each pass.
  sqlite3_open(stored.store().path().c_str(), &db);
  for (auto _ : state) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id, display_name, updated_at, created_at FROM user_profiles "
                       "ORDER BY id",
                       -1, &select, nullptr);
    std::vector<UserProfile> profiles;
    // The column numbers below follow the SELECT list: 0 is id, 1 display_name, 2 updated_at and 3
    // created_at.
    while (sqlite3_step(select) == SQLITE_ROW) {
      UserProfile& profile = profiles.emplace_back();
      profile.id = sqlite3_column_int64(select, 0);
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
      // The length is asked for after the text, so it counts the UTF-8 bytes: "User Ärger #0" has
      // 13 characters but 14 bytes. assign copies them, because the pointer holds only until the
      // next step.
      profile.displayName.assign(name, static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
      // Reading NULL as a double would give 0.0, a real date, so the type is checked first and
      // updatedAt stays empty.
      if (sqlite3_column_type(select, 2) != SQLITE_NULL) {
        profile.updatedAt =
            ombrix::dateFromSecondsSinceReferenceDate(sqlite3_column_double(select, 2));
      }
      profile.createdAt =
          ombrix::dateFromSecondsSinceReferenceDate(sqlite3_column_double(select, 3));
    }
    // Done in each pass, so no statement is left open when the connection is closed after the
    // loop.
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(profiles.data());
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HandwrittenReadAll)->Arg(100'000)->Unit(benchmark::kMillisecond);

OMBRIX_BENCH_RATIO("store_read_all_vs_handwritten", "BM_StoreReadAll/100000",
                   "BM_HandwrittenReadAll/100000");

}  // namespace
