#pragma once
// The sender object of a posted notification: nothing, an object reference, or a boxed value.
//
// A std::shared_ptr passes as a reference to its object: observers that watch that object
// receive the notification, and `reference<T>()` gives it back. Any other value is boxed, the
// way a platform boxes a number or a record it has to pass as an object: it identifies no
// object (so it never matches an observer that watches one) and `as<T>()` reads it back.
// Text (a literal, a std::string_view) is boxed as an owned std::string; a std::any is boxed
// as it is, even one holding a std::shared_ptr. An absent std::optional gives nothing.
#include <any>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "ombrix/platform/object_identity.hpp"

namespace ombrix {

class NotificationObject;

namespace detail {
template <class T>
inline constexpr bool isSharedPtr = false;
template <class T>
inline constexpr bool isSharedPtr<std::shared_ptr<T>> = true;
template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

// Values that the generic constructor boxes: everything the other constructors do not take.
template <class T, class D = std::decay_t<T>>
concept BoxedNotificationValue =
    !std::same_as<D, NotificationObject> && !std::same_as<D, std::any> &&
    !std::same_as<D, std::nullptr_t> && !std::same_as<D, std::nullopt_t> && !isSharedPtr<D> &&
    !isOptional<D>;
}  // namespace detail

class NotificationObject {
 public:
  // Nothing.
  NotificationObject() noexcept = default;
  NotificationObject(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)
  NotificationObject(std::nullopt_t) noexcept {}  // NOLINT(google-explicit-constructor)

  // A reference; a null one gives nothing.
  template <class T>
  NotificationObject(std::shared_ptr<T> object) noexcept  // NOLINT(google-explicit-constructor)
      : address_(detail::completeObjectAddress(object.get())),
        referenceType_(object ? &typeid(std::shared_ptr<T>) : nullptr),
        reference_(std::move(object)) {}  // last: the members above read `object`

  // Boxed as it is; an empty std::any gives nothing.
  NotificationObject(std::any value) noexcept  // NOLINT(google-explicit-constructor)
      : boxed_(std::move(value)) {}

  template <detail::BoxedNotificationValue T>
  // NOLINTNEXTLINE(google-explicit-constructor, bugprone-forwarding-reference-overload)
  NotificationObject(T&& value) : boxed_(box(std::forward<T>(value))) {}

  template <class T>
  NotificationObject(const std::optional<T>& value)  // NOLINT(google-explicit-constructor)
      : NotificationObject(value ? NotificationObject(*value) : NotificationObject()) {}

  [[nodiscard]] bool hasValue() const noexcept { return isReference() || boxed_.has_value(); }
  [[nodiscard]] bool isReference() const noexcept { return referenceType_ != nullptr; }

  // Empty unless this is a reference.
  [[nodiscard]] ObjectIdentity identity() const noexcept { return {address_, reference_}; }
  // Whether this is a reference to `object`; cheaper than comparing with identity().
  [[nodiscard]] bool refersTo(const ObjectIdentity& object) const noexcept {
    return object.isReferredToBy(address_, reference_);
  }

  // The referenced object, when it was posted as a std::shared_ptr<T> of exactly this T.
  template <class T>
  [[nodiscard]] std::shared_ptr<T> reference() const noexcept {
    if (!referenceType_ || *referenceType_ != typeid(std::shared_ptr<T>)) return nullptr;
    return std::shared_ptr<T>(reference_, static_cast<T*>(const_cast<void*>(reference_.get())));
  }

  // The boxed value (empty for nothing and for a reference).
  [[nodiscard]] const std::any& boxedValue() const noexcept { return boxed_; }
  // The boxed value when it is a T, else null.
  template <class T>
  [[nodiscard]] const T* as() const noexcept {
    return std::any_cast<T>(&boxed_);
  }

 private:
  template <class T>
  static std::any box(T&& value) {
    using Value = std::decay_t<T>;
    if constexpr (std::is_convertible_v<T&&, std::string_view> &&
                  !std::same_as<Value, std::string>) {
      return std::string(std::string_view(value));
    } else {
      static_assert(std::is_copy_constructible_v<Value>,
                    "a value posted as a notification's object must be copyable (it is boxed "
                    "in a std::any)");
      return std::any(std::forward<T>(value));
    }
  }

  // A reference keeps no weak reference of its own: identity() makes one when asked.
  std::any boxed_;
  const void* address_ = nullptr;  // of the complete object referenced (see ObjectIdentity)
  const std::type_info* referenceType_ = nullptr;  // of the std::shared_ptr<T> posted
  std::shared_ptr<const void> reference_;
};

}  // namespace ombrix
