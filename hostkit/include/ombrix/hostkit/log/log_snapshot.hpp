#pragma once
// The entries a recording logger keeps, one list per kind, and the count of those it dropped.
#include <cstdint>
#include <variant>
#include <vector>

#include "ombrix/logging/records.hpp"

namespace ombrix::hostkit {

// Entries dropped to keep within the bounds, per kind.
struct DroppedCounts {
  std::uint64_t errors = 0;
  std::uint64_t infos = 0;
  std::uint64_t warnings = 0;
  std::uint64_t apiResponses = 0;

  [[nodiscard]] std::uint64_t total() const noexcept {
    return errors + infos + warnings + apiResponses;
  }
  friend bool operator==(const DroppedCounts&, const DroppedCounts&) = default;
};

// One entry, of whichever kind.
using LogEntry = std::variant<DTODataSourceLoggedError, DTODataSourceLoggedInfo,
                              DTODataSourceLoggedWarning, DTODataSourceLoggedAPIResponse>;

// Each list in the order its entries were logged, oldest first.
struct LogSnapshot {
  std::vector<DTODataSourceLoggedError> errors;
  std::vector<DTODataSourceLoggedInfo> infos;
  std::vector<DTODataSourceLoggedWarning> warnings;
  std::vector<DTODataSourceLoggedAPIResponse> apiResponses;
  DroppedCounts dropped;

  // The entries kept, of every kind.
  [[nodiscard]] std::uint64_t entryCount() const noexcept {
    return errors.size() + infos.size() + warnings.size() + apiResponses.size();
  }
};

}  // namespace ombrix::hostkit
