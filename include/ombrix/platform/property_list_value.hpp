#pragma once
// A value the defaults store can hold: a boolean, a signed 64-bit integer, a double, UTF-8
// text, a Date, a Data buffer, or an array or text-keyed dictionary of these.
//
// PropertyListConvertible<T> names the C++ types that convert to one where the type is known
// at compile time:
//   bool; integer types except the character types (char, wchar_t, char8_t...); float, double;
//   std::string, std::string_view, C strings; ombrix::Date; ombrix::Data;
//   std::vector<T>, std::map<std::string, T> and std::unordered_map<std::string, T> of these;
//   PropertyListValue, PropertyListArray, PropertyListDictionary.
// An unsigned integer above the largest signed 64-bit one is rejected at run time
// (UserDefaultsErrc::valueNotStorable); a std::vector<std::uint8_t> is an array of integers,
// not a Data.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "ombrix/detail/character_type.hpp"
#include "ombrix/export.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix {

class PropertyListValue;
using PropertyListArray = std::vector<PropertyListValue>;
using PropertyListDictionary = std::map<std::string, PropertyListValue, std::less<>>;

namespace detail {
template <class T>
concept PropertyListInteger = std::integral<T> && !std::same_as<T, bool> && !CharacterType<T>;

// Throws UserDefaultsError (valueNotStorable).
[[noreturn]] OMBRIX_API void throwIntegerOutOfRange(std::uintmax_t value);

template <PropertyListInteger I>
std::int64_t toInt64(I value) {
  if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
    if (value > static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max())) {
      throwIntegerOutOfRange(value);
    }
  }
  return static_cast<std::int64_t>(value);
}
}  // namespace detail

class OMBRIX_API PropertyListValue {
 public:
  using Variant = std::variant<bool, std::int64_t, double, std::string, Date, Data,
                               PropertyListArray, PropertyListDictionary>;

  // Arrays and dictionaries nest at most this deep in a stored value (the store rejects
  // deeper ones), so that every stored value can be written and read back.
  static constexpr std::size_t maxNestingDepth = 256;

  PropertyListValue(bool value) noexcept : value_(value) {}  // NOLINT(google-explicit-constructor)
  template <detail::PropertyListInteger I>
  PropertyListValue(I value)
      : value_(detail::toInt64(value)) {}  // NOLINT(google-explicit-constructor)
  PropertyListValue(double value) noexcept
      : value_(value) {}  // NOLINT(google-explicit-constructor)
  PropertyListValue(float value) noexcept
      : value_(double{value}) {}  // NOLINT(google-explicit-constructor)
  PropertyListValue(std::string value) noexcept
      : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  PropertyListValue(std::string_view value)
      : value_(std::string(value)) {}  // NOLINT(google-explicit-constructor)
  PropertyListValue(const char* value)
      : value_(std::string(value)) {}                        // NOLINT(google-explicit-constructor)
  PropertyListValue(Date value) noexcept : value_(value) {}  // NOLINT(google-explicit-constructor)
  PropertyListValue(Data value) noexcept
      : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  PropertyListValue(PropertyListArray value) noexcept
      : value_(std::move(value)) {}                         // NOLINT(google-explicit-constructor)
  PropertyListValue(PropertyListDictionary value) noexcept  // NOLINT(google-explicit-constructor)
      : value_(std::move(value)) {}
  // Without these a pointer (nullptr included) would quietly become a bool.
  PropertyListValue(std::nullptr_t) = delete;
  template <class T>
    requires(!std::same_as<std::remove_cv_t<T>, char>)
  PropertyListValue(T*) = delete;

  PropertyListValue(const PropertyListValue&) = default;
  PropertyListValue(PropertyListValue&&) noexcept = default;
  PropertyListValue& operator=(const PropertyListValue&) = default;
  PropertyListValue& operator=(PropertyListValue&&) noexcept = default;
  // Takes nested arrays and dictionaries apart without recursion, so that a value of any depth
  // (a host may build one far deeper than the store accepts) is destroyed without exhausting
  // the stack.
  ~PropertyListValue() {
    if (holdsNonEmptyContainer()) destroyNestedIteratively();
  }

  [[nodiscard]] const Variant& variant() const noexcept { return value_; }
  // The value when it is a T (one of the Variant's alternatives), else null.
  template <class T>
  [[nodiscard]] const T* get() const noexcept {
    return std::get_if<T>(&value_);
  }

  friend bool operator==(const PropertyListValue&, const PropertyListValue&) = default;

 private:
  [[nodiscard]] bool holdsNonEmptyContainer() const noexcept {
    if (const auto* array = get<PropertyListArray>()) return !array->empty();
    if (const auto* dictionary = get<PropertyListDictionary>()) return !dictionary->empty();
    return false;
  }
  void destroyNestedIteratively() noexcept;

  Variant value_;
};

namespace detail {
template <class T>
concept PropertyListScalar =
    std::same_as<T, bool> || PropertyListInteger<T> || std::same_as<T, float> ||
    std::same_as<T, double> || std::same_as<T, std::string> || std::same_as<T, std::string_view> ||
    std::same_as<T, const char*> || std::same_as<T, char*> || std::same_as<T, Date> ||
    std::same_as<T, Data> || std::same_as<T, PropertyListValue> ||
    std::same_as<T, PropertyListArray> || std::same_as<T, PropertyListDictionary>;

template <class T>
struct IsPropertyListConvertible : std::bool_constant<PropertyListScalar<T>> {};
template <class T, class A>
struct IsPropertyListConvertible<std::vector<T, A>> : IsPropertyListConvertible<T> {};
template <class V, class C, class A>
struct IsPropertyListConvertible<std::map<std::string, V, C, A>> : IsPropertyListConvertible<V> {};
template <class V, class H, class E, class A>
struct IsPropertyListConvertible<std::unordered_map<std::string, V, H, E, A>>
    : IsPropertyListConvertible<V> {};
}  // namespace detail

template <class T>
concept PropertyListConvertible = detail::IsPropertyListConvertible<std::decay_t<T>>::value;

template <PropertyListConvertible T>
[[nodiscard]] PropertyListValue toPropertyListValue(const T& value) {
  using Value = std::decay_t<T>;
  if constexpr (detail::PropertyListScalar<Value>) {
    return PropertyListValue(value);
  } else if constexpr (requires { typename Value::mapped_type; }) {
    PropertyListDictionary dictionary;
    for (const auto& [key, element] : value) dictionary.emplace(key, toPropertyListValue(element));
    return dictionary;
  } else {
    PropertyListArray array;
    array.reserve(value.size());
    // The explicit element type reads a std::vector<bool> through its proxies.
    for (const typename Value::value_type& element : value) {
      array.push_back(toPropertyListValue(element));
    }
    return array;
  }
}

}  // namespace ombrix
