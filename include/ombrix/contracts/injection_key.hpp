#pragma once
// The contract of an injection key.
//
// A key type names one process-wide slot: it has a Value type and static accessors of the
// slot's current value.
#include <concepts>
#include <functional>

namespace ombrix {

template <class Key>
concept InjectionKey =
    requires(typename Key::Value value, const std::function<void(typename Key::Value&)>& modify) {
      { Key::currentValue() } -> std::same_as<typename Key::Value>;
      Key::setCurrentValue(value);
      Key::modifyCurrentValue(modify);
    };

}  // namespace ombrix
