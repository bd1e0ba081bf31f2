#pragma once
// Hashable values: types with their own
//
//   friend std::size_t hashValue(const T& value);
//
// found by argument-dependent lookup, with a std::hash specialisation, or with Boost's
// hash_value (as boost::uuids::uuid has). A described record opts in with one line after its
// description, hashing the members it declares (so the hash agrees with a defaulted ==):
//
//   inline std::size_t hashValue(const Order& order) { return ombrix::DescribedHash{}(order); }
//   // or, at global scope: template <> struct std::hash<HostApp::Order> : ombrix::DescribedHash {};
//
// ombrix::Hash hashes any Hashable value, e.g. std::unordered_set<Order, ombrix::Hash>.
#include <concepts>
#include <cstddef>
#include <functional>
#include <ranges>

#include <boost/mp11/algorithm.hpp>

#include "ombrix/values/date.hpp"
#include "ombrix/reflect/described.hpp"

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

namespace detail {

[[nodiscard]] constexpr std::size_t combineHash(std::size_t seed, std::size_t hash) noexcept {
  // boost::hash_combine's mixing step: spreads every input bit over the seed.
  return seed ^ (hash + 0x9e3779b9U + (seed << 6U) + (seed >> 2U));
}

template <class T>
std::size_t hashMember(const T& value);

}  // namespace detail

// Member-wise hash of a described record: the members it declares, in declaration order.
// Members may be Hashable values, dates, optionals, ranges or described records of those.
struct DescribedHash {
  template <DescribedRecord T>
  [[nodiscard]] std::size_t operator()(const T& record) const {
    std::size_t seed = 0;
    boost::mp11::mp_for_each<OwnMembers<T>>([&](auto member) {
      seed = detail::combineHash(seed, detail::hashMember(record.*member.pointer));
    });
    return seed;
  }
};

namespace detail {

template <class T>
std::size_t hashMember(const T& value) {
  if constexpr (Hashable<T>) {
    return Hash{}(value);
  } else if constexpr (std::same_as<T, Date>) {
    return std::hash<Date::rep>{}(value.time_since_epoch().count());
  } else if constexpr (DescribedRecord<T>) {
    return DescribedHash{}(value);
  } else if constexpr (requires { value.has_value(); *value; }) {
    return value.has_value() ? combineHash(1, hashMember(*value)) : 0;
  } else {
    static_assert(std::ranges::input_range<const T>,
                  "DescribedHash: a member is neither hashable, a date, an optional, a range "
                  "nor a described record");
    std::size_t seed = 0;
    for (const auto& element : value) seed = combineHash(seed, hashMember(element));
    return seed;
  }
}

}  // namespace detail

}  // namespace ombrix
