#include "sync/sync.hpp"

#include <algorithm>
#include <charconv>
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
  ~Progress() { clear(); }

  void update(std::string_view stage, std::size_t done, std::size_t total) {
    if (out_ == nullptr || total < 1000 || (done % 1000 != 0 && done != total)) return;
    *out_ << "\r\033[K" << stage << " " << done << "/" << total << std::flush;
    shown_ = true;
  }
  void clear() {
    if (shown_) *out_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream* out_;
  bool shown_ = false;
};

template <class Function>
std::chrono::duration<double> timed(Function&& function) {
  const auto start = Clock::now();
  std::forward<Function>(function)();
  return Clock::now() - start;
}

// Each response's DTOs of one type, in the order read.
template <class DTO>
auto only(const std::vector<Response>& responses) {
  return responses |
         std::views::filter([](const Response& r) { return std::holds_alternative<DTO>(r); }) |
         std::views::transform([](const Response& r) -> const DTO& { return std::get<DTO>(r); });
}

template <class DTO>
TableRows storeAll(ombrix::hostkit::SqliteStore& store, const std::vector<Response>& responses) {
  auto records = only<DTO>(responses);
  store.upsert(records);
  return {std::string(ombrix::tableName<DTO>()),
          static_cast<std::size_t>(std::ranges::distance(records)), 0};
}

// The first line that names a field in an empty-field report.
std::string firstReportLine(std::string_view text) {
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
    if (done) done(i + 1);
  }
}

void checkResponses(ombrix::DTODataSourceLogging& logger, const std::vector<Response>& responses,
                    const ProgressCallback& done) {
  for (std::size_t i = 0; i < responses.size(); ++i) {
    // The root names the response, so that each warning says which one it is about.
    std::visit(
        [&](const auto& dto) {
          using DTO = std::decay_t<decltype(dto)>;
          logger.logEmptyFieldsInResponse(
              dto, std::string(ombrix::shortTypeName<DTO>()) + "[" + dto.id + "]");
        },
        responses[i]);
    if (done) done(i + 1);
  }
}

std::vector<TableRows> storeResponses(ombrix::hostkit::SqliteStore& store,
                                      const std::vector<Response>& responses) {
  store.createTable<ArticleDTO>();
  store.createTable<ProductDTO>();
  store.createTable<PromotionDTO>();
  std::vector<TableRows> tables;
  store.transaction([&] {
    tables = {storeAll<ArticleDTO>(store, responses), storeAll<ProductDTO>(store, responses),
              storeAll<PromotionDTO>(store, responses)};
  });
  return tables;
}

SyncSummary runSync(const SyncOptions& options, std::ostream* progressStream) {
  const auto start = Clock::now();
  SyncSummary summary;
  Progress progress(progressStream);

  // Decoding: every response is read before anything is logged or stored, so that bad input
  // leaves the database as it was.
  std::vector<Response> responses;
  summary.decode = timed([&] {
    if (options.generate) {
      responses = generateResponses(*options.generate, options.seed);
      if (options.input) {
        std::ofstream out(*options.input, std::ios::binary | std::ios::trunc);
        out << writeResponses(responses);
        if (!out.flush()) {
          throw std::system_error(errno, std::generic_category(),
                                  "cannot write " + options.input->string());
        }
        responses = readResponsesFile(*options.input);  // as a later run will read them
      }
    } else {
      responses = readResponsesFile(options.input.value());
    }
  });
  summary.responses = responses.size();

  // The database is opened before anything is logged: a path that cannot be written fails here.
  ombrix::hostkit::SqliteStore store(options.database.string());

  // The recording logger becomes the active logger; its entries stream to the log file.
  auto logger = std::make_shared<ombrix::hostkit::RecordingDTODataSourceLogger>();
  ombrix::InjectedValues::setDtoDataSourceLogger(logger);
  std::filesystem::remove(options.log);
  std::optional<ombrix::hostkit::JSONLinesFileSink> logFile(std::in_place, *logger, options.log);
  ombrix::Cancellable countWarnings =
      logger->loggedWarningsPublisher().sink([&](const auto& warnings) {
        for (const auto& warning : warnings) {
          if (summary.firstWarnings.size() < 5) {
            const auto* detail = warning.detail().template as<ombrix::SimpleDetail>();
            summary.firstWarnings.push_back(warning.title() + ": " +
                                            firstReportLine(detail != nullptr ? detail->text : ""));
          }
          ++summary.warnings;
        }
      });
  ombrix::Cancellable countErrors = logger->loggedErrorsPublisher().sink(
      [&](const auto& errors) { summary.errors += errors.size(); });

  const auto active = ombrix::InjectedValues::dtoDataSourceLogger();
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

  summary.store = timed([&] {
    try {
      summary.tables = storeResponses(store, responses);
    } catch (const std::exception&) {
      active->logError(std::current_exception());
      throw;
    }
  });
  summary.tables[0].inTable = store.count<ArticleDTO>();
  summary.tables[1].inTable = store.count<ProductDTO>();
  summary.tables[2].inTable = store.count<PromotionDTO>();

  // The time of the sync, for the next launch.
  ombrix::UserDefaults defaults(options.defaults);
  defaults.set(ombrix::Date(std::chrono::system_clock::now()), "lastSync");
  defaults.set(static_cast<std::int64_t>(responses.size()), "lastSyncResponses");
  if (!defaults.synchronize()) {
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            "cannot write " + options.defaults.string());
  }

  // Another part of the application learns that the sync is done.
  ombrix::NotificationCenter center;
  const ombrix::NotificationName syncFinished("SyncFinished");
  ombrix::Cancellable observer =
      center.publisher(syncFinished).sink([&](const ombrix::Notification& n) {
        const auto* count = n.object.as<std::int64_t>();
        summary.notification =
            "SyncFinished (" + std::to_string(count != nullptr ? *count : -1) + " responses)";
      });
  active->logInfo("Sync finished",
                  ombrix::InfoDetail::simple("stored in " + options.database.string()));
  center.post(syncFinished, static_cast<std::int64_t>(responses.size()));

  summary.exportLog = timed([&] {
    const bool flushed = logFile->flush();
    logFile.reset();
    if (!flushed) {
      throw std::system_error(std::make_error_code(std::errc::io_error),
                              "cannot write " + options.log.string());
    }
    ombrix::hostkit::writeLogReportFile(options.log, options.report);
  });
  summary.droppedLogEntries = logger->droppedCounts().total();
  summary.total = Clock::now() - start;
  return summary;
}

namespace {

constexpr std::string_view usage =
    "usage: ombrix_sync [--input FILE | --generate N [--input FILE]] [options]\n"
    "\n"
    "Decodes a file of backend responses, logs and checks every one, stores them in a local\n"
    "SQLite database in one transaction, records the time of the sync, exports the log and\n"
    "writes its report page.\n"
    "\n"
    "  --input FILE     the responses to sync (with --generate: where to write them first)\n"
    "  --generate N     synthesise N responses (articles, products, promotions, with gaps)\n"
    "  --seed S         the seed of --generate (default 2026)\n"
    "  --db FILE        the SQLite database (default sync.sqlite)\n"
    "  --defaults FILE  the defaults file that keeps the time of the last sync (sync.defaults)\n"
    "  --log FILE       the log export, JSON Lines (sync-log.jsonl)\n"
    "  --report FILE    the log report page, HTML (sync-report.html)\n"
    "  --help           this text\n"
    "\n"
    "Exit status: 0 done, 1 the sync failed (nothing of it stored), 2 bad usage or bad input.\n";

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class Number>
Number parseNumber(const std::string& option, const std::string& text) {
  Number number{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw UsageError(option + " needs a number, not \"" + text + "\"");
  }
  return number;
}

SyncOptions parseOptions(const std::vector<std::string>& arguments, bool& help) {
  SyncOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--help" || option == "-h") {
      help = true;
      return options;
    }
    if (i + 1 == arguments.size()) throw UsageError("unknown option or missing value: " + option);
    const std::string& value = arguments[++i];
    if (option == "--input") {
      options.input = value;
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
  if (!options.input && !options.generate) throw UsageError("give --input FILE or --generate N");
  return options;
}

void printSummary(std::ostream& out, const SyncOptions& options, const SyncSummary& summary) {
  const auto ms = [](std::chrono::duration<double> d) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << d.count() * 1000 << " ms";
    return text.str();
  };
  out << "responses read: " << summary.responses << " ("
      << (options.input ? options.input->string() : "generated") << ")\n";
  out << "rows written:\n";
  for (const TableRows& table : summary.tables) {
    out << "  " << std::left << std::setw(16) << table.table << std::right << std::setw(8)
        << table.written << "  (" << table.inTable << " in the table)\n";
  }
  out << "warnings: " << summary.warnings << "\n";
  for (const std::string& line : summary.firstWarnings) out << "  " << line << "\n";
  if (summary.warnings > summary.firstWarnings.size()) out << "  ...\n";
  out << "errors: " << summary.errors << "\n";
  if (summary.droppedLogEntries != 0) {
    out << "log entries not kept in memory: " << summary.droppedLogEntries
        << " (all are in the log file)\n";
  }
  out << "notification: " << summary.notification << "\n";
  out << "time: " << ms(summary.total) << " (decode " << ms(summary.decode) << ", log "
      << ms(summary.log) << ", check " << ms(summary.check) << ", store " << ms(summary.store)
      << ", export " << ms(summary.exportLog) << ")\n";
  out << "database: " << options.database.string() << "\n"
      << "log:      " << options.log.string() << "\n"
      << "report:   " << options.report.string() << "\n"
      << "defaults: " << options.defaults.string() << " (lastSync)\n";
}

}  // namespace

int runSyncCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   std::ostream* progress) {
  SyncOptions options;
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
    return 0;
  } catch (const InputError& error) {
    err << "ombrix_sync: bad input: " << error.what() << "\n";
    return 2;
  } catch (const ombrix::hostkit::StoreError& error) {
    err << "ombrix_sync: nothing stored: " << error.what() << "\n";
    return 1;
  } catch (const std::exception& error) {
    err << "ombrix_sync: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace Sync
