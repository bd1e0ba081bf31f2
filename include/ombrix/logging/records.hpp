/*
 * Holds four kinds of finished log entry as plain values: info and warning entries built from one
 * shared template, plus separate classes for errors and API responses. A logger passes every field
 * to a constructor, which moves the texts into the entry, and readers then use const accessors
 * only. There are no setters, so an entry changes only when a whole entry is assigned over it or
 * moved from. Nothing here validates, formats or orders the entries.
 */
#pragma once
// The log entries of a data-source logger: immutable values, every field given to the
// constructor in declaration order and read by its name. The library never makes an entry;
// loggers do, choosing ids and timestamps.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <boost/uuid/uuid.hpp>

#include "ombrix/logging/log_details.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix {

namespace detail {

// An info or a warning entry; they differ only in their detail.
template <class Detail>
class LoggedMessage {
 public:
  // Arguments are taken by value and moved into place, so a caller passing a temporary string pays
  // for no copy, while one passing a named string pays for one.
  LoggedMessage(boost::uuids::uuid id, std::string title, Detail detail, std::string file,
                std::int64_t line, std::string function, Date timestamp)
      : id_(id),
        title_(std::move(title)),
        detail_(std::move(detail)),
        file_(std::move(file)),
        line_(line),
        function_(std::move(function)),
        timestamp_(timestamp) {}

  // Accessors that return a reference point into the entry itself, so the result must not outlive
  // the entry, for example when it is read from a temporary copy.
  [[nodiscard]] const boost::uuids::uuid& id() const noexcept { return id_; }
  [[nodiscard]] const std::string& title() const noexcept { return title_; }
  [[nodiscard]] const Detail& detail() const noexcept { return detail_; }
  [[nodiscard]] const std::string& file() const noexcept { return file_; }
  [[nodiscard]] std::int64_t line() const noexcept { return line_; }
  [[nodiscard]] const std::string& function() const noexcept { return function_; }
  [[nodiscard]] Date timestamp() const noexcept { return timestamp_; }

 private:
  // The fields are not const, which keeps entries assignable and movable, for instance inside a
  // std::vector.
  boost::uuids::uuid id_;
  std::string title_;
  Detail detail_;
  std::string file_;
  std::int64_t line_;
  std::string function_;
  Date timestamp_;
};

}  // namespace detail

// An info entry.
class DTODataSourceLoggedInfo : public detail::LoggedMessage<InfoDetail> {
 public:
  using LoggedMessage::LoggedMessage;
};

// A warning entry.
class DTODataSourceLoggedWarning : public detail::LoggedMessage<WarningDetail> {
 public:
  using LoggedMessage::LoggedMessage;
};

// An error entry. Copies share the error object.
class DTODataSourceLoggedError {
 public:
  // A null `error` is stored as given, without a check.
  DTODataSourceLoggedError(boost::uuids::uuid id, std::exception_ptr error, std::string file,
                           std::int64_t line, std::string function, Date timestamp)
      : id_(id),
        error_(std::move(error)),
        file_(std::move(file)),
        line_(line),
        function_(std::move(function)),
        timestamp_(timestamp) {}

  [[nodiscard]] const boost::uuids::uuid& id() const noexcept { return id_; }
  // An exception_ptr cannot be inspected directly: test it for null, then pass it to
  // std::rethrow_exception inside a try block and catch the type wanted.
  [[nodiscard]] const std::exception_ptr& error() const noexcept { return error_; }
  [[nodiscard]] const std::string& file() const noexcept { return file_; }
  [[nodiscard]] std::int64_t line() const noexcept { return line_; }
  [[nodiscard]] const std::string& function() const noexcept { return function_; }
  [[nodiscard]] Date timestamp() const noexcept { return timestamp_; }

 private:
  boost::uuids::uuid id_;
  // Shared ownership: the exception object lives at least as long as any entry that holds it.
  std::exception_ptr error_;
  std::string file_;
  std::int64_t line_;
  std::string function_;
  Date timestamp_;
};

// A logged API response; `updatedAt` is its last field.
class DTODataSourceLoggedAPIResponse {
 public:
  // The first six parameters are all strings, so only their order tells them apart; the compiler
  // accepts two of them swapped.
  DTODataSourceLoggedAPIResponse(std::string id, std::string title, std::string apiJSON,
                                 std::string widgetType, std::string actionKey, std::string file,
                                 std::int64_t line, std::string function, Date timestamp,
                                 std::optional<Date> updatedAt)
      : id_(std::move(id)),
        title_(std::move(title)),
        apiJSON_(std::move(apiJSON)),
        widgetType_(std::move(widgetType)),
        actionKey_(std::move(actionKey)),
        file_(std::move(file)),
        line_(line),
        function_(std::move(function)),
        timestamp_(timestamp),
        updatedAt_(updatedAt) {}

  // Text here, whereas the other entries carry a UUID, so the ids cannot be compared directly
  // across kinds.
  [[nodiscard]] const std::string& id() const noexcept { return id_; }
  [[nodiscard]] const std::string& title() const noexcept { return title_; }
  // The text exactly as the logger supplied it; it is not parsed here, so a reader must allow for
  // invalid JSON.
  [[nodiscard]] const std::string& apiJSON() const noexcept { return apiJSON_; }
  [[nodiscard]] const std::string& widgetType() const noexcept { return widgetType_; }
  [[nodiscard]] const std::string& actionKey() const noexcept { return actionKey_; }
  [[nodiscard]] const std::string& file() const noexcept { return file_; }
  [[nodiscard]] std::int64_t line() const noexcept { return line_; }
  [[nodiscard]] const std::string& function() const noexcept { return function_; }
  [[nodiscard]] Date timestamp() const noexcept { return timestamp_; }
  [[nodiscard]] const std::optional<Date>& updatedAt() const noexcept { return updatedAt_; }

 private:
  std::string id_;
  std::string title_;
  std::string apiJSON_;
  std::string widgetType_;
  std::string actionKey_;
  std::string file_;
  std::int64_t line_;
  std::string function_;
  Date timestamp_;
  // Absence is kept as std::nullopt and never replaced by `timestamp_`, so test it before reading
  // the date.
  std::optional<Date> updatedAt_;
};

}  // namespace ombrix
