#pragma once
// The injection key of the active data-source logger.
//
// The slot it names is filled on its first access of any kind, once per process, with a new
// FallbackDTODataSourceLogger; concurrent first accesses wait for that. Reads and replacements
// may overlap on any threads. A reader keeps the logger it obtained even when it is replaced.
#include <functional>
#include <memory>

#include "ombrix/contracts/injection_key.hpp"
#include "ombrix/export.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"

namespace ombrix {

struct OMBRIX_API DTODataSourceLoggerKey {
  using Value = std::shared_ptr<DTODataSourceLogging>;

  [[nodiscard]] static Value currentValue();
  // A null logger is rejected with std::invalid_argument: the slot is never empty.
  static void setCurrentValue(Value logger);
  // `modify` works on the slot's logger; replacements are serialised with it. Leaving it null
  // is rejected like setCurrentValue(nullptr), and the slot keeps its logger.
  static void modifyCurrentValue(const std::function<void(Value&)>& modify);
};

static_assert(InjectionKey<DTODataSourceLoggerKey>);

}  // namespace ombrix
