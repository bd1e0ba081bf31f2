#pragma once
// An encodable value as a Boost.JSON value: what encoding it compactly and parsing the text back
// gives, built straight from its description without the text in between.
//
//   boost::json::value row = ombrix::json::toValue(profile);
//
// Every key, value and kind is the one a correctly rounded parse of encode(value) yields
// (1.0 becomes the int64 1, every double comes back bit for bit), and so is every failure:
// EncoderError when the value cannot be encoded (a non-finite number, text that is not UTF-8,
// a type's own encoding that gives up). Values of types with their own encoding are encoded
// and parsed back, as text.
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <system_error>
#include <type_traits>
#include <utility>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ombrix/values/date.hpp"
#include "ombrix/json/detail/dictionary_values.hpp"
#include "ombrix/json/detail/encoding_buffers.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/record_layout.hpp"
#include "ombrix/json/detail/value_kind.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/json/parse.hpp"

namespace ombrix::json {

namespace detail {

// Builds each value in its final place (array elements and object members are made null
// first, then filled), so that nothing is built twice or moved.
class DictionaryBuilder {
 public:
  template <class T>
  static void build(boost::json::value& target, const T& value) {
    constexpr ValueKind kind = valueKind<T>;
    if constexpr (HasOwnEncoding<T>) {
      BuffersLease lease;
      EncoderAccess::encodeInto(lease.buffers(), value, {});
      target = parse(lease.buffers().output.view());
    } else if constexpr (kind == ValueKind::null) {
      target.emplace_null();
    } else if constexpr (kind == ValueKind::boolean) {
      target.emplace_bool() = value;
    } else if constexpr (kind == ValueKind::integer) {
      // Read back from text, a non-negative integer that fits is an int64.
      if constexpr (std::is_signed_v<T>) {
        target.emplace_int64() = value;
      } else if (value <= static_cast<std::uint64_t>(INT64_MAX)) {
        target.emplace_int64() = static_cast<std::int64_t>(value);
      } else {
        target.emplace_uint64() = value;
      }
    } else if constexpr (kind == ValueKind::floating) {
      setNumber(target, value);
    } else if constexpr (kind == ValueKind::text) {
      setText(target, value);
    } else if constexpr (kind == ValueKind::date) {
      setNumber(target, secondsSinceReferenceDate(value));
    } else if constexpr (kind == ValueKind::data) {
      setBase64(target, value.bytes());
    } else if constexpr (kind == ValueKind::uuid) {
      setUUID(target, value);
    } else if constexpr (kind == ValueKind::nullable) {
      if (value) {
        build(target, *value);
      } else {
        target.emplace_null();
      }
    } else if constexpr (kind == ValueKind::map) {
      buildMap(target.emplace_object(), value);
    } else if constexpr (kind == ValueKind::sequence) {
      buildSequence(target.emplace_array(), value);
    } else if constexpr (kind == ValueKind::record) {
      buildRecord(target.emplace_object(), value);
    } else {
      static_assert(alwaysFalse<T>, "ombrix::json cannot encode this type (see encoder.hpp)");
    }
  }

 private:
  template <class Record>
  static void buildRecord(boost::json::object& object, const Record& record) {
    using Layout = RecordLayout<Record>;
    static_assert(Layout::keysAreDistinct, "two members of this record are coded under one key");
    static_assert(Layout::keysAreUTF8, "a coding key of this record is not valid UTF-8");
    object.reserve(Layout::codedCount);
    std::size_t current = 0;  // the member being built, for the coding path of a failure
    try {
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        (addMember<Record, Layout::declarationOrder[I]>(object, record, current), ...);
      }
      (std::make_index_sequence<Layout::codedCount>{});
    } catch (EncodingFailure& failure) {
      failure.path.prependKey(Layout::keys[current]);
      throw;
    }
  }

  template <class Record, std::size_t Member>
  static void addMember(boost::json::object& object, const Record& record, std::size_t& current) {
    using Layout = RecordLayout<Record>;
    using Descriptor = boost::mp11::mp_at_c<typename Layout::Members, Member>;
    const auto& value = record.*Descriptor::pointer;
    using Value = std::remove_cvref_t<decltype(value)>;
    if constexpr (isNullable<Value>) {
      if (!value) return;
    }
    current = Member;
    boost::json::value& target = object.emplace(Layout::keys[Member], nullptr).first->value();
    if constexpr (isNullable<Value>) {
      build(target, *value);
    } else {
      build(target, value);
    }
  }

  template <class Sequence>
  static void buildSequence(boost::json::array& array, const Sequence& sequence) {
    using Element = std::ranges::range_value_t<const Sequence>;
    if constexpr (std::ranges::sized_range<const Sequence>)
      array.reserve(std::ranges::size(sequence));
    std::size_t index = 0;
    try {
      for (const auto& element : sequence) {
        build<Element>(array.emplace_back(nullptr), element);
        ++index;
      }
    } catch (EncodingFailure& failure) {
      failure.path.prependIndex(index);
      throw;
    }
  }

  template <class Map>
  static void buildMap(boost::json::object& object, const Map& map) {
    using Mapped = typename Map::mapped_type;
    object.reserve(map.size());
    std::string_view currentKey;
    try {
      for (const auto& [key, value] : map) {
        currentKey = key;
        checkUTF8(key);
        build<Mapped>(object.emplace(key, nullptr).first->value(), value);
      }
    } catch (EncodingFailure& failure) {
      failure.path.prependKey(currentKey);
      throw;
    }
  }
};

}  // namespace detail

template <Encodable T>
[[nodiscard]] boost::json::value toValue(const T& value) {
  boost::json::value built;
  detail::reportingEncoderErrors([&] { detail::DictionaryBuilder::build(built, value); });
  return built;
}

}  // namespace ombrix::json
