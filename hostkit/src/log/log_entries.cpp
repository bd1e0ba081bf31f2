/*
 * Adds up the text sizes of log entries, with one overload per kind and one that visits a LogEntry
 * and forwards to the matching overload. The sums cover string lengths only, not object overhead,
 * ids held as UUIDs or timestamps. A new text member of an entry must be added to its sum here.
 */
#include "log/log_entries.hpp"

#include "ombrix/hostkit/log/error_description.hpp"

namespace ombrix::hostkit::detail {
namespace {

std::size_t detailBytes(const InfoDetail& detail) noexcept {
  return detail.visit([](const auto& payload) {
    // Picks the payload by its members: a diff has two texts, the other case one. Texts of 10 and
    // 12 bytes count as 22.
    if constexpr (requires { payload.oldJSON; }) {
      return payload.oldJSON.size() + payload.newJSON.size();
    } else {
      return payload.text.size();
    }
  });
}

std::size_t detailBytes(const WarningDetail& detail) noexcept {
  return detail.visit([](const auto& payload) { return payload.text.size(); });
}

}  // namespace

std::size_t textBytes(const DTODataSourceLoggedError& entry) {
  std::size_t bytes = entry.file().size() + entry.function().size();
  // An entry without a description adds only its file and function.
  if (const auto description = describeError(entry.error())) {
    bytes += description->typeName.size() + description->message.size();
  }
  return bytes;
}

std::size_t textBytes(const DTODataSourceLoggedInfo& entry) noexcept {
  return entry.title().size() + detailBytes(entry.detail()) + entry.file().size() +
         entry.function().size();
}

std::size_t textBytes(const DTODataSourceLoggedWarning& entry) noexcept {
  return entry.title().size() + detailBytes(entry.detail()) + entry.file().size() +
         entry.function().size();
}

std::size_t textBytes(const DTODataSourceLoggedAPIResponse& entry) noexcept {
  return entry.id().size() + entry.title().size() + entry.apiJSON().size() +
         entry.widgetType().size() + entry.actionKey().size() + entry.file().size() +
         entry.function().size();
}

std::size_t textBytes(const LogEntry& entry) {
  return std::visit([](const auto& record) { return textBytes(record); }, entry);
}

}  // namespace ombrix::hostkit::detail
