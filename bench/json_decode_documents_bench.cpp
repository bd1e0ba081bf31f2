// Decoding two more documents into their records, ours (json::decode<T> from text) against
// simdjson ondemand hand-written extraction: a list endpoint (a top-level array of events whose
// payload depends on their type, ten levels deep) and a catalog (maps keyed by id, many nulls).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "documents/catalog_model.hpp"
#include "documents/event_feed_model.hpp"
#include "ombrix/json/decode.hpp"
#include "simdjson/ondemand_readers.hpp"
#include "support/decoding_check.hpp"
#include "support/ratio.hpp"

namespace {

// Built on first use and kept for the whole program, so both event feed benchmarks compare against
// the same records.
const std::vector<BenchFeed::Event>& expectedEvents() {
  static const std::vector<BenchFeed::Event> events = BenchFeed::sampleEvents();
  return events;
}

// Written from the expected records themselves, so text and expectation cannot drift apart when
// the sample changes.
const std::string& eventFeedText() {
  static const std::string text = BenchFeed::eventFeedJSON(expectedEvents());
  return text;
}

const BenchCatalog::Catalog& expectedCatalog() {
  static const BenchCatalog::Catalog catalog = BenchCatalog::sampleCatalog();
  return catalog;
}

const std::string& catalogText() {
  static const std::string text = BenchCatalog::catalogJSON(expectedCatalog());
  return text;
}

// `Record` is deduced from both the expected value and the reader's return type, so pairing a
// document with the wrong reader does not compile.
template <class Record>
void decodeWithSimdjson(
    benchmark::State& state, const Record& expected, const std::string& text,
    Record (ondemand_baseline::Reader::*read)(const ondemand_baseline::PaddedText&)) {
  // simdjson reads past the end of its input and needs spare bytes there. The padded text is
  // prepared before the timing, and the size passed below leaves the padding out.
  const ondemand_baseline::PaddedText padded(text);
  // One reader serves every iteration, so whatever it keeps between documents is reused.
  ondemand_baseline::Reader reader;
  ombrix::bench::timeDecoding(state, expected, text.size(), [&] { return (reader.*read)(padded); });
}

void BM_OmbrixDecodeEventFeed(benchmark::State& state) {
  // Evaluating these arguments builds the records and the text before timing starts; the lambda
  // then only fetches the finished text.
  ombrix::bench::timeDecoding(state, expectedEvents(), eventFeedText().size(), [] {
    return ombrix::json::decode<std::vector<BenchFeed::Event>>(eventFeedText());
  });
}
BENCHMARK(BM_OmbrixDecodeEventFeed);

void BM_SimdjsonOndemandEventFeed(benchmark::State& state) {
  decodeWithSimdjson(state, expectedEvents(), eventFeedText(),
                     &ondemand_baseline::Reader::readEvents);
}
BENCHMARK(BM_SimdjsonOndemandEventFeed);

void BM_OmbrixDecodeCatalog(benchmark::State& state) {
  ombrix::bench::timeDecoding(state, expectedCatalog(), catalogText().size(), [] {
    return ombrix::json::decode<BenchCatalog::Catalog>(catalogText());
  });
}
BENCHMARK(BM_OmbrixDecodeCatalog);

void BM_SimdjsonOndemandCatalog(benchmark::State& state) {
  decodeWithSimdjson(state, expectedCatalog(), catalogText(),
                     &ondemand_baseline::Reader::readCatalog);
}
BENCHMARK(BM_SimdjsonOndemandCatalog);

// Each ratio names our benchmark first and the simdjson one on the same document second.
OMBRIX_BENCH_RATIO("json_decode_list_vs_simdjson_ondemand", "BM_OmbrixDecodeEventFeed",
                   "BM_SimdjsonOndemandEventFeed");
OMBRIX_BENCH_RATIO("json_decode_catalog_vs_simdjson_ondemand", "BM_OmbrixDecodeCatalog",
                   "BM_SimdjsonOndemandCatalog");

}  // namespace
