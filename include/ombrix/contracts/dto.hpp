#pragma once
// The contracts of decoded backend responses.
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/uuid/uuid.hpp>

#include "ombrix/detail/character_type.hpp"
#include "ombrix/json/encodable.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix {

// A value that carries the date of its last update, as a member `updatedAt`.
template <class T>
concept UpdatedAtProtocol = requires(const T& value) {
  { value.updatedAt } -> std::convertible_to<std::optional<Date>>;
};

namespace detail {

template <class T>
concept HasWidgetMembers = requires(const T& value) {
  { value.widgetType } -> std::convertible_to<std::string_view>;
  { value.actionKey } -> std::convertible_to<std::string_view>;
};

template <class T>
using IdMemberType = std::remove_cvref_t<decltype(std::declval<const T&>().id)>;

template <class T>
concept HasTextId =
    requires(const T& value) { value.id; } && std::same_as<IdMemberType<T>, std::string>;

template <class Id>
concept IntegerOrUUIDId = (std::integral<Id> && !std::same_as<Id, bool> && !CharacterType<Id>) ||
                          std::same_as<Id, boost::uuids::uuid>;

template <class T>
concept HasIntegerOrUUIDId =
    requires(const T& value) { value.id; } && IntegerOrUUIDId<IdMemberType<T>>;

}  // namespace detail

// A data-transfer object returned by the backend: it encodes itself as JSON and has a text
// identity `id`, a `widgetType` and an `actionKey`.
template <class T>
concept DTO = UpdatedAtProtocol<T> && json::EncodableRecord<T> && detail::HasTextId<T> &&
              detail::HasWidgetMembers<T>;

// What logAPIResponse logs: a DTO, or a record like one whose `id` is an integer or a UUID
// (logged as its text: decimal digits, or the encoder's upper-case UUID form).
template <class T>
concept LoggableResponse = DTO<T> || (UpdatedAtProtocol<T> && json::EncodableRecord<T> &&
                                      detail::HasIntegerOrUUIDId<T> && detail::HasWidgetMembers<T>);

namespace detail {

// Says what a response that cannot be logged lacks, the first thing missing only.
template <class T>
consteval bool checkLoggableResponse() {
  constexpr bool encodable = json::EncodableRecord<T>;
  static_assert(encodable,
                "ombrix: describe the response with BOOST_DESCRIBE_STRUCT(Type, (), (members...)) "
                "(or give it encodeJSON): logAPIResponse logs its JSON");
  constexpr bool identified = !encodable || HasTextId<T> || HasIntegerOrUUIDId<T>;
  static_assert(identified,
                "ombrix: give the response a member `id` of text (std::string), an integer or a "
                "UUID: logAPIResponse logs it as the entry's id");
  constexpr bool widget = !encodable || !identified || HasWidgetMembers<T>;
  static_assert(widget,
                "ombrix: add the text members `widgetType` and `actionKey` to the response: "
                "logAPIResponse logs them (storing, encoding and the empty-field report need "
                "neither)");
  static_assert(!encodable || !identified || !widget || UpdatedAtProtocol<T>,
                "ombrix: add a member `std::optional<ombrix::Date> updatedAt` to the response: "
                "logAPIResponse logs it");
  return LoggableResponse<T>;
}

}  // namespace detail

}  // namespace ombrix
