#pragma once
// What a read of the store selects and in which order: a column (a coding key of the record,
// or the store's own updated_at), an equality or a range of values on it, and a page.
//
//   store.all<Event>({.orderBy = Event::CodingKeys::startsAt, .limit = 50, .offset = 100});
//   store.where<Event>(Event::CodingKeys::venue, std::string("Hall A"));
//   store.where<Event>(ombrix::hostkit::storeUpdatedAt, ombrix::hostkit::since(lastSync));
//
// Rows always come in the order of `orderBy` (when given) and then of the primary key, so
// that pages of one listing neither overlap nor leave a row out.
#include <cstdint>
#include <optional>
#include <string_view>

#include "ombrix/hostkit/store/store_table.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/storage/keyed_database_storable.hpp"

namespace ombrix::hostkit {

// The store's column updated_at, also for records whose keys leave it out.
struct StoreUpdatedAt {};
inline constexpr StoreUpdatedAt storeUpdatedAt;

// A column of T's table.
template <KeyedDatabaseStorable T>
class StoreColumn {
 public:
  StoreColumn(typename T::CodingKeys key) : name_(stringValue(key)) {}  // NOLINT: implicit
  StoreColumn(StoreUpdatedAt) : name_(updatedAtColumnName) {}           // NOLINT: implicit

  [[nodiscard]] std::string_view name() const noexcept { return name_; }

 private:
  std::string_view name_;
};

template <KeyedDatabaseStorable T>
struct ReadOptions {
  std::optional<StoreColumn<T>> orderBy{};
  bool descending = false;
  std::optional<std::int64_t> limit{};  // every row when empty; never negative
  std::int64_t offset = 0;              // rows left out before the first; never negative
};

// The values from `from` (included) up to `before` (excluded); an empty end is open.
template <class V>
struct Range {
  std::optional<V> from;
  std::optional<V> before;
};

template <class V>
[[nodiscard]] Range<V> since(V from) {
  return {std::move(from), std::nullopt};
}

}  // namespace ombrix::hostkit
