// Shared main of every benchmark program: runs the benchmarks, then prints the registered
// comparisons as `ratio <name> <value> goal <goal>` lines. The goals come from bench/goals.txt
// (or the file named by $OMBRIX_BENCH_GOALS): `<name> <goal>` per line, `-` for none; a ratio
// without a line there prints `goal missing`. scripts/bench.sh holds the ratios to the goals.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/allocation_counter.hpp"
#include "support/ratio.hpp"

namespace {

struct Ratio {
  std::string name;
  std::string ours;
  std::string baseline;
};

std::vector<Ratio>& ratios() {
  static std::vector<Ratio> all;
  return all;
}

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        // With repetitions, the fastest one: noise on a shared machine only ever adds time.
        const auto [it, inserted] =
            realTimes_.emplace(run.benchmark_name(), run.GetAdjustedRealTime());
        if (!inserted) it->second = std::min(it->second, run.GetAdjustedRealTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  [[nodiscard]] const double* find(const std::string& name) const {
    auto it = realTimes_.find(name);
    return it == realTimes_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, double> realTimes_;
};

std::filesystem::path goalsFile() {
  if (const char* path = std::getenv("OMBRIX_BENCH_GOALS")) return path;
  return OMBRIX_BENCH_GOALS_FILE;
}

// Name to goal as written (a number or "-"); blank lines and lines starting with # are notes.
std::map<std::string, std::string> readGoals() {
  std::map<std::string, std::string> goals;
  std::ifstream in(goalsFile());
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name;
    std::string goal;
    if (fields >> name >> goal && name.front() != '#') goals[name] = goal;
  }
  return goals;
}

}  // namespace

int ombrix::bench::registerRatio(std::string name, std::string ours, std::string baseline) {
  ratios().push_back({std::move(name), std::move(ours), std::move(baseline)});
  return 0;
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

  const std::map<std::string, std::string> goals = readGoals();
  int status = 0;
  std::fflush(stdout);
  std::printf("\n");  // the console reporter may leave a colour reset at the start of the line
  for (const Ratio& ratio : ratios()) {
    const double* ours = reporter.find(ratio.ours);
    const double* baseline = reporter.find(ratio.baseline);
    if (ours == nullptr || baseline == nullptr || *ours <= 0.0) {
      std::printf("ratio %s missing (did not run: %s)\n", ratio.name.c_str(),
                  ours == nullptr ? ratio.ours.c_str() : ratio.baseline.c_str());
      status = 1;
      continue;
    }
    const auto goal = goals.find(ratio.name);
    std::printf("ratio %s %.2f goal %s\n", ratio.name.c_str(), *baseline / *ours,
                goal == goals.end() ? "missing" : goal->second.c_str());
  }
  return status;
}
