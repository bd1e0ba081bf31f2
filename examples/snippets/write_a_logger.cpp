// A logger of one's own and its logging calls (docs/logging.md): a logger that prints one line
// per entry and publishes each entry on its stream, installed as the active logger.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/uuid/random_generator.hpp>

#include "ombrix/logging/logging.hpp"
#include "snippets/sample_feed.hpp"

// [logger]
class MyLogger final : public ombrix::DTODataSourceLogging {
 public:
  using DTODataSourceLogging::logAPIResponse;
  using DTODataSourceLogging::logError;
  using DTODataSourceLogging::logInfo;
  using DTODataSourceLogging::logWarning;

  // Declaring this override alone would hide the base class's other overloads of the name; the
  // using-declarations above keep the shorter calls available.
  void logInfo(std::string_view title, const ombrix::InfoDetail& detail, std::string_view file,
               std::int64_t line, std::string_view function) override {
    std::clog << "info: " << title << "\n";
    // The views live only for the call: the entry copies them.
    infos_.send({{newId(), std::string(title), detail, std::string(file), line,
                  std::string(function), std::chrono::system_clock::now()}});
    // Sent after the entry itself, so a subscriber to both streams has been sent the info before
    // the bare signal. The signal carries no data.
    newLog_.send({});
  }
  // [logger]
  void logWarning(std::string_view title, const ombrix::WarningDetail& detail,
                  std::string_view file, std::int64_t line, std::string_view function) override {
    std::clog << "warning: " << title << "\n";
    // The outer braces build the vector and the inner ones its single warning. Title and location
    // are turned into owned strings because the entry can outlive the caller's views.
    warnings_.send({{newId(), std::string(title), detail, std::string(file), line,
                     std::string(function), std::chrono::system_clock::now()}});
    newLog_.send({});
  }
  // Prints only the location: an exception_ptr has to be rethrown before its message can be read.
  // The entry carries the pointer itself, so a subscriber can rethrow it.
  void logError(std::exception_ptr error, std::string_view file, std::int64_t line,
                std::string_view function) override {
    std::clog << "error at " << file << ":" << line << "\n";
    errors_.send({{newId(), std::move(error), std::string(file), line, std::string(function),
                   std::chrono::system_clock::now()}});
    // An error is announced twice, here and on newLog_, so a count of newLog_ signals includes
    // errors.
    newError_.send({});
    newLog_.send({});
  }
  // The id is the caller's, not one from newId(). The call in main that passes a whole record also
  // ends here, with the record already turned into JSON text.
  void logAPIResponse(std::string_view id, std::string_view title, std::string_view apiJSON,
                      std::string_view widgetType, std::string_view actionKey,
                      std::optional<ombrix::Date> updatedAt, std::string_view file,
                      std::int64_t line, std::string_view function) override {
    std::clog << "response " << title << " " << id << ": " << apiJSON.size() << " bytes\n";
    // The entry's order differs from the parameters: updatedAt comes last, after the time of
    // logging. Swapping the two dates would mix the backend's time with the local one.
    responses_.send({{std::string(id), std::string(title), std::string(apiJSON),
                      std::string(widgetType), std::string(actionKey), std::string(file), line,
                      std::string(function), std::chrono::system_clock::now(), updatedAt}});
    newLog_.send({});
  }

  // Each value of a list stream holds the one entry just logged.
  ombrix::AnyPublisher<std::vector<ombrix::DTODataSourceLoggedError>> loggedErrorsPublisher()
      const override {
    return errors_.eraseToAnyPublisher();
  }
  ombrix::AnyPublisher<std::vector<ombrix::DTODataSourceLoggedInfo>> loggedInfosPublisher()
      const override {
    return infos_.eraseToAnyPublisher();
  }
  ombrix::AnyPublisher<std::vector<ombrix::DTODataSourceLoggedWarning>> loggedWarningsPublisher()
      const override {
    return warnings_.eraseToAnyPublisher();
  }
  ombrix::AnyPublisher<std::vector<ombrix::DTODataSourceLoggedAPIResponse>>
  loggedAPIResponsesPublisher() const override {
    return responses_.eraseToAnyPublisher();
  }
  ombrix::AnyPublisher<ombrix::Void> newErrorEmittedPublisher() const override {
    return newError_.eraseToAnyPublisher();
  }
  ombrix::AnyPublisher<ombrix::Void> newLogEmittedPublisher() const override {
    return newLog_.eraseToAnyPublisher();
  }

  // Returns a copy made under the lock, so a later setReadLocalDTO leaves the caller's reader
  // unchanged.
  std::optional<ombrix::LocalDTOReader> readLocalDTO() const override {
    const std::lock_guard lock(mutex_);
    return reader_;
  }
  // Passing nullopt removes the reader.
  void setReadLocalDTO(std::optional<ombrix::LocalDTOReader> reader) override {
    const std::lock_guard lock(mutex_);
    reader_ = std::move(reader);
  }

 private:
  // One generator object must not be called from two threads at once, hence the lock. It is
  // released on return, before the entry is sent, so a subscriber that logs again does not block
  // on mutex_.
  boost::uuids::uuid newId() {
    const std::lock_guard lock(mutex_);
    return uuids_();
  }

  // Mutable because readLocalDTO is const and still has to lock.
  mutable std::mutex mutex_;  // guards uuids_ and reader_
  boost::uuids::random_generator uuids_;
  std::optional<ombrix::LocalDTOReader> reader_;
  ombrix::PassthroughSubject<std::vector<ombrix::DTODataSourceLoggedError>> errors_;
  ombrix::PassthroughSubject<std::vector<ombrix::DTODataSourceLoggedInfo>> infos_;
  ombrix::PassthroughSubject<std::vector<ombrix::DTODataSourceLoggedWarning>> warnings_;
  ombrix::PassthroughSubject<std::vector<ombrix::DTODataSourceLoggedAPIResponse>> responses_;
  ombrix::PassthroughSubject<ombrix::Void> newError_;
  ombrix::PassthroughSubject<ombrix::Void> newLog_;
};

int main() {
  const HostApp::FeedDTO feed = Snippets::sampleFeed();
  // [calls]
  ombrix::InjectedValues::setDtoDataSourceLogger(std::make_shared<MyLogger>());
  auto logger = ombrix::InjectedValues::dtoDataSourceLogger();
  // Declared before the subscription that captures it by reference, so it is destroyed after it.
  int entries = 0;
  ombrix::Cancellable counting =
      logger->newLogEmittedPublisher().sink([&](ombrix::Void) { ++entries; });
  logger->logAPIResponse(feed);                    // indented, key-sorted JSON
  // All gaps share one warning, so the two calls give 1 + 1 = 2 signals.
  logger->logEmptyFieldsInResponse(feed, "Feed");  // one warning: updatedAt, tags, meta, ...
  // [calls]
  return entries == 2 ? 0 : 1;
}
