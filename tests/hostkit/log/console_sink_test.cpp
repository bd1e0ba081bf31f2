/*
 * Points standard error at a file, logs one entry of each kind through a console sink and compares
 * the printed lines with the expected text. The output is read back through lines(), which first
 * ends the capture.
 */
#include "ombrix/hostkit/log/console_sink.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ombrix/hostkit/log/recording_logger.hpp"
#include "support/temporary_directory.hpp"

namespace {

// Sends standard error to a file while it lives.
class CapturedStderr {
 public:
  // saved_ is duplicated before the body runs, so it still refers to the earlier standard error
  // once the descriptor is redirected.
  explicit CapturedStderr(const std::filesystem::path& path)
      : path_(path), saved_(::dup(STDERR_FILENO)) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ::dup2(::fileno(file), STDERR_FILENO);
    // This closes just the stream's own descriptor; after dup2, standard error refers to the same
    // open file by itself.
    std::fclose(file);
  }
  ~CapturedStderr() { restore(); }

  std::vector<std::string> lines() {
    restore();
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    // Marks the restore as done, so the destructor does nothing after lines() has called it.
    saved_ = -1;
  }

  std::filesystem::path path_;
  int saved_;
};

TEST(ConsoleSink, PrintsOneReadableLinePerEntry) {
  ombrix::testing::TemporaryDirectory directory;
  ombrix::hostkit::RecordingDTODataSourceLogger logger;
  std::vector<std::string> lines;
  {
    CapturedStderr captured(directory.path() / "stderr.txt");
    const ombrix::hostkit::ConsoleSink sink(logger);
    logger.logAPIResponse("a-17", "Article", "{ }", "card", "open", std::nullopt, "s.cpp", 1, "f");
    logger.logWarning("Incomplete Payload (Article)",
                      ombrix::WarningDetail::simple("Missing:\n  author.name"), "s.cpp", 2, "f");
    logger.logError(std::make_exception_ptr(std::runtime_error("reset\nby peer")), "Sync.cpp", 88,
                    "f");
    logger.logInfo("Started", ombrix::InfoDetail::simple("300 responses"), "s.cpp", 3, "f");
    lines = captured.lines();
  }
  ASSERT_EQ(lines.size(), 4u);
  // The 3 bytes are the length of "{ }". The two-line warning shows its first line and counts the
  // other, and the line feed in the error message becomes a question mark, so neither entry spills
  // onto a second line.
  const std::vector<std::string> endings = {
      "API      Article id=a-17 widget=card action=open (3 bytes)",
      "WARNING  Incomplete Payload (Article): Missing: (+1 more)",
      "ERROR    std::runtime_error: reset?by peer (Sync.cpp:88)",
      "INFO     Started: 300 responses"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), 13 + endings[i].size()) << lines[i];  // "HH:MM:SS.mmm "
    EXPECT_TRUE(lines[i].ends_with(endings[i])) << lines[i];
    EXPECT_EQ(lines[i][2], ':');
  }
}

}  // namespace
