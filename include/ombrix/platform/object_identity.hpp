#pragma once
// Which object a notification observer is interested in, without keeping that object alive.
//
// Two references name the same object when they point at the same complete object (for a
// polymorphic type, whichever base they point through) and share ownership. The ownership
// check matters: an address alone could be reused by a later object once the first one is
// gone, and an observer must not start receiving another object's notifications.
//
// An identity holds only a weak reference. Its object may be destroyed at any time; the
// identity then matches nothing, since no live reference can share the ended ownership.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace ombrix {

namespace detail {
template <class T>
const void* completeObjectAddress(T* object) noexcept {
  if constexpr (std::is_polymorphic_v<T>) {
    if (object) return dynamic_cast<const void*>(object);
  }
  return object;
}
}  // namespace detail

class ObjectIdentity {
 public:
  // No object.
  ObjectIdentity() noexcept = default;
  ObjectIdentity(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)

  // A null reference gives no object.
  template <class T>
  ObjectIdentity(const std::shared_ptr<T>& object) noexcept  // NOLINT(google-explicit-constructor)
      : address_(detail::completeObjectAddress(object.get())) {
    if (address_) owner_ = object;
  }

  [[nodiscard]] bool empty() const noexcept { return address_ == nullptr; }

  friend bool operator==(const ObjectIdentity& a, const ObjectIdentity& b) noexcept {
    return a.address_ == b.address_ && !a.owner_.owner_before(b.owner_) &&
           !b.owner_.owner_before(a.owner_);
  }

  // Whether `owner`, pointing at the complete object `address`, refers to this object. Lets a
  // holder of a strong reference match without taking a weak one (two atomic operations).
  [[nodiscard]] bool isReferredToBy(const void* address,
                                    const std::shared_ptr<const void>& owner) const noexcept {
    return address_ == address && !owner_.owner_before(owner) && !owner.owner_before(owner_);
  }

 private:
  friend class NotificationObject;
  ObjectIdentity(const void* address, const std::shared_ptr<const void>& owner) noexcept
      : address_(address) {
    if (address_) owner_ = owner;
  }

  const void* address_ = nullptr;
  std::weak_ptr<const void> owner_;
};

}  // namespace ombrix
