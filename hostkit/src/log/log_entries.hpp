#pragma once
// What the kit's parts that keep entries share: where an entry goes in a snapshot and how much
// text it holds.
#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

#include "ombrix/hostkit/log/log_snapshot.hpp"

namespace ombrix::hostkit::detail {

// Appends the entry (a LogEntry, moved or copied) to the list of its kind.
template <class Entry>
void appendToSnapshot(LogSnapshot& snapshot, Entry&& entry) {
  std::visit(
      [&](auto&& record) {
        using Record = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<Record, DTODataSourceLoggedError>) {
          snapshot.errors.push_back(std::forward<decltype(record)>(record));
        } else if constexpr (std::is_same_v<Record, DTODataSourceLoggedInfo>) {
          snapshot.infos.push_back(std::forward<decltype(record)>(record));
        } else if constexpr (std::is_same_v<Record, DTODataSourceLoggedWarning>) {
          snapshot.warnings.push_back(std::forward<decltype(record)>(record));
        } else {
          snapshot.apiResponses.push_back(std::forward<decltype(record)>(record));
        }
      },
      std::forward<Entry>(entry));
}

// The bytes of text an entry holds, which count against RecordingOptions::maxTextBytes: every
// text member (title, detail texts, file, function; for responses also id, apiJSON, widgetType
// and actionKey; for errors the error's type name and message).
[[nodiscard]] std::size_t textBytes(const DTODataSourceLoggedError& entry);
[[nodiscard]] std::size_t textBytes(const DTODataSourceLoggedInfo& entry) noexcept;
[[nodiscard]] std::size_t textBytes(const DTODataSourceLoggedWarning& entry) noexcept;
[[nodiscard]] std::size_t textBytes(const DTODataSourceLoggedAPIResponse& entry) noexcept;
[[nodiscard]] std::size_t textBytes(const LogEntry& entry);

}  // namespace ombrix::hostkit::detail
