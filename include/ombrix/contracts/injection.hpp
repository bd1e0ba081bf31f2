#pragma once
// Injection of shared services.
//
// A key type names one process-wide slot: it has a Value type and static accessors of the
// slot's current value. InjectedValues gathers the services a host reads and installs by name;
// every accessor is static, so `InjectedValues::dtoDataSourceLogger()` and
// `values.dtoDataSourceLogger()` reach the same slot.
#include <concepts>
#include <functional>
#include <memory>

namespace ombrix {

template <class Key>
concept InjectionKey = requires(typename Key::Value value,
                                const std::function<void(typename Key::Value&)>& modify) {
  { Key::currentValue() } -> std::same_as<typename Key::Value>;
  Key::setCurrentValue(value);
  Key::modifyCurrentValue(modify);
};

class DTODataSourceLogging;

struct InjectedValues {
  // The active data-source logger (a FallbackDTODataSourceLogger until a host installs one).
  [[nodiscard]] static std::shared_ptr<DTODataSourceLogging> dtoDataSourceLogger();
  static void setDtoDataSourceLogger(std::shared_ptr<DTODataSourceLogging> logger);
  // Copies the active logger out, lets `modify` change the copy and installs the copy.
  static void modifyDtoDataSourceLogger(
      const std::function<void(std::shared_ptr<DTODataSourceLogging>&)>& modify);
};

}  // namespace ombrix
