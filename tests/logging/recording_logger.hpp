/*
 * Keeps what it is given in public vectors, one for each kind of log call, which tests read
 * directly. Titles, files and other views are copied into owned strings, so a record stays valid
 * after the call. Its streams are empty publishers and show nothing of what was logged. The
 * vectors have no lock, so logging and reading must not overlap across threads.
 */
#pragma once
// A logger for tests: records every call of the four logging requirements with all arguments.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/logging/dto_data_source_logging.hpp"
#include "ombrix/streams/empty.hpp"

namespace ombrix::testing {

struct RecordedLocation {
  std::string file;
  std::int64_t line;
  std::string function;
  // Compares all three members, so a test can check a whole location in one expectation.
  friend bool operator==(const RecordedLocation&, const RecordedLocation&) = default;
};

struct RecordedError {
  // Copying an exception_ptr shares the exception object, so a test can compare it with the one it
  // passed in.
  std::exception_ptr error;
  RecordedLocation location;
};

struct RecordedInfo {
  std::string title;
  InfoDetail detail;
  RecordedLocation location;
};

struct RecordedWarning {
  std::string title;
  WarningDetail detail;
  RecordedLocation location;
};

struct RecordedAPIResponse {
  std::string id, title, apiJSON, widgetType, actionKey;
  std::optional<Date> updatedAt;
  RecordedLocation location;
};

// Overriding a name hides the base class's other overloads of it. The using declarations bring
// them back for calls made on a RecordingLogger itself, and a derived logger that overrides one
// again must repeat that. The class is not final, so a test can derive from it and make a call
// fail.
class RecordingLogger : public DTODataSourceLogging {
 public:
  using DTODataSourceLogging::logAPIResponse;
  using DTODataSourceLogging::logError;
  using DTODataSourceLogging::logInfo;
  using DTODataSourceLogging::logWarning;

  // Each vector keeps the order of its calls, but the order between different kinds is not
  // recorded.
  std::vector<RecordedError> errors;
  std::vector<RecordedInfo> infos;
  std::vector<RecordedWarning> warnings;
  std::vector<RecordedAPIResponse> apiResponses;

  // Worked out from the current contents, so clearing a vector lowers it. A result of 0 means that
  // no kind of call is on record.
  [[nodiscard]] std::size_t callCount() const {
    return errors.size() + infos.size() + warnings.size() + apiResponses.size();
  }

  AnyPublisher<std::vector<DTODataSourceLoggedError>> loggedErrorsPublisher() const override {
    return Empty<std::vector<DTODataSourceLoggedError>>().eraseToAnyPublisher();
  }
  AnyPublisher<std::vector<DTODataSourceLoggedInfo>> loggedInfosPublisher() const override {
    return Empty<std::vector<DTODataSourceLoggedInfo>>().eraseToAnyPublisher();
  }
  AnyPublisher<std::vector<DTODataSourceLoggedWarning>> loggedWarningsPublisher() const override {
    return Empty<std::vector<DTODataSourceLoggedWarning>>().eraseToAnyPublisher();
  }
  AnyPublisher<std::vector<DTODataSourceLoggedAPIResponse>> loggedAPIResponsesPublisher()
      const override {
    return Empty<std::vector<DTODataSourceLoggedAPIResponse>>().eraseToAnyPublisher();
  }
  // Returns a copy, so changing the result leaves reader_ as it was. Passing nullopt to the setter
  // clears it.
  std::optional<LocalDTOReader> readLocalDTO() const override { return reader_; }
  void setReadLocalDTO(std::optional<LocalDTOReader> reader) override {
    reader_ = std::move(reader);
  }
  AnyPublisher<Void> newErrorEmittedPublisher() const override {
    return Empty<Void>().eraseToAnyPublisher();
  }
  AnyPublisher<Void> newLogEmittedPublisher() const override {
    return Empty<Void>().eraseToAnyPublisher();
  }

  void logError(std::exception_ptr error, std::string_view file, std::int64_t line,
                std::string_view function) override {
    errors.push_back({std::move(error), location(file, line, function)});
  }
  void logInfo(std::string_view title, const InfoDetail& detail, std::string_view file,
               std::int64_t line, std::string_view function) override {
    infos.push_back({std::string(title), detail, location(file, line, function)});
  }
  void logWarning(std::string_view title, const WarningDetail& detail, std::string_view file,
                  std::int64_t line, std::string_view function) override {
    // The title is copied because the view may point to a string that lives only for the call.
    warnings.push_back({std::string(title), detail, location(file, line, function)});
  }
  void logAPIResponse(std::string_view id, std::string_view title, std::string_view apiJSON,
                      std::string_view widgetType, std::string_view actionKey,
                      std::optional<Date> updatedAt, std::string_view file, std::int64_t line,
                      std::string_view function) override {
    apiResponses.push_back({std::string(id), std::string(title), std::string(apiJSON),
                            std::string(widgetType), std::string(actionKey), updatedAt,
                            location(file, line, function)});
  }

 private:
  // Shared by the four log methods, so that locations are copied the same way in each record.
  static RecordedLocation location(std::string_view file, std::int64_t line,
                                   std::string_view function) {
    return {std::string(file), line, std::string(function)};
  }

  std::optional<LocalDTOReader> reader_;
};

}  // namespace ombrix::testing
