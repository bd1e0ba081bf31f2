// docs/log-format.md shows lines the logger really writes: this runs the logger on the entries
// the document shows and compares each exported line with the document's, ids and times aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ombrix/hostkit/log/json_lines.hpp"
#include "ombrix/hostkit/log/recording_logger.hpp"
#include "ombrix/ombrix.hpp"

namespace DocApp {
struct Order {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  std::optional<std::string> note;
  std::vector<std::string> tags;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id, widgetType, actionKey, title, updatedAt, note, tags))
}  // namespace DocApp

namespace {

// The entry lines of an export of the document's entries, in the order logged.
std::vector<std::string> exportedLines() {
  ombrix::hostkit::RecordingDTODataSourceLogger logger(
      ombrix::hostkit::RecordingOptions{.maxEntries = 4});
  logger.logInfo("Warm-up", ombrix::InfoDetail::simple(""), "examples/sync/sync.cpp", 1, "warmUp");
  logger.logInfo("Sync started", ombrix::InfoDetail::simple("300 responses"),
                 "examples/sync/sync.cpp", 120, "Sync::runSync");
  const DocApp::Order order{"order-0",
                            "card",
                            "open",
                            "First order",
                            ombrix::dateFromSecondsSinceReferenceDate(788'000'000),
                            std::nullopt,
                            {"new"}};
  logger.logAPIResponse(order, "examples/sync/sync.cpp", 83, "Sync::logResponses");
  logger.logEmptyFieldsInResponse(order, "Order[order-0]", "examples/sync/sync.cpp", 95,
                                  "Sync::checkResponses");
  logger.logError(std::make_exception_ptr(std::runtime_error("database is locked")),
                  "examples/sync/sync.cpp", 140, "Sync::storeResponses");
  std::ostringstream out;
  ombrix::hostkit::writeJSONLines(out, logger.snapshot());
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Ids and times differ from run to run: the text of each member `name` as "*".
std::string masked(std::string line) {
  for (const std::string_view name : {"\"id\":\"", "\"timestamp\":\""}) {
    for (std::size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
      const std::size_t start = at + name.size();
      line.replace(start, line.find('"', start) - start, "*");
    }
  }
  return line;
}

// The lines of the document's first JSON block, the example of a whole export.
std::vector<std::string> documentedLines() {
  std::ifstream in(std::filesystem::path(OMBRIX_SOURCE_DIR) / "docs" / "log-format.md");
  EXPECT_TRUE(in) << "docs/log-format.md not found";
  std::vector<std::string> lines;
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "```jsonl" && lines.empty()) {
      inBlock = true;
    } else if (line == "```" && inBlock) {
      break;
    } else if (inBlock) {
      lines.push_back(line);
    }
  }
  return lines;
}

TEST(LogFormatDocument, ShowsTheLinesTheLoggerWrites) {
  const std::vector<std::string> exported = exportedLines();
  const std::vector<std::string> documented = documentedLines();
  ASSERT_EQ(documented.size(), exported.size());
  for (std::size_t i = 0; i < exported.size(); ++i) {
    EXPECT_EQ(masked(documented[i]), masked(exported[i]))
        << "the export's line " << i + 1 << " is\n"
        << exported[i];
  }
}

}  // namespace
