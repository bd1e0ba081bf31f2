// Shared main of every benchmark program: runs the benchmarks, then prints the registered
// comparisons as `ratio <name> <value> goal <goal> spread <spread>` lines. A comparison pairs
// the repetitions of its two benchmarks by index (run interleaved in random order, so a burst
// of load on a shared machine hits both sides of some pairs alike) and takes the median of the
// pairs' ratios; it needs at least three pairs. The goals come from bench/goals.txt (or the
// file named by $OMBRIX_BENCH_GOALS): `<name> <goal> <spread>` per line, `-` for none; a ratio
// without a line there prints `goal missing`. scripts/bench.sh holds the ratios to the goals.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/allocation_counter.hpp"
#include "support/ratio.hpp"

namespace {

constexpr std::size_t minimumPairs = 3;

struct Ratio {
  std::string name;
  std::string ours;  // empty for a measured ratio
  std::string baseline;
};

std::vector<Ratio>& ratios() {
  static std::vector<Ratio> all;
  return all;
}

std::map<std::string, std::vector<double>>& measuredValues() {
  static std::map<std::string, std::vector<double>> values;
  return values;
}

std::optional<double> median(std::vector<double> values) {
  if (values.size() < minimumPairs) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Wall-clock time per iteration of every repetition of every benchmark, by repetition index.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const auto index =
            static_cast<std::size_t>(std::max<std::int64_t>(run.repetition_index, 0));
        std::vector<double>& times = realTimes_[run.benchmark_name()];
        if (times.size() <= index) times.resize(index + 1, 0.0);
        times[index] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  [[nodiscard]] const std::vector<double>* find(const std::string& name) const {
    auto it = realTimes_.find(name);
    return it == realTimes_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, std::vector<double>> realTimes_;
};

// Baseline time over ours for each repetition both sides ran.
std::vector<double> pairRatios(const std::vector<double>& ours,
                               const std::vector<double>& baseline) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < std::min(ours.size(), baseline.size()); ++i)
    if (ours[i] > 0.0 && baseline[i] > 0.0) ratios.push_back(baseline[i] / ours[i]);
  return ratios;
}

std::filesystem::path goalsFile() {
  if (const char* path = std::getenv("OMBRIX_BENCH_GOALS")) return path;
  return OMBRIX_BENCH_GOALS_FILE;
}

struct Goal {
  std::string goal;    // a number or "-"
  std::string spread;  // a number, "-" or empty
};

// Name to goal and spread as written; blank lines and lines starting with # are notes.
std::map<std::string, Goal> readGoals() {
  std::map<std::string, Goal> goals;
  std::ifstream in(goalsFile());
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name;
    Goal goal;
    if (fields >> name >> goal.goal && name.front() != '#') {
      fields >> goal.spread;
      goals[name] = goal;
    }
  }
  return goals;
}

}  // namespace

int ombrix::bench::registerRatio(std::string name, std::string ours, std::string baseline) {
  ratios().push_back({std::move(name), std::move(ours), std::move(baseline)});
  return 0;
}

int ombrix::bench::registerMeasuredRatio(std::string name) {
  ratios().push_back({std::move(name), "", ""});
  return 0;
}

void ombrix::bench::reportRatio(const std::string& name, double value) {
  measuredValues()[name].push_back(value);
}

int main(int argc, char** argv) {
  (void)ombrix::bench::allocationCount();  // keeps the counting allocator linked in
  // An application always has more than one thread, and the C library and libstdc++ skip
  // atomic operations while a process has only one (glibc's __libc_single_threaded): start one
  // first, so that no figure depends on whether an earlier benchmark started threads.
  std::thread([] {}).join();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const std::map<std::string, Goal> goals = readGoals();
  int status = 0;
  std::fflush(stdout);
  std::printf("\n");  // the console reporter may leave a colour reset at the start of the line
  for (const Ratio& ratio : ratios()) {
    std::optional<double> value;
    if (ratio.ours.empty()) {
      const auto values = measuredValues().find(ratio.name);
      if (values == measuredValues().end()) {
        std::printf("ratio %s missing (not measured)\n", ratio.name.c_str());
        status = 1;
        continue;
      }
      value = median(values->second);
    } else {
      const std::vector<double>* ours = reporter.find(ratio.ours);
      const std::vector<double>* baseline = reporter.find(ratio.baseline);
      if (ours == nullptr || baseline == nullptr) {
        std::printf("ratio %s missing (did not run: %s)\n", ratio.name.c_str(),
                    ours == nullptr ? ratio.ours.c_str() : ratio.baseline.c_str());
        status = 1;
        continue;
      }
      value = median(pairRatios(*ours, *baseline));
    }
    if (!value) {
      std::printf("ratio %s missing (fewer than %zu repetitions: --benchmark_repetitions=%zu)\n",
                  ratio.name.c_str(), minimumPairs, minimumPairs);
      status = 1;
      continue;
    }
    const auto goal = goals.find(ratio.name);
    if (goal == goals.end()) {
      std::printf("ratio %s %.2f goal missing\n", ratio.name.c_str(), *value);
    } else {
      std::printf("ratio %s %.2f goal %s spread %s\n", ratio.name.c_str(), *value,
                  goal->second.goal.c_str(),
                  goal->second.spread.empty() ? "missing" : goal->second.spread.c_str());
    }
  }
  return status;
}
