// An example host application: it installs a logger of its own, watches the logger's streams
// and logs through the library the way a data source does.
#include <chrono>
#include <exception>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "ombrix/ombrix.hpp"

namespace HostApp {

// Keeps every entry in memory and publishes, after each one, the whole list of its kind.
class MemoryLogger final : public ombrix::DTODataSourceLogging {
 public:
  using DTODataSourceLogging::logAPIResponse;
  using DTODataSourceLogging::logError;
  using DTODataSourceLogging::logInfo;
  using DTODataSourceLogging::logWarning;

  ombrix::AnyPublisher<std::vector<ombrix::DTODataSourceLoggedError>> loggedErrorsPublisher()
      const override {
    return errors_.subject.eraseToAnyPublisher();
  }
  ombrix::AnyPublisher<std::vector<ombrix::DTODataSourceLoggedInfo>> loggedInfosPublisher()
      const override {
    return infos_.subject.eraseToAnyPublisher();
  }
  ombrix::AnyPublisher<std::vector<ombrix::DTODataSourceLoggedWarning>> loggedWarningsPublisher()
      const override {
    return warnings_.subject.eraseToAnyPublisher();
  }
  ombrix::AnyPublisher<std::vector<ombrix::DTODataSourceLoggedAPIResponse>>
  loggedAPIResponsesPublisher() const override {
    return responses_.subject.eraseToAnyPublisher();
  }
  std::optional<ombrix::LocalDTOReader> readLocalDTO() const override {
    const std::lock_guard lock(mutex_);
    return reader_;
  }
  void setReadLocalDTO(std::optional<ombrix::LocalDTOReader> reader) override {
    const std::lock_guard lock(mutex_);
    reader_ = std::move(reader);
  }
  ombrix::AnyPublisher<ombrix::Void> newErrorEmittedPublisher() const override {
    return newError_.eraseToAnyPublisher();
  }
  ombrix::AnyPublisher<ombrix::Void> newLogEmittedPublisher() const override {
    return newLog_.eraseToAnyPublisher();
  }

  void logError(std::exception_ptr error, std::string_view file, std::int64_t line,
                std::string_view function) override {
    errors_.append({nextId(), std::move(error), std::string(file), line, std::string(function),
                    now()});
    newError_.send({});
    newLog_.send({});
  }
  void logInfo(std::string_view title, const ombrix::InfoDetail& detail, std::string_view file,
               std::int64_t line, std::string_view function) override {
    infos_.append({nextId(), std::string(title), detail, std::string(file), line,
                   std::string(function), now()});
    newLog_.send({});
  }
  void logWarning(std::string_view title, const ombrix::WarningDetail& detail,
                  std::string_view file, std::int64_t line, std::string_view function) override {
    warnings_.append({nextId(), std::string(title), detail, std::string(file), line,
                      std::string(function), now()});
    newLog_.send({});
  }
  void logAPIResponse(std::string_view id, std::string_view title, std::string_view apiJSON,
                      std::string_view widgetType, std::string_view actionKey,
                      std::optional<ombrix::Date> updatedAt, std::string_view file,
                      std::int64_t line, std::string_view function) override {
    responses_.append({std::string(id), std::string(title), std::string(apiJSON),
                       std::string(widgetType), std::string(actionKey), std::string(file), line,
                       std::string(function), now(), updatedAt});
    newLog_.send({});
  }

 private:
  template <class Entry>
  struct Journal {
    std::mutex mutex;
    std::vector<Entry> entries;
    ombrix::PassthroughSubject<std::vector<Entry>> subject;

    void append(Entry entry) {
      std::vector<Entry> snapshot;
      {
        const std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
        snapshot = entries;
      }
      subject.send(snapshot);  // outside the lock: subscribers may log again
    }
  };

  boost::uuids::uuid nextId() {
    const std::lock_guard lock(mutex_);
    return uuids_();
  }
  static ombrix::Date now() { return std::chrono::system_clock::now(); }

  mutable std::mutex mutex_;
  boost::uuids::random_generator uuids_;
  std::optional<ombrix::LocalDTOReader> reader_;
  Journal<ombrix::DTODataSourceLoggedError> errors_;
  Journal<ombrix::DTODataSourceLoggedInfo> infos_;
  Journal<ombrix::DTODataSourceLoggedWarning> warnings_;
  Journal<ombrix::DTODataSourceLoggedAPIResponse> responses_;
  ombrix::PassthroughSubject<ombrix::Void> newError_;
  ombrix::PassthroughSubject<ombrix::Void> newLog_;
};

std::string describe(const ombrix::InfoDetail& detail) {
  if (const auto* diff = detail.as<ombrix::DiffDetail>()) {
    return "diff " + diff->oldJSON + " -> " + diff->newJSON;
  }
  return "simple " + detail.as<ombrix::SimpleDetail>()->text;
}

std::string describe(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error object)";
}

// Installs a MemoryLogger, subscribes to its streams and logs one entry of every kind.
void runLogging() {
  std::cout << "== logging ==\n";
  std::cout << "active logger before installing: "
            << (dynamic_cast<ombrix::FallbackDTODataSourceLogger*>(
                    ombrix::InjectedValues::dtoDataSourceLogger().get()) != nullptr
                    ? "fallback"
                    : "host")
            << "\n";
  ombrix::InjectedValues::setDtoDataSourceLogger(std::make_shared<MemoryLogger>());
  const auto logger = ombrix::InjectedValues::dtoDataSourceLogger();

  std::vector<ombrix::Cancellable> subscriptions;
  subscriptions.push_back(logger->loggedInfosPublisher().sink([](const auto& infos) {
    const auto& last = infos.back();
    std::cout << "info #" << infos.size() << ": " << last.title() << " (" << describe(last.detail())
              << ") at line " << last.line() << "\n";
  }));
  subscriptions.push_back(logger->loggedWarningsPublisher().sink([](const auto& warnings) {
    const auto& last = warnings.back();
    std::cout << "warning #" << warnings.size() << ": " << last.title() << "\n"
              << last.detail().template as<ombrix::SimpleDetail>()->text << "\n";
  }));
  subscriptions.push_back(logger->loggedErrorsPublisher().sink([](const auto& errors) {
    std::cout << "error #" << errors.size() << ": " << describe(errors.back().error()) << "\n";
  }));
  subscriptions.push_back(logger->loggedAPIResponsesPublisher().sink([](const auto& responses) {
    const auto& last = responses.back();
    std::cout << "api response " << last.id() << " (" << last.title() << ", "
              << last.widgetType() << "/" << last.actionKey() << "):\n"
              << last.apiJSON() << "\n";
  }));
  int events = 0;
  subscriptions.push_back(logger->newLogEmittedPublisher().sink([&](ombrix::Void) { ++events; }));

  logger->logInfo("Feed loaded", ombrix::InfoDetail::simple("12 items"));
  logger->logInfo("Feed changed", ombrix::InfoDetail::diff(R"({"items":11})", R"({"items":12})"));
  logger->logWarning("Slow response", ombrix::WarningDetail::simple("took 2.4 s"));
  logger->logError(std::make_exception_ptr(std::runtime_error("connection reset")));
  logger->logAPIResponse("feed-1", "FeedDTO", R"({"id":"feed-1"})", "feed", "open", std::nullopt);
  std::cout << "new-log events: " << events << "\n";
}

}  // namespace HostApp

int main() {
  std::cout << "ombrix-core " << ombrix::libraryVersion() << " example host\n";
  HostApp::runLogging();
  return 0;
}
