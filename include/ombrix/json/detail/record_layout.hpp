#pragma once
// What a described record's JSON object looks like, worked out at compile time: the coding
// key of each member ("" when the member is not coded), the coded members in declaration
// order and in ascending byte order of their keys, and each key as quoted, escaped JSON.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ombrix/detail/fixed_string.hpp"
#include "ombrix/json/detail/text_rules.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/reflect/described.hpp"

namespace ombrix::json::detail {

consteval std::size_t quotedLength(std::string_view text) {
  std::size_t length = 2;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    length += byte < 0x80 && asciiEscapes[byte].length != 0 ? asciiEscapes[byte].length : 1;
  }
  return length;
}

template <std::size_t Length>
consteval ombrix::detail::FixedString<Length> quoted(std::string_view text) {
  ombrix::detail::FixedString<Length> out;
  out.push_back('"');
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && asciiEscapes[byte].length != 0) {
      out.append(asciiEscapes[byte].view());
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

template <DescribedRecord T>
struct RecordLayout {
  using Members = CodedMembers<T>;
  static constexpr std::size_t memberCount = boost::mp11::mp_size<Members>::value;

  static constexpr std::array<std::string_view, memberCount> keys = [] {
    std::array<std::string_view, memberCount> result{};
    std::size_t i = 0;
    boost::mp11::mp_for_each<Members>(
        [&](auto member) { result[i++] = codingKeyOfMember<T>(member.name); });
    return result;
  }();

  static constexpr std::size_t codedCount = static_cast<std::size_t>(
      std::ranges::count_if(keys, [](std::string_view key) { return !key.empty(); }));

  // Member indices of the coded members, in declaration order.
  static constexpr std::array<std::size_t, codedCount> declarationOrder = [] {
    std::array<std::size_t, codedCount> order{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < memberCount; ++i) {
      if (!keys[i].empty()) order[next++] = i;
    }
    return order;
  }();

  // The same, in ascending byte order of the keys (string_view compares bytes as unsigned).
  static constexpr std::array<std::size_t, codedCount> sortedOrder = [] {
    std::array<std::size_t, codedCount> order = declarationOrder;
    std::ranges::sort(order, [](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
  }();

  static constexpr bool keysAreDistinct = [] {
    for (std::size_t i = 1; i < codedCount; ++i) {
      if (keys[sortedOrder[i - 1]] == keys[sortedOrder[i]]) return false;
    }
    return true;
  }();

  static constexpr bool keysAreUTF8 = [] {
    return std::ranges::all_of(
        keys, [](std::string_view key) { return firstInvalidUTF8(key) == std::string_view::npos; });
  }();

  // The place of member `index` among the coded members in declaration order.
  static constexpr std::size_t positionOf(std::size_t index) {
    return static_cast<std::size_t>(std::ranges::find(declarationOrder, index) -
                                    declarationOrder.begin());
  }

  template <std::size_t I>
  static constexpr auto quotedKey = quoted<quotedLength(keys[I])>(keys[I]);
};

}  // namespace ombrix::json::detail
