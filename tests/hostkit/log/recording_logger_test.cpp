/*
 * Exercises a logger that keeps recent entries in memory and publishes each one to subscribers. A
 * log call stamps the entry with an id and a time, redacts chosen JSON members, and stores it
 * while dropping the oldest entries beyond an entry or text-byte bound. It then publishes on the
 * stream for that kind and finally on the signal streams. Tests read the result back through
 * snapshots and drop counts, or through sinks that record what was published. Each test builds its
 * own logger, so no state carries over. The last test runs logging, snapshots and reader changes
 * on several threads at once.
 */
#include "ombrix/hostkit/log/recording_logger.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/uuid/uuid_io.hpp>

namespace {

using ombrix::DTODataSourceLoggedAPIResponse;
using ombrix::DTODataSourceLoggedError;
using ombrix::DTODataSourceLoggedInfo;
using ombrix::DTODataSourceLoggedWarning;
using ombrix::InfoDetail;
using ombrix::WarningDetail;
using ombrix::hostkit::DroppedCounts;
using ombrix::hostkit::RecordingDTODataSourceLogger;
using ombrix::hostkit::RecordingOptions;

// Logs a response whose texts are fixed except for the id and the JSON. The fixed ones take 7 + 4
// + 4 + 5 + 2 = 22 bytes, and the tests that set maxTextBytes rely on that sum, so changing a
// literal here shifts their limits.
void logResponse(RecordingDTODataSourceLogger& logger, const std::string& id,
                 std::string_view json = "{}") {
  logger.logAPIResponse(id, "Article", json, "card", "open", std::nullopt, "f.cpp", 1, "fn");
}

TEST(RecordingLogger, RecordsEveryFieldWithAFreshIdAndTheCurrentTime) {
  RecordingDTODataSourceLogger logger;
  // Taken just before and after the log calls, the two readings enclose the timestamp the logger
  // assigns itself.
  const auto before = std::chrono::system_clock::now();
  const ombrix::Date updated{std::chrono::seconds(1'700'000'000)};
  logger.logAPIResponse("a-1", "Article", "{\"x\" : 1}", "card", "open", updated, "sync.cpp", -3,
                        "run");
  logger.logInfo("Started", InfoDetail::diff("old", "new"), "sync.cpp", 0, "start");
  logger.logWarning("Incomplete", WarningDetail::simple("a.b"), "sync.cpp", 7, "check");
  logger.logWarning("Incomplete", WarningDetail::simple("a.c"), "sync.cpp", 8, "check");
  logger.logError(std::make_exception_ptr(std::runtime_error("boom")), "sync.cpp", 9, "store");
  const auto after = std::chrono::system_clock::now();

  const auto snapshot = logger.snapshot();
  ASSERT_EQ(snapshot.apiResponses.size(), 1u);
  const auto& response = snapshot.apiResponses[0];
  EXPECT_EQ(response.id(), "a-1");
  EXPECT_EQ(response.title(), "Article");
  // The odd space before the colon must survive: with no members to redact, the JSON comes back
  // byte for byte and is not reformatted.
  EXPECT_EQ(response.apiJSON(), "{\"x\" : 1}");
  EXPECT_EQ(response.widgetType(), "card");
  EXPECT_EQ(response.actionKey(), "open");
  EXPECT_EQ(response.file(), "sync.cpp");
  // Line numbers are stored as given, even negative ones.
  EXPECT_EQ(response.line(), -3);
  EXPECT_EQ(response.function(), "run");
  EXPECT_EQ(response.updatedAt(), updated);
  EXPECT_GE(response.timestamp(), before);
  EXPECT_LE(response.timestamp(), after);

  ASSERT_EQ(snapshot.infos.size(), 1u);
  // The typed accessor yields a null pointer when the detail holds another alternative, so the
  // assertion must come before the dereferences.
  const auto* diff = snapshot.infos[0].detail().as<InfoDetail::Diff>();
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(diff->oldJSON, "old");
  EXPECT_EQ(diff->newJSON, "new");

  ASSERT_EQ(snapshot.warnings.size(), 2u);
  // The two warnings share title, file and function, yet each gets its own id, which must be a
  // random (version 4) UUID.
  EXPECT_NE(snapshot.warnings[0].id(), snapshot.warnings[1].id());
  EXPECT_FALSE(snapshot.warnings[0].id().is_nil());
  EXPECT_EQ(snapshot.warnings[0].id().version(), boost::uuids::uuid::version_random_number_based);

  ASSERT_EQ(snapshot.errors.size(), 1u);
  EXPECT_EQ(snapshot.errors[0].line(), 9);
  EXPECT_EQ(snapshot.dropped, DroppedCounts{});
}

// A kept response's texts share one block: each must come back on its own, whatever it holds.
TEST(RecordingLogger, KeepsEachTextOfAResponseApartWhenTheyAreEmptyOrHoldNulBytes) {
  using namespace std::string_literals;
  struct Texts {
    std::string id, title, json, widgetType, actionKey, file, function;
  };
  // The s suffix matters wherever a text contains a NUL: a plain literal converted to std::string
  // would end at the first one, so "t\0t" would become "t" instead of three bytes. The rows cover
  // all texts empty, empty ones between filled ones, and NULs at the start, middle and end.
  const std::vector<Texts> cases = {
      {"", "", "", "", "", "", ""},
      {"a", "", "{}", "", "open", "", "fn"},
      {"\0"s, "t\0t"s, "{\"k\":\"\0\"}"s, "\0\0"s, "x", "f.cpp\0"s, "\0fn"s},
  };
  for (const Texts& texts : cases) {
    RecordingDTODataSourceLogger logger;
    logger.logAPIResponse(texts.id, texts.title, texts.json, texts.widgetType, texts.actionKey,
                          std::nullopt, texts.file, 5, texts.function);
    const auto snapshot = logger.snapshot();
    ASSERT_EQ(snapshot.apiResponses.size(), 1u);
    const auto& response = snapshot.apiResponses[0];
    EXPECT_EQ(response.id(), texts.id);
    EXPECT_EQ(response.title(), texts.title);
    EXPECT_EQ(response.apiJSON(), texts.json);
    EXPECT_EQ(response.widgetType(), texts.widgetType);
    EXPECT_EQ(response.actionKey(), texts.actionKey);
    EXPECT_EQ(response.file(), texts.file);
    EXPECT_EQ(response.function(), texts.function);
    EXPECT_EQ(response.line(), 5);
    EXPECT_EQ(response.updatedAt(), std::nullopt);
  }
}

TEST(RecordingLogger, KeepsTheErrorObjectItself) {
  RecordingDTODataSourceLogger logger;
  const auto error = std::make_exception_ptr(std::logic_error("x"));
  logger.logError(error, "f", 1, "g");
  // Two exception_ptr values compare equal only if they refer to the same exception object, so a
  // copy of the exception would fail here even with the same type and message.
  EXPECT_EQ(logger.snapshot().errors.at(0).error(), error);
}

// The bound is shared by all kinds rather than applied to each. Five entries go in with room for
// three, so the two oldest, the info and the error, leave although each is the only one of its
// kind.
TEST(RecordingLogger, DropsTheOldestEntriesOfAnyKindBeyondTheEntryCount) {
  RecordingDTODataSourceLogger logger(RecordingOptions{.maxEntries = 3});
  logger.logInfo("first", InfoDetail::simple(""), "f", 1, "g");
  logger.logError(nullptr, "f", 2, "g");
  logResponse(logger, "r1");
  logResponse(logger, "r2");
  logger.logWarning("w", WarningDetail::simple(""), "f", 3, "g");

  const auto snapshot = logger.snapshot();
  EXPECT_TRUE(snapshot.infos.empty());
  EXPECT_TRUE(snapshot.errors.empty());
  ASSERT_EQ(snapshot.apiResponses.size(), 2u);
  EXPECT_EQ(snapshot.apiResponses[0].id(), "r1");
  EXPECT_EQ(snapshot.warnings.size(), 1u);
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // inside the braces.
  EXPECT_EQ(snapshot.dropped, (DroppedCounts{.errors = 1, .infos = 1}));
  EXPECT_EQ(logger.droppedCounts(), snapshot.dropped);
}

TEST(RecordingLogger, KeepsTheNewestInOrderWhileGrowingAndWrappingAround) {
  // The bounds run from a single slot to 40, with 15, 16 and 17 side by side. All are below the
  // 100 entries logged, so each run has to overwrite old entries.
  for (const std::size_t bound : {1u, 15u, 16u, 17u, 40u}) {
    RecordingDTODataSourceLogger logger(RecordingOptions{.maxEntries = bound});
    for (int i = 0; i < 100; ++i) {
      logResponse(logger, std::to_string(i));
      // By now 51 entries have been logged, so even the largest bound has already dropped 11 and
      // the snapshot is taken after wrapping has begun.
      if (i == 50) (void)logger.snapshot();  // a snapshot in between changes nothing
    }
    const auto snapshot = logger.snapshot();
    ASSERT_EQ(snapshot.apiResponses.size(), bound);
    for (std::size_t k = 0; k < bound; ++k) {
      // The oldest kept entry is number 100 - bound. With a bound of 17 the snapshot runs from
      // "83" to "99", and 83 entries count as dropped.
      EXPECT_EQ(snapshot.apiResponses[k].id(), std::to_string(100 - bound + k)) << bound;
    }
    EXPECT_EQ(snapshot.dropped.apiResponses, 100 - bound);
  }
}

TEST(RecordingLogger, DropsTheOldestEntriesBeyondTheTextBytes) {
  // Each response counts id (2) + title (7) + json (10) + card (4) + open (4) + f.cpp (5) +
  // fn (2) = 34 bytes.
  RecordingDTODataSourceLogger logger(RecordingOptions{.maxTextBytes = 34 * 2});
  const std::string json(10, ' ');
  logResponse(logger, "r1", json);
  logResponse(logger, "r2", json);
  // Two responses take 68 bytes, exactly the bound, and nothing is dropped: the limit is
  // inclusive.
  EXPECT_EQ(logger.droppedCounts().total(), 0u);
  logResponse(logger, "r3", json);
  auto snapshot = logger.snapshot();
  ASSERT_EQ(snapshot.apiResponses.size(), 2u);
  EXPECT_EQ(snapshot.apiResponses[0].id(), "r2");
  EXPECT_EQ(snapshot.dropped.apiResponses, 1u);
  // One entry of twice the size drops both older ones.
  logResponse(logger, "r4", std::string(10 + 34, ' '));
  snapshot = logger.snapshot();
  // The id takes 2 bytes, the fixed texts 22 and the JSON 44, so this entry fills the 68 bytes
  // alone. It is kept, and r2 and r3 join r1 in the drop count.
  ASSERT_EQ(snapshot.apiResponses.size(), 1u);
  EXPECT_EQ(snapshot.apiResponses[0].id(), "r4");
  EXPECT_EQ(snapshot.dropped.apiResponses, 3u);
}

// An entry that could never fit must not push out others first. The large one takes 5 + 22 + 200 =
// 227 bytes against a bound of 100, so it alone is counted as dropped while the 29-byte entry
// remains. Subscribers still receive it.
TEST(RecordingLogger, AnEntryLargerThanTheBoundIsDroppedButPublished) {
  RecordingDTODataSourceLogger logger(RecordingOptions{.maxTextBytes = 100});
  logResponse(logger, "small");
  std::vector<std::string> published;
  auto subscription = logger.loggedAPIResponsesPublisher().sink(
      [&](const auto& entries) { published.push_back(entries.at(0).id()); });
  logResponse(logger, "large", std::string(200, ' '));

  const auto snapshot = logger.snapshot();
  ASSERT_EQ(snapshot.apiResponses.size(), 1u);  // the older entry stays
  EXPECT_EQ(snapshot.apiResponses[0].id(), "small");
  EXPECT_EQ(snapshot.dropped.apiResponses, 1u);
  EXPECT_EQ(published, std::vector<std::string>{"large"});
}

// Zero means no room, not no limit. Entries are still accepted and counted as dropped under their
// own kind.
TEST(RecordingLogger, AZeroEntryBoundKeepsNothingAndCountsEverything) {
  RecordingDTODataSourceLogger logger(RecordingOptions{.maxEntries = 0});
  logResponse(logger, "r");
  logger.logError(nullptr, "f", 1, "g");
  EXPECT_EQ(logger.snapshot().apiResponses.size(), 0u);
  EXPECT_EQ(logger.droppedCounts(), (DroppedCounts{.errors = 1, .apiResponses = 1}));
}

// What each stream receives for a sequence of calls.
struct StreamCounts {
  // One element per published value, holding the number of entries in that value.
  std::vector<std::size_t> errorValueSizes, infoValueSizes, warningValueSizes, responseValueSizes;
  int newErrors = 0;
  int newLogs = 0;
};

// Subscribes to all six streams before the test body runs, so no published value is missed. Each
// TEST_F gets a new fixture and therefore starts with zero counts.
class RecordingLoggerStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    subscriptions_.push_back(logger_.loggedErrorsPublisher().sink(
        [this](const auto& v) { counts_.errorValueSizes.push_back(v.size()); }));
    subscriptions_.push_back(logger_.loggedInfosPublisher().sink(
        [this](const auto& v) { counts_.infoValueSizes.push_back(v.size()); }));
    subscriptions_.push_back(logger_.loggedWarningsPublisher().sink(
        [this](const auto& v) { counts_.warningValueSizes.push_back(v.size()); }));
    subscriptions_.push_back(logger_.loggedAPIResponsesPublisher().sink(
        [this](const auto& v) { counts_.responseValueSizes.push_back(v.size()); }));
    subscriptions_.push_back(
        logger_.newErrorEmittedPublisher().sink([this](ombrix::Void) { ++counts_.newErrors; }));
    subscriptions_.push_back(
        logger_.newLogEmittedPublisher().sink([this](ombrix::Void) { ++counts_.newLogs; }));
  }

  // The small bound makes five responses overflow, which shows that published values do not depend
  // on what is still kept.
  RecordingDTODataSourceLogger logger_{RecordingOptions{.maxEntries = 2}};
  StreamCounts counts_;
  // Declared last and so destroyed first, while the logger and the counts that the sinks write to
  // still exist.
  std::vector<ombrix::Cancellable> subscriptions_;
};

TEST_F(RecordingLoggerStreams, EachValueHoldsOnlyTheNewEntryHoweverManyAreKept) {
  for (int i = 0; i < 5; ++i) logResponse(logger_, "r" + std::to_string(i));
  logger_.logWarning("w", WarningDetail::simple("x"), "f", 1, "g");
  logger_.logInfo("i", InfoDetail::simple("x"), "f", 1, "g");
  logger_.logError(nullptr, "f", 1, "g");
  logger_.logError(nullptr, "f", 1, "g");
  // Parentheses give five elements of value 1; braces would give the two elements 5 and 1.
  EXPECT_EQ(counts_.responseValueSizes, std::vector<std::size_t>(5, 1));
  EXPECT_EQ(counts_.warningValueSizes, std::vector<std::size_t>{1});
  EXPECT_EQ(counts_.infoValueSizes, std::vector<std::size_t>{1});
  EXPECT_EQ(counts_.errorValueSizes, std::vector<std::size_t>(2, 1));
}

TEST_F(RecordingLoggerStreams, NewErrorFiresForErrorsOnlyAndNewLogForEveryEntry) {
  logResponse(logger_, "r");
  logger_.logWarning("w", WarningDetail::simple("x"), "f", 1, "g");
  logger_.logInfo("i", InfoDetail::simple("x"), "f", 1, "g");
  EXPECT_EQ(counts_.newErrors, 0);
  EXPECT_EQ(counts_.newLogs, 3);
  logger_.logError(nullptr, "f", 1, "g");
  EXPECT_EQ(counts_.newErrors, 1);
  EXPECT_EQ(counts_.newLogs, 4);
}

TEST(RecordingLogger, PublishesTheEntryAfterKeepingItAndOutsideTheLock) {
  RecordingDTODataSourceLogger logger;
  std::size_t keptWhenPublished = 0;
  std::vector<std::string> order;
  // A subscriber that reads the snapshot and logs again would deadlock under the lock.
  auto responses = logger.loggedAPIResponsesPublisher().sink([&](const auto& entries) {
    // Runs twice: the outer entry sees one kept response, then the nested call overwrites that
    // with two.
    keptWhenPublished = logger.snapshot().apiResponses.size();
    order.push_back("list:" + entries.at(0).id());
    if (entries.at(0).id() == "outer") logResponse(logger, "inner");
  });
  auto errors =
      logger.newErrorEmittedPublisher().sink([&](ombrix::Void) { order.push_back("error"); });
  auto logs = logger.newLogEmittedPublisher().sink([&](ombrix::Void) { order.push_back("log"); });
  logResponse(logger, "outer");
  EXPECT_EQ(keptWhenPublished, 2u);  // the inner call ran last and saw both
  EXPECT_EQ(logger.snapshot().apiResponses.size(), 2u);
  // The nested log call runs to its end inside the outer one's list sink. Its "log" therefore
  // comes first, and the outer call sends its own "log" only after that sink returns.
  EXPECT_EQ(order, (std::vector<std::string>{"list:outer", "list:inner", "log", "log"}));

  order.clear();
  logger.logError(nullptr, "f", 1, "g");
  EXPECT_EQ(order, (std::vector<std::string>{"error", "log"}));
}

// The exception must neither leave the log call nor cut it short: the entry stays kept, and the
// signal sent after the failing stream still arrives.
TEST(RecordingLogger, AThrowingSubscriberDoesNotReachTheCaller) {
  RecordingDTODataSourceLogger logger;
  int newLogs = 0;
  auto throwing = logger.loggedAPIResponsesPublisher().sink(
      [](const auto&) { throw std::runtime_error("subscriber failed"); });
  auto counting = logger.newLogEmittedPublisher().sink([&](ombrix::Void) { ++newLogs; });
  EXPECT_NO_THROW(logResponse(logger, "r"));
  EXPECT_EQ(logger.snapshot().apiResponses.size(), 1u);
  EXPECT_EQ(newLogs, 1);
}

// Names match regardless of case, as both configured names differ in case from those in the JSON.
// One member sits in a nested object, the other in an object inside an array.
TEST(RecordingLogger, RedactsMembersAtAnyDepthBeforeKeepingAndPublishing) {
  RecordingDTODataSourceLogger logger(
      RecordingOptions{.redactedMembers = {"password", "Authorization"}});
  std::string published;
  auto subscription = logger.loggedAPIResponsesPublisher().sink(
      [&](const auto& entries) { published = entries.at(0).apiJSON(); });
  logResponse(
      logger, "r",
      R"({"user":{"name":"ann","PASSWORD":"hunter2"},"headers":[{"authorization":"Bearer x"}]})");
  // Copied into a string because the snapshot is a temporary that ends with this statement.
  const std::string kept = logger.snapshot().apiResponses.at(0).apiJSON();
  EXPECT_EQ(kept, published);
  EXPECT_EQ(kept.find("hunter2"), std::string::npos);
  EXPECT_EQ(kept.find("Bearer"), std::string::npos);
  // Members not listed keep their values, so redaction does not simply blank the whole document.
  EXPECT_NE(kept.find("\"ann\""), std::string::npos);
}

TEST(RecordingLogger, StoresTheLocalReader) {
  RecordingDTODataSourceLogger logger;
  EXPECT_FALSE(logger.readLocalDTO().has_value());
  int calls = 0;
  logger.setReadLocalDTO([&](std::string_view, std::string_view, std::string_view,
                             std::optional<ombrix::Date>, ombrix::LocalDTOCompletion done) {
    ++calls;
    done(std::optional<ombrix::AnyDTO>{});
  });
  // The callback gets the stored optional by reference and only inspects it here, so the reader
  // must still be set afterwards. ASSERT_TRUE returns from the lambda alone, not from the test.
  logger.modifyReadLocalDTO(
      [](std::optional<ombrix::LocalDTOReader>& reader) { ASSERT_TRUE(reader.has_value()); });
  const auto reader = logger.readLocalDTO();
  ASSERT_TRUE(reader.has_value());
  (*reader)("a", "b", "c", std::nullopt, [](ombrix::LocalDTOResult) {});
  EXPECT_EQ(calls, 1);
  logger.setReadLocalDTO(std::nullopt);
  EXPECT_FALSE(logger.readLocalDTO().has_value());
}

// Several threads log, read snapshots and replace the reader at once (run under tsan).
TEST(RecordingLogger, ConcurrentLoggingKeepsEveryEntryOnceAndPublishesEachOnce) {
  constexpr int threads = 4;
  constexpr int perThread = 500;
  RecordingDTODataSourceLogger logger(RecordingOptions{.maxEntries = 300});
  // Guards both seen and orderPerThread, since the sink can be entered from several logging
  // threads.
  std::mutex seenMutex;
  std::set<std::string> seen;
  std::vector<std::vector<int>> orderPerThread(threads);
  std::atomic<int> newLogs{0};
  auto responses = logger.loggedAPIResponsesPublisher().sink([&](const auto& entries) {
    const std::string& id = entries.at(0).id();
    const std::lock_guard lock(seenMutex);
    seen.insert(id);
    // Ids have the form thread:index, so "2:17" appends 17 to the list of thread 2.
    const auto colon = id.find(':');
    orderPerThread[std::stoul(id.substr(0, colon))].push_back(std::stoi(id.substr(colon + 1)));
  });
  auto logs = logger.newLogEmittedPublisher().sink([&](ombrix::Void) { ++newLogs; });

  // Counts the four logging threads plus the reading one, so all start together. The main thread
  // does not arrive; the count must match the number of workers or they would wait forever.
  std::latch start(threads + 1);
  std::vector<std::jthread> workers;
  for (int t = 0; t < threads; ++t) {
    // The index t is captured by value because the loop changes it while the thread runs.
    workers.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < perThread; ++i) {
        logResponse(logger, std::to_string(t) + ":" + std::to_string(i));
      }
    });
  }
  workers.emplace_back([&] {
    start.arrive_and_wait();
    for (int i = 0; i < 50; ++i) {
      // The bound must hold at every moment, not just once logging has ended.
      EXPECT_LE(logger.snapshot().apiResponses.size(), 300u);
      logger.setReadLocalDTO(std::nullopt);
      (void)logger.readLocalDTO();
    }
  });
  // Destroying the jthreads joins them, so the checks below can read the shared containers without
  // the mutex.
  workers.clear();

  EXPECT_EQ(seen.size(), static_cast<std::size_t>(threads * perThread));
  EXPECT_EQ(newLogs.load(), threads * perThread);
  for (const auto& order : orderPerThread) {  // one thread's entries arrive in its order
    // The set alone would hide an entry published twice. With 2000 distinct ids and exactly 500
    // arrivals per thread, each one came once.
    ASSERT_EQ(order.size(), static_cast<std::size_t>(perThread));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  }
  const auto snapshot = logger.snapshot();
  EXPECT_EQ(snapshot.apiResponses.size(), 300u);
  // 2000 logged minus 300 kept leaves 1700, so no drop is lost or counted twice under contention.
  EXPECT_EQ(snapshot.dropped.apiResponses, static_cast<std::uint64_t>(threads * perThread - 300));
}

}  // namespace
