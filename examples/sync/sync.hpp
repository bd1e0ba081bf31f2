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
#include <stdexcept>
#include <string>
#include <vector>

#include "ombrix/hostkit/http/http_client.hpp"
#include "ombrix/hostkit/log/field_tally.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"
#include "sync/responses.hpp"

namespace Sync {

struct SyncOptions {
  std::optional<std::filesystem::path> input;
  std::optional<std::string> url;        // the first page of a backend's responses
  ombrix::hostkit::HttpHeaders headers;  // sent with every page request
  std::filesystem::path database = "sync.sqlite";
  std::filesystem::path defaults = "sync.defaults";
  std::filesystem::path log = "sync-log.jsonl";
  std::filesystem::path report = "sync-report.html";
  std::optional<std::size_t> generate;  // synthesise this many responses
  std::uint64_t seed = 2026;
  bool keepMissing = false;  // keep the rows of responses that the input no longer has
};

// An output path the sync cannot use (a directory, not writable, the database, the input or
// another output): found before anything is read or stored.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TableRows {
  std::string table;
  std::size_t written = 0;   // rows this sync inserted or updated
  std::int64_t inTable = 0;  // rows the table holds afterwards
  std::int64_t removed = 0;  // rows removed: their responses are no longer in the input
};

struct SyncSummary {
  std::size_t responses = 0;
  std::size_t pages = 0;     // fetched from --url
  bool notModified = false;  // --url answered 304: nothing stored or erased
  std::vector<TableRows> tables;
  std::size_t warnings = 0;
  std::vector<std::string> firstWarnings;     // "<title>: <first line of its detail>"
  ombrix::hostkit::FieldTally missingFields;  // of the entries the report shows
  std::size_t errors = 0;
  std::uint64_t droppedLogEntries = 0;   // logged but not kept in memory
  std::uint64_t loggedEntries = 0;       // all that were logged
  std::uint64_t reportEntries = 0;       // those the report page shows (the kept ones)
  std::uint64_t logFileLostEntries = 0;  // logged but not in the log file
  // The outputs written after the rows were stored that failed, each "<what> <path>: <why>".
  std::vector<std::string> failedOutputs;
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
// Creates the tables and upserts every response in one transaction: all tables or none. The
// tables then mirror the input: a row whose response it lacks is removed, unless `keepMissing`.
std::vector<TableRows> storeResponses(ombrix::hostkit::SqliteStore& store,
                                      const std::vector<Response>& responses,
                                      bool keepMissing = false);

// Runs the whole sync. Throws OutputError for an unusable output path, InputError for bad
// input and HttpError for a page that cannot be fetched, all before anything is stored, and
// StoreError when the database cannot be written (nothing of the sync is stored then). The rows are
// stored before the defaults, the log file and the report page are finished: what of those fails is
// listed in failedOutputs, not thrown. `progress` is the terminal's stream for a progress line, or
// null for none.
SyncSummary runSync(const SyncOptions& options, std::ostream* progress);

// The command line: parses the options, runs the sync and prints its summary on `out`, or a
// message on `err`. Returns the exit status: 0 done, 1 failed (nothing stored), 2 bad usage,
// bad input or a bad output path, 3 the rows stored but an output not written.
int runSyncCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   std::ostream* progress);

}  // namespace Sync
