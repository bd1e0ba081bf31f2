// Records stored in a real SQLite database (a temporary file) through the library's INSERT
// statements by the host kit's store, then read back as SQLite holds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/storage/insert_statement.hpp"
#include "storage/storage_records.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace std::string_literals;
using ombrix::hostkit::SqliteStore;
using ombrix::testing::TemporaryFile;

ombrix::Date date(double secondsSinceReferenceDate) {
  return ombrix::dateFromSecondsSinceReferenceDate(secondsSinceReferenceDate);
}

// A null in the row becomes an empty optional. to_number also accepts a value held as an integer,
// where as_double would insist on a double.
std::optional<ombrix::Date> optionalDate(const boost::json::value& value) {
  if (value.is_null()) return std::nullopt;
  return date(value.to_number<double>());
}

// Only null becomes an empty optional; an empty string stays a present, empty text.
std::optional<std::string> optionalText(const boost::json::value& value) {
  if (value.is_null()) return std::nullopt;
  return std::string(value.as_string());
}

// Texts that break SQL that splices values in, and text beyond ASCII.
const std::vector<std::string> awkwardTexts = {
    "O'Brien",
    "Robert'); DROP TABLE user_profiles; --",
    "\"quoted\" and \\backslashed\\",
    "?, ?, ?) VALUES (1",
    "Ärger über Öl — ΟΔΟΣ 中文 😀",
    "nul\0inside"s,
    "",
};

// The time of every write; the store keeps updated_at itself.
constexpr double writeTime = 7e8;

class SqliteRoundTrip : public testing::Test {
 protected:
  template <class T>
  void insertAll(const std::vector<T>& records) {
    db_.createTable<T>();
    db_.insert(records);
  }

  TemporaryFile file_;
  SqliteStore db_{file_.path(), {.sqlite = {}, .now = [] { return date(writeTime); }}};
};

TEST_F(SqliteRoundTrip, StoresEveryColumnButUpdatedAt) {
  std::vector<HostApp::UserProfile> profiles;
  for (std::size_t i = 0; i < awkwardTexts.size(); ++i) {
    profiles.push_back(
        {static_cast<std::int64_t>(i + 1), awkwardTexts[i],
         i % 2 == 0 ? std::optional(date(100.0 * static_cast<double>(i))) : std::nullopt,
         date(1.5e8 + 0.25 * static_cast<double>(i))});
  }
  insertAll(profiles);

  std::vector<HostApp::UserProfile> stored;
  for (const auto& row : db_.rows("SELECT * FROM user_profiles ORDER BY id")) {
    ASSERT_EQ(row.size(), 4U);
    stored.push_back({row.at("id").as_int64(), std::string(row.at("display_name").as_string()),
                      optionalDate(row.at("updated_at")), date(row.at("created_at").as_double())});
  }
  // The statement leaves updated_at out; the store writes the time of the write there.
  for (auto& profile : profiles) profile.updatedAt = date(writeTime);
  EXPECT_EQ(stored, profiles);
}

TEST_F(SqliteRoundTrip, AnOwnSchemaQualifiedTableNameReachesTheAttachedSchema) {
  const std::vector<Sales::Order> orders = {
      {"order-1", 1999, awkwardTexts[0], 0.5, date(10)},
      {"order-'2'", -5, awkwardTexts[4], 12.75, std::nullopt},
      {"ördér-3", 0, awkwardTexts[5], 3.0, date(20)},
  };
  insertAll(orders);

  std::vector<Sales::Order> stored;
  for (const auto& row : db_.rows("SELECT * FROM sales.orders ORDER BY rowid")) {
    stored.push_back({std::string(row.at("id").as_string()), row.at("total_cents").as_int64(),
                      std::string(row.at("note").as_string()), row.at("weight_kg").as_double(),
                      optionalDate(row.at("updated_at"))});
  }
  std::vector<Sales::Order> expected = orders;
  for (auto& order : expected) order.updatedAt = date(writeTime);
  EXPECT_EQ(stored, expected);

  // The rows are in the schema's own file, and nothing landed in the main database.
  EXPECT_TRUE(db_.rows("SELECT name FROM main.sqlite_master WHERE name = 'orders'").empty());
  SqliteStore sales(db_.schemaPath("sales"));
  EXPECT_EQ(sales.rows("SELECT id FROM orders").size(), orders.size());
  std::filesystem::remove(db_.schemaPath("sales"));
}

TEST_F(SqliteRoundTrip, KeysWithoutUpdatedAtFillEveryColumn) {
  const std::vector<Catalog::Product> products = {
      {"p1", awkwardTexts[1], 250, awkwardTexts[2], date(5)},
      {"p2", awkwardTexts[4], 0, std::nullopt, std::nullopt},
      {"p3", awkwardTexts[6], -1, awkwardTexts[5], std::nullopt},
  };
  insertAll(products);

  std::vector<std::string> columns;
  for (const auto& row : db_.rows("SELECT name FROM pragma_table_info('products')")) {
    columns.emplace_back(row.at("name").as_string());
  }
  // The keys have no updated_at, so the store adds its own column.
  EXPECT_EQ(columns,
            (std::vector<std::string>{"id", "name", "price_cents", "description", "updated_at"}));

  std::vector<Catalog::Product> stored;
  for (const auto& row : db_.rows("SELECT * FROM products ORDER BY id")) {
    stored.push_back({std::string(row.at("id").as_string()),
                      std::string(row.at("name").as_string()), row.at("price_cents").as_int64(),
                      optionalText(row.at("description")), std::nullopt});
  }
  std::vector<Catalog::Product> expected = products;
  for (auto& product : expected) product.updatedAt.reset();  // not among the keys
  EXPECT_EQ(stored, expected);
}

}  // namespace
