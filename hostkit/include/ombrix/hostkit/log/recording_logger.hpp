#pragma once
// A logger that keeps what it is told, within bounds, and publishes every entry as it comes.
//
//   auto logger = std::make_shared<ombrix::hostkit::RecordingDTODataSourceLogger>(
//       ombrix::hostkit::RecordingOptions{.redactedMembers = {"password", "token"}});
//   ombrix::InjectedValues::setDtoDataSourceLogger(logger);
//
// Entries: each logging call makes one record with a fresh random UUID (info, warning, error)
// and the current time of the system clock. The text of a record counts against maxTextBytes:
// every text member (title, detail texts, file, function; for responses also id, apiJSON,
// widgetType and actionKey; for errors the error's type name and message). Keeping a new
// entry drops the oldest kept entries, of whatever kind, until both bounds hold; an entry
// whose text alone exceeds maxTextBytes is dropped itself (it is still published). Every
// dropped entry is counted by kind: droppedCounts(), and snapshot().dropped.
//
// Streams: one value of a list stream holds exactly the one entry just logged, never the kept
// history, so a logging call costs the same however many entries are kept; snapshot() gives
// the kept entries. newLogEmittedPublisher() fires once for every entry of every kind,
// newErrorEmittedPublisher() once for every error entry. Every logged entry is published,
// kept or not. An entry is first kept, then published on its list stream, then (errors only)
// on newErrorEmitted, then on newLogEmitted.
//
// Threads: every member is thread-safe. Entries are kept under one lock and published after it
// is released, on the thread that logged them, so a subscriber may log again and may read
// snapshot(). Entries logged from one thread reach every subscriber in the order they were
// logged. Entries logged at the same time from different threads may reach subscribers in an
// order different from the order they were kept in (the order of snapshot()): each logging
// thread sends its own entry as soon as it has kept it. A subscriber that needs the kept
// order reads snapshot(). (Timestamps are read before the lock is taken, so they too may be
// slightly out of the kept order across threads.) A subscriber that throws does not reach the
// logging caller; the other subscribers still receive the entry.
//
// Redaction (RecordingOptions::redactedMembers, see Redaction) is applied to apiJSON before
// the entry is kept or published: nothing downstream sees the hidden values.
//
// Logging never throws: when even the record cannot be made (memory exhausted), the entry is
// counted as dropped and nothing is published.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ombrix/export.hpp"
#include "ombrix/hostkit/log/log_snapshot.hpp"
#include "ombrix/hostkit/log/recording_options.hpp"
#include "ombrix/hostkit/log/redaction.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"
#include "ombrix/streams/passthrough_subject.hpp"

namespace ombrix::hostkit {

class OMBRIX_HOSTKIT_API RecordingDTODataSourceLogger final : public DTODataSourceLogging {
 public:
  using DTODataSourceLogging::logAPIResponse;
  using DTODataSourceLogging::logError;
  using DTODataSourceLogging::logInfo;
  using DTODataSourceLogging::logWarning;

  explicit RecordingDTODataSourceLogger(RecordingOptions options = {});
  RecordingDTODataSourceLogger(const RecordingDTODataSourceLogger&) = delete;
  RecordingDTODataSourceLogger& operator=(const RecordingDTODataSourceLogger&) = delete;
  ~RecordingDTODataSourceLogger() override;

  [[nodiscard]] AnyPublisher<std::vector<DTODataSourceLoggedError>> loggedErrorsPublisher()
      const override;
  [[nodiscard]] AnyPublisher<std::vector<DTODataSourceLoggedInfo>> loggedInfosPublisher()
      const override;
  [[nodiscard]] AnyPublisher<std::vector<DTODataSourceLoggedWarning>> loggedWarningsPublisher()
      const override;
  [[nodiscard]] AnyPublisher<std::vector<DTODataSourceLoggedAPIResponse>>
  loggedAPIResponsesPublisher() const override;

  [[nodiscard]] std::optional<LocalDTOReader> readLocalDTO() const override;
  void setReadLocalDTO(std::optional<LocalDTOReader> reader) override;
  // Atomic against other reads and replacements of the reader: `modify` runs under the
  // reader's own lock (not the entries' one), so it may log but must not touch the reader.
  void modifyReadLocalDTO(
      const std::function<void(std::optional<LocalDTOReader>&)>& modify) override;

  [[nodiscard]] AnyPublisher<Void> newErrorEmittedPublisher() const override;
  [[nodiscard]] AnyPublisher<Void> newLogEmittedPublisher() const override;

  void logError(std::exception_ptr error, std::string_view file, std::int64_t line,
                std::string_view function) override;
  void logInfo(std::string_view title, const InfoDetail& detail, std::string_view file,
               std::int64_t line, std::string_view function) override;
  void logWarning(std::string_view title, const WarningDetail& detail, std::string_view file,
                  std::int64_t line, std::string_view function) override;
  void logAPIResponse(std::string_view id, std::string_view title, std::string_view apiJSON,
                      std::string_view widgetType, std::string_view actionKey,
                      std::optional<Date> updatedAt, std::string_view file, std::int64_t line,
                      std::string_view function) override;

  // The kept entries, each kind oldest first, and the dropped counts, taken at one instant.
  [[nodiscard]] LogSnapshot snapshot() const;
  [[nodiscard]] DroppedCounts droppedCounts() const;
  [[nodiscard]] const RecordingOptions& options() const noexcept { return options_; }

 private:
  using Entry = LogEntry;
  // A kept response: its texts in one block, made into a record again by snapshot(), so that
  // it costs its text and a small constant (responses are most of what is kept, and large).
  struct KeptAPIResponse {
    std::string texts;                // id, title, apiJSON, widgetType, actionKey, file, function
    std::array<std::size_t, 6> ends;  // where each text but the last ends in `texts`
    std::int64_t line;
    Date timestamp;
    std::optional<Date> updatedAt;
  };
  // The other kinds are few and small: kept whole, out of the slot, so that slots stay small.
  using KeptOther = std::unique_ptr<Entry>;
  struct KeptEntry {
    std::variant<KeptOther, KeptAPIResponse> entry;
    std::size_t textBytes;
  };
  static KeptEntry pack(Entry&& entry, std::size_t textBytes);
  static std::size_t kindOf(const KeptEntry& kept) noexcept;

  // Keeps `entry` within the bounds, counting what it drops. Never throws.
  void keep(Entry&& entry, std::size_t textBytes) noexcept;
  void countDropped(std::size_t kind) noexcept;
  static void prefetchForEviction(const std::optional<KeptEntry>& next) noexcept;
  void growRing();  // the caller holds the lock and knows that keptCount_ < maxEntries
  template <class Record>
  void record(std::size_t kind, const PassthroughSubject<std::vector<Record>>& subject,
              const auto& makeRecord) noexcept;

  const RecordingOptions options_;
  const Redaction redaction_;

  mutable std::mutex mutex_;  // guards the members below
  // The kept entries, oldest at ringHead_, in a circular buffer that grows up to maxEntries
  // slots: keeping an entry at the bound reuses the slot of the one it drops.
  std::vector<std::optional<KeptEntry>> ring_;
  std::size_t ringHead_ = 0;
  std::size_t keptCount_ = 0;
  std::size_t keptTextBytes_ = 0;
  DroppedCounts dropped_;

  mutable std::mutex readerMutex_;  // guards reader_
  std::optional<LocalDTOReader> reader_;

  // Subjects are thread-safe on their own and used outside the lock.
  PassthroughSubject<std::vector<DTODataSourceLoggedError>> errors_;
  PassthroughSubject<std::vector<DTODataSourceLoggedInfo>> infos_;
  PassthroughSubject<std::vector<DTODataSourceLoggedWarning>> warnings_;
  PassthroughSubject<std::vector<DTODataSourceLoggedAPIResponse>> apiResponses_;
  PassthroughSubject<Void> newError_;
  PassthroughSubject<Void> newLog_;
};

}  // namespace ombrix::hostkit
