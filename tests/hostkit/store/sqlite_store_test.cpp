// The SQLite store on real database files: tables, inserts and upserts read back, batches that
// are all or nothing (a failing record, a crashed process), quoted identifiers, open errors.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <ostream>
#include <ranges>
#include <string>
#include <vector>

#include "hostkit/store/store_records.hpp"
#include "hostkit/store/store_test_support.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/storage/insert_statement.hpp"

namespace {

using hostkit_test::articles;
using hostkit_test::date;
using ombrix::hostkit::SqliteStore;
using ombrix::hostkit::StoreErrc;
using ombrix::hostkit::StoreError;
using StoreTest::Article;
using StoreTest::Order;

// A quarter is exact in binary, so the time survives the REAL column bit for bit and can be
// compared with plain equality.
constexpr double writeTime = 7.5e8 + 0.25;

class SqliteStoreTest : public testing::Test {
 protected:
  // Each call opens another connection to the same file, with a clock that stands still at the
  // given time. The lambda holds the time by value because the store calls it after this function
  // has returned.
  [[nodiscard]] SqliteStore open(double now = writeTime) const {
    return SqliteStore(path_, {.sqlite = {}, .now = [now] { return date(now); }});
  }

  // The records as the store gives them back: updated_at is the time of the write, in the
  // order of their ids.
  static std::vector<Article> asWritten(std::vector<Article> records, double now = writeTime) {
    for (Article& record : records) record.updatedAt = date(now);
    // The ids are text, so they sort as text: a10 comes before a2. The expected lists must follow
    // the same order as the rows the store returns.
    std::ranges::sort(records, {}, &Article::id);
    return records;
  }

  // Must stay declared before path_, whose initializer calls it; members are initialized in the
  // order of their declaration.
  hostkit_test::TemporaryDirectory directory_;
  std::string path_ = directory_.file("store.db");
};

TEST_F(SqliteStoreTest, TheTableHasTheIdColumnAndAllOthersAndCreatingItAgainChangesNothing) {
  SqliteStore store = open();
  store.createTable<Article>();
  store.insert(articles(3));
  // The second call meets a table that already holds three rows; the count at the end shows that
  // they were kept.
  store.createTable<Article>();
  std::vector<std::string> columns;
  for (const auto& row : store.rows("SELECT name, type, pk FROM pragma_table_info('articles')")) {
    // Each column becomes one string such as "id TEXT PK", so name, type, key and order are all
    // checked by a single comparison.
    columns.push_back(std::string(row.at("name").as_string()) + " " +
                      std::string(row.at("type").as_string()) +
                      (row.at("pk").as_int64() == 1 ? " PK" : ""));
  }
  EXPECT_EQ(columns,
            (std::vector<std::string>{
                "id TEXT PK", "widget_type TEXT", "action_key TEXT", "title TEXT",
                "updated_at REAL", "views INTEGER", "score REAL", "pinned INTEGER",
                "checksum INTEGER", "subtitle TEXT", "tags TEXT", "meta TEXT", "thumbnail BLOB"}));
  EXPECT_EQ(store.count<Article>(), 3);
}

TEST_F(SqliteStoreTest, InsertedRecordsReadBackEqualWithTheStoresUpdatedAt) {
  const std::vector<Article> written = articles(40);
  {
    SqliteStore store = open();
    store.createTable<Article>();
    store.insert(written);
  }
  SqliteStore store = open();  // a new connection reads what the first one committed
  EXPECT_EQ(store.all<Article>(), asWritten(written));
  // Ids count from a0, so written[17] is a17, and a40 is the first id past the forty records.
  EXPECT_EQ(store.find<Article>("a17"), asWritten({written[17]}).front());
  EXPECT_EQ(store.find<Article>("a40"), std::nullopt);

  // The raw rows hold what SQLite stores: JSON text for nested values, 1 for true.
  const auto rows = store.rows<Article>();  // a0, a1, a10, a11, ...
  ASSERT_EQ(rows.size(), written.size());
  EXPECT_EQ(rows[2].at("id").as_string(), "a10");
  // In text order a0, a1 and a10 to a19 take the places 0 to 11, so row 12 is a2.
  EXPECT_EQ(rows[12].at("tags").as_string(), R"([{"name":"tag0","weight":1.5},{"name":"tag1"}])");
  EXPECT_EQ(rows[1].at("pinned").as_int64(), 1);
  EXPECT_TRUE(rows[1].at("subtitle").is_null());
  EXPECT_EQ(rows[0].at("updated_at").as_double(), writeTime);
}

TEST_F(SqliteStoreTest, UpsertReplacesEveryColumnOfTheRowWithTheSameIdAndKeepsTheRest) {
  SqliteStore first = open();
  first.createTable<Article>();
  first.upsert(articles(10));
  // The arguments are the count and the first id: four records from a8 on, two of them stored
  // already.
  std::vector<Article> changed = articles(4, 8);  // a8, a9 stored already; a10, a11 new
  for (Article& article : changed) article.title += " (changed)";
  // A second connection whose clock is a minute ahead, so the updated_at of a row tells which of
  // the two upserts wrote it last.
  SqliteStore second = open(writeTime + 60);
  second.upsert(changed);

  // a0 to a7 were not in the second batch and keep the first write time; a8 to a11 carry the later
  // one.
  std::vector<Article> expected = asWritten(articles(8));
  for (const Article& article : asWritten(changed, writeTime + 60)) expected.push_back(article);
  // The changed records were appended at the end, but a10 and a11 belong between a1 and a2.
  std::ranges::sort(expected, {}, &Article::id);
  EXPECT_EQ(second.all<Article>(), expected);

  // A plain insert of a stored id fails instead.
  try {
    // a3 is stored since the first upsert, and a plain insert has no conflict clause to turn the
    // clash into an update.
    second.insert(articles(1, 3));
    FAIL() << "inserted a duplicate id";
  } catch (const StoreError& error) {
    EXPECT_EQ(error.code(), StoreErrc::sqlFailed);
    EXPECT_EQ(error.recordId(), "a3");
    EXPECT_NE(std::string(error.what()).find("UNIQUE constraint failed: articles.id"),
              std::string::npos)
        << error.what();
  }
}

// One way to make a batch fail: spoil damages a single good record, and the other members say what
// error the store must report for it.
struct FailingRecord {
  const char* name;
  void (*spoil)(Article&);
  StoreErrc code;
  const char* column;  // "" when SQLite's message names it
  const char* message;
  bool upsertFailsToo = true;  // false where an upsert resolves the conflict
};
// Lets GoogleTest print the case by its name instead of dumping the bytes of the struct.
void PrintTo(const FailingRecord& r, std::ostream* out) { *out << r.name; }

// A null message means that only the code, record and column are checked, not the text. The
// duplicate id runs for insert alone, because an upsert lets the later record replace the earlier
// one.
const FailingRecord failingRecords[] = {
    {"UnsignedBeyondInt64", [](Article& a) { a.checksum = std::uint64_t{INT64_MAX} + 1; },
     StoreErrc::valueOutOfRange, "checksum",
     "SQLite store: table articles, record a5, column checksum: the integer 9223372036854775808 is "
     "beyond "
     "SQLite's signed 64-bit range"},
    {"NotANumber", [](Article& a) { a.score = std::nan(""); }, StoreErrc::invalidValue, "score",
     "SQLite store: table articles, record a5, column score: JSON encoding failed at score: number "
     "is not finite "
     "(nan)"},
    {"TextNotUTF8", [](Article& a) { a.title = "caf\xe9"; }, StoreErrc::invalidValue, "title",
     nullptr},
    {"InfinityInANestedRecord",
     [](Article& a) {
       // JSON has no way to write infinity, so the failure arises while the nested list is
       // encoded, and the column reported is the outer one, tags.
       a.tags = {{"x", std::numeric_limits<double>::infinity()}};
     },
     StoreErrc::invalidValue, "tags", nullptr},
    {"DuplicateIdInTheBatch", [](Article& a) { a.id = "a2"; }, StoreErrc::sqlFailed, "", nullptr,
     false},
};

class FailingBatch : public SqliteStoreTest, public testing::WithParamInterface<FailingRecord> {};

TEST_P(FailingBatch, LeavesNoneOfTheBatchAndNamesTheRecordAndColumn) {
  SqliteStore store = open();
  store.createTable<Article>();
  // These are a100 to a102, clear of the a0 to a9 in the batch, so no case fails by clashing with
  // them.
  store.insert(articles(3, 100));  // an earlier batch, which stays
  std::vector<Article> batch = articles(10);
  // The sixth of ten records is spoiled, so five good ones come before it and would remain if the
  // batch were not undone as a whole.
  GetParam().spoil(batch[5]);
  // Both ways of writing run on the same store with the same batch; the second can start from the
  // same state only because the first left nothing behind.
  for (const bool upsert : {false, true}) {
    if (upsert && !GetParam().upsertFailsToo) continue;
    try {
      upsert ? store.upsert(batch) : store.insert(batch);
      FAIL() << "the batch was written";
    } catch (const StoreError& error) {
      EXPECT_EQ(error.code(), GetParam().code) << error.what();
      // Read after the spoiling, so in the duplicate case the expected id is a2, not a5.
      EXPECT_EQ(error.recordId(), batch[5].id);
      EXPECT_EQ(error.column(), GetParam().column);
      if (GetParam().message != nullptr) {
        EXPECT_STREQ(error.what(), GetParam().message);
      }
    }
    EXPECT_EQ(store.all<Article>(), asWritten(articles(3, 100)));
  }
  // The store goes on working after the failure.
  store.insert(articles(5));
  // Three rows from the earlier batch and five new ones. The new ids a0 to a4 were also in the
  // failed batch, so a leftover row would make this insert fail.
  EXPECT_EQ(store.count<Article>(), 8);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailingBatch, testing::ValuesIn(failingRecords),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, ATransactionOfSeveralTablesIsAllOrNothing) {
  SqliteStore store = open();
  store.createTable<Article>();
  store.createTable<Order>();
  // The five articles and the first order are accepted before the repeated id throws. The
  // exception leaves the callback, and both tables must then be empty, although the orders live in
  // a separate database file.
  EXPECT_THROW(store.transaction([&] {
    store.insert(articles(5));
    store.insert(Order{1, "g", 2, "d", "q", std::nullopt});
    store.insert(Order{1, "g", 2, "d", "q", std::nullopt});  // the same id again
  }),
               StoreError);
  EXPECT_EQ(store.count<Article>(), 0);
  EXPECT_EQ(store.count<Order>(), 0);
  // The same rows without the repeat. These are plain inserts, so they succeed only if nothing of
  // the first attempt is left.
  store.transaction([&] {
    store.insert(articles(5));
    store.insert(Order{1, "g", 2, "d", "q", std::nullopt});
  });
  EXPECT_EQ(store.count<Article>(), 5);
  EXPECT_EQ(store.count<Order>(), 1);
}

// A process killed in the middle of a batch leaves the database with none of the batch.
TEST_F(SqliteStoreTest, AProcessKilledInTheMiddleOfABatchLeavesNoneOfIt) {
  {
    // Closed before the fork, because an SQLite connection must not be carried over into a child
    // process.
    SqliteStore store = open();
    store.createTable<Article>();
    store.insert(articles(20, 1000));
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child opens a connection of its own, and its ids from a2000 on do not meet the twenty
    // rows stored before.
    SqliteStore store = open();
    const std::vector<Article> batch = articles(5000, 2000);
    int written = 0;
    // The records are handed over one by one; the process dies at the 3000th.
    store.insert(batch | std::views::transform([&](const Article& article) {
                   // The view is lazy, so this runs while the insert is pulling records, with its
                   // batch still open. SIGKILL cannot be caught: no destructor or rollback runs in
                   // the child, and undoing the half-written batch is left to SQLite when the file
                   // is next used.
                   if (++written == 3000) ::raise(SIGKILL);
                   return article;
                 }));
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child that finished its insert would have exited with 0, and the checks below would then
  // prove nothing about a crash.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  SqliteStore store = open();
  // SQLite answers with the single row "ok" when it finds no damage, and with a row for each
  // problem otherwise.
  EXPECT_EQ(store.rows("PRAGMA integrity_check").front().at("integrity_check").as_string(), "ok");
  EXPECT_EQ(store.all<Article>(), asWritten(articles(20, 1000)));
}

TEST_F(SqliteStoreTest, KeywordsAndOddCharactersAreQuotedAndTheSchemaLivesInItsOwnFile) {
  // The values hold quote characters too, but they are bound as parameters and need no quoting;
  // only the identifiers do.
  const std::vector<Order> orders = {{1, "a", 10, "Ann", "\"", std::nullopt},
                                     {2, "b", 20, "Bob", "x\"y", std::nullopt}};
  {
    SqliteStore store = open();
    store.createTable<Order>();
    // Creating and upserting are both repeated, so the quoted names must also work in the check
    // for an existing table and in the conflict clause.
    store.createTable<Order>();
    store.upsert(orders);
    store.upsert(orders);
    // A quote inside a name is doubled, so the column say "hi" is written as "say ""hi""". The
    // names id and updated_at are plain and stay bare.
    EXPECT_EQ(SqliteStore::writeStatement<Order>(false),
              R"(INSERT INTO "from"."order" (id, "group", "select", "display name", )"
              R"("say ""hi""", updated_at) VALUES (?, ?, ?, ?, ?, ?))");
    std::vector<Order> expected = orders;
    for (Order& order : expected) order.updatedAt = date(writeTime);
    EXPECT_EQ(store.all<Order>(), expected);
    EXPECT_EQ(store.find<Order>(2), expected[1]);
    // The schema's name goes in before the extension: store.db with the schema "from" gives
    // store.from.db beside it.
    EXPECT_EQ(store.schemaPath("from"), directory_.file("store.from.db"));
  }
  // The rows are in the schema's file, not in the main one.
  SqliteStore schemaFile(directory_.file("store.from.db"));
  // Opened directly, the file is the main database, so the table needs no schema prefix. Two rows
  // after two upserts show that the second one replaced and did not add.
  EXPECT_EQ(schemaFile.rows(R"(SELECT count(*) AS n FROM "order")").front().at("n").as_int64(), 2);
  SqliteStore mainFile(path_);
  EXPECT_TRUE(mainFile.rows("SELECT name FROM sqlite_master WHERE name = 'order'").empty());
}

TEST_F(SqliteStoreTest, OrdinaryNamesKeepTheLibrarysStatementAndAddUpdatedAt) {
  const std::string_view derived = ombrix::deriveSqlAndKeys<Article>().sql;
  ASSERT_EQ(
      derived,
      "INSERT INTO articles (id, widget_type, action_key, title, views, score, pinned, "
      "checksum, subtitle, tags, meta, thumbnail) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The library's twelve columns stay in their order and updated_at follows as the thirteenth, so
  // the positions of the record's own parameters do not shift.
  EXPECT_EQ(SqliteStore::writeStatement<Article>(false),
            "INSERT INTO articles (id, widget_type, action_key, title, views, score, pinned, "
            "checksum, subtitle, tags, meta, thumbnail, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?)");
  // The upsert is the plain insert with a conflict clause after it; cutting off the insert's
  // length leaves that clause alone. In it, excluded stands for the row that could not be
  // inserted, and id is not reassigned as it is what matched.
  EXPECT_EQ(SqliteStore::writeStatement<Article>(true).substr(
                SqliteStore::writeStatement<Article>(false).size()),
            " ON CONFLICT(id) DO UPDATE SET widget_type = excluded.widget_type, action_key = "
            "excluded.action_key, title = excluded.title, views = excluded.views, score = "
            "excluded.score, pinned = excluded.pinned, checksum = excluded.checksum, subtitle = "
            "excluded.subtitle, tags = excluded.tags, meta = excluded.meta, thumbnail = "
            "excluded.thumbnail, updated_at = excluded.updated_at");
}

TEST_F(SqliteStoreTest, AFileThatCannotBeOpenedNamesThePathAndSQLitesMessage) {
  // SQLite creates a missing file but not the directories above it, so the open fails.
  const std::string missingDirectory = directory_.file("no/such/dir/store.db");
  try {
    SqliteStore store(missingDirectory);
    FAIL() << "opened " << missingDirectory;
  } catch (const StoreError& error) {
    EXPECT_EQ(error.code(), StoreErrc::openFailed);
    EXPECT_EQ(std::string(error.what()),
              "SQLite store: cannot open " + missingDirectory + ": unable to open database file");
  }
  // A directory where the file should be (root may write any file, but not this one).
  const std::string directory = directory_.file("a-directory");
  std::filesystem::create_directory(directory);
  try {
    SqliteStore store(directory);
    FAIL() << "opened a directory";
  } catch (const StoreError& error) {
    EXPECT_EQ(error.code(), StoreErrc::openFailed);
    EXPECT_EQ(std::string(error.what()),
              "SQLite store: cannot open " + directory + ": unable to open database file");
  }
}

TEST_F(SqliteStoreTest, ARowThatDoesNotDecodeNamesItsIdAndColumn) {
  SqliteStore store = open();
  store.createTable<Article>();
  store.insert(articles(2));
  (void)store.rows("UPDATE articles SET tags = '[{\"weight\":1}]' WHERE id = 'a1'");
  // a0 is intact and only a1 is damaged, yet the whole read throws and returns no partial list.
  try {
    (void)store.all<Article>();
    FAIL() << "decoded a tag without a name";
  } catch (const StoreError& error) {
    EXPECT_EQ(error.code(), StoreErrc::invalidRow);
    EXPECT_EQ(error.recordId(), "a1");
    // For nested JSON the column is given as a path: the member name of the first element of tags.
    EXPECT_EQ(error.column(), "tags[0].name");
  }
}

}  // namespace
