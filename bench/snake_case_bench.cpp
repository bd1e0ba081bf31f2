// camelCaseToSnakeCase over typical column identifiers, against the regular-expression
// engines that implement the pattern "([a-z0-9])([A-Z])" with the template "$1_$2" followed
// by lower-casing, and against building the results' strings from ready-made copies (the
// floor: any conversion returns a new std::string of the result's length, and the four results
// longer than std::string's own buffer must allocate).
#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>
#include <re2/re2.h>

#include <array>
#include <cctype>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ombrix/storage/snake_case.hpp"
#include "support/allocation_counter.hpp"
#include "support/ratio.hpp"

namespace {

// Member names as records carry them, 6 to 15 characters.
constexpr std::array<std::string_view, 16> identifiers = {
    "createdAt",       "updatedAt",     "displayName",     "userID",
    "accountBalance",  "lastLoginDate", "isEmailVerified", "URLString",
    "profileImageURL", "version2Name",  "orderLineItems",  "shippingAddress",
    "XMLParserState",  "phoneNumber",   "widgetType",      "actionKey",
};

// Works in place. The cast to unsigned char matters because std::tolower is undefined for negative
// values other than EOF, which a plain char may hold.
void lowerAscii(std::string& text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Runs convert over every text of `inputs`, each the counterpart of one identifier.
template <class Inputs, class Convert>
void runOver(benchmark::State& state, const Inputs& inputs, Convert convert) {
  // Opened before the loop and read after it, so setup done by the callers beforehand, such as
  // compiling a pattern, stays out of the count.
  const ombrix::bench::AllocationScope allocations;
  for (auto _ : state) {
    // Elements may be std::string or std::string_view; both become a view here, so one loop serves
    // the identifiers and the ready-made results.
    for (const std::string_view input : inputs) {
      auto converted = convert(input);
      // Keeps the compiler from dropping a conversion whose result is otherwise unused.
      benchmark::DoNotOptimize(converted);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * identifiers.size()));
  // Divided by the 16 identifiers here and by the iterations through kAvgIterations. With 4
  // allocations a pass, 1,000 passes give 4,000 / 16 = 250, reported as 0.25.
  state.counters["allocations/identifier"] =
      benchmark::Counter(static_cast<double>(allocations.allocations()) / identifiers.size(),
                         benchmark::Counter::kAvgIterations);
}

template <class Convert>
void runOverIdentifiers(benchmark::State& state, Convert convert) {
  runOver(state, identifiers, convert);
}

// The results, worked out once by the regular expression of the definition.
std::array<std::string, identifiers.size()> snakeCaseResults() {
  // An underscore goes only between a lower-case letter or digit and a capital: "userID" becomes
  // "user_id" and "version2Name" becomes "version2_name", but "URLString" has no such pair and
  // becomes "urlstring".
  const std::regex pattern("([a-z0-9])([A-Z])");
  std::array<std::string, identifiers.size()> results;
  for (std::size_t i = 0; i < identifiers.size(); ++i) {
    results[i] = std::regex_replace(std::string(identifiers[i]), pattern, "$1_$2");
    lowerAscii(results[i]);
  }
  return results;
}

void BM_CamelCaseToSnakeCase(benchmark::State& state) {
  runOverIdentifiers(state,
                     [](std::string_view text) { return ombrix::camelCaseToSnakeCase(text); });
}
BENCHMARK(BM_CamelCaseToSnakeCase);

void BM_CopyFloor(benchmark::State& state) {
  // Static, because the library may call this function several times while settling on an
  // iteration count; the regular expression then runs for the first call only, outside the timed
  // loop.
  static const auto results = snakeCaseResults();
  runOver(state, results, [](std::string_view result) { return std::string(result); });
}
BENCHMARK(BM_CopyFloor);

void BM_StdRegexReplace(benchmark::State& state) {
  // Compiled before the loop, so only replacing is timed.
  const std::regex pattern("([a-z0-9])([A-Z])");
  runOverIdentifiers(state, [&](std::string_view text) {
    // std::regex_replace takes no string_view, so this copy is part of the measured cost.
    std::string converted = std::regex_replace(std::string(text), pattern, "$1_$2");
    lowerAscii(converted);
    return converted;
  });
}
BENCHMARK(BM_StdRegexReplace);

void BM_Re2GlobalReplace(benchmark::State& state) {
  const RE2 pattern("([a-z0-9])([A-Z])");
  runOverIdentifiers(state, [&](std::string_view text) {
    std::string converted(text);
    // GlobalReplace edits the string in place, and RE2 writes groups as \1 where the other engines
    // write $1.
    RE2::GlobalReplace(&converted, pattern, "\\1_\\2");
    lowerAscii(converted);
    return converted;
  });
}
BENCHMARK(BM_Re2GlobalReplace);

// Owns a JIT-compiled pattern and the match data that goes with it. replace() is const but writes
// to the match data on each call, so one object must not be used from two threads at once.
class Pcre2JitPattern {
 public:
  Pcre2JitPattern() {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("([a-z0-9])([A-Z])"), PCRE2_ZERO_TERMINATED,
                          0, &error, &offset, nullptr);
    if (code_ == nullptr || pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) != 0) {
      throw std::runtime_error("PCRE2 JIT is not available");
    }
    // Sized from the pattern: the whole match and its two groups, three pairs of offsets.
    match_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  }
  // A copy would free the same two pointers a second time.
  Pcre2JitPattern(const Pcre2JitPattern&) = delete;
  Pcre2JitPattern& operator=(const Pcre2JitPattern&) = delete;
  ~Pcre2JitPattern() {
    pcre2_match_data_free(match_);
    pcre2_code_free(code_);
  }

  std::string replace(std::string_view text) const {
    char buffer[256];
    // Goes in as the buffer's capacity and comes out as the length without the closing zero: 256
    // becomes 10 for "created_At".
    PCRE2_SIZE length = sizeof buffer;
    const int result = pcre2_substitute(
        code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, PCRE2_SUBSTITUTE_GLOBAL,
        match_, nullptr, reinterpret_cast<PCRE2_SPTR>("$1_$2"), PCRE2_ZERO_TERMINATED,
        reinterpret_cast<PCRE2_UCHAR*>(buffer), &length);
    // The result is the number of replacements, so 0, as for "URLString", is a success and yields
    // the text unchanged. A result too long for the buffer gives a negative code and throws.
    if (result < 0) throw std::runtime_error("pcre2_substitute failed");
    return std::string(buffer, length);
  }

 private:
  pcre2_code* code_ = nullptr;
  pcre2_match_data* match_ = nullptr;
};

void BM_Pcre2JitSubstitute(benchmark::State& state) {
  const Pcre2JitPattern pattern;
  runOverIdentifiers(state, [&](std::string_view text) {
    std::string converted = pattern.replace(text);
    lowerAscii(converted);
    return converted;
  });
}
BENCHMARK(BM_Pcre2JitSubstitute);

// The names must match the registered benchmark functions exactly.
OMBRIX_BENCH_RATIO("snake_case_vs_std_regex", "BM_CamelCaseToSnakeCase", "BM_StdRegexReplace");
OMBRIX_BENCH_RATIO("snake_case_vs_re2", "BM_CamelCaseToSnakeCase", "BM_Re2GlobalReplace");
OMBRIX_BENCH_RATIO("snake_case_vs_pcre2_jit", "BM_CamelCaseToSnakeCase", "BM_Pcre2JitSubstitute");
OMBRIX_BENCH_RATIO("snake_case_vs_copy_floor", "BM_CamelCaseToSnakeCase", "BM_CopyFloor");

}  // namespace
