/*
 * Checks what a JSON lines sink leaves on disk and what its counters say, both in normal use and
 * when writing fails. The fixture's logger feeds a sink built inside each test; the file is then
 * read back with the log reader, so a broken line or a misplaced header makes the test fail. The
 * failure tests tie the two views together: an entry is either written and readable, or counted as
 * lost. Further tests cover repair of a cut-off last line, a file that disappears, rotation and
 * concurrent logging.
 */
#include "ombrix/hostkit/log/json_lines_file_sink.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "ombrix/hostkit/log/json_lines.hpp"
#include "ombrix/hostkit/log/recording_logger.hpp"
#include "support/file_size_limit.hpp"
#include "support/temporary_directory.hpp"

namespace {

using ombrix::hostkit::JSONLinesFileSink;
using ombrix::hostkit::JSONLinesFileSinkOptions;
using ombrix::hostkit::RecordingDTODataSourceLogger;
using ombrix::testing::FileSizeLimit;

class FileSink : public ::testing::Test {
 protected:
  void logResponse(const std::string& id, std::string_view json = "{}") {
    logger_.logAPIResponse(id, "Article", json, "card", "open", std::nullopt, "f.cpp", 1, "fn");
  }

  ombrix::hostkit::LogSnapshot readBack() const {
    std::ifstream in(path_);
    return ombrix::hostkit::readJSONLines(in);
  }

  std::uintmax_t fileSize() const { return std::filesystem::file_size(path_); }

  // path_ is built from directory_, so directory_ has to be declared first. Sinks live in the test
  // bodies and are destroyed before logger_.
  ombrix::testing::TemporaryDirectory directory_;
  std::filesystem::path path_ = directory_.path() / "log.jsonl";
  RecordingDTODataSourceLogger logger_;
};

TEST_F(FileSink, HoldsLinesUntilTheBufferFillsOrFlush) {
  JSONLinesFileSink sink(logger_, path_, JSONLinesFileSinkOptions{.bufferBytes = 1 << 20});
  logResponse("r1");
  logResponse("r2");
  EXPECT_EQ(fileSize(), 0u);
  EXPECT_EQ(sink.writtenEntries(), 0u);
  EXPECT_TRUE(sink.flush());
  EXPECT_EQ(sink.writtenEntries(), 2u);
  const auto snapshot = readBack();
  ASSERT_EQ(snapshot.apiResponses.size(), 2u);
  EXPECT_EQ(snapshot.apiResponses[1].id(), "r2");
}

TEST_F(FileSink, WritesWhenMoreThanTheBufferIsWaiting) {
  JSONLinesFileSink sink(logger_, path_, JSONLinesFileSinkOptions{.bufferBytes = 300});
  logResponse("r1");
  EXPECT_EQ(fileSize(), 0u);
  // Together with this payload the waiting text exceeds 300 bytes, so the sink writes both entries
  // without being asked to.
  logResponse("r2", std::string(300, ' '));
  EXPECT_GT(fileSize(), 300u);
  EXPECT_EQ(sink.writtenEntries(), 2u);
}

TEST_F(FileSink, FlushesOnDestructionAndAppendsWithoutASecondHeader) {
  {
    JSONLinesFileSink sink(logger_, path_);
    logResponse("r1");
  }
  {
    JSONLinesFileSink sink(logger_, path_);
    logger_.logWarning("w", ombrix::WarningDetail::simple("a.b"), "f", 1, "g");
  }
  // Reaches the logger alone, which is why a single response is expected below.
  logResponse("after");  // no sink any more
  const auto snapshot = readBack();
  EXPECT_EQ(snapshot.apiResponses.size(), 1u);
  EXPECT_EQ(snapshot.warnings.size(), 1u);
}

TEST_F(FileSink, RedactsWhatItWrites) {
  {
    JSONLinesFileSink sink(logger_, path_, JSONLinesFileSinkOptions{.redactedMembers = {"token"}});
    logResponse("r", R"({"token":"secret"})");
  }
  std::ifstream in(path_);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_NE(text.find("[REDACTED]"), std::string::npos);
}

TEST_F(FileSink, AFileThatCannotBeOpenedIsNamed) {
  const auto missing = directory_.path() / "no-such-dir" / "log.jsonl";
  try {
    JSONLinesFileSink sink(logger_, missing);
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos);
  }
}

TEST_F(FileSink, AFailedWriteIsCountedNotThrown) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "/dev/full is missing";
  // A zero buffer makes each log call attempt a write at once, and /dev/full refuses it.
  JSONLinesFileSink sink(logger_, "/dev/full", JSONLinesFileSinkOptions{.bufferBytes = 0});
  EXPECT_NO_THROW(logResponse("r1"));
  EXPECT_NO_THROW(logResponse("r2"));
  EXPECT_EQ(sink.failedWrites(), 2u);
  EXPECT_EQ(sink.lostEntries(), 2u);
  EXPECT_EQ(sink.writtenEntries(), 0u);
  EXPECT_FALSE(sink.flush());  // the header is still waiting
  // The flush tried the header again and failed, which adds a failed write but no lost entry. The
  // next log call adds one of each, giving 4 failures and 3 lost entries.
  EXPECT_EQ(sink.failedWrites(), 3u);
  logResponse("r3");
  EXPECT_EQ(sink.failedWrites(), 4u);
  EXPECT_EQ(sink.lostEntries(), 3u);
  EXPECT_EQ(logger_.snapshot().apiResponses.size(), 3u);  // the logger kept them
}

std::vector<std::string> responseIds(const ombrix::hostkit::LogSnapshot& snapshot) {
  std::vector<std::string> ids;
  for (const auto& response : snapshot.apiResponses) ids.push_back(response.id());
  return ids;
}

// Every file a sink leaves reads back; it holds exactly the entries counted as written, and
// written and lost ones add up to all that were logged.
TEST_F(FileSink, AFullDiskLeavesWholeLinesAndCountsEveryEntry) {
  // The payload is 211 bytes (9 + 200 + 2), so the 40 entries logged under the limit need more
  // than 8440 bytes and are sure to run into 4000.
  const std::string json = R"({"text":")" + std::string(200, 'x') + R"("})";
  constexpr int logged = 60;
  {
    JSONLinesFileSink sink(logger_, path_, JSONLinesFileSinkOptions{.bufferBytes = 1500});
    {
      const FileSizeLimit limit(4000);  // partway through a batch
      for (int i = 0; i < 40; ++i) logResponse("full-" + std::to_string(i), json);
      sink.flush();
    }
    EXPECT_GE(sink.failedWrites(), 1u);
    EXPECT_GT(sink.writtenEntries(), 0u);
    // The limit has ended with its scope, so these entries show that the sink recovers after a
    // failed write.
    for (int i = 40; i < logged; ++i) logResponse("later-" + std::to_string(i), json);
    EXPECT_TRUE(sink.flush());
    // Entries lost during the full phase stay lost, but none may vanish uncounted: the two
    // counters have to add up to 60.
    EXPECT_EQ(sink.writtenEntries() + sink.lostEntries(), static_cast<std::uint64_t>(logged));
    const auto ids = responseIds(readBack());
    EXPECT_EQ(ids.size(), sink.writtenEntries());
    EXPECT_EQ(ids.back(), "later-59");
  }
  EXPECT_EQ(ombrix::testing::readFile(path_).back(), '\n');
}

TEST_F(FileSink, AHeaderThatCouldNotBeWrittenIsWrittenLater) {
  JSONLinesFileSink sink(logger_, path_, JSONLinesFileSinkOptions{.bufferBytes = 0});
  {
    const FileSizeLimit limit(10);  // less than the header line
    logResponse("lost");
  }
  // Ten bytes would have fitted, yet no fragment of the header may stay behind, or the header
  // written later would not start the file.
  EXPECT_EQ(fileSize(), 0u);
  logResponse("kept");
  EXPECT_EQ(sink.writtenEntries(), 1u);
  EXPECT_EQ(sink.lostEntries(), 1u);
  EXPECT_EQ(responseIds(readBack()), std::vector<std::string>{"kept"});
}

// A writer killed in the middle of a line: the next sink on the file cuts that line off, so the
// file reads again; a file that is not a log is left as it is.
TEST_F(FileSink, ALineCutShortByAnEarlierWriterIsCutOff) {
  {
    JSONLinesFileSink sink(logger_, path_);
    logResponse("whole");
  }
  const std::string log = ombrix::testing::readFile(path_);
  // Imitates the killed writer: after the complete log come the first 40 characters of its entry
  // line, taken from just behind the header's line feed, with no line end of their own.
  ombrix::testing::writeFile(path_, log + log.substr(log.find('\n') + 1, 40));
  {
    JSONLinesFileSink sink(logger_, path_);
    logResponse("after");
  }
  EXPECT_EQ(responseIds(readBack()), (std::vector<std::string>{"whole", "after"}));

  // This text lacks a final line feed too, so a missing line end alone must not lead to cutting.
  // The sink gets no entries, and not even a header may be added.
  const auto notALog = directory_.path() / "notes.txt";
  ombrix::testing::writeFile(notALog, "no line end");
  { JSONLinesFileSink sink(logger_, notALog); }
  EXPECT_EQ(ombrix::testing::readFile(notALog), "no line end");
}

// The file goes away under the sink: what it still had to write is counted lost.
TEST_F(FileSink, AFileRemovedOrReplacedUnderTheSinkFailsItsWrites) {
  const auto directory = directory_.path() / "logs";
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed with its directory");
    std::filesystem::create_directory(directory);
    const auto path = directory / "log.jsonl";
    JSONLinesFileSink sink(logger_, path);
    // Stays in the sink's buffer, so the file is already gone or replaced when the first write is
    // attempted.
    logResponse("r1");
    if (replaced) {
      ombrix::testing::writeFile(directory / "other", "");
      // The rename puts another, empty file under the same name, so the path exists but no longer
      // names the file the sink opened.
      std::filesystem::rename(directory / "other", path);
    } else {
      std::filesystem::remove_all(directory);
    }
    EXPECT_FALSE(sink.flush());
    EXPECT_EQ(sink.failedWrites(), 1u);
    EXPECT_EQ(sink.writtenEntries(), 0u);
    EXPECT_EQ(sink.lostEntries(), 1u);
    EXPECT_FALSE(sink.flush());  // nothing waiting, but still not the file
    if (replaced) {
      // Nothing may be written into the file that took the place of the log.
      EXPECT_EQ(std::filesystem::file_size(path), 0u);
    }
    std::filesystem::remove_all(directory);
  }
}

// Each file of a rotating sink is a whole log; together they hold the newest entries in order.
TEST_F(FileSink, RotationKeepsTheNewestFilesEachAWholeLog) {
  // The current file and two kept ones hold at most 6000 bytes together, too little for 40 entries
  // with 111 bytes of payload each plus their other members, so the oldest file has to be dropped.
  constexpr std::uint64_t rotateAt = 2000;
  constexpr int logged = 40;
  const std::string json = R"({"text":")" + std::string(100, 'x') + R"("})";
  {
    JSONLinesFileSink sink(
        logger_, path_,
        JSONLinesFileSinkOptions{.bufferBytes = 700, .rotateAtBytes = rotateAt, .keptFiles = 2});
    for (int i = 0; i < logged; ++i) logResponse(std::to_string(i), json);
    EXPECT_TRUE(sink.flush());
    // Counts entries at the time they are written; those in files deleted by rotation still count.
    EXPECT_EQ(sink.writtenEntries(), static_cast<std::uint64_t>(logged));
  }
  std::vector<std::string> ids;
  // A higher number means an older file, so this order yields the entries from oldest to newest.
  for (const char* name : {"log.jsonl.2", "log.jsonl.1", "log.jsonl"}) {
    const auto file = directory_.path() / name;
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_LE(std::filesystem::file_size(file), rotateAt);
    std::ifstream in(file);
    for (auto& id : responseIds(ombrix::hostkit::readJSONLines(in))) ids.push_back(id);
  }
  EXPECT_FALSE(std::filesystem::exists(directory_.path() / "log.jsonl.3"));
  ASSERT_FALSE(ids.empty());
  EXPECT_LT(ids.size(), static_cast<std::size_t>(logged));  // the oldest files are gone
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The kept ids must be the last ones without a gap: with 25 ids left, the first would be 40 -
    // 25 = "15" and the last "39".
    EXPECT_EQ(ids[i], std::to_string(logged - ids.size() + i));
  }
}

TEST_F(FileSink, ALineLongerThanTheRotationSizeGoesAloneIntoANewFile) {
  for (const std::size_t keptFiles : {0, 1}) {
    SCOPED_TRACE(keptFiles);
    std::filesystem::remove(path_);
    {
      // Entries are written one by one. "large" alone exceeds 300 bytes, so the file with "small"
      // is rotated away before it and the file with "large" before "after". With one kept file,
      // "large" then replaces "small" as log.jsonl.1; with none, just "after" remains.
      JSONLinesFileSink sink(
          logger_, path_,
          JSONLinesFileSinkOptions{.bufferBytes = 0, .rotateAtBytes = 300, .keptFiles = keptFiles});
      logResponse("small");
      logResponse("large", R"({"text":")" + std::string(400, 'x') + R"("})");
      logResponse("after");
      EXPECT_EQ(sink.writtenEntries(), 3u);
    }
    EXPECT_EQ(responseIds(readBack()), std::vector<std::string>{"after"});
    const auto previous = directory_.path() / "log.jsonl.1";
    if (keptFiles == 0) {
      EXPECT_FALSE(std::filesystem::exists(previous));
    } else {
      std::ifstream in(previous);
      EXPECT_EQ(responseIds(ombrix::hostkit::readJSONLines(in)), std::vector<std::string>{"large"});
    }
  }
}

// Also while rotating (keeping every file): each entry is in exactly one file, whole.
TEST_F(FileSink, ConcurrentEntriesArriveWholeAndOnce) {
  constexpr int threads = 4;
  constexpr int perThread = 200;
  for (const std::uint64_t rotateAt : {0, 4096}) {
    SCOPED_TRACE(rotateAt);
    // Files of the round before would repeat the same ids and spoil the file count.
    for (const auto& file : directory_.entries()) std::filesystem::remove(directory_.path() / file);
    {
      // A rotation size of 0 means no rotation. 1000 kept files are more than the 800 entries
      // logged, so rotation should delete none of them.
      JSONLinesFileSink sink(logger_, path_,
                             JSONLinesFileSinkOptions{
                                 .bufferBytes = 512, .rotateAtBytes = rotateAt, .keptFiles = 1000});
      std::vector<std::jthread> workers;
      for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
          for (int i = 0; i < perThread; ++i)
            logResponse(std::to_string(t) + ":" + std::to_string(i));
        });
      }
      // Joins the threads, so logging has ended before the counter is read and the sink destroyed.
      workers.clear();
      EXPECT_EQ(sink.failedWrites(), 0u);
    }
    std::set<std::string> ids;
    for (const auto& file : directory_.entries()) {
      std::ifstream in(directory_.path() / file);
      for (auto& id : responseIds(ombrix::hostkit::readJSONLines(in))) {
        EXPECT_TRUE(ids.insert(id).second) << id << " twice";
      }
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(threads * perThread));
    // More than one file exactly in the rotating round, which proves that the round really
    // rotated.
    EXPECT_EQ(directory_.entries().size() > 1, rotateAt != 0);
  }
}

}  // namespace
