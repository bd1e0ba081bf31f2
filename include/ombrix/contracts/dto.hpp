#pragma once
// The contracts of decoded backend responses.
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "ombrix/json/encodable.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix {

// A value that carries the date of its last update, as a member `updatedAt`.
template <class T>
concept UpdatedAtProtocol = requires(const T& value) {
  { value.updatedAt } -> std::convertible_to<std::optional<Date>>;
};

// A data-transfer object returned by the backend: it encodes itself as JSON and has a text
// identity `id`, a `widgetType` and an `actionKey`.
template <class T>
concept DTO =
    UpdatedAtProtocol<T> && json::EncodableRecord<T> &&
    std::same_as<std::remove_cvref_t<decltype(std::declval<const T&>().id)>, std::string> &&
    requires(const T& value) {
      { value.widgetType } -> std::convertible_to<std::string_view>;
      { value.actionKey } -> std::convertible_to<std::string_view>;
    };

}  // namespace ombrix
