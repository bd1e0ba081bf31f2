// A host file as compile_cost.sh times it, written with this library: three records, each
// decoded from a backend response, logged to a JSON Lines file, checked for empty fields and
// stored in SQLite through the host kit. Run with a directory, it does all of that there and
// exits with 0 when every record reads back from the database as it was decoded (but for
// updatedAt, the time the store wrote it).
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host_responses.hpp"
#include "ombrix/hostkit/hostkit.hpp"
#include "ombrix/ombrix.hpp"

namespace Host {

// The struct is written once and described by the macros, in place of separate JSON and SQL code
// per record. The key policy maps names such as widgetType to the widget_type of the response.
struct Article {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  std::string author;
  std::optional<std::string> summary;
  std::string section;
  std::optional<std::int64_t> readingMinutes;

  enum class CodingKeys {
    id,
    widgetType,
    actionKey,
    title,
    updatedAt,
    author,
    summary,
    section,
    readingMinutes
  };
  // Enumerators are visible to reflection only if listed here, so a new key goes into the enum,
  // this list and the struct's own description.
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, widgetType, actionKey, title, updatedAt, author,
                             summary, section, readingMinutes)
  friend ombrix::SnakeCaseKeys<Article> codingKeyPolicy(CodingKeys);
  // The key and primaryKeyValue() have to name the same member; here both are id.
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] const std::string& primaryKeyValue() const { return id; }
  friend bool operator==(const Article&, const Article&) = default;
};
// The empty parentheses mean no base classes. A member left out of the list would be invisible to
// code that works from the description, and the macro must stand in the struct's own namespace.
BOOST_DESCRIBE_STRUCT(Article, (),
                      (id, widgetType, actionKey, title, updatedAt, author, summary, section,
                       readingMinutes))
inline std::size_t hashValue(const Article& article) { return ombrix::DescribedHash{}(article); }

// The same pattern as Article; the enumerators carry the members' names, so renaming a member
// means renaming its key as well.
struct Product {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  double price = 0;
  std::string currency;
  std::optional<std::int64_t> stock;
  std::optional<std::string> imageURL;

  enum class CodingKeys {
    id,
    widgetType,
    actionKey,
    title,
    updatedAt,
    price,
    currency,
    stock,
    imageURL
  };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, widgetType, actionKey, title, updatedAt, price,
                             currency, stock, imageURL)
  friend ombrix::SnakeCaseKeys<Product> codingKeyPolicy(CodingKeys);
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] const std::string& primaryKeyValue() const { return id; }
  friend bool operator==(const Product&, const Product&) = default;
};
BOOST_DESCRIBE_STRUCT(Product, (),
                      (id, widgetType, actionKey, title, updatedAt, price, currency, stock,
                       imageURL))
inline std::size_t hashValue(const Product& product) { return ombrix::DescribedHash{}(product); }

// endsAt is not optional, unlike updatedAt, as the promotion always carries an end date.
struct Promotion {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  std::string code;
  std::int64_t discountPercent = 0;
  ombrix::Date endsAt;
  std::optional<std::string> terms;

  enum class CodingKeys {
    id,
    widgetType,
    actionKey,
    title,
    updatedAt,
    code,
    discountPercent,
    endsAt,
    terms
  };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, widgetType, actionKey, title, updatedAt, code,
                             discountPercent, endsAt, terms)
  friend ombrix::SnakeCaseKeys<Promotion> codingKeyPolicy(CodingKeys);
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] const std::string& primaryKeyValue() const { return id; }
  friend bool operator==(const Promotion&, const Promotion&) = default;
};
BOOST_DESCRIBE_STRUCT(Promotion, (),
                      (id, widgetType, actionKey, title, updatedAt, code, discountPercent, endsAt,
                       terms))
inline std::size_t hashValue(const Promotion& promotion) {
  // Hashes from the struct's description, so no member is named here.
  return ombrix::DescribedHash{}(promotion);
}

// Takes the logger and store by reference and keeps neither. The record is logged and checked
// before it is stored, and the table is created before the first write to it.
template <class Record>
bool syncOne(ombrix::DTODataSourceLogging& logger, ombrix::hostkit::SqliteStore& store,
             std::string_view json) {
  const auto record = ombrix::json::decode<Record>(json);
  logger.logAPIResponse(record);
  logger.logEmptyFieldsInResponse(record, std::string(ombrix::shortTypeName<Record>()));
  store.createTable<Record>();
  // The store is given a batch, so the single record is wrapped in a vector.
  store.upsert(std::vector<Record>{record});
  std::vector<Record> kept = store.all<Record>();
  // Checked before front(), which is undefined on an empty vector; a leftover row with another id
  // also ends here.
  if (kept.size() != 1) return false;
  kept.front().updatedAt = record.updatedAt;  // the store sets it to the time of writing
  return kept.front() == record;
}

}  // namespace Host

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <directory>\n";
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  // Kept in a local pointer as well as injected, so that main can take a snapshot of what was
  // recorded at the end.
  auto logger = std::make_shared<ombrix::hostkit::RecordingDTODataSourceLogger>();
  ombrix::InjectedValues::setDtoDataSourceLogger(logger);
  // Declared after the logger it refers to, and so destroyed before main gives up its hold on that
  // logger.
  ombrix::hostkit::JSONLinesFileSink logFile(*logger, directory / "host-log.jsonl");
  ombrix::hostkit::SqliteStore store((directory / "host.sqlite").string());
  // Fetches the logger through the injection point, so the records pass through whatever is set
  // there.
  auto active = ombrix::InjectedValues::dtoDataSourceLogger();
  // A record that does not read back equal stops the chain, and the response count checked below
  // then falls short of 3.
  const bool stored = Host::syncOne<Host::Article>(*active, store, Host::articleJSON) &&
                      Host::syncOne<Host::Product>(*active, store, Host::productJSON) &&
                      Host::syncOne<Host::Promotion>(*active, store, Host::promotionJSON);
  logFile.flush();
  const auto kept = logger->snapshot();
  std::cout << kept.apiResponses.size() << " responses logged, " << kept.warnings.size()
            << " with empty fields\n";
  // Success takes three equal read-backs, three logged responses and one warning for each, as
  // every sample response has an empty field.
  return stored && kept.apiResponses.size() == 3 && kept.warnings.size() == 3 ? 0 : 1;
}
