/*
 * Keeps recent log entries in memory, bounded by number and by text bytes, and publishes new ones
 * to subscribers. A log call goes through record(), which builds the record, copies it for
 * subscribers, hands the original to keep() and then sends with no lock held. keep() packs the
 * entry, evicts the oldest ones until it fits and stores it in a ring, which snapshot() copies out
 * oldest first. mutex_ guards the ring, its totals and the drop counts, while readerMutex_ guards
 * only the local DTO reader. A failure to build or store an entry is counted as a drop, not
 * reported to the caller.
 */
#include "ombrix/hostkit/log/recording_logger.hpp"

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <utility>

#include <boost/uuid/random_generator.hpp>

#include "log/log_entries.hpp"

namespace ombrix::hostkit {
namespace {

// The index of each kind in the Entry variant.
constexpr std::size_t errorKind = 0;
constexpr std::size_t infoKind = 1;
constexpr std::size_t warningKind = 2;
constexpr std::size_t apiResponseKind = 3;

boost::uuids::uuid freshId() {
  // One generator per thread: no lock, and no system call per id.
  thread_local boost::uuids::random_generator_mt19937 generate;
  return generate();
}

Date now() noexcept { return std::chrono::system_clock::now(); }

// The entry that the next call will drop has not been touched since it was kept, long ago
// when many are kept. Its memory is what the allocator hands out again next: fetching it into
// the cache now, while this call goes on, keeps the next call as fast with 10,000 entries
// kept as with 100.
void prefetchMemory(const void* start, std::size_t bytes) noexcept {
  constexpr std::size_t cacheLine = 64;
  // Limits one call to 64 cache lines, however long the text is.
  constexpr std::size_t maxBytes = 4096;
  const auto* byte = static_cast<const char*>(start);
  for (std::size_t offset = 0; offset < std::min(bytes, maxBytes); offset += cacheLine) {
    // The 1 asks for the line in a state ready for writing, because the memory is about to be
    // reused. A prefetch is only a hint and does not change the data.
    __builtin_prefetch(byte + offset, 1);
  }
}

// Does no locking itself: when dropped is the logger's shared count, the caller must hold mutex_.
// The default branch takes apiResponseKind, so a further kind would need its own case here.
void countKind(DroppedCounts& dropped, std::size_t kind) noexcept {
  switch (kind) {
    case errorKind: ++dropped.errors; break;
    case infoKind: ++dropped.infos; break;
    case warningKind: ++dropped.warnings; break;
    default: ++dropped.apiResponses; break;
  }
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

// redaction_ reads from options_, not from the parameter, which has already been moved from. This
// needs options_ to be declared before redaction_ in the class, since members are initialised in
// declaration order.
RecordingDTODataSourceLogger::RecordingDTODataSourceLogger(RecordingOptions options)
    : options_(std::move(options)), redaction_(options_.redactedMembers) {}

// Entries are destroyed without the lock: nobody else can reach the logger any more.
RecordingDTODataSourceLogger::~RecordingDTODataSourceLogger() = default;

// Each send carries a vector with just the one new record, not the history; snapshot() returns
// what is kept.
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
AnyPublisher<Void> RecordingDTODataSourceLogger::newErrorEmittedPublisher() const {
  return newError_.eraseToAnyPublisher();
}
AnyPublisher<Void> RecordingDTODataSourceLogger::newLogEmittedPublisher() const {
  return newLog_.eraseToAnyPublisher();
}

// Returns a copy, so the caller can run the reader after the lock is released.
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

void RecordingDTODataSourceLogger::modifyReadLocalDTO(
    const std::function<void(std::optional<LocalDTOReader>&)>& modify) {
  // The lock is held for the whole callback, so other threads see its read and change as one step.
  // If modify throws, the exception reaches the caller and changes already made to reader_ stay.
  const std::lock_guard lock(readerMutex_);
  modify(reader_);
}

// Takes mutex_ itself, for callers that do not hold it; keep() calls countKind directly once it
// has the lock.
void RecordingDTODataSourceLogger::countDropped(std::size_t kind) noexcept {
  const std::lock_guard lock(mutex_);
  countKind(dropped_, kind);
}

// An API response is flattened into one string plus end offsets, in place of seven separate
// strings; other kinds move to the heap whole. With id "a1" and title "Home", ends[0] is 2 and
// ends[1] is 6. textBytes travels along so that eviction subtracts exactly what was added.
RecordingDTODataSourceLogger::KeptEntry RecordingDTODataSourceLogger::pack(Entry&& entry,
                                                                           std::size_t textBytes) {
  auto* response = std::get_if<DTODataSourceLoggedAPIResponse>(&entry);
  if (response == nullptr) return {std::make_unique<Entry>(std::move(entry)), textBytes};
  KeptAPIResponse kept{{}, {}, response->line(), response->timestamp(), response->updatedAt()};
  // snapshot() reads these texts back by position, so the order here must match the indexes it
  // uses there.
  const std::array<const std::string*, 7> texts = {
      &response->id(),        &response->title(), &response->apiJSON(), &response->widgetType(),
      &response->actionKey(), &response->file(),  &response->function()};
  std::size_t size = 0;
  for (const std::string* text : texts) size += text->size();
  // Reserving the full size first keeps the appends below from reallocating.
  kept.texts.reserve(size);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    kept.texts += *texts[i];
    if (i < kept.ends.size()) kept.ends[i] = kept.texts.size();
  }
  return {std::move(kept), textBytes};
}

// A packed API response is no longer an Entry, so its kind comes from the form it is stored in;
// for the others the variant index is the kind.
std::size_t RecordingDTODataSourceLogger::kindOf(const KeptEntry& kept) noexcept {
  if (const auto* other = std::get_if<KeptOther>(&kept.entry)) return (*other)->index();
  return apiResponseKind;
}

void RecordingDTODataSourceLogger::keep(Entry&& entry, std::size_t textBytes) noexcept {
  static_assert(
      std::is_same_v<std::variant_alternative_t<errorKind, Entry>, DTODataSourceLoggedError> &&
      std::is_same_v<std::variant_alternative_t<infoKind, Entry>, DTODataSourceLoggedInfo> &&
      std::is_same_v<std::variant_alternative_t<warningKind, Entry>, DTODataSourceLoggedWarning> &&
      std::is_same_v<std::variant_alternative_t<apiResponseKind, Entry>,
                     DTODataSourceLoggedAPIResponse>);
  const std::size_t kind = entry.index();
  // An entry that could never fit is dropped before anything is evicted for it. This also
  // guarantees that the eviction loop ends: with the ring empty, both of its conditions are false.
  if (options_.maxEntries == 0 || textBytes > options_.maxTextBytes) {
    countDropped(kind);
    return;
  }
  std::optional<KeptEntry> packed;
  try {
    packed.emplace(pack(std::move(entry), textBytes));  // before the lock: it allocates
  } catch (...) {  // memory exhausted: the new entry is the one that goes
    countDropped(kind);
    return;
  }
  // What is evicted is destroyed after the lock is released: an error's destructor is foreign
  // code and may log.
  std::vector<KeptEntry> evicted;
  // Locals are destroyed in reverse order, so this lock must stay declared after evicted to be
  // released before those entries are destroyed.
  const std::lock_guard lock(mutex_);
  try {
    // With a limit of 1000 bytes, three kept entries of 300 and a new one of 350, 1250 is too
    // much; evicting one leaves 950, which fits.
    while (keptCount_ >= options_.maxEntries ||
           keptTextBytes_ + textBytes > options_.maxTextBytes) {
      std::optional<KeptEntry>& oldest = ring_[ringHead_];
      evicted.push_back(std::move(*oldest));  // may throw: nothing changed yet
      oldest.reset();
      ringHead_ = (ringHead_ + 1) % ring_.size();
      --keptCount_;
      keptTextBytes_ -= evicted.back().textBytes;
      countKind(dropped_, kindOf(evicted.back()));
    }
    // After eviction keptCount_ is below maxEntries, so a full ring here can still grow. An empty
    // ring of size 0 also grows here, before the modulo below divides by its size.
    if (keptCount_ == ring_.size()) growRing();
    // The slot after the newest entry, wrapping round: with 4 slots, head 3 and 2 kept, the
    // entries are in 3 and 0 and the new one goes to 1.
    ring_[(ringHead_ + keptCount_) % ring_.size()] = std::move(packed);
    ++keptCount_;
    keptTextBytes_ += textBytes;
    // Only at the entry limit is the next stored entry certain to push out the one at the head.
    if (keptCount_ == options_.maxEntries) prefetchForEviction(ring_[ringHead_]);
  } catch (...) {  // memory exhausted: the new entry is the one that goes
    // The lock is still held here. Entries evicted before the failure stay evicted and have
    // already been counted.
    countKind(dropped_, kind);
  }
}

// Needs mutex_ held. Capacity doubles from 16 up to maxEntries: a limit of 100 gives 16, 32, 64,
// 100. The new slots are allocated before any entry moves, so running out of memory there leaves
// the old ring intact. Entries are laid out from slot 0, oldest first, which is why the head is
// reset.
void RecordingDTODataSourceLogger::growRing() {
  const std::size_t capacity =
      std::min(options_.maxEntries, std::max<std::size_t>(16, ring_.size() * 2));
  std::vector<std::optional<KeptEntry>> grown(capacity);
  for (std::size_t i = 0; i < keptCount_; ++i) {
    grown[i] = std::move(ring_[(ringHead_ + i) % ring_.size()]);
  }
  ring_ = std::move(grown);
  ringHead_ = 0;
}

// Called under mutex_, and next must hold an entry, since it is dereferenced without a check.
void RecordingDTODataSourceLogger::prefetchForEviction(
    const std::optional<KeptEntry>& next) noexcept {
  prefetchMemory(&next, sizeof(next));
  if (const auto* response = std::get_if<KeptAPIResponse>(&next->entry)) {
    prefetchMemory(response->texts.data(), response->texts.size());
    return;
  }
  const Entry& other = *std::get<KeptOther>(next->entry);
  prefetchMemory(&other, sizeof(other));
  std::visit([](const auto& entry) { prefetchMemory(entry.file().data(), entry.file().size()); },
             other);
}

// makeRecord runs inside the try, so a failure while copying strings or redacting counts as one
// drop and nothing is published. keep() counts its own drops without throwing, so a record it
// refuses is still sent to subscribers.
template <class Record>
void RecordingDTODataSourceLogger::record(std::size_t kind,
                                          const PassthroughSubject<std::vector<Record>>& subject,
                                          const auto& makeRecord) noexcept {
  std::vector<Record> published;
  try {
    Record made = makeRecord();
    // Measured before the record is moved into the Entry, which may leave its strings empty.
    const std::size_t bytes = detail::textBytes(made);
    published.push_back(made);
    keep(Entry(std::move(made)), bytes);
  } catch (...) {
    countDropped(kind);
    return;
  }
  // Sent after keep(), so a subscriber that takes a snapshot can already find the entry. Each send
  // catches separately, so one that throws does not stop the next.
  sendQuietly(subject, published);
  if (kind == errorKind) sendQuietly(newError_, Void{});
  sendQuietly(newLog_, Void{});
}

void RecordingDTODataSourceLogger::logError(std::exception_ptr error, std::string_view file,
                                            std::int64_t line, std::string_view function) {
  // The lambda may capture by reference because record() calls it before returning; the views are
  // copied into strings because the record outlives this call.
  record(errorKind, errors_, [&] {
    return DTODataSourceLoggedError(freshId(), error, std::string(file), line,
                                    std::string(function), now());
  });
}

void RecordingDTODataSourceLogger::logInfo(std::string_view title, const InfoDetail& detail,
                                           std::string_view file, std::int64_t line,
                                           std::string_view function) {
  record(infoKind, infos_, [&] {
    return DTODataSourceLoggedInfo(freshId(), std::string(title), detail, std::string(file), line,
                                   std::string(function), now());
  });
}

void RecordingDTODataSourceLogger::logWarning(std::string_view title, const WarningDetail& detail,
                                              std::string_view file, std::int64_t line,
                                              std::string_view function) {
  record(warningKind, warnings_, [&] {
    return DTODataSourceLoggedWarning(freshId(), std::string(title), detail, std::string(file),
                                      line, std::string(function), now());
  });
}

void RecordingDTODataSourceLogger::logAPIResponse(
    std::string_view id, std::string_view title, std::string_view apiJSON,
    std::string_view widgetType, std::string_view actionKey, std::optional<Date> updatedAt,
    std::string_view file, std::int64_t line, std::string_view function) {
  record(apiResponseKind, apiResponses_, [&] {
    // Redacting before the record exists means that subscribers, the ring and snapshots all get
    // the redacted JSON.
    std::string json = redaction_.empty() ? std::string(apiJSON) : redaction_.apply(apiJSON);
    return DTODataSourceLoggedAPIResponse(
        std::string(id), std::string(title), std::move(json), std::string(widgetType),
        std::string(actionKey), std::string(file), line, std::string(function), now(), updatedAt);
  });
}

LogSnapshot RecordingDTODataSourceLogger::snapshot() const {
  LogSnapshot snapshot;
  // One lock covers both the entries and the drop counts, so they describe the same moment. Log
  // calls on other threads wait in keep() while the copying lasts.
  const std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < keptCount_; ++i) {
    const KeptEntry& kept = *ring_[(ringHead_ + i) % ring_.size()];
    if (const auto* response = std::get_if<KeptAPIResponse>(&kept.entry)) {
      const auto text = [&](std::size_t index) {
        // A text starts where the one before it ended: with ends 2 and 6, index 1 starts at 2 and
        // is 4 characters long.
        const std::size_t start = index == 0 ? 0 : response->ends[index - 1];
        const std::size_t end =
            index < response->ends.size() ? response->ends[index] : response->texts.size();
        return response->texts.substr(start, end - start);
      };
      snapshot.apiResponses.emplace_back(text(0), text(1), text(2), text(3), text(4), text(5),
                                         response->line, text(6), response->timestamp,
                                         response->updatedAt);
      continue;
    }
    detail::appendToSnapshot(snapshot, *std::get<KeptOther>(kept.entry));
  }
  snapshot.dropped = dropped_;
  return snapshot;
}

DroppedCounts RecordingDTODataSourceLogger::droppedCounts() const {
  const std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace ombrix::hostkit
