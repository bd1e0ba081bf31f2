#pragma once
// The logging interface of data sources.
//
// An implementer overrides the pure virtual members and needs nothing but this header. The
// interface also offers, for every implementer, convenience forms that fill the source location
// in from the caller, and two operations built on the encoder and the reflection walk: logging
// a decoded DTO as an API response and the empty-field report. Their definitions live apart,
// in "ombrix/logging/api_response_logging.hpp" and "ombrix/logging/empty_field_report.hpp"
// (both in "ombrix/logging/logging.hpp"), which whoever calls them includes.
//
// Overriding a member hides the base's overloads of the same name in the derived class (C++
// name hiding); an implementer that wants them callable on its own type adds
//   using DTODataSourceLogging::logError;  // and logInfo, logWarning, logAPIResponse
// Calls through a std::shared_ptr<DTODataSourceLogging> always see them.
//
// Lifetime: every std::string_view argument (`apiJSON`, titles, file and function names) and
// every detail passed by reference lives only for the call. An implementer that keeps one
// copies it before returning.
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <string_view>
#include <vector>

#include "ombrix/contracts/dto.hpp"
#include "ombrix/export.hpp"
#include "ombrix/logging/local_dto_reader.hpp"
#include "ombrix/logging/log_details.hpp"
#include "ombrix/logging/records.hpp"
#include "ombrix/streams/any_publisher.hpp"
#include "ombrix/values/date.hpp"
#include "ombrix/values/void.hpp"

namespace ombrix {

class OMBRIX_API DTODataSourceLogging {
 public:
  virtual ~DTODataSourceLogging() = default;

  [[nodiscard]] virtual AnyPublisher<std::vector<DTODataSourceLoggedError>> loggedErrorsPublisher()
      const = 0;
  [[nodiscard]] virtual AnyPublisher<std::vector<DTODataSourceLoggedInfo>> loggedInfosPublisher()
      const = 0;
  [[nodiscard]] virtual AnyPublisher<std::vector<DTODataSourceLoggedWarning>>
  loggedWarningsPublisher() const = 0;
  [[nodiscard]] virtual AnyPublisher<std::vector<DTODataSourceLoggedAPIResponse>>
  loggedAPIResponsesPublisher() const = 0;

  [[nodiscard]] virtual std::optional<LocalDTOReader> readLocalDTO() const = 0;
  virtual void setReadLocalDTO(std::optional<LocalDTOReader> reader) = 0;
  // Reads the reader, lets `modify` change it and stores the result.
  virtual void modifyReadLocalDTO(
      const std::function<void(std::optional<LocalDTOReader>&)>& modify) {
    std::optional<LocalDTOReader> reader = readLocalDTO();
    modify(reader);
    setReadLocalDTO(std::move(reader));
  }

  [[nodiscard]] virtual AnyPublisher<Void> newErrorEmittedPublisher() const = 0;
  [[nodiscard]] virtual AnyPublisher<Void> newLogEmittedPublisher() const = 0;

  // The logging requirements. Logging never reports failure: implementers do not throw.
  virtual void logError(std::exception_ptr error, std::string_view file, std::int64_t line,
                        std::string_view function) = 0;
  virtual void logInfo(std::string_view title, const InfoDetail& detail, std::string_view file,
                       std::int64_t line, std::string_view function) = 0;
  virtual void logWarning(std::string_view title, const WarningDetail& detail,
                          std::string_view file, std::int64_t line, std::string_view function) = 0;
  virtual void logAPIResponse(std::string_view id, std::string_view title, std::string_view apiJSON,
                              std::string_view widgetType, std::string_view actionKey,
                              std::optional<Date> updatedAt, std::string_view file,
                              std::int64_t line, std::string_view function) = 0;

  // Convenience forms: the same arguments, with the caller's source location filled in
  // (file as the compiler names it, function as its full signature).
  void logError(std::exception_ptr error,
                const std::source_location& location = std::source_location::current()) {
    logError(std::move(error), location.file_name(), location.line(), location.function_name());
  }
  void logInfo(std::string_view title, const InfoDetail& detail,
               const std::source_location& location = std::source_location::current()) {
    logInfo(title, detail, location.file_name(), location.line(), location.function_name());
  }
  void logWarning(std::string_view title, const WarningDetail& detail,
                  const std::source_location& location = std::source_location::current()) {
    logWarning(title, detail, location.file_name(), location.line(), location.function_name());
  }
  void logAPIResponse(std::string_view id, std::string_view title, std::string_view apiJSON,
                      std::string_view widgetType, std::string_view actionKey,
                      std::optional<Date> updatedAt,
                      const std::source_location& location = std::source_location::current()) {
    logAPIResponse(id, title, apiJSON, widgetType, actionKey, updatedAt, location.file_name(),
                   location.line(), location.function_name());
  }

  // Logs `dto` as an API response: its indented, key-sorted JSON with its id, type name, widget
  // type, action key and update date. A DTO that cannot be encoded logs nothing. Never throws:
  // like the empty-field report, it discards whatever is thrown while it works, the logger's
  // own logAPIResponse included. Besides a DTO, it takes a record like one whose id is an
  // integer or a UUID (LoggableResponse), logged with the id's text; any other type does not
  // compile, with a message that says what the type lacks.
  template <class T>
  void logAPIResponse(const T& dto, std::string_view file, std::int64_t line,
                      std::string_view function);
  template <class T>
  void logAPIResponse(const T& dto,
                      const std::source_location& location = std::source_location::current()) {
    if constexpr (detail::checkLoggableResponse<T>()) {
      logAPIResponse(dto, location.file_name(), location.line(), location.function_name());
    }
  }

  // Walks `response` and, if any optional in it is absent or any collection empty, logs one
  // warning listing their paths below `rootPath`: at most 1000 lines, from a walk bounded in
  // cost (see empty_field_report.hpp). Never throws.
  template <class Response>
  void logEmptyFieldsInResponse(const Response& response, std::string_view rootPath,
                                std::string_view file, std::int64_t line,
                                std::string_view function);
  template <class Response>
  void logEmptyFieldsInResponse(
      const Response& response, std::string_view rootPath,
      const std::source_location& location = std::source_location::current()) {
    logEmptyFieldsInResponse(response, rootPath, location.file_name(), location.line(),
                             location.function_name());
  }

 protected:
  DTODataSourceLogging() = default;
  DTODataSourceLogging(const DTODataSourceLogging&) = default;
  DTODataSourceLogging& operator=(const DTODataSourceLogging&) = default;
};

}  // namespace ombrix
