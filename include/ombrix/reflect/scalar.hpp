#pragma once
// Values that the reflection view shows as one thing with nothing inside: text, numbers,
// booleans, enumerations, points in time and durations, Data, UUIDs and a member of any JSON
// (boost::json::value). Text is never a list of
// characters and a UUID never a list of bytes, though both can be iterated.
//
// A host marks a type of its own, or a third party's, the same way:
//   template <> inline constexpr bool ombrix::reflectsAsScalar<HostApp::Money> = true;
#include <chrono>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/json/fwd.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/detail/character_type.hpp"
#include "ombrix/values/data.hpp"

namespace ombrix {

template <class T>
inline constexpr bool reflectsAsScalar = false;

namespace detail {

template <class T>
struct IsStringClass : std::false_type {};
template <class C, class Traits, class Allocator>
struct IsStringClass<std::basic_string<C, Traits, Allocator>> : std::true_type {};
template <class C, class Traits>
struct IsStringClass<std::basic_string_view<C, Traits>> : std::true_type {};

// Strings, string views, C strings and character arrays.
template <class T>
concept TextValue =
    IsStringClass<T>::value || (std::is_pointer_v<T> && CharacterType<std::remove_pointer_t<T>>) ||
    (std::is_array_v<T> && CharacterType<std::remove_extent_t<T>>);

template <class T>
struct IsChronoValue : std::false_type {};
template <class Clock, class Duration>
struct IsChronoValue<std::chrono::time_point<Clock, Duration>> : std::true_type {};
template <class Rep, class Period>
struct IsChronoValue<std::chrono::duration<Rep, Period>> : std::true_type {};

}  // namespace detail

template <class T>
concept ReflectionScalar =
    reflectsAsScalar<T> || std::is_arithmetic_v<T> || std::is_enum_v<T> ||
    std::is_null_pointer_v<T> || detail::TextValue<T> || detail::IsChronoValue<T>::value ||
    std::is_same_v<T, Data> || std::is_same_v<T, boost::uuids::uuid> ||
    std::is_same_v<T, boost::json::value>;

}  // namespace ombrix
