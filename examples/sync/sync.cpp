/*
 * Runs one sync from the command line's arguments to its exit status. runSyncCommand turns the
 * arguments into SyncOptions and hands them to runSync, which checks the output paths, gathers the
 * responses, logs and checks them, stores them in one transaction and then finishes the defaults,
 * the log file and the report. The stages share one SyncSummary: most write their results into it,
 * the logger's subscriptions count into it, and printSummary reads it at the end. Order carries
 * the guarantees: what fails before the rows are committed is thrown, while a later failure to
 * write an output is collected in failedOutputs and gives its own exit status.
 */
#include "sync/sync.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <ranges>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <variant>

#include "ombrix/hostkit/hostkit.hpp"
#include "ombrix/ombrix.hpp"
#include "sync/fetch_pages.hpp"
#include "sync/responses.hpp"

namespace Sync {

namespace {

using Clock = std::chrono::steady_clock;

// A line on the terminal that says how far a long stage is; nothing when there is no terminal.
class Progress {
 public:
  explicit Progress(std::ostream* out) : out_(out) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Clearing here also covers a stage that throws: the progress line is gone before runSyncCommand
  // prints the error message.
  ~Progress() { clear(); }

  void update(std::string_view stage, std::size_t done, std::size_t total) {
    // Short runs stay silent, and long ones redraw on each full thousand and at the end: a total
    // of 2500 draws at 1000, 2000 and 2500.
    if (out_ == nullptr || total < 1000 || (done % 1000 != 0 && done != total)) return;
    *out_ << "\r\033[K" << stage << " " << done << "/" << total << std::flush;
    shown_ = true;
  }
  void clear() {
    // Writes only if a line was drawn, which also means that out_ is not null, since update
    // returns early on a null stream.
    if (shown_) *out_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream* out_;
  bool shown_ = false;
};

// The result is in seconds, as a double. If the function throws, the exception passes through and
// no time is returned.
template <class Function>
std::chrono::duration<double> timed(Function&& function) {
  const auto start = Clock::now();
  std::forward<Function>(function)();
  return Clock::now() - start;
}

// Each response's DTOs of one type, in the order read.
template <class DTO>
auto only(const std::vector<Response>& responses) {
  // The result is a lazy view over the caller's vector, not a copy, so the vector must outlive it
  // and stay unchanged. Each pass over the view walks all the responses again and skips the other
  // types.
  return responses |
         std::views::filter([](const Response& r) { return std::holds_alternative<DTO>(r); }) |
         std::views::transform([](const Response& r) -> const DTO& { return std::get<DTO>(r); });
}

// Replaces one table's content with the responses of its type. It relies on storeResponses having
// created the table and opened the transaction, so that the upsert and the erase take effect
// together.
template <class DTO>
TableRows storeAll(ombrix::hostkit::SqliteStore& store, const std::vector<Response>& responses,
                   bool keepMissing) {
  auto records = only<DTO>(responses);
  store.upsert(records);
  // The ids to keep come from this input alone, so an input without a single response of this type
  // empties its table unless keepMissing is set.
  const std::int64_t removed =
      keepMissing ? 0 : store.eraseAllExcept<DTO>(records | std::views::transform(&DTO::id));
  // The second value counts responses, not distinct ids: two responses with the same id count as
  // two. The 0 stands in for inTable, which storeRows fills in after the transaction.
  return {std::string(ombrix::tableName<DTO>()),
          static_cast<std::size_t>(std::ranges::distance(records)), 0, removed};
}

// The first line that names a field in an empty-field report.
std::string firstReportLine(std::string_view text) {
  // The search includes the line break before the dash, and start + 1 then skips it: "Root\n-
  // title\n- body" gives "- title". A text without such a line gives its first line, and an empty
  // text gives an empty string.
  const std::size_t start = text.find("\n- ");
  if (start == std::string_view::npos) return std::string(text.substr(0, text.find('\n')));
  const std::string_view line = text.substr(start + 1);
  return std::string(line.substr(0, line.find('\n')));
}

}  // namespace

void logResponses(ombrix::DTODataSourceLogging& logger, const std::vector<Response>& responses,
                  const ProgressCallback& done) {
  for (std::size_t i = 0; i < responses.size(); ++i) {
    std::visit([&](const auto& dto) { logger.logAPIResponse(dto); }, responses[i]);
    // The callback may be empty, as it is by default, and calling an empty std::function would
    // throw. It gets i + 1, so the last call reports the full count.
    if (done) done(i + 1);
  }
}

void checkResponses(ombrix::DTODataSourceLogging& logger, const std::vector<Response>& responses,
                    const ProgressCallback& done) {
  std::string root;  // one buffer for every response's root
  for (std::size_t i = 0; i < responses.size(); ++i) {
    // The root names the response, so that each warning says which one it is about.
    std::visit(
        [&](const auto& dto) {
          using DTO = std::decay_t<decltype(dto)>;
          // assign overwrites the previous response's root but can reuse the buffer's memory, so
          // the loop need not allocate a new string for each response.
          root.assign(ombrix::shortTypeName<DTO>()).append("[").append(dto.id).append("]");
          logger.logEmptyFieldsInResponse(dto, root);
        },
        responses[i]);
    if (done) done(i + 1);
  }
}

std::vector<TableRows> storeResponses(ombrix::hostkit::SqliteStore& store,
                                      const std::vector<Response>& responses, bool keepMissing) {
  // The tables are created before the transaction starts, because storeAll expects them to exist.
  store.createTable<ArticleDTO>();
  store.createTable<ProductDTO>();
  store.createTable<PromotionDTO>();
  std::vector<TableRows> tables;
  store.transaction([&] {
    // A braced list is evaluated from left to right, so the result holds articles, products and
    // promotions in that order. storeRows fills in the row counts by these positions, so a change
    // of order here must be made there too.
    tables = {storeAll<ArticleDTO>(store, responses, keepMissing),
              storeAll<ProductDTO>(store, responses, keepMissing),
              storeAll<PromotionDTO>(store, responses, keepMissing)};
  });
  return tables;
}

namespace {

// Names each output path that a sync would write besides the database (input, when the sync
// writes it, among them) with its option.
struct OutputPath {
  std::string option;
  // Points into the SyncOptions given to outputPaths, so those options must outlive the list and
  // must not change while it is in use.
  const std::filesystem::path* path;
};

std::vector<OutputPath> outputPaths(const SyncOptions& options) {
  std::vector<OutputPath> outputs{
      {"--log", &options.log}, {"--report", &options.report}, {"--defaults", &options.defaults}};
  // The input counts as an output only when generated responses are written to it. When it is
  // merely read, validateOutputs compares the outputs with it instead.
  if (options.generate && options.input) outputs.push_back({"--input", &*options.input});
  return outputs;
}

std::string describe(const OutputPath& output) {
  return output.option + " " + output.path->string();
}

// Whether two paths name one file: the same file already there (hard and symbolic links
// included), or the same place once resolved.
bool samePlace(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  // equivalent needs existing files and reports an error through ec otherwise. That is no answer
  // yet, so the comparison goes on with the resolved paths.
  if (std::filesystem::equivalent(a, b, ec)) return true;
  // Makes paths to files that do not exist yet comparable: "sync.log" and "./sync.log" become the
  // same absolute path, and links in the part that does exist are followed. If that resolution
  // fails, the plain absolute path is used.
  const auto resolved = [](const std::filesystem::path& path) {
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(path, ignored).lexically_normal();
    const auto canonical = std::filesystem::weakly_canonical(absolute, ignored);
    return ignored ? absolute : canonical;
  };
  return resolved(a) == resolved(b);
}

// A file this sync may create or replace: not a directory, and writable (or creatable in its
// directory).
void checkWritable(const OutputPath& output) {
  const std::filesystem::path& path = *output.path;
  std::error_code ec;
  // A missing file is an ordinary case here: its status is neither a directory nor existing, and
  // the checks below then turn to its directory.
  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::is_directory(status))
    throw OutputError(describe(output) + " is a directory");
  const bool exists = std::filesystem::exists(status);
  // A bare name such as "sync-log.jsonl" has an empty parent path, which stands for the current
  // directory.
  const std::filesystem::path directory =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  if (!exists && !std::filesystem::is_directory(directory, ec)) {
    throw OutputError(describe(output) + ": the directory " + directory.string() +
                      " does not exist");
  }
  // An existing file needs write permission itself. A new one needs its directory to allow both
  // writing and searching, since creating a file adds an entry there.
  const bool writable =
      exists ? ::access(path.c_str(), W_OK) == 0 : ::access(directory.c_str(), W_OK | X_OK) == 0;
  if (!writable) {
    throw OutputError(describe(output) + " cannot be written: " + std::strerror(errno));
  }
}

// The database and the files SQLite keeps beside it.
std::vector<std::filesystem::path> databaseFiles(const std::filesystem::path& database) {
  std::vector<std::filesystem::path> files{database};
  // SQLite appends these suffixes to the whole file name, extension included: "sync.sqlite" gives
  // "sync.sqlite-wal". An output with such a name would collide with SQLite's own data.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    files.emplace_back(database.string() + suffix);
  }
  return files;
}

// Every output path is usable and names a file of its own, apart from the database, the input
// and each other; checked before anything is read or written.
void validateOutputs(const SyncOptions& options) {
  const std::vector<OutputPath> outputs = outputPaths(options);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const OutputPath& output = outputs[i];
    for (const auto& file : databaseFiles(options.database)) {
      if (samePlace(*output.path, file)) {
        throw OutputError(describe(output) + " is the database (--db " + options.database.string() +
                          ") or one of its files");
      }
    }
    // With generate set, the input is itself in the list of outputs and would match itself here,
    // so this test is only for an input that is read.
    if (options.input && !options.generate && samePlace(*output.path, *options.input)) {
      throw OutputError(describe(output) + " is the input (--input)");
    }
    // Comparing with the earlier outputs only is enough to meet each pair once: four outputs make
    // six comparisons.
    for (std::size_t j = 0; j < i; ++j) {
      if (samePlace(*output.path, *outputs[j].path)) {
        throw OutputError(describe(output) + " is also " + describe(outputs[j]));
      }
    }
    // Comes after the comparisons, so a path that is both shared and unwritable is reported as
    // shared.
    checkWritable(output);
  }
}

// The responses: decoded from the input file, or generated (and then written to the input
// path and read back, as a later run will read them).
std::vector<Response> readInput(const SyncOptions& options) {
  // value() throws if there is no input. parseOptions makes sure that one of the three sources is
  // given, and runSync does not call this function when it is the URL.
  if (!options.generate) return readResponsesFile(options.input.value());
  std::vector<Response> responses = generateResponses(*options.generate, options.seed);
  if (!options.input) return responses;
  std::ofstream out(*options.input, std::ios::binary | std::ios::trunc);
  out << writeResponses(responses);
  // The stream is still open when the file is read back below, so the flush is what puts the last
  // buffered bytes into the file. A failed open or write leaves the stream in a failed state, so
  // this one test covers those as well.
  if (!out.flush()) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot write " + options.input->string());
  }
  return readResponsesFile(*options.input);
}

ombrix::UserDefaults openDefaults(const std::filesystem::path& path) {
  try {
    return ombrix::UserDefaults(path);
  } catch (const ombrix::UserDefaultsError& error) {
    // Rethrown as an OutputError, so that runSyncCommand reports a bad output path and returns 2
    // rather than the general failure status 1.
    throw OutputError(std::string("--defaults: ") + error.what());
  }
}

// A fresh log file: an earlier run's log is emptied in place (never removed: the path may be a
// link, and is known not to be a directory).
void openLogFile(std::optional<ombrix::hostkit::JSONLinesFileSink>& logFile,
                 const ombrix::DTODataSourceLogging& logger, const std::filesystem::path& path) {
  try {
    std::error_code ec;
    // Only a regular file is cut to zero length. A device or a pipe has no length to set, and
    // trying would make the sync fail.
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::resize_file(path, 0);
    logFile.emplace(logger, path);
  } catch (const std::system_error& error) {
    throw OutputError(std::string("--log: ") + error.what());
  }
}

// Counts the warnings and errors as they are logged, keeping the first few warnings' lines.
class LoggedCounts {
 public:
  // Both subscriptions write into the caller's summary by reference, so the summary must outlive
  // this object. runSync keeps the object as a local until it returns, although nothing reads it
  // by name.
  LoggedCounts(const ombrix::DTODataSourceLogging& logger, SyncSummary& summary)
      : warnings_(logger.loggedWarningsPublisher().sink([&summary](const auto& warnings) {
          for (const auto& warning : warnings) {
            // Only the first five warnings keep a line, while the count below goes on for all of
            // them. printSummary compares the two numbers to decide whether to print "...".
            if (summary.firstWarnings.size() < 5) {
              // A detail of another kind gives null, and the line then consists of the title and
              // an empty text.
              const auto* detail = warning.detail().template as<ombrix::SimpleDetail>();
              summary.firstWarnings.push_back(
                  warning.title() + ": " + firstReportLine(detail != nullptr ? detail->text : ""));
            }
            ++summary.warnings;
          }
        })),
        errors_(logger.loggedErrorsPublisher().sink(
            [&summary](const auto& errors) { summary.errors += errors.size(); })) {}

 private:
  ombrix::Cancellable warnings_;
  ombrix::Cancellable errors_;
};

// The rows of every response in one transaction; a failure is logged before it is thrown.
void storeRows(ombrix::hostkit::SqliteStore& store, ombrix::DTODataSourceLogging& logger,
               const std::vector<Response>& responses, bool keepMissing, SyncSummary& summary) {
  try {
    // Only a successful return assigns the tables, so a failed transaction leaves the summary's
    // list as it was.
    summary.tables = storeResponses(store, responses, keepMissing);
  } catch (const std::exception&) {
    logger.logError(std::current_exception());
    throw;
  }
  // Counted after the commit, so the numbers include rows that were already there and were kept.
  // The indexes follow the order in which storeResponses builds its list.
  summary.tables[0].inTable = store.count<ArticleDTO>();
  summary.tables[1].inTable = store.count<ProductDTO>();
  summary.tables[2].inTable = store.count<PromotionDTO>();
}

// The time of the sync, for the next launch; a failure is returned, saying why.
std::optional<std::string> writeDefaults(ombrix::UserDefaults& defaults, const SyncOptions& options,
                                         std::size_t responses) {
  defaults.set(ombrix::Date(std::chrono::system_clock::now()), "lastSync");
  defaults.set(static_cast<std::int64_t>(responses), "lastSyncResponses");
  // The two values above are set in memory first and reach the file with this single call, whose
  // result decides between success and a failure message.
  if (defaults.synchronize()) return std::nullopt;
  const auto failure = defaults.lastFailure();
  return "defaults " + options.defaults.string() + ": " +
         (failure ? failure->what() : "not written");
}

// Flushes and closes the log file; a failure is returned, saying how many entries it lacks.
std::optional<std::string> closeLogFile(std::optional<ombrix::hostkit::JSONLinesFileSink>& logFile,
                                        const SyncOptions& options, SyncSummary& summary) {
  // The sink must be present when this is called. Its counters are read after the flush, so that
  // they include entries lost in it, and before reset destroys the sink.
  const bool flushed = logFile->flush();
  summary.logFileLostEntries = logFile->lostEntries();
  const std::uint64_t failedWrites = logFile->failedWrites();
  logFile.reset();
  if (flushed && failedWrites == 0 && summary.logFileLostEntries == 0) return std::nullopt;
  return "log " + options.log.string() + ": " + std::to_string(summary.logFileLostEntries) +
         " entries not written (" + std::to_string(failedWrites) + " failed writes)";
}

// The report page of the entries the logger kept (its bounds keep the page's size bounded).
std::optional<std::string> writeReport(const ombrix::hostkit::RecordingDTODataSourceLogger& logger,
                                       const SyncOptions& options, SyncSummary& summary) {
  try {
    const ombrix::hostkit::LogSnapshot snapshot = logger.snapshot();
    summary.reportEntries = snapshot.entryCount();
    // Kept plus dropped entries give all that were logged: 1000 kept and 200 dropped make 1200.
    summary.loggedEntries = summary.reportEntries + snapshot.dropped.total();
    ombrix::hostkit::writeLogReportFile(snapshot, options.report);  // written as it goes
    // Comes after the page is written, so the tally stays empty if the writing fails, while the
    // entry counts above are already set.
    summary.missingFields = ombrix::hostkit::tallyMissingFields(snapshot);
    return std::nullopt;
  } catch (const std::exception& error) {
    return "report " + options.report.string() + ": " + error.what();
  }
}

}  // namespace

SyncSummary runSync(const SyncOptions& options, std::ostream* progressStream) {
  const auto start = Clock::now();
  SyncSummary summary;
  Progress progress(progressStream);
  // Must come before readInput, which overwrites the input path when it writes generated responses
  // there.
  validateOutputs(options);

  // Decoding: every response is read before anything is logged or stored, so that bad input
  // leaves the database as it was.
  std::vector<Response> responses;
  // Fetching from a URL waits until further down, because it needs the defaults for the validators
  // and the logger for its failures.
  if (!options.url) summary.decode = timed([&] { responses = readInput(options); });

  // The outputs are opened before anything is logged: a database that cannot be written or a
  // defaults file that cannot be read fails here.
  ombrix::hostkit::SqliteStore store(options.database.string());
  ombrix::UserDefaults defaults = openDefaults(options.defaults);

  // The recording logger becomes the active logger; its entries stream to the log file.
  auto logger = std::make_shared<ombrix::hostkit::RecordingDTODataSourceLogger>();
  ombrix::InjectedValues::setDtoDataSourceLogger(logger);
  std::optional<ombrix::hostkit::JSONLinesFileSink> logFile;
  openLogFile(logFile, *logger, options.log);
  // Subscribed before the first entry is logged below, so that the counts start from zero entries.
  const LoggedCounts counts(*logger, summary);

  const auto active = ombrix::InjectedValues::dtoDataSourceLogger();
  FetchedPages fetched;
  if (options.url) {
    // Every page arrives and decodes before anything is stored; the log of a failure is
    // finished before it is reported.
    const auto finishLog = [&] {
      (void)closeLogFile(logFile, options, summary);
      (void)writeReport(*logger, options, summary);
    };
    summary.decode = timed([&] {
      try {
        fetched = fetchSyncPages(options, defaults);
        responses = std::move(fetched.responses);
        summary.pages = fetched.pages;
        summary.notModified = fetched.notModified;
      } catch (const ombrix::hostkit::HttpError&) {  // the client logged it where it happened
        finishLog();
        throw;
      } catch (const std::exception&) {
        active->logError(std::current_exception());
        finishLog();
        throw;
      }
    });
  }
  summary.responses = responses.size();
  active->logInfo("Sync started",
                  ombrix::InfoDetail::simple(std::to_string(responses.size()) + " responses"));
  summary.log = timed([&] {
    logResponses(*active, responses,
                 [&](std::size_t done) { progress.update("logging", done, responses.size()); });
  });
  summary.check = timed([&] {
    checkResponses(*active, responses,
                   [&](std::size_t done) { progress.update("checking", done, responses.size()); });
  });
  progress.clear();

  // A 304 leaves the tables as they are: the mirror would erase every row.
  if (!summary.notModified) {
    // A store failure leaves runSync from here, before the validators or the time of the sync are
    // touched.
    summary.store =
        timed([&] { storeRows(store, *active, responses, options.keepMissing, summary); });
  }

  // The rows are stored: from here on a failure is reported with the others, never thrown.
  const auto failed = [&](std::optional<std::string> failure) {
    if (failure) summary.failedOutputs.push_back(std::move(*failure));
  };
  if (!summary.notModified) {
    // The validators are kept only once the rows are stored. If they were kept earlier and the
    // store then failed, the next run could be answered with a 304 and the rows would never
    // arrive.
    if (options.url) keepSyncValidators(defaults, options, fetched.validators);
    // Skipped on a 304 along with the validators, so lastSync keeps the time of the last sync that
    // stored rows.
    failed(writeDefaults(defaults, options, responses.size()));
  }

  // Another part of the application learns that the sync is done.
  ombrix::NotificationCenter center;
  const ombrix::NotificationName syncFinished("SyncFinished");
  // The observer must be subscribed before the post below and held until after it. It writes to
  // the summary by reference.
  ombrix::Cancellable observer =
      center.publisher(syncFinished).sink([&](const ombrix::Notification& n) {
        // Asks for the same type that post is given below, which is why the count is cast to
        // std::int64_t there. If the types differed, the text would show -1.
        const auto* count = n.object.as<std::int64_t>();
        summary.notification =
            "SyncFinished (" + std::to_string(count != nullptr ? *count : -1) + " responses)";
      });
  // Logged before the export stage, so that this last entry is still in both the log file and the
  // report.
  active->logInfo(
      "Sync finished",
      ombrix::InfoDetail::simple(summary.notModified
                                     ? "not modified since the last sync: nothing stored or erased"
                                     : "stored in " + options.database.string()));
  center.post(syncFinished, static_cast<std::int64_t>(responses.size()));

  summary.exportLog = timed([&] {
    // The log file and the report are finished independently: a failure of the first is noted and
    // the second is still written.
    failed(closeLogFile(logFile, options, summary));
    failed(writeReport(*logger, options, summary));
  });
  summary.droppedLogEntries = logger->droppedCounts().total();
  summary.total = Clock::now() - start;
  return summary;
}

namespace {

// The default values and exit statuses in this text repeat those of SyncOptions and
// runSyncCommand, so a change to either must be made here as well.
constexpr std::string_view usage =
    "usage: ombrix_sync [--input FILE | --url URL | --generate N [--input FILE]] [options]\n"
    "\n"
    "Decodes a file of backend responses, or every page of them that a backend serves, logs and\n"
    "checks every one, stores them in a local SQLite database in one transaction, records the\n"
    "time of the sync, exports the log and writes its report page.\n"
    "\n"
    "  --input FILE     the responses to sync (with --generate: where to write them first)\n"
    "  --url URL        the first page of responses to sync: {\"responses\": [...], \"next\": "
    "URL}\n"
    "                   (next absent or null on the last page); a 304 to the validators of the\n"
    "                   last sync of URL (kept in --defaults) stores and erases nothing\n"
    "  --header H       \"Name: value\" sent with every page request (repeatable)\n"
    "  --generate N     synthesise N responses (articles, products, promotions, with gaps)\n"
    "  --seed S         the seed of --generate (default 2026)\n"
    "  --db FILE        the SQLite database (default sync.sqlite)\n"
    "  --defaults FILE  the defaults file that keeps the time of the last sync (sync.defaults)\n"
    "  --log FILE       the log export, JSON Lines (sync-log.jsonl)\n"
    "  --report FILE    the log report page, HTML (sync-report.html)\n"
    "  --keep-missing   keep the rows of responses the input no longer has (by default the\n"
    "                   tables mirror the input)\n"
    "  --help           this text\n"
    "\n"
    "Every output path is checked before anything is read or stored: each must differ from the\n"
    "database, the input and the others, and be a writable file, not a directory.\n"
    "\n"
    "Exit status:\n"
    "  0  done: the rows stored, every output written\n"
    "  1  the sync failed: nothing of it stored\n"
    "  2  bad usage, bad input or an output path that cannot be used: nothing stored or written\n"
    "  3  the rows were stored, but an output (defaults, log or report) was not written whole:\n"
    "     each is named on stderr\n";

// Kept apart from the other errors because runSyncCommand answers this one with the usage text.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class Number>
Number parseNumber(const std::string& option, const std::string& text) {
  Number number{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be a number that fits the type: "12x", an empty text and a value too large
  // are all refused, and so is "-5" for the unsigned types used here.
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw UsageError(option + " needs a number, not \"" + text + "\"");
  }
  return number;
}

// "Name: value" as a header.
std::pair<std::string, std::string> parseHeader(const std::string& text) {
  const std::size_t colon = text.find(':');
  // A colon in first place would mean an empty header name, so it is refused like a missing one.
  if (colon == std::string::npos || colon == 0) {
    throw UsageError("--header needs \"Name: value\", not \"" + text + "\"");
  }
  // Only the first colon splits, so a value may contain more of them. "X:" or "X:   " finds no
  // further character, and min turns npos into the text's length, which makes the value empty.
  const std::size_t value = std::min(text.find_first_not_of(' ', colon + 1), text.size());
  return {text.substr(0, colon), text.substr(value)};
}

SyncOptions parseOptions(const std::vector<std::string>& arguments, bool& help) {
  SyncOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--help" || option == "-h") {
      help = true;
      // Returns at once, so help works without a source and the checks at the end do not run.
      return options;
    }
    if (option == "--keep-missing") {
      options.keepMissing = true;
      continue;
    }
    // The options without a value are dealt with above, so whatever stands last here lacks its
    // value or is unknown, and the message names both cases.
    if (i + 1 == arguments.size()) throw UsageError("unknown option or missing value: " + option);
    const std::string& value = arguments[++i];
    if (option == "--input") {
      options.input = value;
    } else if (option == "--url") {
      options.url = value;
    } else if (option == "--header") {
      // Headers accumulate, whereas repeating one of the other options with a value replaces what
      // it set before.
      options.headers.push_back(parseHeader(value));
    } else if (option == "--db") {
      options.database = value;
    } else if (option == "--defaults") {
      options.defaults = value;
    } else if (option == "--log") {
      options.log = value;
    } else if (option == "--report") {
      options.report = value;
    } else if (option == "--generate") {
      options.generate = parseNumber<std::size_t>(option, value);
    } else if (option == "--seed") {
      options.seed = parseNumber<std::uint64_t>(option, value);
    } else {
      throw UsageError("unknown option: " + option);
    }
  }
  // generate together with input passes, because the input is then the file to write the generated
  // responses to.
  if (options.url && (options.input || options.generate)) {
    throw UsageError("give --url URL or --input FILE, not both");
  }
  if (!options.input && !options.generate && !options.url) {
    throw UsageError("give --input FILE, --url URL or --generate N");
  }
  return options;
}

std::string logFileNote(const SyncSummary& summary) {
  if (summary.logFileLostEntries == 0) return "";
  return " (lacks " + std::to_string(summary.logFileLostEntries) + " of " +
         std::to_string(summary.loggedEntries) + " entries)";
}

// What the page shows: the entries the logger kept, which may be only the newest.
std::string reportNote(const SyncOptions& options, const SyncSummary& summary) {
  // The bracket is left open, and each return below closes it with its own ending.
  const std::string shown = " (shows " + std::to_string(summary.reportEntries) + " of " +
                            std::to_string(summary.loggedEntries) + " log entries";
  if (summary.reportEntries == summary.loggedEntries) return shown + ")";
  // A log file that lost entries cannot be called the whole log, so the reader is not pointed to
  // it.
  if (summary.logFileLostEntries != 0) return shown + ", the newest)";
  return shown + ", the newest; the whole log is " + options.log.string() + ")";
}

void printSummary(std::ostream& out, const SyncOptions& options, const SyncSummary& summary) {
  // Turns seconds into milliseconds with one decimal: 0.0123 becomes "12.3 ms". The separate
  // stream keeps the fixed format and precision from sticking to out.
  const auto ms = [](std::chrono::duration<double> d) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << d.count() * 1000 << " ms";
    return text.str();
  };
  out << "responses read: " << summary.responses << " (";
  if (options.url) {
    out << summary.pages << (summary.pages == 1 ? " page" : " pages") << " from "
        << shownUrl(options) << ")\n";
  } else {
    out << (options.input ? options.input->string() : "generated") << ")\n";
  }
  if (summary.notModified)
    out << "not modified since the last sync (304): nothing stored or erased\n";
  out << "rows written:\n";
  // After a 304 the list is empty, since storeRows did not run, and nothing follows the heading.
  for (const TableRows& table : summary.tables) {
    out << "  " << std::left << std::setw(16) << table.table << std::right << std::setw(8)
        << table.written << "  (" << table.inTable << " in the table)";
    if (table.removed != 0) out << "  " << table.removed << " removed";
    out << "\n";
  }
  out << "warnings: " << summary.warnings << "\n";
  for (const std::string& line : summary.firstWarnings) out << "  " << line << "\n";
  // Shown when there were more warnings than the lines kept: 8 warnings print five lines and then
  // the dots.
  if (summary.warnings > summary.firstWarnings.size()) out << "  ...\n";
  const auto& missing = summary.missingFields.lines;
  if (!missing.empty()) {
    out << "missing or empty fields (the report's tally, top "
        << std::min<std::size_t>(5, missing.size()) << " of " << missing.size() << "):\n";
    for (const auto& line : missing | std::views::take(5)) {
      std::ostringstream share;
      share << std::fixed << std::setprecision(1) << 100 * line.share();
      // An empty path means that the response as a whole is concerned, not one of its fields.
      out << "  " << line.recordType << " " << (line.path.empty() ? "(itself)" : line.path) << ": "
          << line.responses << " of " << line.typeResponses << " responses (" << share.str()
          << "%)\n";
    }
  }
  out << "errors: " << summary.errors << "\n";
  out << "notification: " << summary.notification << "\n";
  out << "time: " << ms(summary.total) << " (decode " << ms(summary.decode) << ", log "
      << ms(summary.log) << ", check " << ms(summary.check) << ", store " << ms(summary.store)
      << ", export " << ms(summary.exportLog) << ")\n";
  out << "database: " << options.database.string() << "\n"
      << "log:      " << options.log.string() << logFileNote(summary) << "\n"
      << "report:   " << options.report.string() << reportNote(options, summary) << "\n"
      << "defaults: " << options.defaults.string() << " (lastSync)\n";
}

}  // namespace

int runSyncCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   std::ostream* progress) {
  SyncOptions options;
  // Parsing has its own try block, so that only a mistake in the arguments prints the usage text.
  try {
    bool help = false;
    options = parseOptions(arguments, help);
    if (help) {
      out << usage;
      return 0;
    }
  } catch (const UsageError& error) {
    err << "ombrix_sync: " << error.what() << "\n" << usage;
    return 2;
  }
  try {
    const SyncSummary summary = runSync(options, progress);
    printSummary(out, options, summary);
    // The summary is printed first in either case, because the rows are in the database even when
    // an output failed.
    if (summary.failedOutputs.empty()) return 0;
    err << "ombrix_sync: the rows were stored, but not every output was written:\n";
    for (const std::string& failure : summary.failedOutputs) err << "  " << failure << "\n";
    return 3;
  } catch (const OutputError& error) {
    err << "ombrix_sync: bad output: " << error.what() << "\n";
    return 2;
  } catch (const InputError& error) {
    err << "ombrix_sync: bad input: " << error.what() << "\n";
    return 2;
  } catch (const ombrix::hostkit::StoreError& error) {
    err << "ombrix_sync: nothing stored: " << error.what() << "\n";
    return 1;
  } catch (const ombrix::hostkit::HttpError& error) {
    err << "ombrix_sync: nothing stored: " << error.what() << "\n";
    return 1;
  } catch (const std::exception& error) {
    err << "ombrix_sync: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace Sync
