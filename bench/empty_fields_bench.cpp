// The empty-field walk over a complete response (nothing to report), against a hand-written
// traversal of the same model that builds every node's path as a new std::string, the way a
// straightforward implementation does.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "empty_fields_model.hpp"
#include "ombrix/logging/empty_field_report.hpp"
#include "ombrix/logging/fallback_dto_data_source_logger.hpp"
#include "ombrix/reflect/reflection_view.hpp"
#include "support/allocation_counter.hpp"
#include "support/ratio.hpp"

namespace baseline {

using Lines = std::vector<std::string>;

std::string childPath(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "." + name;
}

std::string positionName(std::size_t position) { return "[" + std::to_string(position) + "]"; }

void walk(const BenchApp::Image& image, const std::string& path, Lines& lines);
void walk(const BenchApp::Price& price, const std::string& path, Lines& lines);
void walk(const BenchApp::Product& product, const std::string& path, Lines& lines);
void walk(const BenchApp::Pagination& pagination, const std::string& path, Lines& lines);
void walk(const BenchApp::Footer& footer, const std::string& path, Lines& lines);

template <class Scalar>
void walk(const Scalar&, const std::string&, Lines&) {}

template <class Nullable>
void walkWrapped(const Nullable& value, const std::string& path, Lines& lines) {
  if (!value) {
    lines.push_back("- '" + path + "' resolved to nil.");
  } else {
    walk(*value, path, lines);
  }
}

template <class T>
void walk(const std::optional<T>& value, const std::string& path, Lines& lines) {
  walkWrapped(value, path, lines);
}

template <class T>
void walk(const std::shared_ptr<T>& value, const std::string& path, Lines& lines) {
  walkWrapped(value, path, lines);
}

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
void walk(const std::pair<const K, V>& entry, const std::string& path, Lines& lines) {
  walk(entry.first, childPath(path, "key"), lines);
  walk(entry.second, childPath(path, "value"), lines);
}

template <class K, class V>
void walk(const std::map<K, V>& values, const std::string& path, Lines& lines) {
  walkElements(values, path, lines);
}

void walk(const BenchApp::Image& image, const std::string& path, Lines& lines) {
  walk(image.url, childPath(path, "url"), lines);
  walk(image.width, childPath(path, "width"), lines);
  walk(image.height, childPath(path, "height"), lines);
  walk(image.variants, childPath(path, "variants"), lines);
}

void walk(const BenchApp::Price& price, const std::string& path, Lines& lines) {
  walk(price.amount, childPath(path, "amount"), lines);
  walk(price.currency, childPath(path, "currency"), lines);
  walk(price.discount, childPath(path, "discount"), lines);
}

void walk(const BenchApp::Product& product, const std::string& path, Lines& lines) {
  walk(product.id, childPath(path, "id"), lines);
  walk(product.title, childPath(path, "title"), lines);
  walk(product.subtitle, childPath(path, "subtitle"), lines);
  walk(product.price, childPath(path, "price"), lines);
  walk(product.images, childPath(path, "images"), lines);
  walk(product.tags, childPath(path, "tags"), lines);
  walk(product.attributes, childPath(path, "attributes"), lines);
  walk(product.availableFrom, childPath(path, "availableFrom"), lines);
  walk(product.inStock, childPath(path, "inStock"), lines);
  walk(product.rank, childPath(path, "rank"), lines);
}

void walk(const BenchApp::Pagination& pagination, const std::string& path, Lines& lines) {
  walk(pagination.page, childPath(path, "page"), lines);
  walk(pagination.nextCursor, childPath(path, "nextCursor"), lines);
}

void walk(const BenchApp::Footer& footer, const std::string& path, Lines& lines) {
  walk(footer.links, childPath(path, "links"), lines);
  walk(footer.note, childPath(path, "note"), lines);
}

void walk(const BenchApp::FeedResponse& response, const std::string& path, Lines& lines) {
  walk(response.id, childPath(path, "id"), lines);
  walk(response.widgetType, childPath(path, "widgetType"), lines);
  walk(response.actionKey, childPath(path, "actionKey"), lines);
  walk(response.title, childPath(path, "title"), lines);
  walk(response.updatedAt, childPath(path, "updatedAt"), lines);
  walk(response.subtitle, childPath(path, "subtitle"), lines);
  walk(response.products, childPath(path, "products"), lines);
  walk(response.sections, childPath(path, "sections"), lines);
  walk(response.flags, childPath(path, "flags"), lines);
  walk(response.analytics, childPath(path, "analytics"), lines);
  walk(response.footer, childPath(path, "footer"), lines);
  walk(response.pagination, childPath(path, "pagination"), lines);
  walk(response.requestId, childPath(path, "requestId"), lines);
  walk(response.token, childPath(path, "token"), lines);
}

void logEmptyFields(ombrix::DTODataSourceLogging& logger, const BenchApp::FeedResponse& response,
                    const std::string& rootPath) {
  Lines lines;
  walk(response, rootPath, lines);
  if (lines.empty()) return;
  std::string detail = "The following fields were missing or empty:\n\n";
  for (std::size_t i = 0; i < lines.size(); ++i) detail += (i == 0 ? "" : "\n") + lines[i];
  logger.logWarning("Incomplete Payload (" + rootPath + ")",
                    ombrix::WarningDetail::simple(std::move(detail)), "file", 1, "function");
}

}  // namespace baseline

namespace {

// Every value of the tree, scalars included: what a walk that looks at each node visits.
template <class T>
std::size_t nodeCount(const T& value) {
  std::size_t count = 1;
  ombrix::forEachChild(value, [&count](ombrix::ChildLabel, const auto& child) {
    count += nodeCount(child);
  });
  return count;
}

template <class Walk>
void runOverCompleteResponse(benchmark::State& state, Walk walk) {
  const BenchApp::FeedResponse response = BenchApp::completeResponse();
  ombrix::FallbackDTODataSourceLogger fallback;
  ombrix::DTODataSourceLogging& logger = fallback;
  const ombrix::bench::AllocationScope allocations;
  for (auto _ : state) {
    walk(logger, response);
    benchmark::ClobberMemory();
  }
  const double nodes = static_cast<double>(nodeCount(response));
  state.counters["allocations/walk"] = benchmark::Counter(
      static_cast<double>(allocations.allocations()), benchmark::Counter::kAvgIterations);
  state.counters["nodes"] = nodes;
  state.counters["time/node"] = benchmark::Counter(
      nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EmptyFieldsWalk(benchmark::State& state) {
  runOverCompleteResponse(state, [](ombrix::DTODataSourceLogging& logger,
                                    const BenchApp::FeedResponse& response) {
    logger.logEmptyFieldsInResponse(response, "FeedResponse", "file", 1, "function");
  });
}
BENCHMARK(BM_EmptyFieldsWalk);

void BM_StringPathsWalk(benchmark::State& state) {
  const std::string rootPath = "FeedResponse";
  runOverCompleteResponse(state, [&rootPath](ombrix::DTODataSourceLogging& logger,
                                             const BenchApp::FeedResponse& response) {
    baseline::logEmptyFields(logger, response, rootPath);
  });
}
BENCHMARK(BM_StringPathsWalk);

OMBRIX_BENCH_RATIO("empty_fields_walk_vs_string_paths", "BM_EmptyFieldsWalk", "BM_StringPathsWalk");

}  // namespace
