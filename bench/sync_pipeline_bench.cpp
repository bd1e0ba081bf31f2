// The whole sync of 100,000 generated responses, as the sync example does it (the library's
// decoder, the recording logger with logAPIResponse and logEmptyFieldsInResponse, the store),
// against the same job written the way a host would without this library: nlohmann-json to
// parse the file and to pretty-print each response for the log, a hand-written decoding and
// empty-field check per type, and a hand-written SQLite binding loop with the same upsert.
// Each side reports the time of its stages (decode, log, check, store) as counters, in ms.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>
#include <nlohmann/json.hpp>

#include "../tests/support/temporary_directory.hpp"
#include "ombrix/hostkit/hostkit.hpp"
#include "ombrix/ombrix.hpp"
#include "support/ratio.hpp"
#include "sync/responses.hpp"
#include "sync/sync.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace Sync;

constexpr std::size_t responseCount = 100'000;
constexpr std::size_t keptLogEntries = 10'000;  // the recording logger's default bound

// The text is generated on the first call and kept, so both benchmarks read the same document.
// Each calls this before its timed loop, which keeps the generation out of the figures.
const std::string& inputText() {
  static const std::string text = writeResponses(generateResponses(responseCount, 2026));
  return text;
}

// Adds the time `stage` takes to the counter `name`.
struct Stages {
  benchmark::State& state;
  // Runs the stage at once and adds its milliseconds to the named counter, which starts at zero on
  // first use. The sum grows over the iterations until average() marks it for division.
  template <class Stage>
  void time(const char* name, Stage&& stage) {
    const auto start = Clock::now();
    stage();
    state.counters[name] += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  // Marks each sum to be divided by the iteration count when the library reports it: stages of 300
  // and 320 ms over two iterations are shown as 310.
  void average() {
    for (auto& [name, counter] : state.counters) {
      counter = benchmark::Counter(counter.value, benchmark::Counter::kAvgIterations);
    }
  }
};

// A fresh database file for every iteration.
class FreshDatabase {
 public:
  void reset() {
    // In WAL mode SQLite keeps its log and shared index in files beside the database, and a
    // leftover log must not meet a new database. Removing a file that does not exist is no error,
    // so the first iteration passes too.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file_.path() + suffix);
  }
  [[nodiscard]] const std::string& path() const { return file_.path(); }

 private:
  ombrix::testing::TemporaryFile file_;
};

// Setup runs with the timer paused: an empty database, a new logger and its two subscriptions.
// What follows is timed as a whole and also stage by stage. Destroying the locals at the end of
// the loop body falls in the total but in no stage, so the stages add up to less than the
// iteration time.
void BM_SyncPipeline(benchmark::State& state) {
  const std::string& text = inputText();
  FreshDatabase database;
  Stages stages{state};
  for (auto _ : state) {
    state.PauseTiming();
    database.reset();
    auto logger = std::make_shared<ombrix::hostkit::RecordingDTODataSourceLogger>();
    ombrix::InjectedValues::setDtoDataSourceLogger(logger);
    // Declared before the two subscriptions because their handlers hold a reference to it: locals
    // are destroyed in reverse order, so it outlives both.
    std::size_t published = 0;
    ombrix::Cancellable responsesSeen = logger->loggedAPIResponsesPublisher().sink(
        [&](const auto& entries) { published += entries.size(); });
    ombrix::Cancellable warningsSeen = logger->loggedWarningsPublisher().sink(
        [&](const auto& entries) { published += entries.size(); });
    state.ResumeTiming();

    std::vector<Response> responses;
    // The result is assigned to a variable outside the lambda, since the later stages need it.
    stages.time("decode_ms", [&] { responses = readResponses(text, "responses.json"); });
    // The logger is fetched back from the injected values, and both logging stages then go through
    // it.
    const auto active = ombrix::InjectedValues::dtoDataSourceLogger();
    stages.time("log_ms", [&] { logResponses(*active, responses); });
    stages.time("check_ms", [&] { checkResponses(*active, responses); });
    stages.time("store_ms", [&] {
      // The store lives inside the stage, so opening and destroying it count as store time.
      ombrix::hostkit::SqliteStore store(database.path());
      // Rows of responses no longer in the input are kept, as the baseline keeps them.
      storeResponses(store, responses, /*keepMissing=*/true);
    });
    benchmark::DoNotOptimize(published);
  }
  stages.average();
}
// The fixed iteration count becomes part of the benchmark's name, as "/iterations:2", and the
// ratio at the end of the file looks it up under that name.
BENCHMARK(BM_SyncPipeline)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- The same job without the library ----

double seconds(const nlohmann::json& value) { return value.get<double>(); }

// A missing key and an explicit null both give nullopt. A value of a type that cannot be converted
// still throws, so a malformed document is not taken for one with an absent field.
template <class T>
std::optional<T> optionalMember(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  return found->get<T>();
}

std::optional<ombrix::Date> optionalDate(const nlohmann::json& object, const char* key) {
  const auto value = optionalMember<double>(object, key);
  if (!value) return std::nullopt;
  return ombrix::dateFromSecondsSinceReferenceDate(*value);
}

// Reads the fields that the three DTO types have in common, as a template that needs only matching
// member names. at() throws when a key is missing, so only updated_at may be absent here.
template <class DTO>
void readShared(DTO& dto, const nlohmann::json& json) {
  dto.id = json.at("id").get<std::string>();
  dto.widgetType = json.at("widget_type").get<std::string>();
  dto.actionKey = json.at("action_key").get<std::string>();
  dto.title = json.at("title").get<std::string>();
  dto.updatedAt = optionalDate(json, "updated_at");
}

// Chooses the DTO by the element's "type" and reads its fields from the object under "response".
// Required members go through at() and throw when missing, while optional ones go through
// optionalMember or optionalDate. The returned DTO converts to the Response variant.
Response readHandwritten(const nlohmann::json& element) {
  const std::string type = element.at("type").get<std::string>();
  const nlohmann::json& json = element.at("response");
  if (type == "article") {
    ArticleDTO dto;
    readShared(dto, json);
    const nlohmann::json& author = json.at("author");
    // The braces fill Author by position, name first and then avatarURL, so the order must follow
    // its declaration.
    dto.author = {author.at("name").get<std::string>(),
                  optionalMember<std::string>(author, "avatarURL")};
    dto.summary = optionalMember<std::string>(json, "summary");
    dto.tags = json.at("tags").get<std::vector<std::string>>();
    dto.publishedAt = ombrix::dateFromSecondsSinceReferenceDate(seconds(json.at("published_at")));
    dto.readingMinutes = optionalMember<std::int64_t>(json, "reading_minutes");
    return dto;
  }
  if (type == "product") {
    ProductDTO dto;
    readShared(dto, json);
    dto.priceCents = json.at("price_cents").get<std::int64_t>();
    dto.currency = json.at("currency").get<std::string>();
    for (const nlohmann::json& image : json.at("images")) {
      // Also filled by position: url, width, height. Either dimension may be absent.
      dto.images.push_back({image.at("url").get<std::string>(),
                            optionalMember<std::int64_t>(image, "width"),
                            optionalMember<std::int64_t>(image, "height")});
    }
    dto.attributes = json.at("attributes").get<std::map<std::string, std::string>>();
    dto.rating = optionalMember<double>(json, "rating");
    dto.inStock = json.at("in_stock").get<bool>();
    return dto;
  }
  // Articles and products have returned by now, so anything but a promotion is unknown and ends
  // the decoding with an exception.
  if (type != "promotion") throw std::runtime_error("unknown type " + type);
  PromotionDTO dto;
  readShared(dto, json);
  dto.startsAt = ombrix::dateFromSecondsSinceReferenceDate(seconds(json.at("starts_at")));
  dto.endsAt = optionalDate(json, "ends_at");
  dto.productIDs = json.at("product_ids").get<std::vector<std::string>>();
  dto.discountPercent = json.at("discount_percent").get<double>();
  dto.terms = optionalMember<std::string>(json, "terms");
  return dto;
}

// What a host's own logger keeps: the newest entries, each with its pretty JSON (responses) or
// its report (warnings), a random UUID and the time, as the logging records require.
struct HandwrittenEntry {
  boost::uuids::uuid uuid;
  std::string id, title, text;
  std::chrono::system_clock::time_point timestamp;
};

class HandwrittenLog {
 public:
  void add(std::string id, std::string title, std::string text) {
    entries_.push_back({uuids_(), std::move(id), std::move(title), std::move(text),
                        std::chrono::system_clock::now()});
    // One entry comes in and at most one goes out, so the log never holds more than the bound.
    // Logging 100,000 responses leaves the last 10,000, and warnings added later push out the
    // oldest of those.
    if (entries_.size() > keptLogEntries) entries_.pop_front();
  }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

 private:
  boost::uuids::random_generator uuids_;
  std::deque<HandwrittenEntry> entries_;
};

// Collects one line for each missing or empty field, prefixed with the root. With root "X[7]",
// absent("summary") adds "- 'X[7].summary' resolved to nil."
struct HandwrittenCheck {
  std::string root;
  std::string lines;
  void absent(const std::string& path) {
    lines += "- '" + root + "." + path + "' resolved to nil.\n";
  }
  void empty(const std::string& path) {
    lines += "- '" + root + "." + path + "' is an empty collection.\n";
  }
  // Tests only whether a value is present: an optional string that holds "" is not reported.
  template <class T>
  void optional(const std::optional<T>& value, const char* path) {
    if (!value) absent(path);
  }
  template <class Collection>
  void collection(const Collection& value, const char* path) {
    if (value.empty()) empty(path);
  }
};

// Returns the report for one response, or an empty string when no checked field is missing or
// empty, which tells the caller to log nothing. The fields are listed by hand for each type, so a
// new optional or collection field needs its own line here.
std::string checkHandwritten(const Response& response) {
  HandwrittenCheck check;
  // The id is read through a visit because each alternative has that member but the variant itself
  // does not. The root becomes the type name followed by the id in brackets.
  std::visit(
      [&](const auto& dto) { check.root = std::string(typeName(response)) + "[" + dto.id + "]"; },
      response);
  if (const auto* article = std::get_if<ArticleDTO>(&response)) {
    check.optional(article->updatedAt, "updatedAt");
    check.optional(article->author.avatarURL, "author.avatarURL");
    check.optional(article->summary, "summary");
    check.collection(article->tags, "tags");
    check.optional(article->readingMinutes, "readingMinutes");
  } else if (const auto* product = std::get_if<ProductDTO>(&response)) {
    check.optional(product->updatedAt, "updatedAt");
    check.collection(product->images, "images");
    // Image fields are reported by position, counted from 0: a first image without a width gives
    // the path "images.[0].width". An empty list skips the loop and is reported once, by the
    // collection check above.
    for (std::size_t i = 0; i < product->images.size(); ++i) {
      const std::string at = "images.[" + std::to_string(i) + "].";
      if (!product->images[i].width) check.absent(at + "width");
      if (!product->images[i].height) check.absent(at + "height");
    }
    check.collection(product->attributes, "attributes");
    check.optional(product->rating, "rating");
  } else {
    // std::get throws if the variant holds anything else, so a further response type needs a
    // branch of its own before this one.
    const auto& promotion = std::get<PromotionDTO>(response);
    check.optional(promotion.updatedAt, "updatedAt");
    check.optional(promotion.endsAt, "endsAt");
    check.collection(promotion.productIDs, "productIDs");
    check.optional(promotion.terms, "terms");
  }
  return check.lines.empty() ? std::string()
                             : "The following fields were missing or empty:\n\n" + check.lines;
}

// Runs one or more statements separated by semicolons and throws SQLite's message on failure.
// SQLite allocates that message, so it is copied into a string and freed before the throw.
void execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message != nullptr ? message : "?";
    sqlite3_free(message);
    throw std::runtime_error(text);
  }
}

// One prepared statement, reused for every row of its table: bind the parameters, numbered from 1,
// then call step(). Resetting a statement does not clear its bindings, so each parameter must be
// bound again for each row, absent values included.
class HandwrittenInsert {
 public:
  HandwrittenInsert(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db));
    }
  }
  ~HandwrittenInsert() { sqlite3_finalize(statement_); }
  // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text. The string must
  // therefore stay alive and unchanged until step() has run, so do not pass a temporary.
  void text(int i, const std::string& value) {
    sqlite3_bind_text64(statement_, i, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  void json(int i, const nlohmann::json& value) {
    const std::string dumped = value.dump();
    // The dumped text dies when this method returns, before step() runs, so SQLITE_TRANSIENT has
    // SQLite take its own copy.
    sqlite3_bind_text64(statement_, i, dumped.data(), dumped.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  void integer(int i, std::int64_t value) { sqlite3_bind_int64(statement_, i, value); }
  void real(int i, double value) { sqlite3_bind_double(statement_, i, value); }
  void date(int i, std::optional<ombrix::Date> value) {
    if (value) {
      real(i, ombrix::secondsSinceReferenceDate(*value));
    } else {
      // Null is bound explicitly, otherwise the date of the previous row would still be bound.
      sqlite3_bind_null(statement_, i);
    }
  }
  // Picks the binding by type at compile time. Anything other than a string or a double goes to
  // the integer branch. The string branch keeps a pointer into the optional, so that must live
  // until step() as well.
  template <class T>
  void optional(int i, const std::optional<T>& value) {
    if (!value) {
      sqlite3_bind_null(statement_, i);
    } else if constexpr (std::is_same_v<T, std::string>) {
      text(i, *value);
    } else if constexpr (std::is_same_v<T, double>) {
      real(i, *value);
    } else {
      integer(i, *value);
    }
  }
  // The upsert returns no rows, so SQLITE_DONE is the one successful result. The reset makes the
  // statement ready for the next row's values.
  void step() {
    if (sqlite3_step(statement_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(statement_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// Starts from an explicit array, so that no images give [] and not null. A missing width or height
// is left out of its object instead of being written as null.
nlohmann::json imagesJSON(const std::vector<Image>& images) {
  nlohmann::json list = nlohmann::json::array();
  for (const Image& image : images) {
    nlohmann::json object = {{"url", image.url}};
    if (image.width) object["width"] = *image.width;
    if (image.height) object["height"] = *image.height;
    list.push_back(std::move(object));
  }
  return list;
}

nlohmann::json authorJSON(const Author& author) {
  // The double braces make this an object with one member. With single braces the name and value
  // would become a two-element array.
  nlohmann::json object = {{"name", author.name}};
  if (author.avatarURL) object["avatarURL"] = *author.avatarURL;
  return object;
}

// Opens the database, creates the tables if needed, prepares one upsert per table and writes the
// responses in a single transaction. Any failing statement throws.
void storeHandwritten(const std::string& path, const std::vector<Response>& responses) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("open");
  execute(db, "PRAGMA journal_mode=WAL");
  // The primary key on id is what ON CONFLICT(id) in the upserts relies on: SQLite rejects that
  // clause without a matching unique constraint. Nested values such as author, tags and images are
  // stored as JSON text.
  execute(
      db,
      "CREATE TABLE IF NOT EXISTS article_dtos (id TEXT PRIMARY KEY, widget_type TEXT, action_key "
      "TEXT, title TEXT, updated_at REAL, author TEXT, summary TEXT, tags TEXT, published_at "
      "REAL, reading_minutes INTEGER);"
      "CREATE TABLE IF NOT EXISTS product_dtos (id TEXT PRIMARY KEY, widget_type TEXT, action_key "
      "TEXT, title TEXT, updated_at REAL, price_cents INTEGER, currency TEXT, images TEXT, "
      "attributes TEXT, rating REAL, in_stock INTEGER);"
      "CREATE TABLE IF NOT EXISTS promotion_dtos (id TEXT PRIMARY KEY, widget_type TEXT, "
      "action_key TEXT, title TEXT, updated_at REAL, starts_at REAL, ends_at REAL, product_ids "
      "TEXT, discount_percent REAL, terms TEXT)");
  // Builds the SQL from a column list. For table t with id and title it gives "INSERT INTO t (id,
  // title) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET title = excluded.title", where excluded is
  // the row that could not be inserted. The list needs id and at least one more column, or the SET
  // part would be empty.
  const auto upsert = [](const char* table, const std::vector<std::string>& columns) {
    std::string names, values, updates;
    for (const std::string& column : columns) {
      names += (names.empty() ? "" : ", ") + column;
      values += values.empty() ? "?" : ", ?";
      if (column != "id")
        updates += (updates.empty() ? "" : ", ") + column + " = excluded." + column;
    }
    return "INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + values +
           ") ON CONFLICT(id) DO UPDATE SET " + updates;
  };
  // The position of a column in this list is its parameter number in the loop below, so the two
  // must change together. The order differs from the table's: updated_at comes last here.
  HandwrittenInsert articles(
      db, upsert("article_dtos", {"id", "widget_type", "action_key", "title", "author", "summary",
                                  "tags", "published_at", "reading_minutes", "updated_at"}));
  HandwrittenInsert products(
      db,
      upsert("product_dtos", {"id", "widget_type", "action_key", "title", "price_cents", "currency",
                              "images", "attributes", "rating", "in_stock", "updated_at"}));
  HandwrittenInsert promotions(
      db,
      upsert("promotion_dtos", {"id", "widget_type", "action_key", "title", "starts_at", "ends_at",
                                "product_ids", "discount_percent", "terms", "updated_at"}));
  // Taken once, so the rows of one run share the same updated_at. This is the time of storing, not
  // the updatedAt that came with the response.
  const double now = ombrix::secondsSinceReferenceDate(std::chrono::system_clock::now());
  // One transaction covers the whole loop, since otherwise SQLite would commit each row on its
  // own, which is far slower. IMMEDIATE takes the write lock now and not at the first insert.
  execute(db, "BEGIN IMMEDIATE");
  for (const Response& response : responses) {
    if (const auto* a = std::get_if<ArticleDTO>(&response)) {
      // The texts are bound by pointer into the response, which the caller's vector keeps alive
      // past step().
      articles.text(1, a->id), articles.text(2, a->widgetType), articles.text(3, a->actionKey);
      articles.text(4, a->title), articles.json(5, authorJSON(a->author));
      articles.optional(6, a->summary), articles.json(7, a->tags);
      articles.real(8, ombrix::secondsSinceReferenceDate(a->publishedAt));
      articles.optional(9, a->readingMinutes), articles.real(10, now);
      articles.step();
    } else if (const auto* p = std::get_if<ProductDTO>(&response)) {
      products.text(1, p->id), products.text(2, p->widgetType), products.text(3, p->actionKey);
      products.text(4, p->title), products.integer(5, p->priceCents), products.text(6, p->currency);
      products.json(7, imagesJSON(p->images)), products.json(8, p->attributes);
      // SQLite has no boolean type, so inStock is stored as 1 or 0.
      products.optional(9, p->rating), products.integer(10, p->inStock ? 1 : 0);
      products.real(11, now);
      products.step();
    } else {
      const auto& o = std::get<PromotionDTO>(response);
      promotions.text(1, o.id), promotions.text(2, o.widgetType), promotions.text(3, o.actionKey);
      promotions.text(4, o.title),
          promotions.real(5, ombrix::secondsSinceReferenceDate(o.startsAt));
      // An open-ended promotion stores null in ends_at.
      promotions.date(6, o.endsAt), promotions.json(7, o.productIDs);
      promotions.real(8, o.discountPercent), promotions.optional(9, o.terms);
      promotions.real(10, now);
      promotions.step();
    }
  }
  execute(db, "COMMIT");
  sqlite3_close(db);
}

// Runs the same four stages in the same order and under the same counter names as the library's
// pipeline, so that the two can be compared stage by stage. The database reset and the creation of
// the log are left out of the timing.
void BM_HandwrittenPipeline(benchmark::State& state) {
  const std::string& text = inputText();
  FreshDatabase database;
  Stages stages{state};
  for (auto _ : state) {
    state.PauseTiming();
    database.reset();
    HandwrittenLog log;
    state.ResumeTiming();

    // The parsed document outlives the decode stage because the log stage prints each response
    // from it.
    nlohmann::json document;
    std::vector<Response> responses;
    stages.time("decode_ms", [&] {
      document = nlohmann::json::parse(text);
      for (const nlohmann::json& element : document.at("responses")) {
        responses.push_back(readHandwritten(element));
      }
    });
    stages.time("log_ms", [&] {
      const nlohmann::json& list = document.at("responses");
      for (std::size_t i = 0; i < responses.size(); ++i) {
        std::visit(
            [&](const auto& dto) {
              // Responses were appended in document order, so index i names the same response in
              // both lists. dump(2) prints it with an indent of two spaces, and that cost belongs
              // to the log stage.
              log.add(dto.id, std::string(typeName(responses[i])), list[i].at("response").dump(2));
            },
            responses[i]);
      }
    });
    stages.time("check_ms", [&] {
      for (const Response& response : responses) {
        std::string report = checkHandwritten(response);
        // Warnings carry no id of their own, as the report names the response. They share the
        // bounded log with the responses.
        if (!report.empty()) log.add({}, "Incomplete Payload", std::move(report));
      }
    });
    stages.time("store_ms", [&] { storeHandwritten(database.path(), responses); });
    benchmark::DoNotOptimize(log.size());
  }
  stages.average();
}
BENCHMARK(BM_HandwrittenPipeline)->Unit(benchmark::kMillisecond)->Iterations(2);

// The names must match the reported ones exactly, suffix included. After a change to Iterations(2)
// above, the shared main would find no times, print the ratio as missing and return 1. The
// library's side comes first: 3 s for it against 6 s by hand gives 2.00.
OMBRIX_BENCH_RATIO("sync_vs_handwritten_pipeline", "BM_SyncPipeline/iterations:2",
                   "BM_HandwrittenPipeline/iterations:2");

}  // namespace
