// The empty-field walk over a complete response (nothing to report), against a hand-written
// traversal of the same model that builds every node's path as a new std::string, the way a
// straightforward implementation does. Both run on the shared benchmark response with its
// absent optionals filled in; the baseline is first checked to report, line for line, what
// ours reports on the sample with gaps.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/logging/empty_field_report.hpp"
#include "ombrix/logging/fallback_dto_data_source_logger.hpp"
#include "ombrix/reflect/reflection_view.hpp"
#include "response_model.hpp"
#include "support/allocation_counter.hpp"
#include "support/ratio.hpp"

namespace baseline {

using Lines = std::vector<std::string>;

// An empty parent gives the bare name, with no leading dot: "" and "id" give "id", while "items"
// and "[1]" give "items.[1]".
std::string childPath(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "." + name;
}

std::string positionName(std::size_t position) {
  return std::string("[").append(std::to_string(position)).append("]");
}

// Declared ahead of the templates because they call walk() on their elements. Argument-dependent
// lookup does not search this namespace for an Item, so without this line the scalar template
// would take each item and silently report nothing inside it. Another record type reached through
// a container needs the same.
void walk(const BenchApp::Item& item, const std::string& path, Lines& lines);

// Catches whatever no more specific overload takes. Strings land here too, so an empty string
// yields no line. The caller has already built the path by then, which is why scalars cost a
// string as well.
template <class Scalar>
void walk(const Scalar&, const std::string&, Lines&) {}

// An optional adds no segment of its own: the value inside is walked under the same path.
template <class T>
void walk(const std::optional<T>& value, const std::string& path, Lines& lines) {
  if (!value) {
    lines.push_back("- '" + path + "' resolved to nil.");
  } else {
    walk(*value, path, lines);
  }
}

// A map's elements arrive here from walkElements(), giving paths such as "tracking.[0].key" and
// "tracking.[0].value".
template <class K, class V>
void walk(const std::pair<const K, V>& entry, const std::string& path, Lines& lines) {
  walk(entry.first, childPath(path, "key"), lines);
  walk(entry.second, childPath(path, "value"), lines);
}

// Shared by vectors, sets and maps. An empty range yields one line for itself; otherwise elements
// are numbered from 0 in iteration order, which for a set or map is key order.
template <class Range>
void walkElements(const Range& range, const std::string& path, Lines& lines) {
  if (range.empty()) {
    lines.push_back("- '" + path + "' is an empty collection.");
    return;
  }
  std::size_t position = 0;
  for (const auto& element : range) walk(element, childPath(path, positionName(position++)), lines);
}

template <class T>
void walk(const std::vector<T>& values, const std::string& path, Lines& lines) {
  walkElements(values, path, lines);
}

template <class T>
void walk(const std::set<T>& values, const std::string& path, Lines& lines) {
  walkElements(values, path, lines);
}

template <class K, class V>
void walk(const std::map<K, V>& values, const std::string& path, Lines& lines) {
  walkElements(values, path, lines);
}

void walk(const BenchApp::Money& money, const std::string& path, Lines& lines) {
  walk(money.amount, childPath(path, "amount"), lines);
  walk(money.currency, childPath(path, "currency"), lines);
  walk(money.discount, childPath(path, "discount"), lines);
}

// The order of these calls is the order of the reported lines, and BM_StringPathsWalk compares the
// lists element by element, so members must be walked in the order ours visits them.
void walk(const BenchApp::Item& item, const std::string& path, Lines& lines) {
  walk(item.id, childPath(path, "id"), lines);
  walk(item.title, childPath(path, "title"), lines);
  walk(item.subtitle, childPath(path, "subtitle"), lines);
  walk(item.price, childPath(path, "price"), lines);
  walk(item.tags, childPath(path, "tags"), lines);
  walk(item.availableFrom, childPath(path, "availableFrom"), lines);
  walk(item.inStock, childPath(path, "inStock"), lines);
  walk(item.rank, childPath(path, "rank"), lines);
}

// A member left out here is noticed by the check in BM_StringPathsWalk only if it holds a gap in
// the sample used there.
void walk(const BenchApp::CatalogResponse& response, const std::string& path, Lines& lines) {
  walk(response.id, childPath(path, "id"), lines);
  walk(response.widgetType, childPath(path, "widgetType"), lines);
  walk(response.actionKey, childPath(path, "actionKey"), lines);
  walk(response.title, childPath(path, "title"), lines);
  walk(response.updatedAt, childPath(path, "updatedAt"), lines);
  walk(response.subtitle, childPath(path, "subtitle"), lines);
  walk(response.page, childPath(path, "page"), lines);
  walk(response.totalCount, childPath(path, "totalCount"), lines);
  walk(response.score, childPath(path, "score"), lines);
  walk(response.hasMore, childPath(path, "hasMore"), lines);
  walk(response.requestId, childPath(path, "requestId"), lines);
  walk(response.token, childPath(path, "token"), lines);
  walk(response.flags, childPath(path, "flags"), lines);
  walk(response.tracking, childPath(path, "tracking"), lines);
  walk(response.items, childPath(path, "items"), lines);
}

Lines emptyFieldLines(const BenchApp::CatalogResponse& response, const std::string& rootPath) {
  Lines lines;
  walk(response, rootPath, lines);
  return lines;
}

// Collects first and logs once, with all lines in a single warning.
void logEmptyFields(ombrix::DTODataSourceLogging& logger, const BenchApp::CatalogResponse& response,
                    const std::string& rootPath) {
  const Lines lines = emptyFieldLines(response, rootPath);
  // On a complete response every call ends here, so the timed loop measures the walk and its
  // paths, not the message text.
  if (lines.empty()) return;
  std::string detail = "The following fields were missing or empty:\n\n";
  // The newline goes before every line but the first, so the detail does not end in one.
  for (std::size_t i = 0; i < lines.size(); ++i) detail += (i == 0 ? "" : "\n") + lines[i];
  logger.logWarning("Incomplete Payload (" + rootPath + ")",
                    ombrix::WarningDetail::simple(std::move(detail)), "file", 1, "function");
}

}  // namespace baseline

namespace {

constexpr std::string_view rootPath = "CatalogResponse";

// The shared sample with every absent optional filled in: nothing to report.
BenchApp::CatalogResponse completeResponse() {
  BenchApp::CatalogResponse response = BenchApp::sampleResponse();
  response.subtitle = "Hand-picked garden furniture";
  for (BenchApp::Item& item : response.items) {
    // Only gaps are filled; values the sample already has stay as they are.
    if (!item.subtitle) item.subtitle = "Solid oak";
    if (!item.price.discount) item.price.discount = 0.05;
    if (!item.availableFrom) item.availableFrom = response.updatedAt;
  }
  return response;
}

// The shared sample as the JSON benchmarks see it (absent optionals), with an empty set and an
// empty list besides: every kind of line the model can yield.
BenchApp::CatalogResponse responseWithGaps() {
  BenchApp::CatalogResponse response = BenchApp::sampleResponse();
  response.flags.clear();
  // Indexing is unchecked, so the sample must keep at least two items.
  response.items[1].tags.clear();
  return response;
}

baseline::Lines ourLines(const BenchApp::CatalogResponse& response) {
  baseline::Lines lines;
  // Each line is copied into the list during the callback, so nothing depends on the view
  // afterwards.
  ombrix::detail::collectEmptyFields(response, rootPath,
                                     [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

// Every value of the tree, scalars included: what a walk that looks at each node visits.
template <class T>
std::size_t nodeCount(const T& value) {
  // Counts the value itself, then adds its children's totals: a record with three childless
  // members gives 4.
  std::size_t count = 1;
  ombrix::forEachChild(
      value, [&count](ombrix::ChildLabel, const auto& child) { count += nodeCount(child); });
  return count;
}

// Both benchmarks run through here, so they share the response, the logger and the counters and
// differ only in `walk`.
template <class Walk>
void runOverCompleteResponse(benchmark::State& state, Walk walk) {
  const BenchApp::CatalogResponse response = completeResponse();
  // A single gap would add the cost of building and logging a warning, so the run is refused
  // before the timed loop starts.
  if (!ourLines(response).empty()) {
    state.SkipWithError("the complete response has absent or empty fields");
    return;
  }
  ombrix::FallbackDTODataSourceLogger fallback;
  ombrix::DTODataSourceLogging& logger = fallback;
  // Opened after the setup and the check above, to leave their allocations out of the count.
  const ombrix::bench::AllocationScope allocations;
  for (auto _ : state) {
    walk(logger, response);
    // Makes the compiler treat memory as read and written here, as the walk returns nothing that
    // could be kept alive instead.
    benchmark::ClobberMemory();
  }
  const double nodes = static_cast<double>(nodeCount(response));
  state.counters["allocations/walk"] = benchmark::Counter(
      static_cast<double>(allocations.allocations()), benchmark::Counter::kAvgIterations);
  state.counters["nodes"] = nodes;
  // The rate is nodes times iterations per second, and kInvert turns it into seconds per node: 200
  // nodes over 1,000 iterations in 2 ms give 10 ns.
  state.counters["time/node"] = benchmark::Counter(
      nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EmptyFieldsWalk(benchmark::State& state) {
  runOverCompleteResponse(
      state, [](ombrix::DTODataSourceLogging& logger, const BenchApp::CatalogResponse& response) {
        logger.logEmptyFieldsInResponse(response, rootPath, "file", 1, "function");
      });
}
BENCHMARK(BM_EmptyFieldsWalk);

void BM_StringPathsWalk(benchmark::State& state) {
  const std::string path(rootPath);
  const BenchApp::CatalogResponse withGaps = responseWithGaps();
  const baseline::Lines expected = ourLines(withGaps);
  // Two empty lists would compare equal and prove nothing, so an empty expectation fails as well.
  if (expected.empty() || baseline::emptyFieldLines(withGaps, path) != expected) {
    state.SkipWithError("the baseline does not report the lines ours reports");
    return;
  }
  // Capturing `path` by reference is enough, since the walk runs only within this call. Building
  // it once out here keeps the root's string out of the timing.
  runOverCompleteResponse(state, [&path](ombrix::DTODataSourceLogging& logger,
                                         const BenchApp::CatalogResponse& response) {
    baseline::logEmptyFields(logger, response, path);
  });
}
BENCHMARK(BM_StringPathsWalk);

// The strings must match the function names, which BENCHMARK registers as the benchmark names.
OMBRIX_BENCH_RATIO("empty_fields_walk_vs_string_paths", "BM_EmptyFieldsWalk", "BM_StringPathsWalk");

}  // namespace
