/*
 * Turns each log call into an entry with its time and source position, stores it in the journal
 * for its kind and tells subscribers. The journal sends its list first; the subjects without a
 * payload fire afterwards, so their subscribers are told once the entry is stored and its list
 * sent. Each journal has its own mutex, and a separate one guards the id generator and the local
 * reader. None of these locks is held during a send. Entries are not removed, so memory use and
 * the cost of each copied list grow with the number of calls.
 */
#pragma once
// The example host's own logger.
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/uuid/random_generator.hpp>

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
  // Returns a copy made under the lock, so the caller uses the reader without holding it, and a
  // later setReadLocalDTO() does not change that copy.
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

  // An error reaches three subjects in order: the error list, newError_, then newLog_. The other
  // kinds skip newError_.
  void logError(std::exception_ptr error, std::string_view file, std::int64_t line,
                std::string_view function) override {
    // The views are copied into strings because the entry outlives the call. nextId() has released
    // mutex_ before append() takes the journal's lock, so the two are not held together.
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
  // The id is the caller's, not one from nextId(), and it is not checked for duplicates: logging
  // "feed-0" twice stores two entries.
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

    // The copy is made under the same lock as the insertion, so the last element of the list sent
    // is the entry just added, even when other threads are logging. The third call sends three
    // entries.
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

  // A random_generator object must not be used by two threads at once, hence the lock. The mutex
  // is not recursive, so do not call this while holding mutex_.
  boost::uuids::uuid nextId() {
    const std::lock_guard lock(mutex_);
    return uuids_();
  }
  static ombrix::Date now() { return std::chrono::system_clock::now(); }

  // Guards uuids_ and reader_ only; mutable so that the const readLocalDTO() can lock it.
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

}  // namespace HostApp
