#pragma once
// How each type is read from text by the TextReader (part of decode.hpp): a small function per
// type, and per record a table of its members that the reader's own loop goes through.
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ombrix/json/decodable.hpp"
#include "ombrix/json/detail/record_layout.hpp"
#include "ombrix/json/detail/text_reader.hpp"
#include "ombrix/json/detail/value_kind.hpp"

namespace ombrix::json::detail {

template <class T>
void readInto(TextReader& reader, T& target);

template <class T>
void readErased(TextReader& reader, void* target) {
  readInto(reader, *static_cast<T*>(target));
}

template <class Record>
struct RecordReadingOf {
  using Layout = RecordLayout<Record>;
  template <std::size_t I>
  using Member = boost::mp11::mp_at_c<typename Layout::Members, Layout::declarationOrder[I]>;
  template <std::size_t I>
  using MemberType = std::remove_cvref_t<decltype(std::declval<Record&>().*Member<I>::pointer)>;

  // Member I read, or made absent, in `record`. A record member starts from a
  // default-constructed record, not from what the enclosing record's defaults made of it
  // (every other value is read into a fresh one).
  template <std::size_t I>
  static void read(TextReader& reader, void* record) {
    auto& member = static_cast<Record*>(record)->*Member<I>::pointer;
    using Value = MemberType<I>;
    if constexpr (valueKind<Value> == ValueKind::record && !HasOwnDecoding<Value>) member = Value{};
    readInto(reader, member);
  }
  template <std::size_t I>
  static void absent(void* record) {
    static_cast<Record*>(record)->*Member<I>::pointer = MemberType<I>{};
  }

  template <std::size_t I>
  static constexpr std::string_view plainQuoted = [] {
    constexpr std::size_t index = Layout::declarationOrder[I];
    constexpr std::string_view quoted = Layout::template quotedKey<index>.view();
    return quoted.size() == Layout::keys[index].size() + 2 ? quoted : std::string_view();
  }();
  // Up to 8 bytes of `text` from `at`, little-endian.
  static constexpr std::uint64_t quotedWord(std::string_view text, std::size_t at) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8 && at + i < text.size(); ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(text[at + i])} << (8 * i);
    }
    return word;
  }

  template <std::size_t I>
  static constexpr MemberReading member() {
    using Value = MemberType<I>;
    constexpr std::string_view key = Layout::keys[Layout::declarationOrder[I]];
    return {key,
            KeyWords(key),
            &read<I>,
            isNullable<Value> ? &absent<I> : nullptr,
            isNullable<Value> || HasOwnDecoding<Value> || valueKind<Value> == ValueKind::null,
            plainQuoted<I>,
            quotedWord(plainQuoted<I>, 0),
            quotedWord(plainQuoted<I>, plainQuoted<I>.size() < 8 ? 0 : plainQuoted<I>.size() - 8)};
  }

  static constexpr auto members = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<MemberReading, sizeof...(I)>{member<I>()...};
  }(std::make_index_sequence<Layout::codedCount>{});

  static constexpr auto keySlots = [] {
    std::array<std::string_view, Layout::codedCount> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i)
      keys[i] = Layout::keys[Layout::declarationOrder[i]];
    return findKeySlots(keys);
  }();
  static constexpr auto slots = [] {
    std::array<std::uint16_t, keySlots.size> result{};
    for (std::size_t i = 0; i < result.size(); ++i) result[i] = keySlots.slots[i];
    return result;
  }();

  static constexpr RecordReading reading{members, slots, keySlots.seed};
};

// A value is read into a default-constructed one; the tree is read for a type that has none.
template <class T>
void requireDefaultConstructible() {
  if constexpr (!std::default_initializable<T>) TextReader::giveUp();
}

template <class>
inline constexpr bool isVector = false;
template <class T>
inline constexpr bool isVector<std::vector<T>> = !std::same_as<T, bool>;  // no proxies

// A vector's first elements are read into a buffer on the stack, so that a short one (most
// are) is allocated once, at its size, instead of growing.
template <class Element>
void readVector(TextReader& reader, std::vector<Element>& target) {
  constexpr std::size_t buffered = std::clamp<std::size_t>(1024 / sizeof(Element), 1, 16);
  struct Buffer {
    union {
      Element elements[buffered];
    };
    std::size_t count = 0;
    Buffer() noexcept {}
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { std::destroy_n(elements, count); }
  } buffer;
  target.clear();
  bool more = false;
  while ((more = reader.nextElement()) && buffer.count < buffered) {
    Element& element = *::new (static_cast<void*>(&buffer.elements[buffer.count])) Element();
    ++buffer.count;  // destroyed with the buffer, also when its reading fails
    readInto(reader, element);
  }
  target.reserve(more ? 4 * buffered : buffer.count);
  target.insert(target.end(), std::make_move_iterator(buffer.elements),
                std::make_move_iterator(buffer.elements + buffer.count));
  if (!more) return;
  do {
    readInto(reader, target.emplace_back());
  } while (reader.nextElement());
}

template <class T>
void readInto(TextReader& reader, T& target) {
  constexpr ValueKind kind = valueKind<T>;
  if constexpr (HasOwnDecoding<T>) {
    target = decodeJSON(DecodeTag<T>{}, reader.readTree());
  } else if constexpr (kind == ValueKind::null) {
    reader.readNull();
  } else if constexpr (kind == ValueKind::boolean) {
    target = reader.readBool();
  } else if constexpr (kind == ValueKind::integer) {
    if constexpr (std::is_signed_v<T>) {
      target = static_cast<T>(
          reader.readSigned(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    } else {
      target = static_cast<T>(reader.readUnsigned(std::numeric_limits<T>::max()));
    }
  } else if constexpr (std::same_as<T, double>) {
    target = reader.readDouble();
  } else if constexpr (std::same_as<T, float>) {
    target = reader.readFloat();
  } else if constexpr (std::same_as<T, std::string>) {
    reader.readText(target);
  } else if constexpr (kind == ValueKind::date) {
    target = reader.readDate();
  } else if constexpr (kind == ValueKind::data) {
    reader.readData(target);
  } else if constexpr (kind == ValueKind::uuid) {
    target = reader.readUUID();
  } else if constexpr (kind == ValueKind::nullable) {
    using Inner = std::remove_cvref_t<decltype(*target)>;
    if (reader.takeNull()) {
      target = T{};
    } else if constexpr (!std::default_initializable<Inner>) {
      TextReader::giveUp();
    } else if constexpr (isOptional<T> || isMayBeAbsent<T>) {
      readInto(reader, target.emplace());
    } else if constexpr (std::same_as<T, std::shared_ptr<Inner>>) {
      auto value = std::make_shared<Inner>();
      readInto(reader, *value);
      target = std::move(value);
    } else {
      static_assert(std::same_as<T, std::unique_ptr<Inner>>,
                    "a unique_ptr with its own deleter cannot be decoded");
      auto value = std::make_unique<Inner>();
      readInto(reader, *value);
      target = std::move(value);
    }
  } else if constexpr (kind == ValueKind::map) {
    static_assert(std::same_as<typename T::key_type, std::string>,
                  "ombrix::json decodes map keys into std::string");
    requireDefaultConstructible<typename T::mapped_type>();
    target.clear();
    reader.beginObject();
    std::string_view key;
    while (reader.nextKey(key)) {
      // Keys mostly come in order (the encoder sorts them): the end is tried first.
      const std::size_t size = target.size();
      const auto at = target.try_emplace(target.end(), std::string(key));
      if (target.size() == size) TextReader::giveUp();  // a duplicate key: the tree decides
      readInto(reader, at->second);
    }
  } else if constexpr (kind == ValueKind::sequence) {
    using Element = std::ranges::range_value_t<T>;
    requireDefaultConstructible<Element>();
    reader.beginArray();
    if constexpr (
        requires {
          target.size();
          target[0];
        } && !requires { target.clear(); }) {
      std::size_t count = 0;  // std::array
      for (; reader.nextElement(); ++count) {
        if (count == target.size()) TextReader::giveUp();
        readInto(reader, target[count]);
      }
      if (count != target.size()) TextReader::giveUp();
    } else if constexpr (isVector<T>) {
      readVector(reader, target);
    } else if constexpr (requires { target.emplace_back(); } && !std::same_as<Element, bool>) {
      target.clear();
      while (reader.nextElement()) readInto(reader, target.emplace_back());
    } else {
      target.clear();
      while (reader.nextElement()) {
        Element element{};
        readInto(reader, element);
        if constexpr (requires { target.push_back(std::move(element)); }) {
          target.push_back(std::move(element));
        } else {
          target.insert(std::move(element));
        }
      }
    }
  } else if constexpr (kind == ValueKind::record) {
    reader.readRecord(&target, RecordReadingOf<T>::reading);
  } else {
    static_assert(alwaysFalse<T>, "ombrix::json cannot decode this type");
  }
}

}  // namespace ombrix::json::detail
