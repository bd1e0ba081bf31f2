#pragma once
// How each type is read from text by the TextReader (part of decode.hpp): a small function per
// type, and per record a table of its members that the reader's own loop goes through.
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/describe/bases.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ombrix/json/decodable.hpp"
#include "ombrix/json/detail/keys_in_json.hpp"
#include "ombrix/json/detail/record_layout.hpp"
#include "ombrix/json/detail/text_reader.hpp"
#include "ombrix/json/detail/value_kind.hpp"
#include "ombrix/json/tagged_variant.hpp"

namespace ombrix::json::detail {

template <class T>
void readInto(TextReader& reader, T& target);

template <class T>
void readErased(TextReader& reader, void* target) {
  readInto(reader, *static_cast<T*>(target));
}

// Converts to a value of any type: an initializer for a field of any type.
struct AnyInitializer {
  template <class T>
  operator T() const;  // never called: only asked whether an initialization would compile
};

// The type of the member of T that Descriptor describes.
template <class T, class Descriptor>
using DescribedValue = std::remove_cvref_t<decltype(std::declval<T&>().*Descriptor::pointer)>;

// Whether reading a T writes all of it: every described member is coded (so the reader writes
// it, or gives the text to the tree), and T is an aggregate without bases whose fields are
// exactly those members: it takes their values as initializers, in order, and no more (neither
// a value of any type nor {} for a further field). Anything else (bases, constructors, members
// left out of the coding keys or not described) may hold what the reading leaves as it was.
template <class T>
consteval bool isWhollyCoded() {
  using Layout = RecordLayout<T>;
  using Bases = boost::describe::describe_bases<T, boost::describe::mod_any_access>;
  if constexpr (!std::is_aggregate_v<T> || Layout::codedCount != Layout::memberCount ||
                !boost::mp11::mp_empty<Bases>::value) {
    return false;
  } else {
    return []<class... Descriptor>(boost::mp11::mp_list<Descriptor...>) {
      return requires { T{std::declval<const DescribedValue<T, Descriptor>&>()...}; } && !requires {
        T{std::declval<const DescribedValue<T, Descriptor>&>()..., AnyInitializer{}};
      } && !requires {
        T{std::declval<const DescribedValue<T, Descriptor>&>()..., {}};
      };
    }(boost::mp11::mp_rename<typename Layout::Members, boost::mp11::mp_list>{});
  }
}

template <class Record>
struct MemberReadersOf {
  using Layout = RecordLayout<Record>;
  template <std::size_t I>
  using Member = boost::mp11::mp_at_c<typename Layout::Members, Layout::declarationOrder[I]>;
  template <std::size_t I>
  using MemberType = DescribedValue<Record, Member<I>>;

  // Member I read, or made absent, in `record`. A record member starts from a
  // default-constructed record, not from what the enclosing record's defaults made of it
  // (every other value is read into a fresh one); a record that the reading writes wholly needs
  // no fresh start (which would build its whole default subtree at every level of nesting).
  template <std::size_t I>
  static void read(TextReader& reader, void* record) {
    auto& member = static_cast<Record*>(record)->*Member<I>::pointer;
    using Value = MemberType<I>;
    if constexpr (valueKind<Value> == ValueKind::record && !HasOwnDecoding<Value>) {
      if constexpr (!isWhollyCoded<Value>()) member = Value{};
    }
    readInto(reader, member);
  }
  template <std::size_t I>
  static void absent(void* record) {
    static_cast<Record*>(record)->*Member<I>::pointer = MemberType<I>{};
  }
};

// A record read with no member beside its own.
struct NoTag {
  static constexpr std::string_view key{};
};
// The tag member of a tagged variant's alternative (tagged_variant.hpp).
template <class Variant>
struct TagOf {
  static constexpr std::string_view key = variantTagKey<Variant>;
};

// The text of a tag, read and left: the variant's reading has chosen the alternative by it.
inline void readTag(TextReader& reader, void* /*record*/) {
  std::string text;
  reader.readText(text);
}

// Up to 8 bytes of `text` from `at`, little-endian.
constexpr std::uint64_t quotedWord(std::string_view text, std::size_t at) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < 8 && at + i < text.size(); ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(text[at + i])} << (8 * i);
  }
  return word;
}

// A member's key, its quoted form when that needs no escapes, and how it is read.
constexpr MemberReading memberReading(std::string_view key, std::string_view quoted, ReadInto read,
                                      void (*absent)(void*), bool nullIsValue) {
  const std::string_view plain = quoted.size() == key.size() + 2 ? quoted : std::string_view();
  return {key,
          KeyWords(key),
          read,
          absent,
          nullIsValue,
          plain,
          quotedWord(plain, 0),
          quotedWord(plain, plain.size() < 8 ? 0 : plain.size() - 8)};
}

// The reading of a record whose keys the JSON spells by `Strategy` (KeysInJSON), with the
// member `Tag` names last when it names one; the members' functions are the same for every
// strategy.
template <class Record, KeyStrategy Strategy, class Tag = NoTag>
struct RecordReadingOf {
  using Readers = MemberReadersOf<Record>;
  using Layout = RecordLayout<Record>;
  using Keys = KeysInJSON<Record, Strategy>;
  static constexpr std::size_t tagCount = Tag::key.empty() ? 0 : 1;
  static constexpr auto quotedTag = quoted<quotedLength(Tag::key)>(Tag::key);

  template <std::size_t I>
  static constexpr MemberReading member() {
    using Value = typename Readers::template MemberType<I>;
    constexpr std::size_t index = Layout::declarationOrder[I];
    return memberReading(Keys::keys[index], Keys::template quotedKey<index>.view(),
                         &Readers::template read<I>,
                         isNullable<Value> ? &Readers::template absent<I> : nullptr,
                         isNullable<Value> || HasOwnDecoding<Value> || nullIsAValue<Value>);
  }

  static constexpr auto members = []<std::size_t... I>(std::index_sequence<I...>) {
    if constexpr (tagCount == 0) {
      return std::array<MemberReading, sizeof...(I)>{member<I>()...};
    } else {
      return std::array<MemberReading, sizeof...(I) + 1>{
          member<I>()..., memberReading(Tag::key, quotedTag.view(), &readTag, nullptr, false)};
    }
  }(std::make_index_sequence<Layout::codedCount>{});

  static constexpr auto keySlots = [] {
    std::array<std::string_view, members.size()> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = members[i].key;
    return findKeySlots(keys);
  }();
  static constexpr auto slots = [] {
    std::array<std::uint16_t, keySlots.size> result{};
    for (std::size_t i = 0; i < result.size(); ++i) result[i] = keySlots.slots[i];
    return result;
  }();

  static constexpr RecordReading reading{members, slots, keySlots.seed};
};

template <class Record, class Tag = NoTag>
inline constexpr std::array<const RecordReading*, 3> recordReadings = {
    &RecordReadingOf<Record, KeyStrategy::useCodingKeys, Tag>::reading,
    &RecordReadingOf<Record, KeyStrategy::snakeCase, Tag>::reading,
    &RecordReadingOf<Record, KeyStrategy::camelCase, Tag>::reading};

// The record of `Variant`'s alternative that the object's tag names, read (the alternatives'
// tables know the tag as a member of theirs).
template <class Variant>
void readTaggedVariant(TextReader& reader, Variant& target) {
  const std::string_view caseName = reader.peekMemberText(variantTagKey<Variant>);
  const auto strategy = static_cast<std::size_t>(reader.options().keys);
  const bool known = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (
        (caseName == std::variant_alternative_t<I, Variant>::caseName &&
         (reader.readRecord(
              &target.template emplace<I>(),
              *recordReadings<std::variant_alternative_t<I, Variant>, TagOf<Variant>>[strategy]),
          true)) ||
        ...);
  }(std::make_index_sequence<std::variant_size_v<Variant>>{});
  if (!known) TextReader::giveUp();  // the tree words it
}

// Whether T is a map or sequence of values that cannot be default-constructed: a value is read
// into a default-constructed one, so the tree reads those.
template <class T>
consteval bool holdsValuesWithoutDefault() {
  if constexpr (valueKind<T> == ValueKind::map) {
    return !std::default_initializable<typename T::mapped_type>;
  } else if constexpr (valueKind<T> == ValueKind::sequence) {
    return !std::default_initializable<std::ranges::range_value_t<T>>;
  } else {
    return false;
  }
}

template <class>
inline constexpr bool isVector = false;
template <class T>
inline constexpr bool isVector<std::vector<T>> = !std::same_as<T, bool>;  // no proxies

// How many elements the last vector of each element type that a thread read had.
template <class Element>
inline thread_local std::size_t lastVectorSize = 0;

// A vector is reserved for as many elements as the last one of its element type that this
// thread read (the documents of one endpoint are alike), and its elements read in their places:
// in the steady state one allocation, of the right size, and no element moved. One left with
// more than an eighth of its room unused is fitted, so that a long vector read before leaves no
// waste in the short ones after.
template <class Element>
void readVector(TextReader& reader, std::vector<Element>& target) {
  std::size_t& hint = lastVectorSize<Element>;
  target.clear();
  target.reserve(hint);
  while (reader.nextElement()) readInto(reader, target.emplace_back());
  hint = target.size();
  if (target.capacity() - target.size() > target.size() / 8) target.shrink_to_fit();
}

// Whether map key `a` sorts before `b`: std::less by its own short loop (map keys are short; a
// call of memcmp costs more than comparing them).
template <class Compare, class Key>
bool sortsBefore(const Compare& compare, const Key& a, const Key& b) {
  if constexpr (std::same_as<Key, std::string> && (std::same_as<Compare, std::less<std::string>> ||
                                                   std::same_as<Compare, std::less<>>)) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
  } else {
    return compare(a, b);
  }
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
  } else if constexpr (kind == ValueKind::anyJSON) {
    target = reader.readTree();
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
  } else if constexpr (holdsValuesWithoutDefault<T>()) {
    TextReader::giveUp();
  } else if constexpr (kind == ValueKind::map) {
    target.clear();
    reader.beginObject();
    std::string_view key;
    while (reader.nextKey(key)) {
      auto ownKey = mapKeyOf<typename T::key_type>(key);
      typename T::iterator at;
      bool inserted = false;
      if constexpr (requires { target.key_comp(); }) {
        // Keys mostly come in order (the encoder sorts them): a key after the last one is put
        // at the end with one comparison (a hint alone costs the map three or four).
        if (target.empty() ||
            sortsBefore(target.key_comp(), std::prev(target.end())->first, ownKey)) {
          at = target.emplace_hint(target.end(), std::piecewise_construct,
                                   std::forward_as_tuple(std::move(ownKey)), std::tuple<>());
          inserted = true;
        }
      }
      if (!inserted) {
        std::tie(at, inserted) = target.try_emplace(std::move(ownKey));
        if (!inserted) TextReader::giveUp();  // a duplicate key: the tree decides
      }
      readInto(reader, at->second);
    }
  } else if constexpr (kind == ValueKind::sequence) {
    using Element = std::ranges::range_value_t<T>;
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
  } else if constexpr (kind == ValueKind::taggedVariant) {
    readTaggedVariant(reader, target);
  } else if constexpr (kind == ValueKind::record) {
    reader.readRecord(&target, *recordReadings<T>[static_cast<std::size_t>(reader.options().keys)]);
  } else {
    static_assert(alwaysFalse<T>, "ombrix::json cannot decode this type");
  }
}

}  // namespace ombrix::json::detail
