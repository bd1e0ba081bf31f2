#pragma once
// Which view a type gets. The first kind that fits wins, so text and UUIDs (which can be
// iterated) are scalars, and a described type is a record even if it can be iterated.
#include <memory>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>

#include "ombrix/reflect/described.hpp"
#include "ombrix/reflect/named_cases.hpp"
#include "ombrix/reflect/scalar.hpp"
#include "ombrix/values/may_be_absent.hpp"

namespace ombrix::detail {

enum class ViewKind {
  unknown,
  scalar,
  taggedVariant,
  mayBeAbsent,
  nullable,
  record,
  entry,
  dictionary,
  set,
  sequence
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Optionals, and smart or raw pointers to one object.
template <class T>
struct IsNullable
    : std::bool_constant<std::is_pointer_v<T> && std::is_object_v<std::remove_pointer_t<T>>> {};
template <class T>
struct IsNullable<std::optional<T>> : std::true_type {};
template <class T>
struct IsNullable<std::shared_ptr<T>> : std::bool_constant<!std::is_array_v<T>> {};
template <class T, class Deleter>
struct IsNullable<std::unique_ptr<T, Deleter>> : std::bool_constant<!std::is_array_v<T>> {};

template <class T>
struct IsPair : std::false_type {};
template <class First, class Second>
struct IsPair<std::pair<First, Second>> : std::true_type {};

template <class T>
concept ForwardRange = std::ranges::forward_range<const T>;

template <class T>
concept DictionaryRange = ForwardRange<T> && requires {
  typename T::key_type;
  typename T::mapped_type;
};

template <class T>
concept SetRange = ForwardRange<T> && !DictionaryRange<T> && requires { typename T::key_type; };

template <class T>
consteval ViewKind viewKindOf() {
  if constexpr (ReflectionScalar<T>) {
    return ViewKind::scalar;
  } else if constexpr (HasNamedCases<T>) {
    return ViewKind::taggedVariant;
  } else if constexpr (isMayBeAbsent<T>) {
    return ViewKind::mayBeAbsent;
  } else if constexpr (IsNullable<T>::value) {
    return ViewKind::nullable;
  } else if constexpr (DescribedRecord<T>) {
    return ViewKind::record;
  } else if constexpr (IsPair<T>::value) {
    return ViewKind::entry;
  } else if constexpr (DictionaryRange<T>) {
    return ViewKind::dictionary;
  } else if constexpr (SetRange<T>) {
    return ViewKind::set;
  } else if constexpr (ForwardRange<T>) {
    return ViewKind::sequence;
  } else {
    return ViewKind::unknown;
  }
}

}  // namespace ombrix::detail
