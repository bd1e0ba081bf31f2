// The host kit's logger (README, docs/host-kit.md): the recording logger installed as the
// active logger, its entries streamed to a JSON Lines file and the console, and the log's report
// page.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "ombrix/hostkit/hostkit.hpp"
#include "ombrix/logging/logging.hpp"
#include "snippets/sample_feed.hpp"

int main() {
  std::filesystem::remove("snippet-log.jsonl");
  const HostApp::FeedDTO feed = Snippets::sampleFeed();
  // [install]
  auto logger = std::make_shared<ombrix::hostkit::RecordingDTODataSourceLogger>();
  ombrix::InjectedValues::setDtoDataSourceLogger(logger);  // every logging call now records
  // [install]
  // [sinks]
  ombrix::hostkit::JSONLinesFileSink file(*logger, "snippet-log.jsonl");  // appended as logged
  ombrix::hostkit::ConsoleSink console(*logger);  // one readable line per entry on stderr
  auto active = ombrix::InjectedValues::dtoDataSourceLogger();
  active->logAPIResponse(feed);
  active->logEmptyFieldsInResponse(feed, "Feed");
  ombrix::hostkit::LogSnapshot kept = logger->snapshot();  // kept entries and dropped counts
  file.flush();                                            // the file has every entry
  ombrix::hostkit::writeLogReportFile(kept, "snippet-report.html");  // bounded as the logger is
  ombrix::hostkit::FieldTally tally = ombrix::hostkit::tallyMissingFields(kept);
  // tally.lines: recordType "Feed", path "tags", responses 1 (of 1), ..., most first
  // [sinks]
  const bool tagsCounted = std::any_of(tally.lines.begin(), tally.lines.end(), [](const auto& l) {
    return l.recordType == "Feed" && l.path == "tags" && l.responses == 1 && l.typeResponses == 1;
  });
  if (kept.apiResponses.size() != 1 || kept.warnings.size() != 1 || !tagsCounted) return 1;
  // [options]
  ombrix::hostkit::RecordingOptions options{.maxEntries = 50'000,
                                            .redactedMembers = {"password", "token"}};
  auto redacting = std::make_shared<ombrix::hostkit::RecordingDTODataSourceLogger>(options);
  // [options]
  return std::filesystem::exists("snippet-report.html") && redacting->droppedCounts().total() == 0
             ? 0
             : 1;
}
