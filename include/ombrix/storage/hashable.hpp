#pragma once
// Hashable values: types with their own
//
//   friend std::size_t hashValue(const T& value);
//
// found by argument-dependent lookup, with a std::hash specialisation, or with Boost's
// hash_value (as boost::uuids::uuid has). A described record opts in with one line after its
// description, hashing its bases and members (so the hash agrees with a defaulted ==):
//
//   inline std::size_t hashValue(const Order& order) { return ombrix::DescribedHash{}(order); }
//   // or, at global scope: template <> struct std::hash<HostApp::Order> : ombrix::DescribedHash {};
//
// ombrix::Hash hashes any Hashable value, e.g. std::unordered_set<Order, ombrix::Hash>.
#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>

#include <boost/container_hash/hash.hpp>
#include <boost/json/fwd.hpp>

#include "ombrix/reflect/described.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"
#include "ombrix/values/may_be_absent.hpp"

namespace ombrix {

namespace detail {

// Keep ordinary lookup from finding anything but the type's own.
void hashValue() = delete;
void hash_value() = delete;

template <class T>
concept HasOwnHashValue = requires(const T& value) {
  { hashValue(value) } -> std::convertible_to<std::size_t>;
};

template <class T>
concept HasBoostHashValue = requires(const T& value) {
  { hash_value(value) } -> std::convertible_to<std::size_t>;
};

template <class T>
concept StdHashable = requires(const T& value) {
  { std::hash<T>{}(value) } -> std::convertible_to<std::size_t>;
};

}  // namespace detail

template <class T>
concept Hashable =
    detail::HasOwnHashValue<T> || detail::StdHashable<T> || detail::HasBoostHashValue<T>;

// Hashes a Hashable value, preferring hashValue, then std::hash, then hash_value.
struct Hash {
  template <Hashable T>
  [[nodiscard]] std::size_t operator()(const T& value) const {
    if constexpr (detail::HasOwnHashValue<T>) {
      return static_cast<std::size_t>(hashValue(value));
    } else if constexpr (detail::StdHashable<T>) {
      return std::hash<T>{}(value);
    } else {
      return static_cast<std::size_t>(hash_value(value));
    }
  }
};

// Member-wise hash of a described record: boost::hash, which hashes a described class's bases
// and members of every access in declaration order (so it agrees with a defaulted ==), and
// with them strings, numbers, enums, UUIDs, optionals, variants, smart pointers, sequences,
// sets and maps (std::map members included). What it lacks, dates, Data, MayBeAbsent and any
// JSON, is added below.
struct DescribedHash {
  template <DescribedRecord T>
  [[nodiscard]] std::size_t operator()(const T& record) const {
    return boost::hash<T>{}(record);
  }
};

}  // namespace ombrix

// The value types Boost does not know, hashed as boost::hash_combine reaches them (members,
// optionals, elements).
template <>
struct boost::hash<ombrix::Date> {
  [[nodiscard]] std::size_t operator()(const ombrix::Date& date) const noexcept {
    return boost::hash<ombrix::Date::rep>{}(date.time_since_epoch().count());
  }
};

template <class T>
struct boost::hash<ombrix::MayBeAbsent<T>> : boost::hash<std::optional<T>> {};

template <>
struct boost::hash<ombrix::Data> {
  [[nodiscard]] std::size_t operator()(const ombrix::Data& data) const noexcept {
    const auto bytes = data.bytes();
    return boost::hash_range(bytes.begin(), bytes.end());
  }
};

// Any JSON by Boost.JSON's own hash (a template only so that the value is complete where it is
// hashed).
template <class T>
  requires std::same_as<T, boost::json::value>
struct boost::hash<T> {
  [[nodiscard]] std::size_t operator()(const T& value) const noexcept {
    return std::hash<T>{}(value);
  }
};
