/*
 * Checks the INSERT text and key order that deriveSqlAndKeys gives for a record type. Small key
 * enums and records each set up one case, derive copies the result into owned strings, and a table
 * of rows compares it with the expected text. Further tests pin down what is constant at compile
 * time, what is built once per type and what is read again on later calls. The last two hold the
 * quoting rules against the linked SQLite through an in-memory database. runtimeKeyTexts is shared
 * by several tests, so a test that changes it must put it back.
 */
#include "ombrix/storage/insert_statement.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "storage/storable_test_records.hpp"
#include "storage/test_coding_keys.hpp"

namespace storage_test {

// Texts that only resemble "updated_at".
enum class NearMissKeys { camel, upper, trailing, leading, dashed };
BOOST_DESCRIBE_ENUM(NearMissKeys, camel, upper, trailing, leading, dashed)
constexpr std::string_view stringValue(NearMissKeys key) {
  return textOf(key, {"updatedAt", "UPDATED_AT", "updated_at ", " updated_at", "updated-at"});
}

enum class OnlyUpdatedAtKeys { updatedAt };
BOOST_DESCRIBE_ENUM(OnlyUpdatedAtKeys, updatedAt)
constexpr std::string_view stringValue(OnlyUpdatedAtKeys) { return "updated_at"; }

// Keys whose texts are their enumerators' names.
enum class VerbatimKeys { id, displayName, createdAt };
BOOST_DESCRIBE_ENUM(VerbatimKeys, id, displayName, createdAt)

// Texts that SQLite would not read as names as they stand, and some that it would.
enum class AwkwardKeys { order, values, key, spaced, quoted, digit, dollar, unicode };
BOOST_DESCRIBE_ENUM(AwkwardKeys, order, values, key, spaced, quoted, digit, dollar, unicode)
constexpr std::string_view stringValue(AwkwardKeys key) {
  // Texts stand in enumerator order. The reserved words, the blank, the inner quote and the
  // leading digit force quoting; key, price$ and größe pass as they are.
  return textOf(key,
                {"order", "Values", "key", "unit price", "say \"hi\"", "2fa", "price$", "größe"});
}

// Texts that are only known at run time, and that the host may change.
inline std::string runtimeKeyTexts[] = {"id", "updated_at", "note"};
enum class RuntimeKeys { id, updatedAt, note };
BOOST_DESCRIBE_ENUM(RuntimeKeys, id, updatedAt, note)
inline std::string_view stringValue(RuntimeKeys key) {
  // The enumerator's value is the index, so array and enum must keep the same order. The view
  // points into the string and does not outlive an assignment to that element.
  return runtimeKeyTexts[static_cast<std::size_t>(key)];
}

using SalesOrderBase = KeyedRecord<VerbatimKeys, "Ledger.Sales.Order">;
struct SalesOrder : SalesOrderBase {
  // The dot parts schema from table and stays outside any quoting, so the statement reads
  // sales.orders.
  static constexpr std::string_view tableName = "sales.orders";
  BOOST_DESCRIBE_CLASS(SalesOrder, (SalesOrderBase), (), (), ())
};

using ArchivedOrderBase = KeyedRecord<VerbatimKeys, "Ledger.Sales.ArchivedOrder">;
struct ArchivedOrder : ArchivedOrderBase {
  // A const std::string cannot change, yet it is no compile-time constant here, so this type's
  // statement has to be built at run time.
  static inline const std::string tableName = "archive.orders";
  BOOST_DESCRIBE_CLASS(ArchivedOrder, (ArchivedOrderBase), (), (), ())
};

// A table the host chooses at run time.
using RotatingOrderBase = KeyedRecord<VerbatimKeys, "Ledger.Sales.RotatingOrder">;
struct RotatingOrder : RotatingOrderBase {
  static inline std::string tableName = "orders_2025";
  BOOST_DESCRIBE_CLASS(RotatingOrder, (RotatingOrderBase), (), (), ())
};

}  // namespace storage_test

namespace {

using namespace storage_test;

// Owns its texts, so a result can still be compared after the run-time strings it came from have
// changed.
struct Derived {
  std::string sql;
  std::vector<std::string> keys;  // enumerator names, so equal texts stay apart
};

template <class T>
Derived derive() {
  const auto [sql, keys] = ombrix::deriveSqlAndKeys<T>();
  Derived derived{std::string(sql), {}};
  // The enumerator name tells keys apart where the text cannot: DuplicateKeys yields first and
  // second, though both texts are "name".
  for (const auto key : keys) derived.keys.emplace_back(ombrix::enumeratorName(key));
  return derived;
}

struct StatementRow {
  std::string_view what;
  Derived actual;
  std::string_view sql;
  std::vector<std::string> keys;
};

TEST(DeriveSqlAndKeys, BuildsTheStatementAndItsKeyOrder) {
  // The derive calls run while this array is initialised, before the loop starts, so the rows see
  // the key texts as they are at that moment.
  const StatementRow rows[] = {
      {"worked example",
       derive<KeyedRecord<ProfileKeys>>(),
       "INSERT INTO user_profiles (id, display_name, created_at) VALUES (?, ?, ?)",
       {"id", "displayName", "createdAt"}},
      {"near misses of updated_at stay",
       derive<KeyedRecord<NearMissKeys>>(),
       "INSERT INTO user_profiles (updatedAt, UPDATED_AT, \"updated_at \", \" updated_at\", "
       "\"updated-at\") VALUES (?, ?, ?, ?, ?)",
       {"camel", "upper", "trailing", "leading", "dashed"}},
      {"every updated_at goes",
       derive<KeyedRecord<ManyUpdatedAtKeys>>(),
       "INSERT INTO user_profiles (id, name) VALUES (?, ?)",
       {"id", "name"}},
      {"equal texts each get a placeholder",
       derive<KeyedRecord<DuplicateKeys>>(),
       "INSERT INTO user_profiles (name, name) VALUES (?, ?)",
       {"first", "second"}},
      {"only updated_at",
       derive<KeyedRecord<OnlyUpdatedAtKeys>>(),
       "INSERT INTO user_profiles () VALUES ()",
       {}},
      {"no keys", derive<KeyedRecord<NoKeys>>(), "INSERT INTO user_profiles () VALUES ()", {}},
      {"texts are verbatim",
       derive<KeyedRecord<VerbatimKeys>>(),
       "INSERT INTO user_profiles (id, displayName, createdAt) VALUES (?, ?, ?)",
       {"id", "displayName", "createdAt"}},
      {"own table name",
       derive<SalesOrder>(),
       "INSERT INTO sales.orders (id, displayName, createdAt) VALUES (?, ?, ?)",
       {"id", "displayName", "createdAt"}},
      {"own table name known at run time",
       derive<ArchivedOrder>(),
       "INSERT INTO archive.orders (id, displayName, createdAt) VALUES (?, ?, ?)",
       {"id", "displayName", "createdAt"}},
      {"key texts known at run time",
       derive<KeyedRecord<RuntimeKeys>>(),
       "INSERT INTO user_profiles (id, note) VALUES (?, ?)",
       {"id", "note"}},
      {"names SQLite would not read as they stand are quoted",
       derive<KeyedRecord<AwkwardKeys>>(),
       "INSERT INTO user_profiles (\"order\", \"Values\", key, \"unit price\", \"say \"\"hi\"\"\", "
       "\"2fa\", price$, größe) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
       {"order", "values", "key", "spaced", "quoted", "digit", "dollar", "unicode"}},
      {"a derived table name is quoted where it needs",
       derive<KeyedRecord<ProfileKeys, "HostApp.Box<HostApp.Item>">>(),
       "INSERT INTO \"item>s\" (id, display_name, created_at) VALUES (?, ?, ?)",
       {"id", "displayName", "createdAt"}},
      {"non-ASCII table name",
       derive<KeyedRecord<ProfileKeys, "Ledger.ÄpfelSaft">>(),
       "INSERT INTO äpfel_safts (id, display_name, created_at) VALUES (?, ?, ?)",
       {"id", "displayName", "createdAt"}},
  };
  for (const StatementRow& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.actual.sql, row.sql);
    EXPECT_EQ(row.actual.keys, row.keys);
    // Each key needs exactly one placeholder to bind to. Counting every '?' works only while no
    // table name or key text in the rows contains one.
    EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(row.actual.sql, '?')),
              row.actual.keys.size());
  }
}

TEST(DeriveSqlAndKeys, IsBuiltAtCompileTimeWhenEverythingIsConstant) {
  static_assert(ombrix::deriveSqlAndKeys<KeyedRecord<ProfileKeys>>().sql ==
                "INSERT INTO user_profiles (id, display_name, created_at) VALUES (?, ?, ?)");
  // keys runs parallel to the placeholders: index 2 is the key whose value belongs to the third
  // '?'.
  static_assert(ombrix::deriveSqlAndKeys<KeyedRecord<ProfileKeys>>().keys[2] ==
                ProfileKeys::createdAt);
  // One run-time input is enough to lose the constant: a std::string table name, key texts held in
  // variables, or a type name with a non-ASCII letter, even though that name is itself a constant.
  static_assert(ombrix::detail::InsertKnownAtCompileTime<SalesOrder>);
  static_assert(!ombrix::detail::InsertKnownAtCompileTime<ArchivedOrder>);
  static_assert(!ombrix::detail::InsertKnownAtCompileTime<KeyedRecord<RuntimeKeys>>);
  static_assert(!ombrix::detail::InsertKnownAtCompileTime<KeyedRecord<ProfileKeys, "Ledger.Ä">>);
}

template <class T>
void expectOneStatementPerType() {
  const auto first = ombrix::deriveSqlAndKeys<T>();
  const auto second = ombrix::deriveSqlAndKeys<T>();
  // Compares addresses, not contents: equal text in a fresh buffer would fail, because callers get
  // views that must stay valid after the call.
  EXPECT_EQ(first.sql.data(), second.sql.data());
  EXPECT_EQ(first.keys.data(), second.keys.data());
  // The text ends where a C API expects it to.
  EXPECT_EQ(first.sql.data()[first.sql.size()], '\0');
}

TEST(DeriveSqlAndKeys, ReturnsTheSamePerTypeConstantEveryTime) {
  // The first type is built by the compiler, the second at run time because of its Ü; both must
  // give stable storage.
  expectOneStatementPerType<KeyedRecord<ProfileKeys>>();
  expectOneStatementPerType<KeyedRecord<ProfileKeys, "Ledger.Übersicht">>();
}

// Nothing of a table name or key text that can change is kept between calls.
TEST(DeriveSqlAndKeys, ReadsAChangingTableNameAndKeyTextsOnEveryCall) {
  // Expects the initial table name, so nothing may assign tableName before this line runs.
  EXPECT_EQ(derive<RotatingOrder>().sql,
            "INSERT INTO orders_2025 (id, displayName, createdAt) VALUES (?, ?, ?)");
  RotatingOrder::tableName = "orders_2026";
  EXPECT_EQ(derive<RotatingOrder>().sql,
            "INSERT INTO orders_2026 (id, displayName, createdAt) VALUES (?, ?, ?)");

  EXPECT_EQ(derive<KeyedRecord<RuntimeKeys>>().sql,
            "INSERT INTO user_profiles (id, note) VALUES (?, ?)");
  // Moves "updated_at" from index 1 to index 2. The column is left out by its text, not by its
  // enumerator, so updatedAt now stays as modified_at and note drops out.
  runtimeKeyTexts[1] = "modified_at";
  runtimeKeyTexts[2] = "updated_at";
  const Derived changed = derive<KeyedRecord<RuntimeKeys>>();
  // Restored before the checks, so other tests find the initial texts in whatever order they run;
  // changed holds copies and is not affected.
  runtimeKeyTexts[1] = "updated_at";
  runtimeKeyTexts[2] = "note";
  EXPECT_EQ(changed.sql, "INSERT INTO user_profiles (id, modified_at) VALUES (?, ?)");
  EXPECT_EQ(changed.keys, (std::vector<std::string>{"id", "updatedAt"}));
}

// The pair of VerbatimKeys and this type name is used nowhere else in these tests, so the threads
// really make the first request for it. Reusing the pair in an earlier test would leave nothing to
// race for.
TEST(DeriveSqlAndKeys, ARunTimeStatementIsBuiltOnceWhenManyThreadsAskFirst) {
  using Type = KeyedRecord<VerbatimKeys, "Ledger.Übersicht">;
  constexpr int threadCount = 8;
  // Sized up front: each thread writes only its own element and the vector never reallocates, so
  // no lock is needed.
  std::vector<const char*> texts(threadCount);
  {
    // Leaving this block destroys the jthreads, which joins them, so every pointer is written
    // before the loop below reads it.
    std::vector<std::jthread> threads;
    for (int i = 0; i < threadCount; ++i) {
      threads.emplace_back([&texts, i] { texts[i] = ombrix::deriveSqlAndKeys<Type>().sql.data(); });
    }
  }
  for (const char* text : texts) EXPECT_EQ(text, texts.front());
  EXPECT_EQ(ombrix::deriveSqlAndKeys<Type>().sql,
            "INSERT INTO übersichts (id, displayName, createdAt) VALUES (?, ?, ?)");
}

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// Each call opens a separate, empty database that lives until the returned pointer closes it.
Database openMemoryDatabase() {
  sqlite3* handle = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &handle), SQLITE_OK);
  return {handle, &sqlite3_close};
}

// Compiles the statement without running it. SQLite resolves table and column names while
// preparing, so they must exist already or the answer is false. A failed prepare leaves statement
// null, and finalizing null does nothing.
bool prepares(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  const bool prepared = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
  sqlite3_finalize(statement);
  return prepared;
}

// The list of words that must be quoted is SQLite's own: every keyword of the linked SQLite
// is a plain name exactly when an INSERT naming it so as table and column parses.
TEST(DeriveSqlAndKeys, QuotesExactlyTheKeywordsSQLiteDoesNotReadAsNames) {
  const Database db = openMemoryDatabase();
  for (int i = 0; i < sqlite3_keyword_count(); ++i) {
    const char* text = nullptr;
    int length = 0;
    // SQLite does not end the keyword with a NUL, so the text is only usable together with its
    // length.
    ASSERT_EQ(sqlite3_keyword_name(i, &text, &length), SQLITE_OK);
    const std::string keyword(text, static_cast<std::size_t>(length));
    // In double quotes any keyword is a name, so the table can be created even for reserved words
    // such as ORDER.
    const std::string table = "\"" + keyword + "\"";
    // Stops the test on failure: without the table, prepares would return false for a reason that
    // has nothing to do with the keyword.
    ASSERT_EQ(sqlite3_exec(db.get(), ("CREATE TABLE " + table + " (" + table + ")").c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << keyword;
    // The bare word must work in both places at once. KEY parses and counts as plain; ORDER is a
    // syntax error and must be quoted.
    const bool plain =
        prepares(db.get(), "INSERT INTO " + keyword + " (" + keyword + ") VALUES (?)");
    EXPECT_EQ(ombrix::detail::isPlainSqlName(keyword), plain) << keyword;
  }
}

TEST(DeriveSqlAndKeys, AQuotedStatementReachesItsColumns) {
  const Database db = openMemoryDatabase();
  // The columns carry the texts of AwkwardKeys, with the inner quotes doubled, as SQL needs inside
  // a quoted name.
  ASSERT_EQ(sqlite3_exec(db.get(),
                         "CREATE TABLE user_profiles (\"order\", \"Values\", key, \"unit price\", "
                         "\"say \"\"hi\"\"\", \"2fa\", price$, größe)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Preparing looks up each column, so a name that was escaped wrongly but still parses would fail
  // here too.
  EXPECT_TRUE(
      prepares(db.get(), std::string(ombrix::deriveSqlAndKeys<KeyedRecord<AwkwardKeys>>().sql)));
}

}  // namespace
