// The store over an application's life, on real database files: reopened by a new process,
// migrated as records gain, lose and change members, explicit migration steps, queries and
// erasing a sync client needs, the order of rows, one owner per table, two processes writing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hostkit/store/store_life_records.hpp"
#include "hostkit/store/store_test_support.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/hostkit/store/store_reader.hpp"
#include "storage/storage_records.hpp"

namespace {

using hostkit_test::date;
using ombrix::hostkit::MigrationStep;
using ombrix::hostkit::SqliteStore;
using ombrix::hostkit::StoreErrc;
using ombrix::hostkit::StoreError;

// The clock value a store gets from open() unless a test passes another, so the update times it
// writes do not depend on when the test runs.
constexpr double writeTime = 7.5e8;

// GoogleTest builds a new fixture for each test, so each test has its own directory and starts
// without a database file. Within a test, stores on path_ share that file and nothing else, which
// is how a restart of the application is played.
class StoreLifeTest : public testing::Test {
 protected:
  // Each call makes a separate store on the same file. The clock lambda copies `now`, because it
  // lives on in the store after this function has returned.
  [[nodiscard]] SqliteStore open(double now = writeTime) const {
    return SqliteStore(path_, {.sqlite = {}, .now = [now] { return date(now); }});
  }

  // The columns of a table as "name TYPE", in their order.
  [[nodiscard]] std::vector<std::string> columns(std::string_view table) const {
    // Reads through a store of its own, so it sees what other stores have committed to the file
    // and not what they hold in memory.
    SqliteStore store(path_);
    std::vector<std::string> result;
    // The table name is pasted into the SQL text, so pass plain literals only, as the tests here
    // do.
    for (const auto& row :
         store.rows("SELECT name, type FROM pragma_table_info('" + std::string(table) + "')")) {
      result.push_back(std::string(row.at("name").as_string()) + " " +
                       std::string(row.at("type").as_string()));
    }
    return result;
  }

  // Runs `call`, which must throw StoreError, and gives the error.
  template <class Call>
  static StoreError failure(Call call) {
    // Only StoreError is caught. An exception of another type leaves the helper and fails the test
    // by itself.
    try {
      call();
    } catch (const StoreError& error) {
      return error;
    }
    // ADD_FAILURE marks the test as failed but does not stop it, so a value must still be
    // returned. No test here expects sqlFailed, so the placeholder cannot pass for the awaited
    // error.
    ADD_FAILURE() << "no StoreError";
    return StoreError(StoreErrc::sqlFailed, "none");
  }

  // Must stay declared before path_, whose initializer calls it; members are initialized in the
  // order of their declaration.
  hostkit_test::TemporaryDirectory directory_;
  std::string path_ = directory_.file("app.db");
};

// The keys come as 5, 1, 3 on purpose: a result in the order 1, 3, 5 then proves sorting by key
// and not the order of insertion. Event 1 has no start date, which gives the ordering tests a
// NULL.
std::vector<AppV1::Event> version1Events() {
  return {{5, "Five", date(500), std::nullopt},
          {1, "One", std::nullopt, std::nullopt},
          {3, "Three", date(300), std::nullopt}};
}

TEST_F(StoreLifeTest, ASchemaQualifiedTableIsReadAndWrittenByAStoreOpenedAnew) {
  const std::vector<Sales::Order> orders = {{"o1", 100, "first", 1.5, std::nullopt},
                                            {"o2", 250, "second", 0.25, std::nullopt}};
  {
    // The inner scope destroys this store before the next one opens, so whatever the next one
    // knows about the tables comes from the files.
    SqliteStore earlier = open();
    earlier.createTable<Sales::Order>();
    earlier.createTable<Tickets::Bulletin>();
    earlier.insert(orders);
    earlier.insert(Tickets::Bulletin{"b1", "banner", "open", "Hello", std::nullopt});
  }
  {
    SqliteStore store = open();  // no createTable in this process
    EXPECT_EQ(store.count<Sales::Order>(), 2);
    EXPECT_EQ(store.find<Sales::Order>("o2")->note, "second");
    // The key o3 is not there yet, so this upsert inserts and makes the third row that the count
    // at the end of the test expects.
    store.upsert(Sales::Order{"o3", 1, "third", 0, std::nullopt});
    EXPECT_EQ(store.all<Sales::Order>().back().id, "o3");
  }
  {
    // The reader made below is given shared ownership of the store, hence the shared_ptr.
    auto store = std::make_shared<SqliteStore>(path_);
    store->createTable<Tickets::Notice>();
    store->insert(Tickets::Notice{42, "n-1", "banner", "open", std::nullopt});
    // A Notice is keyed by its serial: the reader finds it by its id column.
    const auto reader =
        ombrix::hostkit::makeLocalDTOReader<Tickets::Notice, Tickets::Bulletin>(store);
    // b1 is a Bulletin and n-1 the id of a Notice, so both are found. 42 is the serial of that
    // same Notice, its primary key, and must not be found, because the reader searches by id.
    for (const char* id : {"b1", "n-1", "42"}) {
      ombrix::LocalDTOResult result;
      // The result is looked at right after the call, so the test relies on the reader calling
      // back before it returns.
      reader(id, "", "", std::nullopt, [&](ombrix::LocalDTOResult r) { result = std::move(r); });
      const auto* found = std::get_if<std::optional<ombrix::AnyDTO>>(&result);
      // A record that does not exist is still a successful answer: the variant holds the optional,
      // which is empty. Another alternative in the variant fails the test here, before the pointer
      // is used.
      ASSERT_NE(found, nullptr) << id;
      EXPECT_EQ(found->has_value(), std::string_view(id) != "42") << id;
    }
  }
  // The schema name is part of the file name: tables of `sales` beside app.db live in
  // app.sales.db. Opened directly, that file is the main database, so the table is plain `orders`.
  // Two inserted rows and one upserted make 3.
  EXPECT_EQ(SqliteStore(directory_.file("app.sales.db"))
                .rows("SELECT count(*) AS n FROM orders")
                .front()
                .at("n")
                .as_int64(),
            3);
}

TEST_F(StoreLifeTest, ATableOfThePreviousVersionGainsTheNewColumnsAndKeepsItsRows) {
  {
    SqliteStore v1 = open();
    v1.createTable<AppV1::Event>();
    v1.insert(version1Events());
  }
  SqliteStore v2 = open(writeTime + 1);
  // createTable on an existing table compares it with the record type and adds what is missing.
  // SQLite appends added columns, so venue and capacity come after updated_at in the list below.
  v2.createTable<AppV2::Event>();
  EXPECT_EQ(columns("events"),
            (std::vector<std::string>{"id INTEGER", "title TEXT", "starts_at REAL",
                                      "updated_at REAL", "venue TEXT", "capacity INTEGER"}));
  // Rows come back by key as 1, 3, 5, so kept[0] is event 1 and kept[2] is event 5.
  const std::vector<AppV2::Event> kept = v2.all<AppV2::Event>();
  ASSERT_EQ(kept.size(), 3U);
  EXPECT_EQ(kept[0].title, "One");
  EXPECT_EQ(kept[2].startsAt, date(500));
  EXPECT_EQ(kept[2].venue, std::nullopt);
  EXPECT_EQ(kept[2].capacity, 0);  // NULL in the new column: the member's default
  v2.upsert(AppV2::Event{3, "Three", date(300), std::nullopt, "Hall A", 40});
  EXPECT_EQ(v2.find<AppV2::Event>(3)->venue, "Hall A");

  const auto catalog = v2.rows("SELECT * FROM ombrix_tables WHERE table_name = 'events'");
  ASSERT_EQ(catalog.size(), 1U);
  EXPECT_EQ(catalog[0].at("record_type").as_string(), "Calendar.Event");
  // Creating the table recorded version 1, and adding the two columns raised it to 2.
  EXPECT_EQ(catalog[0].at("version").as_int64(), 2);
  EXPECT_NE(catalog[0].at("columns").as_string().find(R"({"name":"venue","type":"TEXT"})"),
            std::string::npos);

  // A removed key's column stays with its data, and writes leave it alone.
  SqliteStore v3 = open(writeTime + 2);
  v3.createTable<AppV3::Untitled>();
  // Event 1 exists already, so this updates it through a type without a title. The title must
  // still read One afterwards, which it would not if upsert deleted the row and wrote a new one.
  v3.upsert(AppV3::Untitled{1, date(100), std::nullopt});
  v3.insert(AppV3::Untitled{9, std::nullopt, std::nullopt});
  // The rows are now 1, 3, 5 and 9: rows[1] is event 3 with the capacity 40 written above, and
  // rows[3] is the new event 9, whose title was never given.
  const auto rows = v3.rows("SELECT id, title, capacity FROM events ORDER BY id");
  EXPECT_EQ(rows[0].at("title").as_string(), "One");
  EXPECT_EQ(rows[1].at("capacity").as_int64(), 40);
  EXPECT_TRUE(rows[3].at("title").is_null());
  EXPECT_EQ(columns("events").size(), 6U);
}

TEST_F(StoreLifeTest, AChangedColumnTypeIsRefusedAndNothingChanges) {
  {
    SqliteStore v2 = open();
    v2.createTable<AppV2::Event>();
    v2.insert(AppV2::Event{1, "One", date(100), std::nullopt, "Hall", 5});
  }
  // Taken before the refused call, to show that no column was added or altered on the way to the
  // error.
  const std::vector<std::string> before = columns("events");
  SqliteStore v3 = open();
  const StoreError error = failure([&] { v3.createTable<AppV3::Event>(); });
  EXPECT_EQ(error.code(), StoreErrc::tableMismatch);
  EXPECT_EQ(error.table(), "events");
  EXPECT_EQ(error.column(), "starts_at");
  EXPECT_STREQ(error.what(),
               "SQLite store: table events, column starts_at: the column has the type REAL, the "
               "record type Calendar.Event needs TEXT; change it with an explicit migration step");
  EXPECT_EQ(columns("events"), before);
  // A refused change does not count as a version: the catalog still says 1 from the first
  // createTable.
  EXPECT_EQ(v3.rows("SELECT version FROM ombrix_tables").front().at("version").as_int64(), 1);
  // The old record type still reads its row, so the refusal leaves the table usable for the
  // version that made it.
  EXPECT_EQ(open().find<AppV2::Event>(1)->venue, "Hall");
}

TEST_F(StoreLifeTest, ExplicitMigrationsRunOnceInOrderAndAFailingOneRollsBack) {
  std::vector<std::string> ran;
  // Builds a step that notes its name and then runs its SQL. `name` and `sql` are captured by copy
  // because the step outlives this call; `ran` is captured by reference so that the test sees the
  // notes.
  const auto step = [&](std::string name, std::string sql) {
    return MigrationStep{name, [&ran, name, sql](SqliteStore& store) {
                           // Noted before the SQL runs, so a step that fails is counted in `ran`
                           // as well.
                           ran.push_back(name);
                           store.execute(sql);
                         }};
  };
  {
    SqliteStore store = open();
    store.createTable<AppV1::Event>();
    store.insert(version1Events());
    store.migrate({step("1 titles in upper case", "UPDATE events SET title = upper(title)"),
                   step("2 a note", "CREATE TABLE notes (text TEXT)")});
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"1 titles in upper case", "2 a note"}));

  SqliteStore store = open();
  const StoreError error = failure([&] {
    // Steps 1 and 2 keep their names but carry other SQL. If they ran again, the titles would
    // become 'again' and the notes table would go; the name alone decides whether a step is done.
    store.migrate({step("1 titles in upper case", "UPDATE events SET title = 'again'"),
                   step("2 a note", "DROP TABLE notes"),
                   step("3 half done", "DELETE FROM events; INSERT INTO no_such_table VALUES (1)"),
                   step("4 never", "DELETE FROM events")});
  });
  // Two names from the first store plus "3 half done" make 3. Step 4 is missing because migrate
  // stops at the first failure.
  EXPECT_EQ(ran.size(), 3U);  // only the third ran again
  EXPECT_EQ(error.code(), StoreErrc::migrationFailed);
  EXPECT_NE(std::string(error.what())
                .find("the migration step \"3 half done\" failed and was "
                      "rolled back"),
            std::string::npos)
      << error.what();
  EXPECT_EQ(store.find<AppV1::Event>(5)->title, "FIVE");  // the first step's work, kept
  // The DELETE of step 3 succeeds before its INSERT fails, so the three rows are there only if the
  // whole step was rolled back.
  EXPECT_EQ(store.count<AppV1::Event>(), 3);              // the failing step's, undone
  // The failed step is not recorded, so a later migrate would try it again; the two finished steps
  // stay recorded although the call threw.
  std::vector<std::string> recorded;
  for (const auto& row : store.rows("SELECT name FROM ombrix_migrations ORDER BY name")) {
    recorded.emplace_back(row.at("name").as_string());
  }
  EXPECT_EQ(recorded, (std::vector<std::string>{"1 titles in upper case", "2 a note"}));

  // Steps are told apart by their names: one given twice runs nothing.
  EXPECT_EQ(failure([&] {
              store.migrate(
                  {step("5 twice", "DELETE FROM events"), step("5 twice", "DELETE FROM events")});
            }).code(),
            StoreErrc::migrationFailed);
  EXPECT_EQ(store.count<AppV1::Event>(), 3);
}

TEST_F(StoreLifeTest, ASecondRecordTypeOnAnOwnedTableIsRefusedNamingBothUntilRenamed) {
  SqliteStore store = open();
  store.createTable<AppV1::Event>();
  store.insert(version1Events());
  // Creating, writing and reading are each refused. The read goes through a new store that never
  // called createTable, so the owner is known from the database and not from the memory of one
  // store.
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { store.createTable<Tickets::Event>(); },
           [&] {
             store.insert(Tickets::Event{7, "concert", std::nullopt});
           },
           [&] { (void)SqliteStore(path_).all<Tickets::Event>(); }}) {
    const StoreError error = failure(call);
    EXPECT_EQ(error.code(), StoreErrc::tableMismatch);
    EXPECT_STREQ(error.what(),
                 "SQLite store: table events: the table belongs to the record type "
                 "Calendar.Event; the record type Tickets.Event cannot use it");
  }
  EXPECT_EQ(store.count<AppV1::Event>(), 3);

  // The type was renamed: an explicit step hands the table over.
  store.migrate({{"Calendar.Event is Tickets.Event", [](SqliteStore& s) {
                    // Must come before createTable: as long as the table belongs to
                    // Calendar.Event, createTable for the new type is refused, as shown above.
                    s.renameRecordType<Tickets::Event>("Calendar.Event");
                    s.createTable<Tickets::Event>();
                  }}});
  store.insert(Tickets::Event{7, "concert", std::nullopt});
  // The three events written under the former type and the one just inserted.
  EXPECT_EQ(store.count<Tickets::Event>(), 4);
  // The table has one owner at a time, so the former type is now refused in its turn.
  EXPECT_EQ(failure([&] { (void)store.count<AppV1::Event>(); }).code(), StoreErrc::tableMismatch);
}

TEST_F(StoreLifeTest, ARenamedRecordTypeTakesItsTableAlongUnderItsNewName) {
  {
    SqliteStore store = open();
    store.createTable<AppV1::Event>();
    store.insert(version1Events());
  }
  SqliteStore store = open();
  const auto rename = [](SqliteStore& s) {
    // The new type's table is called happenings, so the step must also name the table the rows are
    // in now. The previous test needs no second argument, because both types there use events.
    s.renameRecordType<Tickets::Happening>("Calendar.Event", "events");
  };
  store.migrate({{"Calendar.Event is Tickets.Happening", rename}});
  EXPECT_EQ(store.all<Tickets::Happening>().front().title, "One");
  // The catalog has moved along with the table: its row carries the new table and type names, and
  // the version has gone from 1 to 2.
  EXPECT_EQ(
      store.rows("SELECT table_name, record_type, version FROM ombrix_tables").front(),
      (boost::json::object{
          {"table_name", "happenings"}, {"record_type", "Tickets.Happening"}, {"version", 2}}));
  // The table was renamed and not copied: nothing called events is left in the schema.
  EXPECT_TRUE(store.rows("SELECT 1 FROM sqlite_master WHERE name = 'events'").empty());
  // Only a table of the former type is renamed.
  const StoreError error =
      failure([&] { store.renameRecordType<AppV1::Event>("Agenda.Event", "happenings"); });
  EXPECT_EQ(error.code(), StoreErrc::tableMismatch);
  EXPECT_STREQ(error.what(),
               "SQLite store: table events: the table happenings is not the record type "
               "Agenda.Event's (it belongs to Tickets.Happening)");
}

TEST_F(StoreLifeTest, RowsComeInPrimaryKeyOrderOrAsAskedAndInPages) {
  SqliteStore store = open();
  store.createTable<AppV1::Event>();
  store.insert(version1Events());
  store.insert(AppV1::Event{2, "Two", date(200), std::nullopt});
  const auto ids = [](const auto& records) {
    std::vector<std::int64_t> result;
    for (const auto& record : records) result.push_back(record.id);
    return result;
  };
  EXPECT_EQ(ids(store.all<AppV1::Event>()), (std::vector<std::int64_t>{1, 2, 3, 5}));
  using Keys = AppV1::Event::CodingKeys;
  // Titles in order: Five, One, Three, Two, which are the keys 5, 1, 3, 2.
  EXPECT_EQ(ids(store.all<AppV1::Event>({.orderBy = Keys::title})),
            (std::vector<std::int64_t>{5, 1, 3, 2}));
  // The start dates are 500, 300, 200 and none. SQLite sorts NULL below every other value, so
  // event 1 comes last when descending.
  EXPECT_EQ(ids(store.all<AppV1::Event>({.orderBy = Keys::startsAt, .descending = true})),
            (std::vector<std::int64_t>{5, 3, 2, 1}));
  // Of 1, 2, 3, 5 the offset skips the first and the limit takes the next two.
  EXPECT_EQ(ids(store.all<AppV1::Event>({.limit = 2, .offset = 1})),
            (std::vector<std::int64_t>{2, 3}));
  // An offset must work without a limit too: skipping 1, 2 and 3 leaves 5.
  EXPECT_EQ(ids(store.all<AppV1::Event>({.offset = 3})), (std::vector<std::int64_t>{5}));
  // SQLite itself reads a negative LIMIT as no limit at all; the store refuses it with an error
  // that names the table.
  EXPECT_EQ(failure([&] { (void)store.all<AppV1::Event>({.limit = -1}); }).table(), "events");

  // Text keys: by their bytes, whatever the order of writing.
  store.createTable<Tickets::Post>();
  // Capital letters have smaller bytes than small ones, so B comes first. a10 comes before a9
  // because the comparison is by character, '1' against '9', and not by number.
  for (const char* key : {"b", "B", "a", "a10", "a9"}) {
    store.insert(Tickets::Post{0, key, "", {}, std::nullopt});
  }
  std::vector<std::string> texts;
  for (const auto& post : store.all<Tickets::Post>()) texts.push_back(post.id_str);
  EXPECT_EQ(texts, (std::vector<std::string>{"B", "a", "a10", "a9", "b"}));
}

TEST_F(StoreLifeTest, WhereSelectsByEqualityAndRangesOfDatesAndNumbers) {
  // Two stores with clocks at 1000 and 2000 on one file give rows different update times without
  // waiting.
  SqliteStore early = open(1000);
  early.createTable<AppV2::Event>();
  early.createIndex<AppV2::Event>(AppV2::Event::CodingKeys::venue);
  early.createIndex<AppV2::Event>(ombrix::hostkit::storeUpdatedAt);
  early.insert(std::vector<AppV2::Event>{{1, "a", date(10), std::nullopt, "Hall", 50},
                                         {2, "b", date(20), std::nullopt, std::nullopt, 80},
                                         {3, "c", date(30), std::nullopt, "Hall", 120}});
  SqliteStore late = open(2000);
  // Changes event 2 in three ways the queries below rely on: its title, its venue from none to
  // Yard, and its update time from 1000 to 2000.
  late.upsert(AppV2::Event{2, "b2", date(20), std::nullopt, "Yard", 80});
  const auto ids = [](const std::vector<AppV2::Event>& records) {
    std::vector<std::int64_t> result;
    for (const auto& record : records) result.push_back(record.id);
    return result;
  };
  using Keys = AppV2::Event::CodingKeys;
  using ombrix::hostkit::Range;
  EXPECT_EQ(ids(late.where<AppV2::Event>(Keys::venue, std::string("Hall"))),
            (std::vector<std::int64_t>{1, 3}));
  // Event 2 has a venue by now, so no row is left with NULL in that column and an empty optional
  // selects nothing.
  EXPECT_EQ(ids(late.where<AppV2::Event>(Keys::venue, std::optional<std::string>())),
            (std::vector<std::int64_t>{}));
  // The value has to reach SQLite as data. Were it pasted into the statement, the OR would be true
  // for each row and all three events would come back.
  EXPECT_EQ(ids(late.where<AppV2::Event>(Keys::title, std::string("x' OR '1'='1"))),
            (std::vector<std::int64_t>{}));
  // Events 1 and 3 were written at 1000, before the bound of 1500; only event 2 was written later.
  EXPECT_EQ(ids(late.where<AppV2::Event>(ombrix::hostkit::storeUpdatedAt,
                                         ombrix::hostkit::since(date(1500)))),
            (std::vector<std::int64_t>{2}));
  // The upper bound is exclusive: event 3 starts exactly at 30 and is left out, event 1 at 10 lies
  // below the range, and event 2 at 20 remains.
  EXPECT_EQ(ids(late.where<AppV2::Event>(Keys::startsAt, Range<ombrix::Date>{date(15), date(30)})),
            (std::vector<std::int64_t>{2}));
  // The lower bound is inclusive and a missing upper bound leaves the range open: 80 and 120
  // match, 50 does not, and descending order puts 120 first.
  EXPECT_EQ(ids(late.where<AppV2::Event>(Keys::capacity, Range<std::int64_t>{80, std::nullopt},
                                         {.orderBy = Keys::capacity, .descending = true})),
            (std::vector<std::int64_t>{3, 2}));
  EXPECT_EQ(late.count<AppV2::Event>(), 3);
  // Indexes that SQLite makes by itself have no SQL text in sqlite_master, so the condition leaves
  // the two made with createIndex.
  EXPECT_EQ(late.rows("SELECT count(*) AS n FROM sqlite_master WHERE type = 'index' AND "
                      "tbl_name = 'events' AND sql IS NOT NULL")
                .front()
                .at("n")
                .as_int64(),
            2);
}

TEST_F(StoreLifeTest, EraseAndEraseAllExceptLeaveExactlyTheExpectedRows) {
  SqliteStore store = open();
  store.createTable<Tickets::Post>();
  for (const char* key : {"p1", "p2", "p3", "p4", "p5", "p'6"}) {
    store.insert(Tickets::Post{0, key, "", {}, std::nullopt});
  }
  const auto keys = [&] {
    std::vector<std::string> result;
    for (const auto& post : store.all<Tickets::Post>()) result.push_back(post.id_str);
    return result;
  };
  // The result counts erased rows, not keys given: "nope" matches nothing, so 2. The quote in p'6
  // checks that a key cannot break the statement.
  EXPECT_EQ(store.erase<Tickets::Post>(std::vector<std::string>{"p2", "nope", "p'6"}), 2);
  EXPECT_EQ(keys(), (std::vector<std::string>{"p1", "p3", "p4", "p5"}));
  // The list of keys to keep may hold unknown keys (p9) and repeated ones (p4). Of p1, p3, p4 and
  // p5, the rows p3 and p5 go.
  EXPECT_EQ(store.eraseAllExcept<Tickets::Post>(std::vector<std::string>{"p4", "p1", "p9", "p4"}),
            2);
  EXPECT_EQ(keys(), (std::vector<std::string>{"p1", "p4"}));
  EXPECT_EQ(store.eraseAllExcept<Tickets::Post>(std::vector<std::string>{"p1", "p4"}), 0);
  // Integer keys alike, and an erase inside a failing transaction is undone.
  store.createTable<AppV1::Event>();
  store.insert(version1Events());
  // The erase removes events 1 and 5; the insert then fails because event 3 was kept and its key
  // is taken. The error must leave transaction() after the erase has been rolled back.
  EXPECT_THROW(store.transaction([&] {
    EXPECT_EQ(store.eraseAllExcept<AppV1::Event>(std::vector<std::int64_t>{3}), 2);
    store.insert(AppV1::Event{3, "again", std::nullopt, std::nullopt});
  }),
               StoreError);
  EXPECT_EQ(store.count<AppV1::Event>(), 3);
  // An empty list keeps nothing, so the whole table is emptied. A caller whose list is empty
  // because fetching it failed would lose all rows.
  EXPECT_EQ(store.eraseAllExcept<AppV1::Event>(std::vector<std::int64_t>{}), 3);
}

TEST_F(StoreLifeTest, TheDeclaredPrimaryKeyKeysTheTableAndDataIsABlob) {
  SqliteStore store = open();
  store.createTable<Tickets::Post>();
  EXPECT_EQ(columns("posts"), (std::vector<std::string>{"id INTEGER", "id_str TEXT", "text TEXT",
                                                        "attachment BLOB", "updated_at REAL"}));
  EXPECT_EQ(store.rows("SELECT name FROM pragma_table_info('posts') WHERE pk = 1")
                .front()
                .at("name")
                .as_string(),
            "id_str");
  // The bytes 0 and 255 show that data is neither cut at a zero byte nor treated as text.
  const Tickets::Post post{1234567890123, "1234567890123", "hi", ombrix::Data{0, 1, 255}, {}};
  store.insert(post);
  store.upsert(Tickets::Post{post.id, post.id_str, "changed", post.attachment, {}});
  const std::optional<Tickets::Post> back = store.find<Tickets::Post>("1234567890123");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->text, "changed");
  EXPECT_EQ(back->attachment, post.attachment);
  EXPECT_EQ(store.rows("SELECT typeof(attachment) AS t, hex(attachment) AS h FROM posts").front(),
            (boost::json::object{{"t", "blob"}, {"h", "0001FF"}}));
  // A blob can be a search value too; it is compared by its bytes.
  EXPECT_EQ(
      store.where<Tickets::Post>(Tickets::Post::CodingKeys::attachment, post.attachment).size(),
      1U);
}

TEST_F(StoreLifeTest, DataThroughAPointerOrOptionalByDesignReadsBackFromItsBlob) {
  SqliteStore store = open();
  store.createTable<Tickets::Scan>();
  Tickets::Scan scan{7, std::make_shared<ombrix::Data>(ombrix::Data{0, 9, 255}), {}, {}};
  scan.original = ombrix::Data{1, 2};
  store.insert(scan);
  // The counterpart with neither blob set, to show that absent data stays absent.
  store.insert(Tickets::Scan{8, nullptr, {}, {}});
  const std::vector<Tickets::Scan> back = store.all<Tickets::Scan>();
  ASSERT_EQ(back.size(), 2U);
  ASSERT_NE(back[0].thumbnail, nullptr);
  // Compares the bytes; the pointer itself is a new one made while reading.
  EXPECT_EQ(*back[0].thumbnail, *scan.thumbnail);
  EXPECT_EQ(back[0].original, scan.original);
  // A null pointer comes back as null and not as a pointer to empty data.
  EXPECT_EQ(back[1].thumbnail, nullptr);
  EXPECT_FALSE(back[1].original.has_value());
  EXPECT_EQ(store.rows("SELECT typeof(thumbnail) AS t FROM scans WHERE id = 7").front(),
            (boost::json::object{{"t", "blob"}}));
}

TEST_F(StoreLifeTest, DataKeptAsBase64TextByAnEarlierStoreIsMigratedToBlobs) {
  {
    SqliteStore earlier(path_);  // the table as the store made it before it kept a catalog
    // Written with plain SQL so that no catalog row exists. A BLOB column does not convert what it
    // is given, so the quoted values are stored as TEXT, which is the state the store must
    // recognise.
    earlier.execute(
        "CREATE TABLE posts (id INTEGER, id_str TEXT PRIMARY KEY, text TEXT, attachment BLOB, "
        "updated_at REAL); INSERT INTO posts VALUES (1, 'x', 't', 'AAH/', 0), (2, 'y', 't', '', "
        "0), (3, 'z', 't', NULL, 0)");
  }
  SqliteStore store = open();
  store.createTable<Tickets::Post>();
  const auto all = store.all<Tickets::Post>();
  ASSERT_EQ(all.size(), 3U);
  EXPECT_EQ(all[0].attachment, (ombrix::Data{0, 1, 255}));
  // Empty text and NULL both read as empty data, because this member has no way to say that it is
  // absent.
  EXPECT_EQ(all[1].attachment, ombrix::Data());
  EXPECT_EQ(all[2].attachment, ombrix::Data());
  // The empty text was converted in the table as well and not merely read as empty.
  EXPECT_EQ(store.rows("SELECT typeof(attachment) AS t FROM posts WHERE id = 2").front().at("t"),
            "blob");
  // A value of another kind names the row and the column.
  store.execute("UPDATE posts SET attachment = 12 WHERE id = 3");
  // createTable is not called again, so the integer is met while reading the row. The message
  // gives the row's key, z, so that the bad value can be found.
  const StoreError error = failure([&] { (void)store.find<Tickets::Post>("z"); });
  EXPECT_EQ(error.code(), StoreErrc::invalidRow);
  EXPECT_STREQ(error.what(),
               "SQLite store: table posts, record z, column attachment: expected a BLOB, found an "
               "INTEGER 12");
}

TEST_F(StoreLifeTest, ASchemaNameThatIsNotAPlainNameIsRefused) {
  SqliteStore store = open();
  for (const auto& call :
       std::vector<std::function<void()>>{[&] { store.createTable<Tickets::Misplaced>(); },
                                          [&] { (void)store.find<Tickets::Misplaced>(1); }}) {
    const StoreError error = failure(call);
    EXPECT_EQ(error.code(), StoreErrc::invalidName);
    EXPECT_STREQ(error.what(),
                 "SQLite store: table sales-eu.items: the schema name \"sales-eu\" is not a plain "
                 "name (letters, digits and '_', not starting with a digit)");
  }
  // Only the main database is listed: the name was refused before a file was attached under it.
  EXPECT_EQ(store.rows("PRAGMA database_list").size(), 1U);
}

// A batch of a sync's size stays in the page cache until it commits, in every file the store
// opens, and a host can choose another size.
TEST_F(StoreLifeTest, EachFileOfTheStoreCachesWhatItsOptionsSay) {
  // Each pair holds the options and the cache size expected in KiB: 32768 by default, 3 << 20
  // bytes is 3145728 and so 3072 KiB, and 0 bytes gives the smallest size, 1.
  for (const auto& [options, kib] : std::vector<std::pair<ombrix::hostkit::SqliteOptions, int>>{
           {{}, 32768}, {{.cacheBytes = std::size_t{3} << 20}, 3072}, {{.cacheBytes = 0}, 1}}) {
    ombrix::hostkit::SqliteDatabase database(path_, options);
    database.attach(directory_.file("sales.db"), "sales");
    // SQLite keeps a cache size for each attached database, so setting it for main alone would
    // leave sales at another size.
    for (const char* schema : {"main", "sales"}) {
      ombrix::hostkit::SqliteStatement size(database.handle(),
                                            "PRAGMA " + std::string(schema) + ".cache_size");
      ASSERT_TRUE(size.step());
      // SQLite reports a size given in KiB as a negative number; a positive one would count pages.
      EXPECT_EQ(size.columnInteger(0), -kib) << schema;
    }
  }
}

TEST_F(StoreLifeTest, ABusyDatabaseSaysSoAndNamesTheTable) {
  SqliteStore holder = open();
  holder.createTable<AppV1::Event>();
  // A short timeout, because the wait below cannot succeed and would otherwise last as long as the
  // store's usual timeout.
  SqliteStore waiting(path_, {.sqlite = {.busyTimeout = std::chrono::milliseconds(50)}, .now = {}});
  (void)waiting.count<AppV1::Event>();
  // The write lock is held until this lambda returns. The second store is called from inside it on
  // the same thread, so it is certain to meet the lock and run into its timeout.
  holder.transaction([&] {
    holder.insert(AppV1::Event{9, "held", std::nullopt, std::nullopt});
    const StoreError error = failure([&] { waiting.insert(version1Events()); });
    EXPECT_EQ(error.code(), StoreErrc::busy);
    EXPECT_EQ(error.table(), "events");
    EXPECT_NE(std::string(error.what()).find("SQLite store: table events: the database is busy"),
              std::string::npos)
        << error.what();
  });
  // The same batch goes in once the lock is free. Had the busy attempt left a row behind, its key
  // would clash here.
  waiting.insert(version1Events());
  EXPECT_EQ(waiting.count<AppV1::Event>(), 4);
}

// The connection has no lock of SQLite's own: the store's lock serialises every use of it.
TEST_F(StoreLifeTest, OneStoreIsUsedFromSeveralThreadsAtOnce) {
  SqliteStore store = open();
  store.createTable<AppV1::Event>();
  constexpr int threads = 4, batches = 25;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // `t` is copied because the loop changes it while the thread runs; the store is shared by
    // reference and outlives the threads, which are joined below.
    workers.emplace_back([&store, t] {
      for (int b = 0; b < batches; ++b) {
        // Each thread has a range of its own, for example 3000 to 3024 for thread 3, so no keys
        // clash as long as batches stays below 1000.
        const std::int64_t id = t * 1000 + b;
        store.insert(AppV1::Event{id, "e", std::nullopt, std::nullopt});
        EXPECT_EQ(store.find<AppV1::Event>(id)->id, id);
        // Only a lower bound can be checked: the thread's own b + 1 rows are there, and the other
        // threads add theirs meanwhile.
        EXPECT_GE(store.all<AppV1::Event>().size(), static_cast<std::size_t>(b + 1));
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(store.count<AppV1::Event>(), threads * batches);
}

TEST_F(StoreLifeTest, TwoProcessesBatchesBothLand) {
  // The table is made before the writers start. The temporary store is closed at the end of this
  // statement, before fork(), because an SQLite connection must not be carried into a child
  // process.
  open().createTable<HostApp::UserProfile>();
  constexpr int batches = 40, perBatch = 250;
  std::vector<pid_t> writers;
  // The first key of each writer. With 40 batches of 250 each writes 10000 rows, so the ranges 1
  // to 10000 and 1000000 to 1009999 do not meet.
  for (const char* first : {"1", "1000000"}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // execl returns only if the program could not be started. The child then leaves with _exit,
      // so that it neither goes on with the tests nor runs the parent's exit handlers; its status
      // 127 fails the check below.
      execl(OMBRIX_STORE_WRITER, OMBRIX_STORE_WRITER, path_.c_str(), first,
            std::to_string(batches).c_str(), std::to_string(perBatch).c_str(),
            static_cast<char*>(nullptr));
      ::_exit(127);
    }
    writers.push_back(child);
  }
  // Both end within a minute, or they are stopped and the test fails.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (const pid_t writer : writers) {
    int status = 0;
    pid_t done = 0;
    // WNOHANG makes waitpid return 0 while the writer still runs, so the loop can watch the
    // deadline, which both writers share.
    while ((done = ::waitpid(writer, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still running at the deadline: the writer is killed and then waited for, so that no process
    // is left behind when the test's directory goes.
    if (done == 0) {
      ::kill(writer, SIGKILL);
      ::waitpid(writer, &status, 0);
      ADD_FAILURE() << "a writer did not finish in time";
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
  }
  SqliteStore store = open();
  EXPECT_EQ(store.count<HostApp::UserProfile>(), 2 * batches * perBatch);
  // The last key of the second writer, 1000000 + 10000 - 1 = 1009999: its final batch arrived
  // whole and under its own name.
  EXPECT_EQ(store.find<HostApp::UserProfile>(1000000 + batches * perBatch - 1)->displayName,
            "writer 1000000");
}

}  // namespace
