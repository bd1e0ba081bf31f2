#pragma once
// The sync job: responses decoded, logged, checked and stored, the time of the sync recorded,
// a notification posted, the log exported and its report page written.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/hostkit/sqlite_store.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"
#include "sync/responses.hpp"

namespace Sync {

struct SyncOptions {
  std::optional<std::filesystem::path> input;
  std::filesystem::path database = "sync.sqlite";
  std::filesystem::path defaults = "sync.defaults";
  std::filesystem::path log = "sync-log.jsonl";
  std::filesystem::path report = "sync-report.html";
  std::optional<std::size_t> generate;  // synthesise this many responses
  std::uint64_t seed = 2026;
};

struct TableRows {
  std::string table;
  std::size_t written = 0;   // rows this sync inserted or updated
  std::int64_t inTable = 0;  // rows the table holds afterwards
};

struct SyncSummary {
  std::size_t responses = 0;
  std::vector<TableRows> tables;
  std::size_t warnings = 0;
  std::vector<std::string> firstWarnings;  // "<title>: <first line of its detail>"
  std::size_t errors = 0;
  std::uint64_t droppedLogEntries = 0;
  std::string notification;  // what the observer of the sync's notification saw
  // Time per stage and in all.
  std::chrono::duration<double> decode{}, log{}, check{}, store{}, exportLog{}, total{};
};

// The stages of a sync after decoding. `done` hears how many responses are through.
using ProgressCallback = std::function<void(std::size_t done)>;
// logAPIResponse for every response.
void logResponses(ombrix::DTODataSourceLogging& logger, const std::vector<Response>& responses,
                  const ProgressCallback& done = {});
// logEmptyFieldsInResponse for every response, its root naming the response ("ArticleDTO[a-1]").
void checkResponses(ombrix::DTODataSourceLogging& logger, const std::vector<Response>& responses,
                    const ProgressCallback& done = {});
// Creates the tables and upserts every response in one transaction: all tables or none.
std::vector<TableRows> storeResponses(ombrix::hostkit::SqliteStore& store,
                                      const std::vector<Response>& responses);

// Runs the whole sync. Throws InputError for bad input before anything is stored, StoreError
// when the database cannot be written (nothing of the sync is stored then), and
// std::system_error when a log or defaults file cannot be written. `progress` is the
// terminal's stream for a progress line, or null for none.
SyncSummary runSync(const SyncOptions& options, std::ostream* progress);

// The command line: parses the options, runs the sync and prints its summary on `out`, or a
// message on `err`. Returns the exit status: 0 done, 1 failed, 2 bad usage or bad input.
int runSyncCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   std::ostream* progress);

}  // namespace Sync
