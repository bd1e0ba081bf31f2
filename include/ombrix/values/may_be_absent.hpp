#pragma once
// A member whose absence is normal (an API leaves it out by design): it is a std::optional in
// every way, and JSON, dictionaries and the store read and write it as one, but the empty-field
// report does not list it when it is absent (a present one is walked like the value it holds).
//
//   struct Event {
//     std::string title;
//     std::optional<std::string> venue;             // reported when missing
//     ombrix::MayBeAbsent<std::string> cancelReason;  // missing on most events: not reported
//   };
#include <optional>
#include <type_traits>
#include <utility>

namespace ombrix {

template <class T>
class MayBeAbsent;

template <class T>
inline constexpr bool isMayBeAbsent = false;
template <class T>
inline constexpr bool isMayBeAbsent<MayBeAbsent<T>> = true;

namespace detail {
template <class T>
inline constexpr bool isStdOptional = false;
template <class T>
inline constexpr bool isStdOptional<std::optional<T>> = true;
}  // namespace detail

template <class T>
class MayBeAbsent : public std::optional<T> {
 public:
  using std::optional<T>::optional;
  using std::optional<T>::operator=;

  constexpr MayBeAbsent() noexcept = default;
  // From the optional it wraps, so that a std::optional converts to one as a value does.
  constexpr MayBeAbsent(std::optional<T> value) noexcept(  // NOLINT(google-explicit-constructor)
      std::is_nothrow_move_constructible_v<T>)
      : std::optional<T>(std::move(value)) {}

  friend constexpr bool operator==(const MayBeAbsent&, const MayBeAbsent&) = default;
  friend constexpr bool operator==(const MayBeAbsent& maybe, std::nullopt_t) noexcept {
    return !maybe.has_value();
  }
  // With a value: equal when present and equal. (The comparisons of std::optional alone would
  // be ambiguous between this type and its base.)
  template <class U>
    requires(!isMayBeAbsent<U> && !detail::isStdOptional<U> && !std::is_same_v<U, std::nullopt_t> &&
             std::is_convertible_v<const U&, T>)
  friend constexpr bool operator==(const MayBeAbsent& maybe, const U& value) {
    return maybe.has_value() && *maybe == value;
  }
};

}  // namespace ombrix
