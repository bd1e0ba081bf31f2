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
#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ombrix/json/decodable.hpp"
#include "ombrix/json/decoding_options.hpp"
#include "ombrix/json/detail/coding_steps.hpp"
#include "ombrix/json/detail/decoding_failure.hpp"
#include "ombrix/json/detail/keys_in_json.hpp"
#include "ombrix/json/detail/record_layout.hpp"
#include "ombrix/json/detail/value_kind.hpp"
#include "ombrix/json/encoding_depth.hpp"
#include "ombrix/json/parse.hpp"
#include "ombrix/json/tagged_variant.hpp"

namespace ombrix::json {

namespace detail {

// A std::array cannot grow, so readSequence checks its length up front and assigns by index
// instead of appending.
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

// The options of the decode call this thread runs, for the tree's reading (the text reader
// holds its own).
inline DecodingOptions& currentDecodingOptions() noexcept {
  thread_local DecodingOptions options;
  return options;
}

class DecodingOptionsScope {
 public:
  explicit DecodingOptionsScope(const DecodingOptions& options) noexcept
      : outer_(std::exchange(currentDecodingOptions(), options)) {}
  DecodingOptionsScope(const DecodingOptionsScope&) = delete;
  DecodingOptionsScope& operator=(const DecodingOptionsScope&) = delete;
  ~DecodingOptionsScope() { currentDecodingOptions() = outer_; }

 private:
  DecodingOptions outer_;
};

// Whether JSON null is a value of T (else it is a missing value, or absent in a nullable).
template <class T>
inline constexpr bool nullIsAValue =
    valueKind<T> == ValueKind::null || valueKind<T> == ValueKind::anyJSON;

// A map key read from its JSON text: text as it stands, an integer from its decimal text.
template <class Key>
Key mapKeyOf(std::string_view text) {
  if constexpr (IntegerKey<Key>) {
    Key key{};
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), key);
    if (status != std::errc{} || end != text.data() + text.size() || text.empty()) {
      raiseDecodingFailure(DecoderErrc::dataCorrupted,
                           "\"" + std::string(text) + "\" is not a key of this map's integer type");
    }
    return key;
  } else {
    static_assert(std::same_as<Key, std::string>,
                  "ombrix::json decodes map keys into std::string or an integer type");
    return Key(text);
  }
}

// Per member, the key the JSON spells by `strategy` ("" for a member that is not coded).
template <class Record>
std::span<const std::string_view> keysInJSON(KeyStrategy strategy) {
  return withKeysInJSON<Record>(
      strategy, []<class Keys>() { return std::span<const std::string_view>(Keys::keys); });
}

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
      return readDate(json, currentDecodingOptions().dates);
    } else if constexpr (kind == ValueKind::data) {
      return readData(json);
    } else if constexpr (kind == ValueKind::uuid) {
      return readUUID(json);
    } else if constexpr (kind == ValueKind::anyJSON) {
      return json;
    } else if constexpr (kind == ValueKind::nullable) {
      if (json.is_null()) return T{};
      return readPresent<T>(json);
    } else if constexpr (kind == ValueKind::map) {
      return readMap<T>(json);
    } else if constexpr (kind == ValueKind::sequence) {
      return readSequence<T>(json);
    } else if constexpr (kind == ValueKind::record) {
      return readRecord<T>(json);
    } else if constexpr (kind == ValueKind::taggedVariant) {
      return readTaggedVariant<T>(json);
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

  // `tag`: the key of a tagged variant's tag, a member of the object beside the record's own.
  template <class Record>
  static Record readRecord(const boost::json::value& json, std::string_view tag = {}) {
    static_assert(std::default_initializable<Record>,
                  "a described record is decoded into a default-constructed value");
    using Layout = RecordLayout<Record>;
    const boost::json::object* object = json.if_object();
    if (object == nullptr) raiseTypeMismatch("an object", json);
    const DecodingLevel level;
    if (currentDecodingOptions().strict) rejectUnknownKeys<Record>(*object, tag);
    Record record{};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (readMember<Record, Layout::declarationOrder[I]>(*object, record), ...);
    }(std::make_index_sequence<Layout::codedCount>{});
    return record;
  }

  template <class Variant>
  static Variant readTaggedVariant(const boost::json::value& json) {
    constexpr std::string_view tag = variantTagKey<Variant>;
    const boost::json::object* object = json.if_object();
    if (object == nullptr) raiseTypeMismatch("an object", json);
    const std::string caseName = atKey<DecodingFailure>(tag, [&] {
      const boost::json::value* found = object->if_contains(tag);
      if (found == nullptr) raiseDecodingFailure(DecoderErrc::keyNotFound, "key not found");
      if (found->is_null()) {
        raiseDecodingFailure(DecoderErrc::valueNotFound, "null for a member that is not optional");
      }
      return readText(*found);
    });
    Variant variant;
    const bool known = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return ((caseName == std::variant_alternative_t<I, Variant>::caseName &&
               (variant.template emplace<I>(
                    readRecord<std::variant_alternative_t<I, Variant>>(json, tag)),
                true)) ||
              ...);
    }(std::make_index_sequence<std::variant_size_v<Variant>>{});
    if (!known) {
      atKey<DecodingFailure>(tag, [&] {
        raiseDecodingFailure(DecoderErrc::dataCorrupted,
                             "\"" + caseName + "\" names none of the variant's alternatives");
      });
    }
    return variant;
  }

  template <class Record>
  static void rejectUnknownKeys(const boost::json::object& object, std::string_view tag) {
    const auto keys = keysInJSON<Record>(currentDecodingOptions().keys);
    for (const auto& member : object) {
      const std::string_view key = member.key();
      if (key == tag && !tag.empty()) continue;
      if (key.empty() || std::ranges::find(keys, key) == keys.end()) {
        atKey<DecodingFailure>(
            key, [] { raiseDecodingFailure(DecoderErrc::dataCorrupted, "unknown key"); });
      }
    }
  }

  template <class Record, std::size_t Member>
  static void readMember(const boost::json::object& object, Record& record) {
    using Layout = RecordLayout<Record>;
    using Descriptor = boost::mp11::mp_at_c<typename Layout::Members, Member>;
    auto& member = record.*Descriptor::pointer;
    using Value = std::remove_cvref_t<decltype(member)>;
    const std::string_view key = keysInJSON<Record>(currentDecodingOptions().keys)[Member];
    atKey<DecodingFailure>(key, [&] {
      const boost::json::value* found = object.if_contains(key);
      if constexpr (isNullable<Value>) {
        member = found == nullptr ? Value{} : read<Value>(*found);
      } else {
        if (found == nullptr) raiseDecodingFailure(DecoderErrc::keyNotFound, "key not found");
        if (found->is_null() && !HasOwnDecoding<Value> && !nullIsAValue<Value>) {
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
        map.emplace(mapKeyOf<typename Map::key_type>(member.key()),
                    read<typename Map::mapped_type>(member.value()));
      });
    }
    return map;
  }
};

}  // namespace detail

}  // namespace ombrix::json

#include "ombrix/json/detail/typed_reading.hpp"

namespace ombrix::json {

// A tree holds one value per key: strict decoding of a tree rejects unknown members only.
template <class T>
[[nodiscard]] T decode(const boost::json::value& json, const DecodingOptions& options = {}) {
  const detail::DecodingOptionsScope scope(options);
  try {
    return detail::Decoding::read<T>(json);
  } catch (detail::DecodingFailure& failure) {
    throw std::move(failure).toError();
  }
}

template <class T>
[[nodiscard]] T decode(std::string_view text, const DecodingOptions& options = {}) {
  // The text is read straight into the value; a failure is worded by the tree.
  if constexpr (std::default_initializable<T> && std::movable<T>) {
    T value{};
    if (detail::TextReader::readDocument(text, &value, &detail::readErased<T>, options)) {
      return value;
    }
  }
  const boost::json::value tree = parse(text);
  if (options.strict) {
    try {
      detail::TextReader::rejectDuplicateKeys(text);
    } catch (detail::DecodingFailure& failure) {
      throw std::move(failure).toError();
    }
  }
  return decode<T>(tree, options);
}

// The value `text` begins with (after whitespace), read straight from the text, and the
// offset just after it, so that a caller can read a sequence of values in one pass. nullopt
// when the text does not begin with JSON that decodes into T: decode the text for the reason.
template <class T>
  requires std::default_initializable<T>
[[nodiscard]] std::optional<std::pair<T, std::size_t>> decodeLeading(std::string_view text);

// The same read into `target`, a default-constructed T (for instance the new last element of a
// container, so that the value is never moved): the offset just after the value, or nullopt,
// and then `target` holds part of the value.
template <class T>
  requires std::default_initializable<T>
[[nodiscard]] std::optional<std::size_t> decodeLeading(std::string_view text, T& target) {
  const std::size_t end = detail::TextReader::readLeading(text, &target, &detail::readErased<T>);
  if (end == std::string_view::npos) return std::nullopt;
  return end;
}

template <class T>
  requires std::default_initializable<T>
std::optional<std::pair<T, std::size_t>> decodeLeading(std::string_view text) {
  std::optional<std::pair<T, std::size_t>> leading(std::in_place);
  const std::optional<std::size_t> end = decodeLeading(text, leading->first);
  if (!end) return std::nullopt;
  leading->second = *end;
  return leading;
}

template <class T>
[[nodiscard]] T decode(const char* text, const DecodingOptions& options = {}) {
  return decode<T>(std::string_view(text), options);
}

}  // namespace ombrix::json
