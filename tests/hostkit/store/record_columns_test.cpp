// The values bound straight from a record's description equal those bound from its
// asDictionary() values, parameter by parameter, for every kind of member and edge value
// (Data as its bytes, where the dictionary holds their Base64).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>

#include "hostkit/store/gauge_record.hpp"
#include "hostkit/store/store_records.hpp"
#include "hostkit/store/store_test_support.hpp"
#include "ombrix/hostkit/store/record_columns.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/json/decode.hpp"
#include "ombrix/json/parse.hpp"
#include "ombrix/storage/as_dictionary.hpp"
#include "ombrix/storage/insert_statement.hpp"

namespace {

using hostkit_test::articles;
using hostkit_test::date;
using StoreTest::Article;
using StoreTest::Gauge;

// What one parameter was given; nested values are compared as the JSON their text spells.
using Bound = std::variant<std::monostate, std::int64_t, double, std::string, boost::json::value,
                           ombrix::Data>;

struct RecordingSink {
  std::map<int, Bound> values;
  void null(int parameter) { values[parameter] = std::monostate(); }
  void integer(int parameter, std::int64_t value) { values[parameter] = value; }
  void real(int parameter, double value) { values[parameter] = value; }
  void text(int parameter, std::string_view value) { record(parameter, value); }
  void temporaryText(int parameter, std::string_view value) { record(parameter, value); }
  void blob(int parameter, std::span<const std::uint8_t> bytes) {
    values[parameter] = ombrix::Data(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  void record(int parameter, std::string_view value) {
    if (!value.empty() && (value.front() == '[' || value.front() == '{')) {
      values[parameter] = ombrix::json::parse(value);
    } else {
      values[parameter] = std::string(value);
    }
  }
};

// The reference: each key's asDictionary() value, NULL for a key the encoding left out.
template <class Record>
std::map<int, Bound> throughDictionary(const Record& record) {
  const boost::json::object dictionary = ombrix::asDictionary(record);
  RecordingSink sink;
  const auto keys = ombrix::deriveSqlAndKeys<Record>().keys;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const int parameter = static_cast<int>(i + 1);
    const std::string_view key = ombrix::stringValue(keys[i]);
    const auto& dataColumns = ombrix::hostkit::tableDefinition<Record>().dataColumns;
    const boost::json::value* value = dictionary.if_contains(key);
    if (value != nullptr && std::ranges::count(dataColumns, key) == 1) {
      sink.values[parameter] = ombrix::json::decode<ombrix::Data>(*value);
    } else if (value != nullptr) {
      ombrix::hostkit::bindJSONColumn(sink, parameter, *value, key, true);
    } else {
      sink.null(parameter);
    }
  }
  return sink.values;
}

template <class Record>
std::map<int, Bound> straightFromTheDescription(const Record& record) {
  RecordingSink sink;
  ombrix::hostkit::writeRecordColumns(record, sink);
  return sink.values;
}

std::vector<Article> edgeCases() {
  std::vector<Article> cases = articles(30);
  const double doubles[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            1e6,
                            1e15,
                            1e16,
                            1e21,
                            123456789012345678.0,
                            0.1,
                            5e-324,
                            std::numeric_limits<double>::max(),
                            -9.007199254740993e15};
  for (std::size_t i = 0; i < std::size(doubles); ++i) {
    Article article = cases[i];
    article.score = doubles[i];
    article.updatedAt = date(1e8 + 0.5 * static_cast<double>(i));  // not bound: the store's
    article.views = i % 2 == 0 ? std::numeric_limits<std::int64_t>::min()
                               : std::numeric_limits<std::int64_t>::max();
    article.tags = {{"w", doubles[i]}};
    cases.push_back(article);
  }
  Article empty;
  cases.push_back(empty);
  return cases;
}

TEST(RecordColumns, BindTheValuesOfAsDictionaryParameterByParameter) {
  for (const Article& article : edgeCases()) {
    EXPECT_EQ(straightFromTheDescription(article), throughDictionary(article))
        << "article " << article.id << " score " << article.score;
  }
}

// UUIDs, floats, own encodings (a scalar and an array), a shared record, an optional list.
TEST(RecordColumns, BindTheValuesOfAsDictionaryForTheOtherKindsOfMember) {
  for (const Gauge& gauge : StoreTest::gauges()) {
    EXPECT_EQ(straightFromTheDescription(gauge), throughDictionary(gauge)) << "gauge " << gauge.id;
  }
}

// A row binds every parameter: what an earlier row bound never stays in place of a gap.
TEST(RecordColumns, EveryParameterOfARowIsBoundGapsAsNull) {
  Article full = articles(1).front();
  full.subtitle = "kept?";
  RecordingSink sink;
  ombrix::hostkit::writeRecordColumns(full, sink);
  ombrix::hostkit::writeRecordColumns(Article{}, sink);
  EXPECT_EQ(sink.values, throughDictionary(Article{}));
}

TEST(RecordColumns, ALookupValueIsBoundAsItsColumnHoldsIt) {
  const Gauge gauge = StoreTest::gauges().front();
  RecordingSink sink;
  ombrix::hostkit::writeColumnValue(gauge.device, sink, 1, "device");
  EXPECT_EQ(sink.values.at(1), straightFromTheDescription(gauge).at(2));
}

// What is bound reads back as the record, for each kind the walk hands the sink.
TEST(RecordColumns, EveryKindOfMemberReadsBackFromTheStore) {
  const hostkit_test::TemporaryDirectory directory;
  ombrix::hostkit::SqliteStore store(directory.file("gauges.db"));
  store.createTable<Gauge>();
  const std::vector<Gauge> written = StoreTest::gauges();
  store.insert(written);
  EXPECT_EQ(store.all<Gauge>(), written);
  EXPECT_EQ(store.find<Gauge>(2), written[1]);
}

TEST(RecordColumns, EveryKeyButUpdatedAtGetsAParameter) {
  const auto bound = straightFromTheDescription(articles(1).front());
  EXPECT_EQ(bound.size(), ombrix::deriveSqlAndKeys<Article>().keys.size());
}

}  // namespace
