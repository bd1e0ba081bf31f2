#pragma once
// A record's coding keys as a KeyStrategy spells them in JSON, worked out at compile time: the
// one rule for reading and for writing them.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "ombrix/detail/ascii_snake_case.hpp"
#include "ombrix/detail/fixed_string.hpp"
#include "ombrix/json/coding_strategies.hpp"
#include "ombrix/json/detail/record_layout.hpp"

namespace ombrix::json::detail {

template <std::size_t Capacity>
constexpr ombrix::detail::FixedString<Capacity> keyInJSON(KeyStrategy strategy,
                                                          std::string_view key) {
  ombrix::detail::FixedString<Capacity> out;
  if (strategy == KeyStrategy::snakeCase) {
    out.length = ombrix::detail::writeAsciiSnakeCase(key, out.chars, Capacity).size;
    return out;
  }
  const std::size_t first = key.find_first_not_of('_');
  if (strategy == KeyStrategy::useCodingKeys || first == std::string_view::npos) {
    out.append(key);
    return out;
  }
  const std::size_t last = key.find_last_not_of('_');
  out.append(key.substr(0, first));
  bool upperNext = false;
  for (char c : key.substr(first, last + 1 - first)) {
    if (c == '_') {
      upperNext = true;
      continue;
    }
    out.push_back(upperNext && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    upperNext = false;
  }
  out.append(key.substr(last + 1));
  return out;
}

template <class Record, KeyStrategy Strategy>
struct KeysInJSON {
  using Layout = RecordLayout<Record>;
  // Snake case adds at most one underscore per byte.
  static constexpr std::size_t capacity = [] {
    std::size_t longest = 0;
    for (std::string_view key : Layout::keys) longest = std::max(longest, key.size());
    return 2 * longest + 1;
  }();
  static constexpr auto texts = [] {
    std::array<ombrix::detail::FixedString<capacity>, Layout::memberCount> result{};
    for (std::size_t i = 0; i < result.size(); ++i) {
      result[i] = keyInJSON<capacity>(Strategy, Layout::keys[i]);
    }
    return result;
  }();
  // Per member, "" for a member that is not coded (as RecordLayout::keys).
  static constexpr auto keys = [] {
    std::array<std::string_view, Layout::memberCount> result{};
    for (std::size_t i = 0; i < result.size(); ++i) result[i] = texts[i].view();
    return result;
  }();
  template <std::size_t I>
  static constexpr auto quotedKey = quoted<quotedLength(keys[I])>(keys[I]);
  // The coded members in ascending byte order of these keys.
  static constexpr auto sortedOrder = [] {
    auto order = Layout::declarationOrder;
    std::ranges::sort(order, [](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
  }();
  static constexpr bool keysAreDistinct = [] {
    for (std::size_t i = 1; i < sortedOrder.size(); ++i) {
      if (keys[sortedOrder[i - 1]] == keys[sortedOrder[i]]) return false;
    }
    return true;
  }();
};

// The coding keys as they stand need no table of their own.
template <class Record>
struct KeysInJSON<Record, KeyStrategy::useCodingKeys> {
  static constexpr auto keys = RecordLayout<Record>::keys;
  template <std::size_t I>
  static constexpr auto quotedKey = RecordLayout<Record>::template quotedKey<I>;
  static constexpr auto sortedOrder = RecordLayout<Record>::sortedOrder;
  static constexpr bool keysAreDistinct = RecordLayout<Record>::keysAreDistinct;
};

// Calls visit.template operator()<KeysInJSON<Record, strategy>>().
template <class Record, class Visit>
decltype(auto) withKeysInJSON(KeyStrategy strategy, Visit&& visit) {
  switch (strategy) {
    case KeyStrategy::snakeCase:
      return visit.template operator()<KeysInJSON<Record, KeyStrategy::snakeCase>>();
    case KeyStrategy::camelCase:
      return visit.template operator()<KeysInJSON<Record, KeyStrategy::camelCase>>();
    case KeyStrategy::useCodingKeys: break;
  }
  return visit.template operator()<KeysInJSON<Record, KeyStrategy::useCodingKeys>>();
}

}  // namespace ombrix::json::detail
