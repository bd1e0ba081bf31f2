/*
 * Drives a JSON lines sink against a file in a temporary directory and reads that file back to see
 * what reached it. The fixture owns the logger; a test builds a sink on it, and from then on
 * logged entries also go to the sink's file. Because the sink buffers, a test flushes it or lets
 * it go out of scope before expecting small entries on disk.
 */
#include "ombrix/hostkit/json_lines_file_sink.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "ombrix/hostkit/json_lines.hpp"
#include "ombrix/hostkit/recording_logger.hpp"
#include "support/temporary_directory.hpp"

namespace {

using ombrix::hostkit::JSONLinesFileSink;
using ombrix::hostkit::JSONLinesFileSinkOptions;
using ombrix::hostkit::RecordingDTODataSourceLogger;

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

  // Declaration order matters: path_ is built from directory_, so directory_ has to come first.
  // The sinks are locals of the test bodies and are therefore gone before logger_ is destroyed.
  ombrix::testing::TemporaryDirectory directory_;
  std::filesystem::path path_ = directory_.path() / "log.jsonl";
  RecordingDTODataSourceLogger logger_;
};

TEST_F(FileSink, HoldsLinesUntilTheBufferFillsOrFlush) {
  JSONLinesFileSink sink(logger_, path_, JSONLinesFileSinkOptions{.bufferBytes = 1 << 20});
  logResponse("r1");
  logResponse("r2");
  // The file already exists, or file_size would throw, but not even the header is in it yet.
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
  // The header and r1 stayed within 300 bytes; 300 spaces of payload take the waiting text past
  // that, so both entries are written without a flush.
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
  logResponse("after");  // no sink any more
  const auto snapshot = readBack();
  // Just r1 is expected: "after" was logged when both sinks were already destroyed, so it reached
  // the logger alone.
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
  // Writes to /dev/full fail for lack of space. With a zero buffer each entry is written as it is
  // logged, so two calls give two failures.
  JSONLinesFileSink sink(logger_, "/dev/full", JSONLinesFileSinkOptions{.bufferBytes = 0});
  EXPECT_NO_THROW(logResponse("r1"));
  EXPECT_NO_THROW(logResponse("r2"));
  EXPECT_EQ(sink.failedWrites(), 2u);
  EXPECT_EQ(sink.lostEntries(), 2u);
  EXPECT_EQ(sink.writtenEntries(), 0u);
  EXPECT_TRUE(sink.flush());  // nothing was waiting
  logResponse("r3");
  EXPECT_EQ(sink.failedWrites(), 3u);
  EXPECT_EQ(logger_.snapshot().apiResponses.size(), 3u);  // the logger kept them
}

TEST_F(FileSink, ConcurrentEntriesArriveWholeAndOnce) {
  constexpr int threads = 4;
  constexpr int perThread = 200;
  {
    JSONLinesFileSink sink(logger_, path_, JSONLinesFileSinkOptions{.bufferBytes = 512});
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        for (int i = 0; i < perThread; ++i)
          logResponse(std::to_string(t) + ":" + std::to_string(i));
      });
    }
    // Destroying a jthread joins it, so all 800 calls have returned before failedWrites is read
    // and before the sink is destroyed.
    workers.clear();
    EXPECT_EQ(sink.failedWrites(), 0u);
  }
  EXPECT_EQ(readBack().apiResponses.size(), static_cast<std::size_t>(threads * perThread));
}

}  // namespace
