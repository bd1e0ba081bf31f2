// Decoding the benchmark response (compact, as the encoder writes it) into its record: ours
// (json::decode<T> from text) against simdjson ondemand hand-written extraction (the fastest
// typed reader), Boost.JSON (parse + value_to) and nlohmann-json (parse + from_json); and the
// same document with two members no record knows in every object, against simdjson.
#include <benchmark/benchmark.h>

#include <string>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <nlohmann/json.hpp>

#include "ombrix/json/decode.hpp"
#include "ombrix/json/encode.hpp"
#include "response_model.hpp"
#include "response_model_readers.hpp"
#include "simdjson/ondemand_readers.hpp"
#include "support/decoding_check.hpp"
#include "support/ratio.hpp"

namespace {

using BenchApp::CatalogResponse;

const CatalogResponse& expected() {
  static const CatalogResponse value = BenchApp::sampleResponse();
  return value;
}

const std::string& responseText() {
  static const std::string text = ombrix::json::encode(expected(), {});
  return text;
}

// A copy of `record` with a member no record knows after its first one and another at its end:
// a text, and an object holding a number and an array.
boost::json::object withUnknownMembers(const boost::json::object& record) {
  boost::json::object copy;
  for (const auto& member : record) {
    copy.emplace(member.key(), member.value());
    if (copy.size() == 1) copy.emplace("legacyId", "lg-0042-7781");
  }
  copy.emplace("metrics", boost::json::object{{"views", 18'230}, {"clicks", {3, 1, 4}}});
  return copy;
}

// The response with two unknown members in every record (the response, items, prices).
const std::string& unknownMembersText() {
  static const std::string text = [] {
    boost::json::object response = boost::json::parse(responseText()).as_object();
    for (boost::json::value& item : response.at("items").as_array()) {
      boost::json::object& fields = item.as_object();
      fields["price"] = withUnknownMembers(fields.at("price").as_object());
      item = withUnknownMembers(fields);
    }
    return boost::json::serialize(withUnknownMembers(response));
  }();
  return text;
}

void decodeOmbrix(benchmark::State& state, const std::string& text) {
  ombrix::bench::timeDecoding(state, expected(), text.size(),
                              [&] { return ombrix::json::decode<CatalogResponse>(text); });
}

void decodeSimdjson(benchmark::State& state, const std::string& text) {
  const ondemand_baseline::PaddedText padded(text);
  ondemand_baseline::Reader reader;
  ombrix::bench::timeDecoding(state, expected(), text.size(),
                              [&] { return reader.readResponse(padded); });
}

void BM_OmbrixDecode(benchmark::State& state) { decodeOmbrix(state, responseText()); }
BENCHMARK(BM_OmbrixDecode);

void BM_SimdjsonOndemand(benchmark::State& state) { decodeSimdjson(state, responseText()); }
BENCHMARK(BM_SimdjsonOndemand);

void BM_BoostJsonParseValueTo(benchmark::State& state) {
  ombrix::bench::timeDecoding(state, expected(), responseText().size(), [] {
    return boost::json::value_to<CatalogResponse>(boost::json::parse(responseText()));
  });
}
BENCHMARK(BM_BoostJsonParseValueTo);

void BM_NlohmannParseFromJson(benchmark::State& state) {
  ombrix::bench::timeDecoding(state, expected(), responseText().size(), [] {
    return nlohmann::json::parse(responseText()).get<CatalogResponse>();
  });
}
BENCHMARK(BM_NlohmannParseFromJson);

void BM_OmbrixDecodeUnknownMembers(benchmark::State& state) {
  decodeOmbrix(state, unknownMembersText());
}
BENCHMARK(BM_OmbrixDecodeUnknownMembers);

void BM_SimdjsonOndemandUnknownMembers(benchmark::State& state) {
  decodeSimdjson(state, unknownMembersText());
}
BENCHMARK(BM_SimdjsonOndemandUnknownMembers);

OMBRIX_BENCH_RATIO("json_decode_vs_simdjson_ondemand", "BM_OmbrixDecode", "BM_SimdjsonOndemand");
OMBRIX_BENCH_RATIO("json_decode_unknown_members_vs_simdjson_ondemand",
                   "BM_OmbrixDecodeUnknownMembers", "BM_SimdjsonOndemandUnknownMembers");
OMBRIX_BENCH_RATIO("json_decode_vs_boost_json", "BM_OmbrixDecode", "BM_BoostJsonParseValueTo");
OMBRIX_BENCH_RATIO("json_decode_vs_nlohmann", "BM_OmbrixDecode", "BM_NlohmannParseFromJson");

}  // namespace
