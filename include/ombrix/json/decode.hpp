#pragma once
// Reading values back from JSON: the inverse of the encoder for the same kinds of values.
//
//   auto profile = ombrix::json::decode<HostApp::UserProfile>(R"({"id":"u1", ...})");
//   auto order = ombrix::json::decode<HostApp::Order>(jsonValue);  // a boost::json::value
//
// Described records are read through their coding keys, tolerantly: keys the record does not
// know are ignored; an optional member whose key is missing or null is absent; a missing
// non-optional member fails with DecoderErrc::keyNotFound, a null one with valueNotFound;
// members the coding keys leave out keep their default value (records are default
// constructed first). A Date is read from seconds since 2001-01-01T00:00:00Z, Data from Base64,
// a UUID from its text in either case. Types with their own decoding (decodable.hpp) read
// themselves. Failures are DecoderError with the coding path; text that is not JSON fails with
// ParseError. Text is read straight into the value, with no document tree
// (detail/text_reader.hpp); a failure is worded from the tree, so that both ways fail alike.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ombrix/json/decodable.hpp"
#include "ombrix/json/detail/coding_steps.hpp"
#include "ombrix/json/detail/decoding_failure.hpp"
#include "ombrix/json/detail/record_layout.hpp"
#include "ombrix/json/detail/value_kind.hpp"
#include "ombrix/json/encoding_depth.hpp"
#include "ombrix/json/parse.hpp"

namespace ombrix::json {

namespace detail {

template <class>
inline constexpr bool isStdArray = false;
template <class T, std::size_t N>
inline constexpr bool isStdArray<std::array<T, N>> = true;

// One more object or array being decoded on this thread (own decodings that decode their parts
// included), or the decoding fails: the encoder's depth limit holds for reading too, so that a
// value built in memory cannot exhaust the stack.
class DecodingLevel {
 public:
  DecodingLevel() {
    if (++depth() > maxEncodingDepth) {
      --depth();
      raiseDecodingFailure(
          DecoderErrc::dataCorrupted,
          "nesting is deeper than " + std::to_string(maxEncodingDepth) + " levels");
    }
  }
  DecodingLevel(const DecodingLevel&) = delete;
  DecodingLevel& operator=(const DecodingLevel&) = delete;
  ~DecodingLevel() { --depth(); }

 private:
  static std::size_t& depth() noexcept {
    thread_local std::size_t open = 0;
    return open;
  }
};

class Decoding {
 public:
  template <class T>
  static T read(const boost::json::value& json) {
    constexpr ValueKind kind = valueKind<T>;
    if constexpr (HasOwnDecoding<T>) {
      return decodeJSON(DecodeTag<T>{}, json);
    } else if constexpr (kind == ValueKind::null) {
      readNull(json);
      return nullptr;
    } else if constexpr (kind == ValueKind::boolean) {
      return readBool(json);
    } else if constexpr (kind == ValueKind::integer) {
      if constexpr (std::is_signed_v<T>) {
        return static_cast<T>(
            readSignedInteger(json, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
      } else {
        return static_cast<T>(readUnsignedInteger(json, std::numeric_limits<T>::max()));
      }
    } else if constexpr (std::same_as<T, double>) {
      return readDouble(json);
    } else if constexpr (std::same_as<T, float>) {
      return readFloat(json);
    } else if constexpr (std::same_as<T, std::string>) {
      return readText(json);
    } else if constexpr (kind == ValueKind::date) {
      return readDate(json);
    } else if constexpr (kind == ValueKind::data) {
      return readData(json);
    } else if constexpr (kind == ValueKind::uuid) {
      return readUUID(json);
    } else if constexpr (kind == ValueKind::nullable) {
      if (json.is_null()) return T{};
      return readPresent<T>(json);
    } else if constexpr (kind == ValueKind::map) {
      static_assert(std::same_as<typename T::key_type, std::string>,
                    "ombrix::json decodes map keys into std::string");
      return readMap<T>(json);
    } else if constexpr (kind == ValueKind::sequence) {
      return readSequence<T>(json);
    } else if constexpr (kind == ValueKind::record) {
      return readRecord<T>(json);
    } else {
      static_assert(alwaysFalse<T>,
                    "ombrix::json cannot decode this type: describe it with BOOST_DESCRIBE_STRUCT "
                    "or give it a friend decodeJSON(ombrix::json::DecodeTag<T>, const "
                    "boost::json::value&) (text decodes into std::string)");
    }
  }

 private:
  template <class Nullable>
  static Nullable readPresent(const boost::json::value& json) {
    using Inner = std::remove_cvref_t<decltype(*std::declval<const Nullable&>())>;
    if constexpr (std::same_as<Nullable, std::shared_ptr<Inner>>) {
      return std::make_shared<Inner>(read<Inner>(json));
    } else if constexpr (std::same_as<Nullable, std::unique_ptr<Inner>>) {
      return std::make_unique<Inner>(read<Inner>(json));
    } else {
      static_assert(isOptional<Nullable> || isMayBeAbsent<Nullable>,
                    "a unique_ptr with its own deleter cannot be decoded");
      return Nullable{read<Inner>(json)};
    }
  }

  template <class Record>
  static Record readRecord(const boost::json::value& json) {
    static_assert(std::default_initializable<Record>,
                  "a described record is decoded into a default-constructed value");
    using Layout = RecordLayout<Record>;
    const boost::json::object* object = json.if_object();
    if (object == nullptr) raiseTypeMismatch("an object", json);
    const DecodingLevel level;
    Record record{};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (readMember<Record, Layout::declarationOrder[I]>(*object, record), ...);
    }(std::make_index_sequence<Layout::codedCount>{});
    return record;
  }

  template <class Record, std::size_t Member>
  static void readMember(const boost::json::object& object, Record& record) {
    using Layout = RecordLayout<Record>;
    using Descriptor = boost::mp11::mp_at_c<typename Layout::Members, Member>;
    auto& member = record.*Descriptor::pointer;
    using Value = std::remove_cvref_t<decltype(member)>;
    atKey<DecodingFailure>(Layout::keys[Member], [&] {
      const boost::json::value* found = object.if_contains(Layout::keys[Member]);
      if constexpr (isNullable<Value>) {
        member = found == nullptr ? Value{} : read<Value>(*found);
      } else {
        if (found == nullptr) raiseDecodingFailure(DecoderErrc::keyNotFound, "key not found");
        if (found->is_null() && !HasOwnDecoding<Value> && valueKind<Value> != ValueKind::null) {
          raiseDecodingFailure(DecoderErrc::valueNotFound,
                               "null for a member that is not optional");
        }
        member = read<Value>(*found);
      }
    });
  }

  template <class Sequence>
  static Sequence readSequence(const boost::json::value& json) {
    using Element = std::ranges::range_value_t<Sequence>;
    const boost::json::array* array = json.if_array();
    if (array == nullptr) raiseTypeMismatch("an array", json);
    const DecodingLevel level;
    Sequence sequence{};
    std::size_t index = 0;
    if constexpr (isStdArray<Sequence>) {
      if (array->size() != sequence.size()) {
        raiseDecodingFailure(DecoderErrc::dataCorrupted,
                             "expected " + std::to_string(sequence.size()) + " elements, found " +
                                 std::to_string(array->size()));
      }
    } else if constexpr (requires { sequence.reserve(index); }) {
      sequence.reserve(array->size());
    }
    for (; index < array->size(); ++index) {
      Element element =
          atIndex<DecodingFailure>(index, [&] { return read<Element>((*array)[index]); });
      if constexpr (isStdArray<Sequence>) {
        sequence[index] = std::move(element);
      } else if constexpr (requires { sequence.push_back(std::move(element)); }) {
        sequence.push_back(std::move(element));
      } else {
        sequence.insert(std::move(element));
      }
    }
    return sequence;
  }

  template <class Map>
  static Map readMap(const boost::json::value& json) {
    const boost::json::object* object = json.if_object();
    if (object == nullptr) raiseTypeMismatch("an object", json);
    const DecodingLevel level;
    Map map{};
    for (const auto& member : *object) {
      atKey<DecodingFailure>(member.key(), [&] {
        map.emplace(std::string(member.key()), read<typename Map::mapped_type>(member.value()));
      });
    }
    return map;
  }
};

}  // namespace detail

}  // namespace ombrix::json

#include "ombrix/json/detail/typed_reading.hpp"

namespace ombrix::json {

template <class T>
[[nodiscard]] T decode(const boost::json::value& json) {
  try {
    return detail::Decoding::read<T>(json);
  } catch (detail::DecodingFailure& failure) {
    throw std::move(failure).toError();
  }
}

template <class T>
[[nodiscard]] T decode(std::string_view text) {
  // The text is read straight into the value; a failure is worded by the tree.
  if constexpr (std::default_initializable<T> && std::movable<T>) {
    T value{};
    if (detail::TextReader::readDocument(text, &value, &detail::readErased<T>)) return value;
  }
  return decode<T>(parse(text));
}

// The value `text` begins with (after whitespace), read straight from the text, and the
// offset just after it, so that a caller can read a sequence of values in one pass. nullopt
// when the text does not begin with JSON that decodes into T: decode the text for the reason.
template <class T>
  requires std::default_initializable<T>
[[nodiscard]] std::optional<std::pair<T, std::size_t>> decodeLeading(std::string_view text) {
  std::optional<std::pair<T, std::size_t>> leading(std::in_place);
  leading->second = detail::TextReader::readLeading(text, &leading->first, &detail::readErased<T>);
  if (leading->second == std::string_view::npos) leading.reset();
  return leading;
}

template <class T>
[[nodiscard]] T decode(const char* text) {
  return decode<T>(std::string_view(text));
}

}  // namespace ombrix::json
