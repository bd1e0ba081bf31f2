#pragma once
// The kinds of values the encoder, the dictionary builder and the decoder know, decided once
// per type so that all three treat a type alike.
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/json/fwd.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/detail/character_type.hpp"
#include "ombrix/json/tagged_variant.hpp"
#include "ombrix/reflect/described.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"
#include "ombrix/values/may_be_absent.hpp"

namespace ombrix::json::detail {

enum class ValueKind {
  unsupported,
  null,           // std::nullptr_t
  boolean,        // bool
  integer,        // the integral types but bool and the character types (std::int8_t and
                  // std::uint8_t, being signed and unsigned char, are numbers)
  floating,       // float, double
  text,           // std::string, std::string_view (UTF-8)
  date,           // seconds since 2001-01-01T00:00:00Z
  data,           // Base64 text
  uuid,           // canonical upper-case text
  anyJSON,        // boost::json::value: any JSON, as it stands (null included)
  nullable,       // std::optional, MayBeAbsent, std::shared_ptr, std::unique_ptr: left out of
                  // objects when absent, null elsewhere (arrays, maps)
  map,            // a map with text or integer keys: an object (an integer key as its decimal text)
  sequence,       // any other range (sequences and sets): an array
  record,         // a described record: an object keyed by its coding keys
  taggedVariant,  // a variant of described records chosen by a tag member (tagged_variant.hpp)
};

template <class>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

// std::optional, MayBeAbsent and the owning pointers: absent or one value.
template <class T>
inline constexpr bool isNullable = false;
template <class T>
inline constexpr bool isNullable<std::optional<T>> = true;
template <class T>
inline constexpr bool isNullable<std::shared_ptr<T>> = true;
template <class T, class Deleter>
inline constexpr bool isNullable<std::unique_ptr<T, Deleter>> = true;
template <class T>
inline constexpr bool isNullable<MayBeAbsent<T>> = true;

template <class T>
concept TextType = std::same_as<T, std::string> || std::same_as<T, std::string_view>;

template <class T>
concept MapType = std::ranges::range<T> && requires {
  typename T::key_type;
  typename T::mapped_type;
};

// The integers a map may be keyed by (bool and the character types are not numbers here).
template <class T>
concept IntegerKey =
    std::integral<T> && !std::same_as<T, bool> && !ombrix::detail::CharacterType<T>;

template <class T>
concept MapKey = TextType<T> || IntegerKey<T>;

// A map whose iteration already is the byte order of its UTF-8 keys (std::less on text
// compares as unsigned bytes), so sorting it costs nothing.
template <class T>
concept ByteOrderedMap =
    MapType<T> && TextType<typename T::key_type> && requires { typename T::key_compare; } &&
    (std::same_as<typename T::key_compare, std::less<typename T::key_type>> ||
     std::same_as<typename T::key_compare, std::less<>>);

template <class T>
consteval ValueKind valueKindOf() {
  if constexpr (std::same_as<T, std::nullptr_t>)
    return ValueKind::null;
  else if constexpr (std::same_as<T, bool>)
    return ValueKind::boolean;
  else if constexpr (ombrix::detail::CharacterType<T>)
    return ValueKind::unsupported;
  else if constexpr (std::integral<T>)
    return ValueKind::integer;
  else if constexpr (std::same_as<T, float> || std::same_as<T, double>)
    return ValueKind::floating;
  else if constexpr (TextType<T>)
    return ValueKind::text;
  else if constexpr (std::same_as<T, Date>)
    return ValueKind::date;
  else if constexpr (std::same_as<T, Data>)
    return ValueKind::data;
  else if constexpr (std::same_as<T, boost::uuids::uuid>)
    return ValueKind::uuid;
  else if constexpr (std::same_as<T, boost::json::value>)
    return ValueKind::anyJSON;
  else if constexpr (isNullable<T>)
    return ValueKind::nullable;
  else if constexpr (isTaggedVariant<T>)
    return ValueKind::taggedVariant;
  else if constexpr (MapType<T>) {
    return MapKey<typename T::key_type> ? ValueKind::map : ValueKind::unsupported;
  } else if constexpr (std::ranges::input_range<T>)
    return ValueKind::sequence;
  else if constexpr (DescribedRecord<T>)
    return ValueKind::record;
  else
    return ValueKind::unsupported;
}

template <class T>
inline constexpr ValueKind valueKind = valueKindOf<std::remove_cv_t<T>>();

// For the static_assert of a type none of the kinds fits.
template <class>
inline constexpr bool alwaysFalse = false;

}  // namespace ombrix::json::detail
