/*
 * Keeps the latest log entries in memory, within a limit on their number and on their text bytes,
 * and tells subscribers of new ones. Each log method hands record() a lambda that builds the
 * entry; record() stores it through keep() and then sends it to the subjects with no lock held.
 * mutex_ guards the kept entries, their byte total and the drop counts, while readerMutex_ guards
 * the local reader. Failures do not reach the logging caller: an entry that cannot be built or
 * stored is counted as dropped.
 */
#include "ombrix/hostkit/recording_logger.hpp"

#include <chrono>
#include <utility>

#include <boost/uuid/random_generator.hpp>

#include "ombrix/hostkit/error_description.hpp"

namespace ombrix::hostkit {
namespace {

// The index of each kind in the Entry variant.
constexpr std::size_t errorKind = 0;
// keep() counts by the variant's index and record() by these constants, so they must follow the
// variant's order, or drops are counted under the wrong kind.
constexpr std::size_t infoKind = 1;
constexpr std::size_t warningKind = 2;
constexpr std::size_t apiResponseKind = 3;

boost::uuids::uuid freshId() {
  // One generator per thread: no lock, and no system call per id.
  thread_local boost::uuids::random_generator_mt19937 generate;
  return generate();
}

Date now() noexcept { return std::chrono::system_clock::now(); }

// Does not lock: when dropped is the logger's shared count, the caller must hold mutex_.
void countKind(DroppedCounts& dropped, std::size_t kind) noexcept {
  switch (kind) {
    case errorKind: ++dropped.errors; break;
    case infoKind: ++dropped.infos; break;
    case warningKind: ++dropped.warnings; break;
    default: ++dropped.apiResponses; break;
  }
}

// A diff counts with both sides, since the entry holds both.
std::size_t detailBytes(const InfoDetail& detail) noexcept {
  return detail.visit([](const auto& payload) {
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

// Sends outside every lock; a throwing subscriber does not reach the logging caller.
template <class T>
void sendQuietly(const PassthroughSubject<T>& subject, const T& value) noexcept {
  try {
    subject.send(value);
  } catch (...) {  // NOLINT(bugprone-empty-catch): logging never reports failure
  }
}

}  // namespace

// redaction_ reads the names from options_, as the parameter has been moved from by then. This
// needs options_ declared before redaction_, because members are initialized in order of
// declaration.
RecordingDTODataSourceLogger::RecordingDTODataSourceLogger(RecordingOptions options)
    : options_(std::move(options)), redaction_(options_.redactedMembers) {}

// Entries are destroyed without the lock: nobody else can reach the logger any more.
RecordingDTODataSourceLogger::~RecordingDTODataSourceLogger() = default;

// Emits a vector with just the one new entry, not the history, which snapshot() gives. The same
// holds for the infos, warnings and API responses below.
AnyPublisher<std::vector<DTODataSourceLoggedError>>
RecordingDTODataSourceLogger::loggedErrorsPublisher() const {
  return errors_.eraseToAnyPublisher();
}
AnyPublisher<std::vector<DTODataSourceLoggedInfo>>
RecordingDTODataSourceLogger::loggedInfosPublisher() const {
  return infos_.eraseToAnyPublisher();
}
AnyPublisher<std::vector<DTODataSourceLoggedWarning>>
RecordingDTODataSourceLogger::loggedWarningsPublisher() const {
  return warnings_.eraseToAnyPublisher();
}
AnyPublisher<std::vector<DTODataSourceLoggedAPIResponse>>
RecordingDTODataSourceLogger::loggedAPIResponsesPublisher() const {
  return apiResponses_.eraseToAnyPublisher();
}
// Fires after errors_ has sent the entry; newLog_ follows it, as it does for entries of the other
// kinds.
AnyPublisher<Void> RecordingDTODataSourceLogger::newErrorEmittedPublisher() const {
  return newError_.eraseToAnyPublisher();
}
AnyPublisher<Void> RecordingDTODataSourceLogger::newLogEmittedPublisher() const {
  return newLog_.eraseToAnyPublisher();
}

// Returns a copy, so the caller can run the reader without the lock.
std::optional<LocalDTOReader> RecordingDTODataSourceLogger::readLocalDTO() const {
  const std::lock_guard lock(readerMutex_);
  return reader_;
}

void RecordingDTODataSourceLogger::setReadLocalDTO(std::optional<LocalDTOReader> reader) {
  std::optional<LocalDTOReader> previous;
  {
    const std::lock_guard lock(readerMutex_);
    previous = std::exchange(reader_, std::move(reader));
  }
  // `previous` is destroyed here, without the lock: its captures may do anything.
}

// modify runs with readerMutex_ held, which makes reading and changing one step. It must not call
// this logger's reader accessors, which take the same mutex.
void RecordingDTODataSourceLogger::modifyReadLocalDTO(
    const std::function<void(std::optional<LocalDTOReader>&)>& modify) {
  const std::lock_guard lock(readerMutex_);
  modify(reader_);
}

// Takes mutex_ itself; keep() already holds it and so calls countKind directly.
void RecordingDTODataSourceLogger::countDropped(std::size_t kind) noexcept {
  const std::lock_guard lock(mutex_);
  countKind(dropped_, kind);
}

void RecordingDTODataSourceLogger::keep(Entry&& entry, std::size_t textBytes) noexcept {
  // What is evicted is destroyed after the lock is released: an error's destructor is foreign
  // code and may log.
  std::vector<KeptEntry> evicted;
  const std::size_t kind = entry.index();
  const std::lock_guard lock(mutex_);
  // The loop below relies on this test: with a limit of 0 entries, or a text larger than the byte
  // limit, it would empty kept_ and then still ask for its front.
  if (options_.maxEntries == 0 || textBytes > options_.maxTextBytes) {
    countKind(dropped_, kind);
    return;
  }
  try {
    // Evicts the oldest until both limits hold. With limits of 3 entries and 100 bytes, kept texts
    // of 40, 30 and 20 bytes and a new one of 35, the first goes, 50 bytes remain, and 50 + 35 =
    // 85 fits.
    while (kept_.size() >= options_.maxEntries ||
           keptTextBytes_ + textBytes > options_.maxTextBytes) {
      evicted.push_back(std::move(kept_.front()));  // may throw: nothing changed yet
      kept_.pop_front();
      keptTextBytes_ -= evicted.back().textBytes;
      countKind(dropped_, evicted.back().entry.index());
    }
    kept_.push_back(KeptEntry{std::move(entry), textBytes});
    // Added only after the push succeeded, so the total still matches kept_ if push_back throws.
    keptTextBytes_ += textBytes;
  } catch (...) {  // memory exhausted: the new entry is the one that goes
    countKind(dropped_, kind);
  }
}

template <class Record>
void RecordingDTODataSourceLogger::record(std::size_t kind,
                                          const PassthroughSubject<std::vector<Record>>& subject,
                                          const auto& makeRecord) noexcept {
  std::vector<Record> published;
  try {
    auto [made, textBytes] = makeRecord();
    // Copied before the entry is moved into keep(), which may drop it; subscribers are sent the
    // copy either way.
    published.push_back(made);
    keep(Entry(std::move(made)), textBytes);
  } catch (...) {
    // Reached when the entry cannot be built or copied. keep() does not throw and counts its own
    // drops, so none is counted twice.
    countDropped(kind);
    return;
  }
  // keep() has released mutex_ by now, so a subscriber may call snapshot() or log again.
  sendQuietly(subject, published);
  if (kind == errorKind) sendQuietly(newError_, Void{});
  sendQuietly(newLog_, Void{});
}

void RecordingDTODataSourceLogger::logError(std::exception_ptr error, std::string_view file,
                                            std::int64_t line, std::string_view function) {
  record(errorKind, errors_, [&] {
    // The error is described here only to measure its text; the entry is given the exception
    // pointer itself.
    std::size_t textBytes = file.size() + function.size();
    if (const auto description = describeError(error)) {
      textBytes += description->typeName.size() + description->message.size();
    }
    return std::pair(DTODataSourceLoggedError(freshId(), error, std::string(file), line,
                                              std::string(function), now()),
                     textBytes);
  });
}

void RecordingDTODataSourceLogger::logInfo(std::string_view title, const InfoDetail& detail,
                                           std::string_view file, std::int64_t line,
                                           std::string_view function) {
  record(infoKind, infos_, [&] {
    return std::pair(DTODataSourceLoggedInfo(freshId(), std::string(title), detail,
                                             std::string(file), line, std::string(function),
                                             now()),
                     title.size() + detailBytes(detail) + file.size() + function.size());
  });
}

void RecordingDTODataSourceLogger::logWarning(std::string_view title,
                                              const WarningDetail& detail, std::string_view file,
                                              std::int64_t line, std::string_view function) {
  record(warningKind, warnings_, [&] {
    return std::pair(DTODataSourceLoggedWarning(freshId(), std::string(title), detail,
                                                std::string(file), line, std::string(function),
                                                now()),
                     title.size() + detailBytes(detail) + file.size() + function.size());
  });
}

void RecordingDTODataSourceLogger::logAPIResponse(std::string_view id, std::string_view title,
                                                  std::string_view apiJSON,
                                                  std::string_view widgetType,
                                                  std::string_view actionKey,
                                                  std::optional<Date> updatedAt,
                                                  std::string_view file, std::int64_t line,
                                                  std::string_view function) {
  record(apiResponseKind, apiResponses_, [&] {
    // Redaction comes first, so the kept entry and the published copy both hold its result. If it
    // throws, the response is counted as dropped. The size is that of the redacted text and must
    // be taken before json is moved.
    std::string json = redaction_.empty() ? std::string(apiJSON) : redaction_.apply(apiJSON);
    const std::size_t textBytes = id.size() + title.size() + json.size() + widgetType.size() +
                                  actionKey.size() + file.size() + function.size();
    return std::pair(DTODataSourceLoggedAPIResponse(std::string(id), std::string(title),
                                                    std::move(json), std::string(widgetType),
                                                    std::string(actionKey), std::string(file),
                                                    line, std::string(function), now(), updatedAt),
                     textBytes);
  });
}

LogSnapshot RecordingDTODataSourceLogger::snapshot() const {
  LogSnapshot snapshot;
  // One lock covers the whole copy, so lists and drop counts belong to the same moment. kept_ runs
  // from the oldest stored to the newest, and each list keeps that order.
  const std::lock_guard lock(mutex_);
  for (const KeptEntry& kept : kept_) {
    std::visit(
        [&](const auto& entry) {
          using Record = std::decay_t<decltype(entry)>;
          if constexpr (std::is_same_v<Record, DTODataSourceLoggedError>) {
            snapshot.errors.push_back(entry);
          } else if constexpr (std::is_same_v<Record, DTODataSourceLoggedInfo>) {
            snapshot.infos.push_back(entry);
          } else if constexpr (std::is_same_v<Record, DTODataSourceLoggedWarning>) {
            snapshot.warnings.push_back(entry);
          } else {
            snapshot.apiResponses.push_back(entry);
          }
        },
        kept.entry);
  }
  snapshot.dropped = dropped_;
  return snapshot;
}

DroppedCounts RecordingDTODataSourceLogger::droppedCounts() const {
  const std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace ombrix::hostkit
