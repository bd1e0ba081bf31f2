#pragma once
// How often each field was missing or empty, per record type, over a log's empty-field
// warnings (the warnings of logEmptyFieldsInResponse).
//
// A warning's root (its title is "Incomplete Payload (<root>)") names the response: the record
// type, and, as the sync example writes it, the response's id in brackets ("ArticleDTO[a-7]").
// Each report line's path is taken below that root with list and map positions folded, so
// "ProductDTO[p-1].images.[2].width" counts for type "ProductDTO" and path "images.[].width";
// a response counts once per folded path however many positions it names.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/export.hpp"
#include "ombrix/hostkit/log/log_snapshot.hpp"

namespace ombrix::hostkit {

struct FieldTallyLine {
  std::string recordType;       // the root without a trailing "[...]"
  std::string path;             // below the root, positions as "[]"; empty for the root itself
  std::uint64_t responses = 0;  // warnings that name the path at least once
  // The type's responses: those logged with recordType as title, or, when none was, the
  // type's warnings (each is about one response); never fewer than `responses` (a logger
  // that dropped older responses may keep more warnings than responses of a type).
  std::uint64_t typeResponses = 0;

  [[nodiscard]] double share() const noexcept {
    return typeResponses == 0 ? 0.0
                              : static_cast<double>(responses) / static_cast<double>(typeResponses);
  }
  friend bool operator==(const FieldTallyLine&, const FieldTallyLine&) = default;
};

struct FieldTally {
  // Most responses first; equal counts by type, then path.
  std::vector<FieldTallyLine> lines;
  // Empty-field warnings whose report stopped short at its bound: their lines beyond it are
  // not counted.
  std::uint64_t shortenedReports = 0;
};

[[nodiscard]] OMBRIX_HOSTKIT_API FieldTally tallyMissingFields(const LogSnapshot& snapshot);

// The same tally counted one entry at a time, for a log read as it goes: memory holds the
// counts (one per type and path, and per response title), never the entries.
class OMBRIX_HOSTKIT_API FieldTallyCounter {
 public:
  void add(const DTODataSourceLoggedWarning& warning);
  void add(const DTODataSourceLoggedAPIResponse& response);
  // The tally of everything added so far.
  [[nodiscard]] FieldTally tally() const;
  // The responses added, per title.
  [[nodiscard]] const std::map<std::string, std::uint64_t, std::less<>>& responsesPerTitle()
      const noexcept {
    return responsesPerTitle_;
  }

 private:
  std::map<std::pair<std::string, std::string>, std::uint64_t> counts_;
  std::map<std::string, std::uint64_t, std::less<>> warningsPerType_;
  std::map<std::string, std::uint64_t, std::less<>> responsesPerTitle_;
  std::uint64_t shortenedReports_ = 0;
};

}  // namespace ombrix::hostkit
