#include "ombrix/logging/fallback_dto_data_source_logger.hpp"

#include "ombrix/streams/empty.hpp"
#include "ombrix/streams/passthrough_subject.hpp"

namespace ombrix {

namespace {
template <class T>
AnyPublisher<T> completedAtOnce() {
  // A subscriber gets the completion and no value, so code that waits for such a stream to end is
  // not left hanging.
  return Empty<T>(/*completeImmediately=*/true).eraseToAnyPublisher();
}
}  // namespace

// The subject is held only by the erased stream, so nothing can ever be sent through it.
FallbackDTODataSourceLogger::FallbackDTODataSourceLogger()
    : loggedAPIResponsesPublisher_(
          PassthroughSubject<std::vector<DTODataSourceLoggedAPIResponse>>().eraseToAnyPublisher()) {
}

// Returns a copy, so the caller can use the reader without holding mutex_ and a later replacement
// does not affect it.
std::optional<LocalDTOReader> FallbackDTODataSourceLogger::readLocalDTO() const {
  const std::lock_guard lock(mutex_);
  return readLocalDTO_;
}

void FallbackDTODataSourceLogger::setReadLocalDTO(std::optional<LocalDTOReader> reader) {
  std::unique_lock lock(mutex_);
  // The swap leaves the old reader in the parameter, which outlives the lock. Destroying it can
  // run code of whatever it captured, and that code may call this logger again.
  std::swap(readLocalDTO_, reader);
  lock.unlock();  // the replaced reader is released outside the lock
}

// The lock is held for the read and again for the write, but not while modify runs, so the
// callback may use this logger itself. It works on a copy: if it throws, the stored reader stays
// as it was. An empty optional is passed on as it is, and the callback may fill or clear it.
void FallbackDTODataSourceLogger::modifyReadLocalDTO(
    const std::function<void(std::optional<LocalDTOReader>&)>& modify) {
  auto reader = readLocalDTO();
  modify(reader);
  setReadLocalDTO(std::move(reader));
}

AnyPublisher<std::vector<DTODataSourceLoggedAPIResponse>>
FallbackDTODataSourceLogger::loggedAPIResponsesPublisher() const {
  // Needed even for a plain copy, since another thread may be swapping the member at that moment.
  const std::lock_guard lock(mutex_);
  return loggedAPIResponsesPublisher_;
}

void FallbackDTODataSourceLogger::setLoggedAPIResponsesPublisher(
    AnyPublisher<std::vector<DTODataSourceLoggedAPIResponse>> publisher) {
  // Same order as in setReadLocalDTO: the old stream ends up in the parameter and is released
  // after the unlock, so ending its subscriptions cannot happen under mutex_.
  std::unique_lock lock(mutex_);
  std::swap(loggedAPIResponsesPublisher_, publisher);
  lock.unlock();
}

void FallbackDTODataSourceLogger::modifyLoggedAPIResponsesPublisher(
    const std::function<void(AnyPublisher<std::vector<DTODataSourceLoggedAPIResponse>>&)>& modify) {
  auto publisher = loggedAPIResponsesPublisher();
  modify(publisher);
  setLoggedAPIResponsesPublisher(std::move(publisher));
}

// Builds a new stream on each call and reads no member, so no lock is needed. The three publishers
// after loggedInfosPublisher and this one follow the same pattern.
AnyPublisher<std::vector<DTODataSourceLoggedError>>
FallbackDTODataSourceLogger::loggedErrorsPublisher() const {
  return completedAtOnce<std::vector<DTODataSourceLoggedError>>();
}

AnyPublisher<std::vector<DTODataSourceLoggedInfo>>
FallbackDTODataSourceLogger::loggedInfosPublisher() const {
  return completedAtOnce<std::vector<DTODataSourceLoggedInfo>>();
}

AnyPublisher<std::vector<DTODataSourceLoggedWarning>>
FallbackDTODataSourceLogger::loggedWarningsPublisher() const {
  return completedAtOnce<std::vector<DTODataSourceLoggedWarning>>();
}

// Void carries no data, so a value would only be a signal; here none comes before the completion.
AnyPublisher<Void> FallbackDTODataSourceLogger::newErrorEmittedPublisher() const {
  return completedAtOnce<Void>();
}

AnyPublisher<Void> FallbackDTODataSourceLogger::newLogEmittedPublisher() const {
  return completedAtOnce<Void>();
}

// The parameters are unnamed because they are ignored. Nothing is stored or sent to a publisher,
// so the call takes no lock and keeps the noexcept promise simply by having no body.
void FallbackDTODataSourceLogger::logError(std::exception_ptr, std::string_view, std::int64_t,
                                           std::string_view) noexcept {}

void FallbackDTODataSourceLogger::logInfo(std::string_view, const InfoDetail&, std::string_view,
                                          std::int64_t, std::string_view) noexcept {}

void FallbackDTODataSourceLogger::logWarning(std::string_view, const WarningDetail&,
                                             std::string_view, std::int64_t,
                                             std::string_view) noexcept {}

// Does not feed loggedAPIResponsesPublisher either: what that stream delivers depends only on the
// publisher set from outside.
void FallbackDTODataSourceLogger::logAPIResponse(std::string_view, std::string_view,
                                                 std::string_view, std::string_view,
                                                 std::string_view, std::optional<Date>,
                                                 std::string_view, std::int64_t,
                                                 std::string_view) noexcept {}

}  // namespace ombrix
