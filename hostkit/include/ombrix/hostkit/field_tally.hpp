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
#include <string>
#include <vector>

#include "ombrix/hostkit/log_snapshot.hpp"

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

[[nodiscard]] FieldTally tallyMissingFields(const LogSnapshot& snapshot);

}  // namespace ombrix::hostkit
