// The host file of host_ombrix.cpp written with nlohmann-json, spdlog and SQLiteCpp, the way a
// host without this library would: hand-written from_json and to_json, the pretty JSON of each
// response logged to a file, a hand-written empty-field check, and a hand-written table and
// upsert per record. Run with a directory, it does all of that there and exits with 0 when
// every record reads back from the database as it was decoded.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "host_responses.hpp"

namespace Host {

using Date = std::chrono::system_clock::time_point;
// 11,323 days of 86,400 seconds, which puts the reference date at 2001-01-01 00:00 UTC.
constexpr std::chrono::seconds referenceDateSinceUnixEpoch{978'307'200};

// The subtraction is done in the clock's own ticks and only the result becomes a double, so
// fractions of a second are kept. Dates before the reference date come out negative.
double secondsSinceReferenceDate(Date date) {
  return std::chrono::duration<double>(date.time_since_epoch() - referenceDateSinceUnixEpoch)
      .count();
}

// The cast to the clock's ticks truncates anything finer than one tick. 725846400.5 from the
// article response becomes 1704153600.5 seconds after the Unix epoch.
Date dateFromSecondsSinceReferenceDate(double seconds) {
  return Date{std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds)) +
              referenceDateSinceUnixEpoch};
}

// A missing key and an explicit null are treated alike: value is left as it was, which is empty
// for a freshly made record. A value of the wrong type still throws from get.
template <class T>
void readIfPresent(const nlohmann::json& json, const char* key, std::optional<T>& value) {
  if (auto found = json.find(key); found != json.end() && !found->is_null())
    value = found->get<T>();
}

// A counterpart of readIfPresent for dates, which travel as a number of seconds and so have to be
// read as a double and converted.
inline void readDateIfPresent(const nlohmann::json& json, const char* key,
                              std::optional<Date>& date) {
  if (auto found = json.find(key); found != json.end() && !found->is_null())
    date = dateFromSecondsSinceReferenceDate(found->get<double>());
}

// An empty optional leaves the key out altogether instead of writing null; readIfPresent reads
// both forms back as empty.
template <class T>
void writeIfPresent(nlohmann::json& json, const char* key, const std::optional<T>& value) {
  if (value) json[key] = *value;
}

// Binding with an index alone stores NULL. Parameter indexes start at 1, unlike the column indexes
// used when reading.
template <class T>
void bindOptional(SQLite::Statement& statement, int index, const std::optional<T>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    statement.bind(index);
  }
}

template <class T>
std::optional<T> optionalColumn(const SQLite::Column& column) {
  // The null check must come first, because SQLite converts a NULL column to 0 or empty text,
  // which could not be told from a real value.
  if (column.isNull()) return std::nullopt;
  // Naming the conversion operator picks the one for T exactly, with no choice left among the
  // column's many implicit conversions.
  return column.operator T();
}

std::optional<Date> optionalDate(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return dateFromSecondsSinceReferenceDate(column.getDouble());
}

// The order of the members matters: all() fills them by position from the selected columns. The
// defaulted comparison covers each member and decides whether a stored record equals the decoded
// one, so a new member also has to be added to the JSON, table, upsert and query code.
struct Article {
  std::string id, widgetType, actionKey, title;
  std::optional<Date> updatedAt;
  std::string author;
  std::optional<std::string> summary;
  std::string section;
  std::optional<std::int64_t> readingMinutes;
  friend bool operator==(const Article&, const Article&) = default;
};

// Found by nlohmann-json through argument-dependent lookup when get<Article>() is called, so it
// must stay in the namespace of the type. Required members use at(), which throws when the key is
// missing; optional ones go through the helpers.
void from_json(const nlohmann::json& json, Article& article) {
  json.at("id").get_to(article.id);
  json.at("widget_type").get_to(article.widgetType);
  json.at("action_key").get_to(article.actionKey);
  json.at("title").get_to(article.title);
  readDateIfPresent(json, "updated_at", article.updatedAt);
  json.at("author").get_to(article.author);
  readIfPresent(json, "summary", article.summary);
  json.at("section").get_to(article.section);
  readIfPresent(json, "reading_minutes", article.readingMinutes);
}

void to_json(nlohmann::json& json, const Article& article) {
  // A braced list of pairs that start with a string becomes a JSON object. The optional members
  // are added afterwards, since a list like this cannot leave out an entry.
  json = {{"id", article.id},
          {"widget_type", article.widgetType},
          {"action_key", article.actionKey},
          {"title", article.title},
          {"author", article.author},
          {"section", article.section}};
  if (article.updatedAt) json["updated_at"] = secondsSinceReferenceDate(*article.updatedAt);
  writeIfPresent(json, "summary", article.summary);
  writeIfPresent(json, "reading_minutes", article.readingMinutes);
}

// An absent optional and an empty string both count as empty, whereas a number that is present
// does not, even if it is 0. id, widget_type and action_key are not looked at. The article
// response gives "summary", which is missing, and "section", which is "".
std::vector<std::string> emptyFields(const Article& article) {
  std::vector<std::string> empty;
  if (article.title.empty()) empty.emplace_back("title");
  if (!article.updatedAt) empty.emplace_back("updated_at");
  if (article.author.empty()) empty.emplace_back("author");
  if (!article.summary || article.summary->empty()) empty.emplace_back("summary");
  if (article.section.empty()) empty.emplace_back("section");
  if (!article.readingMinutes) empty.emplace_back("reading_minutes");
  return empty;
}

// The unnamed pointer is never read; its type alone selects the overload for the record. An
// existing table is left as it is, so a changed column list has no effect on a database made
// earlier.
void createTable(SQLite::Database& db, const Article*) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS article (id TEXT PRIMARY KEY NOT NULL, widget_type TEXT NOT "
      "NULL, action_key TEXT NOT NULL, title TEXT NOT NULL, updated_at REAL, author TEXT NOT "
      "NULL, summary TEXT, section TEXT NOT NULL, reading_minutes INTEGER)");
}

// A row with the same id is updated in place, with excluded standing for the values that were to
// be inserted. The nine placeholders follow the column list, so columns and bind indexes have to
// change together.
void upsert(SQLite::Database& db, const Article& article) {
  SQLite::Statement statement(
      db,
      "INSERT INTO article (id, widget_type, action_key, title, updated_at, author, summary, "
      "section, reading_minutes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE "
      "SET widget_type = excluded.widget_type, action_key = excluded.action_key, title = "
      "excluded.title, updated_at = excluded.updated_at, author = excluded.author, summary = "
      "excluded.summary, section = excluded.section, reading_minutes = excluded.reading_minutes");
  statement.bind(1, article.id);
  statement.bind(2, article.widgetType);
  statement.bind(3, article.actionKey);
  statement.bind(4, article.title);
  // Written out rather than passed to bindOptional, because the date has to become seconds before
  // it can be bound.
  if (article.updatedAt) {
    statement.bind(5, secondsSinceReferenceDate(*article.updatedAt));
  } else {
    statement.bind(5);
  }
  statement.bind(6, article.author);
  bindOptional(statement, 7, article.summary);
  statement.bind(8, article.section);
  bindOptional(statement, 9, article.readingMinutes);
  statement.exec();
}

// Column indexes start at 0 and follow the SELECT list, which is in the order of the struct's
// members. No order of rows is asked for, so callers should not rely on one.
std::vector<Article> all(SQLite::Database& db, const Article*) {
  SQLite::Statement query(db,
                          "SELECT id, widget_type, action_key, title, updated_at, author, "
                          "summary, section, reading_minutes FROM article");
  std::vector<Article> rows;
  // executeStep returns true for each row and false at the end, so an empty table gives an empty
  // vector. The values are copied out before the next step replaces the current row.
  while (query.executeStep()) {
    rows.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(),
                    query.getColumn(2).getString(), query.getColumn(3).getString(),
                    optionalDate(query.getColumn(4)), query.getColumn(5).getString(),
                    optionalColumn<std::string>(query.getColumn(6)), query.getColumn(7).getString(),
                    optionalColumn<std::int64_t>(query.getColumn(8))});
  }
  return rows;
}

// The first five members match Article's, and the rest follow the product table's columns in
// order, as all() fills them by position.
struct Product {
  std::string id, widgetType, actionKey, title;
  std::optional<Date> updatedAt;
  double price = 0;
  std::string currency;
  std::optional<std::int64_t> stock;
  std::optional<std::string> imageURL;
  friend bool operator==(const Product&, const Product&) = default;
};

// price and currency are required, so a response without them throws; stock and image_url may be
// missing or null.
void from_json(const nlohmann::json& json, Product& product) {
  json.at("id").get_to(product.id);
  json.at("widget_type").get_to(product.widgetType);
  json.at("action_key").get_to(product.actionKey);
  json.at("title").get_to(product.title);
  readDateIfPresent(json, "updated_at", product.updatedAt);
  json.at("price").get_to(product.price);
  json.at("currency").get_to(product.currency);
  readIfPresent(json, "stock", product.stock);
  readIfPresent(json, "image_url", product.imageURL);
}

// The price is written as a JSON number, and an absent stock is omitted, so it stays distinct from
// a stock of 0.
void to_json(nlohmann::json& json, const Product& product) {
  json = {{"id", product.id},
          {"widget_type", product.widgetType},
          {"action_key", product.actionKey},
          {"title", product.title},
          {"price", product.price},
          {"currency", product.currency}};
  if (product.updatedAt) json["updated_at"] = secondsSinceReferenceDate(*product.updatedAt);
  writeIfPresent(json, "stock", product.stock);
  writeIfPresent(json, "image_url", product.imageURL);
}

// price is not checked, as a plain double has no empty state. The product response has neither
// updated_at nor image_url, so those two names are returned.
std::vector<std::string> emptyFields(const Product& product) {
  std::vector<std::string> empty;
  if (product.title.empty()) empty.emplace_back("title");
  if (!product.updatedAt) empty.emplace_back("updated_at");
  if (product.currency.empty()) empty.emplace_back("currency");
  if (!product.stock) empty.emplace_back("stock");
  if (!product.imageURL || product.imageURL->empty()) empty.emplace_back("image_url");
  return empty;
}

// Only updated_at, stock and image_url accept NULL, matching the three optional members.
void createTable(SQLite::Database& db, const Product*) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS product (id TEXT PRIMARY KEY NOT NULL, widget_type TEXT NOT "
      "NULL, action_key TEXT NOT NULL, title TEXT NOT NULL, updated_at REAL, price REAL NOT "
      "NULL, currency TEXT NOT NULL, stock INTEGER, image_url TEXT)");
}

// Works as the article upsert does, but here the nullable parameters are 5, 8 and 9, and the price
// is bound directly as a double.
void upsert(SQLite::Database& db, const Product& product) {
  SQLite::Statement statement(
      db,
      "INSERT INTO product (id, widget_type, action_key, title, updated_at, price, currency, "
      "stock, image_url) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
      "widget_type = excluded.widget_type, action_key = excluded.action_key, title = "
      "excluded.title, updated_at = excluded.updated_at, price = excluded.price, currency = "
      "excluded.currency, stock = excluded.stock, image_url = excluded.image_url");
  statement.bind(1, product.id);
  statement.bind(2, product.widgetType);
  statement.bind(3, product.actionKey);
  statement.bind(4, product.title);
  if (product.updatedAt) {
    statement.bind(5, secondsSinceReferenceDate(*product.updatedAt));
  } else {
    statement.bind(5);
  }
  statement.bind(6, product.price);
  statement.bind(7, product.currency);
  bindOptional(statement, 8, product.stock);
  bindOptional(statement, 9, product.imageURL);
  statement.exec();
}

// The price comes back as the same 8-byte floating-point value that was bound, so the exact
// comparison in syncOne holds for 19.99 too.
std::vector<Product> all(SQLite::Database& db, const Product*) {
  SQLite::Statement query(db,
                          "SELECT id, widget_type, action_key, title, updated_at, price, "
                          "currency, stock, image_url FROM product");
  std::vector<Product> rows;
  while (query.executeStep()) {
    rows.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(),
                    query.getColumn(2).getString(), query.getColumn(3).getString(),
                    optionalDate(query.getColumn(4)), query.getColumn(5).getDouble(),
                    query.getColumn(6).getString(),
                    optionalColumn<std::int64_t>(query.getColumn(7)),
                    optionalColumn<std::string>(query.getColumn(8))});
  }
  return rows;
}

// Has two dates of different kinds: updatedAt may be absent, while endsAt is required and
// therefore stored without an optional.
struct Promotion {
  std::string id, widgetType, actionKey, title;
  std::optional<Date> updatedAt;
  std::string code;
  std::int64_t discountPercent = 0;
  Date endsAt;
  std::optional<std::string> terms;
  friend bool operator==(const Promotion&, const Promotion&) = default;
};

void from_json(const nlohmann::json& json, Promotion& promotion) {
  json.at("id").get_to(promotion.id);
  json.at("widget_type").get_to(promotion.widgetType);
  json.at("action_key").get_to(promotion.actionKey);
  json.at("title").get_to(promotion.title);
  readDateIfPresent(json, "updated_at", promotion.updatedAt);
  json.at("code").get_to(promotion.code);
  json.at("discount_percent").get_to(promotion.discountPercent);
  // at() makes a missing ends_at an error, where readDateIfPresent would skip it silently.
  // get<double> also accepts an integer such as the 726000000 in the response.
  promotion.endsAt = dateFromSecondsSinceReferenceDate(json.at("ends_at").get<double>());
  readIfPresent(json, "terms", promotion.terms);
}

void to_json(nlohmann::json& json, const Promotion& promotion) {
  json = {{"id", promotion.id},
          {"widget_type", promotion.widgetType},
          {"action_key", promotion.actionKey},
          {"title", promotion.title},
          {"code", promotion.code},
          {"discount_percent", promotion.discountPercent},
          {"ends_at", secondsSinceReferenceDate(promotion.endsAt)}};
  if (promotion.updatedAt) json["updated_at"] = secondsSinceReferenceDate(*promotion.updatedAt);
  writeIfPresent(json, "terms", promotion.terms);
}

// discount_percent and ends_at are left out because they always hold a value. The promotion
// response yields "title", which is "", and the missing "updated_at" and "terms".
std::vector<std::string> emptyFields(const Promotion& promotion) {
  std::vector<std::string> empty;
  if (promotion.title.empty()) empty.emplace_back("title");
  if (!promotion.updatedAt) empty.emplace_back("updated_at");
  if (promotion.code.empty()) empty.emplace_back("code");
  if (!promotion.terms || promotion.terms->empty()) empty.emplace_back("terms");
  return empty;
}

// ends_at is NOT NULL, in line with the required member, while updated_at may be NULL.
void createTable(SQLite::Database& db, const Promotion*) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS promotion (id TEXT PRIMARY KEY NOT NULL, widget_type TEXT NOT "
      "NULL, action_key TEXT NOT NULL, title TEXT NOT NULL, updated_at REAL, code TEXT NOT NULL, "
      "discount_percent INTEGER NOT NULL, ends_at REAL NOT NULL, terms TEXT)");
}

void upsert(SQLite::Database& db, const Promotion& promotion) {
  SQLite::Statement statement(
      db,
      "INSERT INTO promotion (id, widget_type, action_key, title, updated_at, code, "
      "discount_percent, ends_at, terms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO "
      "UPDATE SET widget_type = excluded.widget_type, action_key = excluded.action_key, title = "
      "excluded.title, updated_at = excluded.updated_at, code = excluded.code, discount_percent "
      "= excluded.discount_percent, ends_at = excluded.ends_at, terms = excluded.terms");
  statement.bind(1, promotion.id);
  statement.bind(2, promotion.widgetType);
  statement.bind(3, promotion.actionKey);
  statement.bind(4, promotion.title);
  if (promotion.updatedAt) {
    statement.bind(5, secondsSinceReferenceDate(*promotion.updatedAt));
  } else {
    statement.bind(5);
  }
  statement.bind(6, promotion.code);
  statement.bind(7, promotion.discountPercent);
  // No null branch is needed here, unlike parameter 5, since endsAt always has a value.
  statement.bind(8, secondsSinceReferenceDate(promotion.endsAt));
  bindOptional(statement, 9, promotion.terms);
  statement.exec();
}

// Dates are turned back from seconds by two routes: optionalDate for the nullable column 4, and
// the plain conversion for column 7.
std::vector<Promotion> all(SQLite::Database& db, const Promotion*) {
  SQLite::Statement query(db,
                          "SELECT id, widget_type, action_key, title, updated_at, code, "
                          "discount_percent, ends_at, terms FROM promotion");
  std::vector<Promotion> rows;
  while (query.executeStep()) {
    rows.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(),
                    query.getColumn(2).getString(), query.getColumn(3).getString(),
                    optionalDate(query.getColumn(4)), query.getColumn(5).getString(),
                    query.getColumn(6).getInt64(),
                    dateFromSecondsSinceReferenceDate(query.getColumn(7).getDouble()),
                    optionalColumn<std::string>(query.getColumn(8))});
  }
  return rows;
}

// Takes one record through decoding, logging, the check and the database. It works for a type that
// has its own from_json, to_json, emptyFields, createTable, upsert and all, each picked by
// overload. Errors from parsing or SQLite leave as exceptions; false means only that the rows read
// back differ.
template <class Record>
bool syncOne(spdlog::logger& log, SQLite::Database& db, std::string_view json, const char* name,
             std::size_t& warnings) {
  const auto record = nlohmann::json::parse(json).get<Record>();
  log.info("API response {} {}: {}", name, record.id, nlohmann::json(record).dump(2));
  if (const std::vector<std::string> empty = emptyFields(record); !empty.empty()) {
    log.warn("{}[{}] has empty fields: {}", name, record.id, fmt::join(empty, ", "));
    // Counts records with at least one empty field, not the fields themselves.
    ++warnings;
  }
  // The null pointer carries only the type for overload resolution and is never dereferenced.
  createTable(db, static_cast<const Record*>(nullptr));
  // If upsert throws, the transaction's destructor rolls the change back, as commit was not
  // reached.
  SQLite::Transaction transaction(db);
  upsert(db, record);
  transaction.commit();
  // The table must hold this record and nothing else. A second run with the same id updates the
  // row and still passes, but a leftover row with another id gives false.
  return all(db, static_cast<const Record*>(nullptr)) == std::vector<Record>{record};
}

}  // namespace Host

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <directory>\n";
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  // The last argument truncates the log file, so each run starts with an empty log, while the
  // database file is kept from run to run.
  auto log = spdlog::basic_logger_mt("host", (directory / "host-log.txt").string(), true);
  SQLite::Database db((directory / "host.sqlite").string(),
                      SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec("PRAGMA journal_mode = WAL");
  // In milliseconds: a locked database is retried for up to five seconds before the call fails.
  db.setBusyTimeout(5000);
  std::size_t warnings = 0;
  // && stops at the first record that does not read back equal, and the later ones are then not
  // processed.
  const bool stored =
      Host::syncOne<Host::Article>(*log, db, Host::articleJSON, "Article", warnings) &&
      Host::syncOne<Host::Product>(*log, db, Host::productJSON, "Product", warnings) &&
      Host::syncOne<Host::Promotion>(*log, db, Host::promotionJSON, "Promotion", warnings);
  log->flush();
  std::cout << "3 responses logged, " << warnings << " with empty fields\n";
  // Each of the three responses has an empty field, so a full run counts exactly 3 warnings;
  // another count gives 1, and wrong usage gave 2 earlier.
  return stored && warnings == 3 ? 0 : 1;
}
