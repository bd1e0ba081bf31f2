#pragma once
// The interface through which code reads and writes small values under text keys, so that it
// can be handed UserDefaults or a substitute. Implementers are shared by reference
// (std::shared_ptr<UserDefaultsProtocol>).
//
// `bool` and `double` are reserved words in C++, so those two reads are `bool_` and `double_`.
//
// `set` takes the value first and the key last. Where the value's type is known it must be
// PropertyListConvertible, or an optional of such a type, or std::nullopt; any other type fails
// to compile. A std::any is checked at run time: one holding a type that cannot be stored
// raises UserDefaultsError (valueNotStorable) and stores nothing. An absent value (std::nullopt,
// an empty std::optional or std::any) removes the key.
#include <any>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "ombrix/export.hpp"
#include "ombrix/platform/property_list_value.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix {

namespace detail {
// The held types a std::any may carry into `set`: the PropertyListConvertible scalars.
// Throws UserDefaultsError (valueNotStorable) for any other; an empty std::any gives nothing.
[[nodiscard]] OMBRIX_API std::optional<PropertyListValue> propertyListValueFromAny(
    const std::any& value, std::string_view key);

// Throws UserDefaultsError (valueNotStorable, naming the key and where in the value) when
// `value` breaks a storage rule: a key or text that is not valid UTF-8 (with the byte offset
// of its first bad byte), or arrays and dictionaries nested deeper than
// PropertyListValue::maxNestingDepth. Walks the value without recursion, so it is checked
// before it is copied: a copy of a deeper value would recurse once per level.
OMBRIX_API void requireStorable(std::string_view key, const PropertyListValue& value);
OMBRIX_API void requireStorable(std::string_view key, const PropertyListArray& array);
OMBRIX_API void requireStorable(std::string_view key, const PropertyListDictionary& dictionary);

// The types whose values nest at run time, and the containers of them: their values are
// checked before they are copied.
template <class T>
concept NestingValue = std::same_as<T, PropertyListValue> || std::same_as<T, PropertyListArray> ||
                       std::same_as<T, PropertyListDictionary>;
template <class T>
struct HoldsNestingValue : std::bool_constant<NestingValue<T>> {};
template <class T, class A>
struct HoldsNestingValue<std::vector<T, A>> : HoldsNestingValue<T> {};
template <class V, class C, class A>
struct HoldsNestingValue<std::map<std::string, V, C, A>> : HoldsNestingValue<V> {};
template <class V, class H, class E, class A>
struct HoldsNestingValue<std::unordered_map<std::string, V, H, E, A>> : HoldsNestingValue<V> {};

template <class T>
void requireStorableBeforeCopy(std::string_view key, const T& value) {
  if constexpr (NestingValue<T>) {
    requireStorable(key, value);
  } else if constexpr (HoldsNestingValue<T>::value) {
    for (const auto& element : value) {
      if constexpr (requires { typename T::mapped_type; }) {
        requireStorableBeforeCopy(key, element.second);
      } else {
        requireStorableBeforeCopy(key, element);
      }
    }
  }
}

template <class T>
inline constexpr bool isOptionalOfConvertible = false;
template <class T>
inline constexpr bool isOptionalOfConvertible<std::optional<T>> = PropertyListConvertible<T>;

template <class T>
concept SettableValue = PropertyListConvertible<T> || std::same_as<T, std::nullopt_t> ||
                        std::same_as<T, std::any> || isOptionalOfConvertible<T>;
}  // namespace detail

class OMBRIX_API UserDefaultsProtocol {
 public:
  virtual ~UserDefaultsProtocol() = default;

  // A stored Date; absent for anything else.
  [[nodiscard]] virtual std::optional<Date> date(std::string_view key) const = 0;

  // Stores `value` under `key`, or removes the key when `value` is absent.
  virtual void set(std::optional<PropertyListValue> value, std::string_view key) = 0;

  template <class T>
    requires(!std::same_as<std::decay_t<T>, std::optional<PropertyListValue>>)
  void set(const T& value, std::string_view key) {
    using Value = std::decay_t<T>;
    static_assert(detail::SettableValue<Value>,
                  "UserDefaults::set: this type cannot be stored. Store bool, an integer, float "
                  "or double, text, ombrix::Date, ombrix::Data, or a std::vector or text-keyed "
                  "std::map of these (see PropertyListConvertible); a std::any is checked at "
                  "run time.");
    if constexpr (std::same_as<Value, std::nullopt_t>) {
      set(std::optional<PropertyListValue>(), key);
    } else if constexpr (std::same_as<Value, std::any>) {
      set(detail::propertyListValueFromAny(value, key), key);
    } else if constexpr (detail::isOptionalOfConvertible<Value>) {
      if (value.has_value()) {
        detail::requireStorableBeforeCopy(key, *value);
        set(std::optional(toPropertyListValue(value.value())), key);
      } else {
        set(std::optional<PropertyListValue>(), key);
      }
    } else if constexpr (PropertyListConvertible<Value>) {
      detail::requireStorableBeforeCopy(key, value);
      set(std::optional(toPropertyListValue(value)), key);
    }
  }

  // Writes the stored values to where they persist; false if that failed.
  virtual bool synchronize() = 0;

  virtual void removeObject(std::string_view key) = 0;

  // The stored value as it is; absent when nothing is stored.
  [[nodiscard]] virtual std::optional<PropertyListValue> object(std::string_view key) const = 0;

  // Typed reads: a missing key gives false, absent, 0 or 0.0; see the implementer for how
  // values of another kind convert.
  [[nodiscard]] virtual bool bool_(std::string_view key) const = 0;
  [[nodiscard]] virtual std::optional<std::string> string(std::string_view key) const = 0;
  [[nodiscard]] virtual std::int64_t integer(std::string_view key) const = 0;
  [[nodiscard]] virtual double double_(std::string_view key) const = 0;
  [[nodiscard]] virtual std::optional<Data> data(std::string_view key) const = 0;

 protected:
  UserDefaultsProtocol() = default;
  UserDefaultsProtocol(const UserDefaultsProtocol&) = default;
  UserDefaultsProtocol& operator=(const UserDefaultsProtocol&) = default;
};

}  // namespace ombrix
