#pragma once
// The shared services a host reads and installs by name.
//
// Every accessor is static, so `InjectedValues::dtoDataSourceLogger()` and
// `values.dtoDataSourceLogger()` reach the same slot (DTODataSourceLoggerKey's).
#include <functional>
#include <memory>

#include "ombrix/export.hpp"

namespace ombrix {

class DTODataSourceLogging;

struct OMBRIX_API InjectedValues {
  // The active data-source logger (a FallbackDTODataSourceLogger until a host installs one).
  [[nodiscard]] static std::shared_ptr<DTODataSourceLogging> dtoDataSourceLogger();
  static void setDtoDataSourceLogger(std::shared_ptr<DTODataSourceLogging> logger);
  // Copies the active logger out, lets `modify` change the copy and installs the copy.
  static void modifyDtoDataSourceLogger(
      const std::function<void(std::shared_ptr<DTODataSourceLogging>&)>& modify);
};

}  // namespace ombrix
