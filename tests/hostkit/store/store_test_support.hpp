#pragma once
// A temporary directory for the store's database files, and sample articles.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostkit/store/store_records.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/values/date.hpp"
#include "support/temporary_directory.hpp"

namespace hostkit_test {

// A fresh directory for the database files of one test, removed afterwards.
class TemporaryDirectory {
 public:
  [[nodiscard]] std::string file(const std::string& name) const {
    return (directory_.path() / name).string();
  }

 private:
  ombrix::testing::TemporaryDirectory directory_;
};

inline ombrix::Date date(double secondsSinceReferenceDate) {
  return ombrix::dateFromSecondsSinceReferenceDate(secondsSinceReferenceDate);
}

// `count` articles with ids a<first> ... covering every kind of member, gaps included.
inline std::vector<StoreTest::Article> articles(std::size_t count, std::size_t first = 0) {
  std::vector<StoreTest::Article> result;
  for (std::size_t n = first; n < first + count; ++n) {
    StoreTest::Article article;
    article.id = "a" + std::to_string(n);
    article.widgetType = n % 2 == 0 ? "carousel" : "banner";
    article.actionKey = "open";
    article.title = n % 3 == 0 ? "O'Brien's \"café\" 😀" : "Article " + std::to_string(n);
    article.views = static_cast<std::int64_t>(n) * 1000 - 7;
    article.score = n % 4 == 0 ? 3.0 : 0.1 * static_cast<double>(n);
    article.pinned = n % 2 == 1;
    article.checksum = n % 5 == 0 ? static_cast<std::uint64_t>(INT64_MAX) : n;
    if (n % 3 != 1) article.subtitle = n % 3 == 0 ? "" : "sub";
    for (std::size_t t = 0; t < n % 3; ++t) {
      article.tags.push_back(
          {"tag" + std::to_string(t), t == 0 ? std::optional(1.5) : std::nullopt});
    }
    if (n % 2 == 0) article.meta = {{"lang", "de"}, {"source", "feed"}};
    article.thumbnail = ombrix::Data(std::string_view(n % 2 == 0 ? "\x01\x02\xff" : ""));
    result.push_back(std::move(article));
  }
  return result;
}

// `records` upserted into a new table of a new SQLite file, read back from the file reopened:
// every row has the time of its write as updatedAt (which the store keeps), then set to
// `updatedAt` so that a row compares with its record.
template <class Record>
std::vector<Record> throughAStoreFile(const std::vector<Record>& records,
                                      std::optional<ombrix::Date> updatedAt) {
  const TemporaryDirectory directory;
  const std::string path = directory.file("store.sqlite");
  {
    ombrix::hostkit::SqliteStore store(path);
    store.createTable<Record>();
    store.upsert(records);
  }
  std::vector<Record> back = ombrix::hostkit::SqliteStore(path).all<Record>();
  for (Record& row : back) {
    EXPECT_TRUE(row.updatedAt.has_value());
    row.updatedAt = updatedAt;
  }
  return back;
}

}  // namespace hostkit_test
