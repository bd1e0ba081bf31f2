#pragma once
// The logger that is active until a host installs its own: it accepts every call and records
// nothing. Its list streams of errors, infos and warnings and its two event streams complete at
// once for every subscriber; its API-response stream never emits (nothing holds its subject).
//
// Unlike the bare contract, the two stored fields are safe to read and replace from several
// threads at once.
#include <mutex>
#include <optional>

#include "ombrix/export.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"

namespace ombrix {

class OMBRIX_API FallbackDTODataSourceLogger final : public DTODataSourceLogging {
 public:
  using DTODataSourceLogging::logAPIResponse;
  using DTODataSourceLogging::logError;
  using DTODataSourceLogging::logInfo;
  using DTODataSourceLogging::logWarning;

  FallbackDTODataSourceLogger();

  [[nodiscard]] std::optional<LocalDTOReader> readLocalDTO() const override;
  void setReadLocalDTO(std::optional<LocalDTOReader> reader) override;
  void modifyReadLocalDTO(
      const std::function<void(std::optional<LocalDTOReader>&)>& modify) override;

  [[nodiscard]] AnyPublisher<std::vector<DTODataSourceLoggedAPIResponse>>
  loggedAPIResponsesPublisher() const override;
  void setLoggedAPIResponsesPublisher(
      AnyPublisher<std::vector<DTODataSourceLoggedAPIResponse>> publisher);
  void modifyLoggedAPIResponsesPublisher(
      const std::function<void(AnyPublisher<std::vector<DTODataSourceLoggedAPIResponse>>&)>&
          modify);

  [[nodiscard]] AnyPublisher<std::vector<DTODataSourceLoggedError>> loggedErrorsPublisher()
      const override;
  [[nodiscard]] AnyPublisher<std::vector<DTODataSourceLoggedInfo>> loggedInfosPublisher()
      const override;
  [[nodiscard]] AnyPublisher<std::vector<DTODataSourceLoggedWarning>> loggedWarningsPublisher()
      const override;
  [[nodiscard]] AnyPublisher<Void> newErrorEmittedPublisher() const override;
  [[nodiscard]] AnyPublisher<Void> newLogEmittedPublisher() const override;

  void logError(std::exception_ptr error, std::string_view file, std::int64_t line,
                std::string_view function) noexcept override;
  void logInfo(std::string_view title, const InfoDetail& detail, std::string_view file,
               std::int64_t line, std::string_view function) noexcept override;
  void logWarning(std::string_view title, const WarningDetail& detail, std::string_view file,
                  std::int64_t line, std::string_view function) noexcept override;
  void logAPIResponse(std::string_view id, std::string_view title, std::string_view apiJSON,
                      std::string_view widgetType, std::string_view actionKey,
                      std::optional<Date> updatedAt, std::string_view file, std::int64_t line,
                      std::string_view function) noexcept override;

 private:
  mutable std::mutex mutex_;
  std::optional<LocalDTOReader> readLocalDTO_;
  AnyPublisher<std::vector<DTODataSourceLoggedAPIResponse>> loggedAPIResponsesPublisher_;
};

}  // namespace ombrix
