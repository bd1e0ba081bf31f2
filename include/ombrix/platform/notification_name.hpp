#pragma once
// The name of a notification: a text, interned.
//
// Equal texts give the same process-wide entry, so a name is one pointer: copying it is
// free, comparing two names compares pointers and its hash is computed once. Centres match
// names on every post; that is where the cost would otherwise be. Entries are never freed,
// so a program should not mint an unbounded number of distinct names.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "ombrix/export.hpp"

namespace ombrix {

namespace detail {
struct InternedName {
  std::string text;
  std::size_t hash;
  std::size_t index;  // how many distinct names were made before this one
};
// The entry for `text`, created on first use. Thread-safe.
[[nodiscard]] OMBRIX_API const InternedName& internName(std::string_view text);
}  // namespace detail

class NotificationName {
 public:
  // The empty name.
  NotificationName() : entry_(&detail::internName({})) {}
  explicit NotificationName(std::string_view text) : entry_(&detail::internName(text)) {}

  [[nodiscard]] std::string_view text() const noexcept { return entry_->text; }
  [[nodiscard]] std::size_t hash() const noexcept { return entry_->hash; }
  // A number of this name's own, dense from 0 in the order names are first made, so that a
  // centre can find a name's observers by indexing an array rather than by hashing.
  [[nodiscard]] std::size_t index() const noexcept { return entry_->index; }

  friend bool operator==(NotificationName a, NotificationName b) noexcept {
    return a.entry_ == b.entry_;
  }

 private:
  const detail::InternedName* entry_;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::NotificationName> {
  std::size_t operator()(ombrix::NotificationName name) const noexcept { return name.hash(); }
};
