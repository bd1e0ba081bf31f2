// The report page of a log of 100,000 kept responses against that of 300, in headless
// Chromium: how long until the tally is in the page (from the start of the navigation), which
// must be nearly the same for both. The pages are the sync example's: its generated responses,
// logged and checked as it does, kept whole by a logger bound large enough.
//
// Also, once per size: the page's size, the time to the first entries, how long the filter takes
// to show its matches, and a screenshot of the page's top (build/release/bench/log_report_*.png).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "ombrix/hostkit/log/log_report.hpp"
#include "ombrix/hostkit/log/recording_logger.hpp"
#include "ombrix/ombrix.hpp"
#include "support/headless_chromium.hpp"
#include "support/ratio.hpp"
#include "support/temporary_directory.hpp"
#include "sync/sync.hpp"

namespace {

namespace fs = std::filesystem;
using ombrix::testing::HeadlessChromium;

// Records when the tally (the element after it) and the first response are in the document,
// in milliseconds after the navigation started.
constexpr std::string_view firstViewProbe = R"((function () {
  window.firstView = new Promise(function (resolve) {
    var seen = {};
    var observer = new MutationObserver(function () {
      var now = performance.now();
      if (!seen.tally && document.querySelector('#tally + *')) seen.tally = now;
      if (!seen.entries && document.querySelector('#responses .entry')) seen.entries = now;
      if (seen.tally && seen.entries) { observer.disconnect(); resolve(seen); }
    });
    observer.observe(document, {childList: true, subtree: true});
  });
})())";

struct Bench {
  ombrix::testing::TemporaryDirectory directory;
  std::map<std::size_t, fs::path> pages;
  std::unique_ptr<HeadlessChromium> browser;
};

Bench& bench() {
  static Bench instance;
  return instance;
}

const fs::path& page(std::size_t responses) {
  Bench& b = bench();
  if (auto found = b.pages.find(responses); found != b.pages.end()) return found->second;
  const auto generated = Sync::generateResponses(responses, 2026);
  ombrix::hostkit::RecordingDTODataSourceLogger logger(ombrix::hostkit::RecordingOptions{
      .maxEntries = 3 * responses + 10, .maxTextBytes = std::size_t{4} << 30});
  Sync::logResponses(logger, generated);
  Sync::checkResponses(logger, generated);
  const fs::path path = b.directory.path() / ("report-" + std::to_string(responses) + ".html");
  ombrix::hostkit::writeLogReportFile(logger.snapshot(), path);
  return b.pages.emplace(responses, path).first->second;
}

HeadlessChromium& browser() {
  Bench& b = bench();
  if (!b.browser) {
    b.browser = std::make_unique<HeadlessChromium>(b.directory.path() / "profile");
    b.browser->addScriptOnNewDocument(std::string(firstViewProbe));
  }
  return *b.browser;
}

// Milliseconds to the tally and to the first entries of one fresh load of `path`.
std::pair<double, double> firstView(const fs::path& path) {
  HeadlessChromium& chromium = browser();
  chromium.navigate("about:blank");
  chromium.navigate("file://" + path.string());
  const auto seen = chromium.evaluate("window.firstView").as_object();
  return {seen.at("tally").to_number<double>(), seen.at("entries").to_number<double>()};
}

// Once per page: what a person sees, and how long the filter takes over every entry.
void describe(benchmark::State& state, const fs::path& path) {
  HeadlessChromium& chromium = browser();
  chromium.navigate("about:blank");
  chromium.navigate("file://" + path.string());
  chromium.waitFor("document.documentElement.dataset.state === 'ready'");
  const double filterMs = chromium
                              .evaluate(R"((function () {
    var box = document.getElementById('filter'), start = performance.now();
    box.value = 'images';
    box.dispatchEvent(new Event('input'));
    return new Promise(function (resolve) {
      (function check() {
        if (document.documentElement.dataset.state === 'ready') resolve(performance.now() - start);
        else setTimeout(check, 5);
      })();
    });
  })())")
                              .to_number<double>();
  state.counters["filter_ms"] = filterMs;  // includes the filter box's 120 ms pause
  state.counters["page_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
  chromium.navigate("about:blank");
  chromium.navigate("file://" + path.string());
  chromium.waitFor("document.documentElement.dataset.state === 'ready'");
  const fs::path png =
      fs::path(OMBRIX_BENCH_OUTPUT_DIR) / ("log_report_" + std::to_string(state.range(0)) + ".png");
  std::ofstream(png, std::ios::binary) << chromium.screenshot();
  std::printf("page of %lld responses: %s, %.1f MB, screenshot %s\n",
              static_cast<long long>(state.range(0)), path.c_str(),
              static_cast<double>(fs::file_size(path)) / 1e6, png.c_str());
}

void BM_ReportFirstView(benchmark::State& state) {
  if (!fs::exists(HeadlessChromium::program)) {
    state.SkipWithError("chromium is not installed");
    return;
  }
  const fs::path& path = page(static_cast<std::size_t>(state.range(0)));
  static std::map<std::int64_t, bool> described;
  if (!described[state.range(0)]) {
    describe(state, path);
    described[state.range(0)] = true;
  }
  double entries = 0;
  for (auto _ : state) {
    const auto [tallyMs, entriesMs] = firstView(path);
    state.SetIterationTime(tallyMs / 1000);
    entries += entriesMs;
  }
  state.counters["first_entries_ms"] =
      benchmark::Counter(entries, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReportFirstView)->Arg(300)->Arg(100'000)->UseManualTime()->Iterations(3);

OMBRIX_BENCH_RATIO("report_100k_vs_300_first_view",
                   "BM_ReportFirstView/100000/iterations:3/manual_time",
                   "BM_ReportFirstView/300/iterations:3/manual_time");

}  // namespace
