#include <stdexcept>

#include "detail/shared_slot.hpp"
#include "ombrix/logging/dto_data_source_logger_key.hpp"
#include "ombrix/logging/fallback_dto_data_source_logger.hpp"
#include "ombrix/logging/injected_values.hpp"

namespace ombrix {

namespace {

using Slot = detail::SharedSlot<DTODataSourceLogging>;

// Initialised on first use, exactly once, by the language's thread-safe static initialisation.
// Never destroyed, so code that logs from a static destructor or a thread still running at exit
// finds it intact.
Slot& loggerSlot() {
  static Slot* const slot = new Slot(std::make_shared<FallbackDTODataSourceLogger>());
  return *slot;
}

void requireLogger(const DTODataSourceLoggerKey::Value& logger) {
  if (!logger) throw std::invalid_argument("ombrix: the active logger cannot be null");
}

}  // namespace

DTODataSourceLoggerKey::Value DTODataSourceLoggerKey::currentValue() { return loggerSlot().load(); }

void DTODataSourceLoggerKey::setCurrentValue(Value logger) {
  requireLogger(logger);
  loggerSlot().store(std::move(logger));
}

void DTODataSourceLoggerKey::modifyCurrentValue(const std::function<void(Value&)>& modify) {
  loggerSlot().modify([&](Value& logger) {
    Value changed = logger;
    modify(changed);
    requireLogger(changed);
    logger = std::move(changed);
  });
}

std::shared_ptr<DTODataSourceLogging> InjectedValues::dtoDataSourceLogger() {
  return DTODataSourceLoggerKey::currentValue();
}

void InjectedValues::setDtoDataSourceLogger(std::shared_ptr<DTODataSourceLogging> logger) {
  DTODataSourceLoggerKey::setCurrentValue(std::move(logger));
}

void InjectedValues::modifyDtoDataSourceLogger(
    const std::function<void(std::shared_ptr<DTODataSourceLogging>&)>& modify) {
  DTODataSourceLoggerKey::modifyCurrentValue(modify);
}

}  // namespace ombrix
