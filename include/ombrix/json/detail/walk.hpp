#pragma once
// The one walk over an encodable value: the dispatch over the kinds of value, the members of
// records, the depth limit and the coding path. Sinks (value_sink.hpp) receive what it finds.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include <boost/json/kind.hpp>

#include "ombrix/detail/utf8.hpp"
#include "ombrix/json/detail/coding_steps.hpp"
#include "ombrix/json/detail/encoding_buffers.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/keys_in_json.hpp"
#include "ombrix/json/detail/record_layout.hpp"
#include "ombrix/json/detail/value_kind.hpp"
#include "ombrix/json/encodable.hpp"
#include "ombrix/json/encoding_depth.hpp"
#include "ombrix/json/value_sink.hpp"

namespace ombrix::json::detail {

[[noreturn]] inline void raiseTooDeep() {
  raiseEncodingFailure(EncoderErrc::invalidValue,
                       "nesting is deeper than " + std::to_string(maxEncodingDepth) + " levels");
}

// One more level of nesting at `depth`, or the encoding fails.
inline void enterLevel(std::size_t& depth) {
  if (++depth > maxEncodingDepth) [[unlikely]]
    raiseTooDeep();
}

template <class Sink>
inline constexpr bool sinkValidatesText = requires { requires Sink::validatesText; };

// How a sink spells records' coding keys (the text writer of one json::encode call may spell
// them by a KeyStrategy): the walk orders members by those keys.
template <class Sink>
consteval KeyStrategy keyStrategyOf() {
  if constexpr (requires { Sink::keyStrategy; }) {
    return Sink::keyStrategy;
  } else {
    return KeyStrategy::useCodingKeys;
  }
}

// A framed sink (static constexpr bool framed = true) is written through a frame of its own
// in each record, sequence and map: a local copy, sink.frame(), that takes the sink's state
// from where it is kept and gives it back when it ends, so that the compiler can keep that
// state in registers while the frame writes (a sink reached through a reference is read again
// after every byte it stores). The walk keeps the state given back whenever it goes deeper
// (sink.suspended(step)), and the sink handed to it stands only for where the state is kept.
template <class Sink>
inline constexpr bool isFramedSink = requires { requires Sink::framed; };

// The tag of a sink's calls for a map whose keys come in byte order (ByteOrderedMap).
inline constexpr struct KeysInByteOrder {
} keysInByteOrder;

// A map key as its JSON text: text as it stands, an integer in decimal.
template <class Key>
class MapKeyText {
 public:
  explicit MapKeyText(const Key& key) noexcept {
    if constexpr (IntegerKey<Key>) {
      text_ = {digits_, static_cast<std::size_t>(
                            std::to_chars(digits_, std::end(digits_), key).ptr - digits_)};
    } else {
      text_ = key;
    }
  }
  [[nodiscard]] std::string_view view() const noexcept { return text_; }

 private:
  std::string_view text_;
  char digits_[IntegerKey<Key> ? 24 : 1];
};

inline void checkText(std::string_view text) {
  if (const std::size_t offset = ombrix::detail::firstInvalidUTF8(text);
      offset != std::string_view::npos) {
    raiseInvalidText(offset);
  }
}

// A value with no values inside it (an optional one included).
template <class T>
consteval bool isScalarValue() {
  constexpr ValueKind kind = valueKind<T>;
  if constexpr (HasOwnEncoding<T>) {
    return false;
  } else if constexpr (kind == ValueKind::nullable) {
    return isScalarValue<std::remove_cvref_t<decltype(*std::declval<const T&>())>>();
  } else {
    return kind != ValueKind::record && kind != ValueKind::sequence && kind != ValueKind::map &&
           kind != ValueKind::anyJSON && kind != ValueKind::taggedVariant &&
           kind != ValueKind::unsupported;
  }
}

// A record or sequence of scalar values only: its walk is short and cannot recurse, so it is
// walked where it stands rather than through a function of its own.
template <class T>
consteval bool isLeafContainer() {
  if constexpr (HasOwnEncoding<T>) {
    return false;
  } else if constexpr (valueKind<T> == ValueKind::sequence) {
    return isScalarValue<std::ranges::range_value_t<const T>>();
  } else if constexpr (valueKind<T> == ValueKind::record) {
    using Layout = RecordLayout<T>;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (isScalarValue<typename CodedMember<T, Layout::declarationOrder[I]>::Value>() && ...);
    }(std::make_index_sequence<Layout::codedCount>{});
  } else {
    return false;
  }
}

// The compact text of a value with its own encoding, nested `depth` levels deep, in `buffers`
// (defined with the text writer, text_writer.hpp).
template <class T>
void encodeOwnCompact(EncodingBuffers& buffers, const T& value, std::size_t depth);

template <class Sink>
class Walk {
 public:
  // `depth` counts the objects and arrays open around the value; it outlives the walk.
  Walk(Sink& sink, std::size_t& depth) noexcept : sink_(sink), depth_(depth) {}

  template <class T>
  inline void value(const T& value) {
    if constexpr (isFramedSink<Sink>) {
      sink_.suspended([&]() { visit(value); });
    } else {
      visit(value);
    }
  }

 private:
  template <class T>
  inline void visit(const T& value) {
    constexpr ValueKind kind = valueKind<T>;
    if constexpr (HasOwnEncoding<T>) {
      own(value);
    } else if constexpr (kind == ValueKind::record) {
      if constexpr (isLeafContainer<T>()) {
        recordHere(value);
      } else {
        record(value);
      }
    } else if constexpr (kind == ValueKind::sequence) {
      if constexpr (isLeafContainer<T>()) {
        sequenceHere(value);
      } else {
        sequence(value);
      }
    } else if constexpr (kind == ValueKind::map) {
      map(value);
    } else if constexpr (kind == ValueKind::anyJSON) {
      anyJSON(value);
    } else if constexpr (kind == ValueKind::taggedVariant) {
      taggedVariant(value);
    } else if constexpr (kind == ValueKind::nullable) {
      if (value) {
        visit(*value);
      } else {
        frame().null();
      }
    } else {
      scalar(frame(), value);
    }
  }

  template <class Frame, class T>
  inline void scalar(Frame&& sink, const T& value) {
    constexpr ValueKind kind = valueKind<T>;
    if constexpr (kind == ValueKind::null) {
      sink.null();
    } else if constexpr (kind == ValueKind::boolean) {
      sink.boolean(value);
    } else if constexpr (kind == ValueKind::integer) {
      if constexpr (std::is_signed_v<T>) {
        sink.integer(static_cast<std::int64_t>(value));
      } else if constexpr (sizeof(T) < sizeof(std::uint64_t)) {
        sink.integer(static_cast<std::int64_t>(value));
      } else if (value <= static_cast<std::uint64_t>(INT64_MAX)) {
        sink.integer(static_cast<std::int64_t>(value));
      } else {
        sink.integer(static_cast<std::uint64_t>(value));
      }
    } else if constexpr (kind == ValueKind::floating) {
      checkScalar(value);
      sink.number(value);
    } else if constexpr (kind == ValueKind::text) {
      checkScalar(value);
      sink.text(std::string_view(value));
    } else if constexpr (kind == ValueKind::date) {
      sink.date(value);
    } else if constexpr (kind == ValueKind::data) {
      sink.data(value);
    } else if constexpr (kind == ValueKind::uuid) {
      sink.uuid(value);
    } else {
      static_assert(!MapType<T>,
                    "ombrix: give this map text keys (std::string) or integer keys, or its own "
                    "encoding through a friend encodeJSON(ombrix::json::Encoder&, const T&): a map "
                    "is written as a JSON object");
      static_assert(MapType<T> || ombrix::detail::CharacterType<T>,
                    "ombrix: describe this type with BOOST_DESCRIBE_STRUCT, or give it a friend "
                    "encodeJSON(ombrix::json::Encoder&, const T&): the encoder cannot write it");
      static_assert(!ombrix::detail::CharacterType<T>,
                    "ombrix: hold this number in an integer type other than a character type "
                    "(std::int8_t or int, not char), or the text in std::string");
    }
  }

  // The sink this step of the walk writes through: a frame of a framed sink, else the sink.
  decltype(auto) frame() {
    if constexpr (isFramedSink<Sink>) {
      return sink_.frame();
    } else {
      return (sink_);
    }
  }

  // Walks deeper with `sink`'s state given back for the deeper steps' frames.
  template <class Frame, class Step>
  static void descend(Frame& sink, Step&& step) {
    if constexpr (isFramedSink<Sink>) {
      sink.suspended(std::forward<Step>(step));
    } else {
      std::forward<Step>(step)();
    }
  }

  template <class T>
  void own(const T& value) {
    auto&& sink = frame();
    if constexpr (requires { sink_.writeOwn(value, depth_); }) {
      sink.writeOwn(value, depth_);  // the text writer lets the type write into its own text
    } else {
      BuffersLease lease;
      encodeOwnCompact(lease.buffers(), value, depth_);
      sink.json(lease.buffers().output.view());
    }
  }

  template <class Record>
  void record(const Record& record) {
    recordHere(record);
  }
  template <class Record>
  inline void recordHere(const Record& record) {
    using Layout = RecordLayout<Record>;
    static_assert(Layout::keysAreDistinct,
                  "ombrix: give two members of this record different key texts: they are coded "
                  "under one key");
    static_assert(Layout::keysAreUTF8,
                  "ombrix: give this record's coding keys valid UTF-8 texts: one of them is not");
    using Keys = KeysInJSON<Record, keyStrategyOf<Sink>()>;
    static_assert(Keys::keysAreDistinct,
                  "ombrix: give two members of this record keys that stay different under the "
                  "call's key strategy: they are coded under one key");
    constexpr const auto& order =
        Sink::memberOrder == MemberOrder::sorted ? Keys::sortedOrder : Layout::declarationOrder;
    enterLevel(depth_);
    auto&& sink = frame();
    sink.template beginRecord<Record>();
    bool empty = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (member<CodedMember<Record, order[I]>>(sink, record, empty), ...);
    }(std::make_index_sequence<Layout::codedCount>{});
    sink.template endRecord<Record>(empty);
    --depth_;
  }

  template <class Member, class Frame, class Record>
  inline void member(Frame& sink, const Record& record, bool& empty) {
    const auto& value = record.*Member::Descriptor::pointer;
    if constexpr (isNullable<typename Member::Value>) {
      if (!value) return;
    }
    atKey<EncodingFailure>(Member::key, [&]() {
      const auto& present = [&]() -> decltype(auto) {
        if constexpr (isNullable<typename Member::Value>) {
          return *value;
        } else {
          return value;
        }
      }();
      using Present = std::remove_cvref_t<decltype(present)>;
      if constexpr (!HasOwnEncoding<Present> &&
                    requires { sink.template scalarMember<Member>(empty, present); }) {
        // The text writer's member and scalar value in one.
        checkScalar(present);
        sink.template scalarMember<Member>(empty, present);
      } else {
        sink.template member<Member>(empty);
        descend(sink, [&]() { visit(present); });
      }
      empty = false;
    });
  }

  // What the walk checks of a scalar before a sink sees it: non-finite numbers are the one
  // floating-point value JSON has no text for; text must be UTF-8.
  template <class T>
  static void checkScalar(const T& value) {
    if constexpr (valueKind<T> == ValueKind::floating) {
      if (!std::isfinite(value)) raiseNonFiniteNumber(value);
    } else if constexpr (valueKind<T> == ValueKind::text && !sinkValidatesText<Sink>) {
      checkText(value);
    }
  }

  template <class Sequence>
  void sequence(const Sequence& sequence) {
    sequenceHere(sequence);
  }
  template <class Sequence>
  inline void sequenceHere(const Sequence& sequence) {
    // Elements are passed as the range's value type so that proxies (std::vector<bool>) work.
    using Element = std::ranges::range_value_t<const Sequence>;
    enterLevel(depth_);
    auto&& sink = frame();
    if constexpr (std::ranges::sized_range<const Sequence>) {
      sink.beginArray(static_cast<std::size_t>(std::ranges::size(sequence)));
    } else {
      sink.beginArray(unknownSize);
    }
    std::size_t index = 0;
    for (const auto& element : sequence) {
      atIndex<EncodingFailure>(index, [&]() {
        if constexpr (!HasOwnEncoding<Element> &&
                      requires(const Element& e) { sink.scalarElement(index, e); }) {
          // The text writer's separator and scalar element in one.
          checkScalar<Element>(element);
          sink.scalarElement(index, static_cast<const Element&>(element));
        } else {
          sink.element(index);
          descend(sink, [&]() { visit<Element>(element); });
        }
      });
      ++index;
    }
    sink.endArray(index == 0);
    --depth_;
  }

  template <class Map>
  void map(const Map& map) {
    using Mapped = typename Map::mapped_type;
    enterLevel(depth_);
    auto&& sink = frame();
    // Keys that come in byte order go to the sink's calls for them where it has some (a sink
    // that sorts keys has nothing to sort then).
    constexpr bool inOrder = ByteOrderedMap<Map> && requires {
      sink.beginObject(map.size(), keysInByteOrder);
      sink.key(std::string_view(), true, keysInByteOrder);
      sink.endObject(true, keysInByteOrder);
    };
    if constexpr (inOrder) {
      sink.beginObject(map.size(), keysInByteOrder);
    } else {
      sink.beginObject(map.size());
    }
    bool first = true;
    for (const auto& [mapKey, mapped] : map) {
      const MapKeyText keyText(mapKey);
      const std::string_view key = keyText.view();
      atKey<EncodingFailure>(key, [&] {
        if constexpr (!sinkValidatesText<Sink>) checkText(key);
        if constexpr (inOrder) {
          sink.key(key, first, keysInByteOrder);
        } else {
          sink.key(key, first);
        }
        first = false;
        if constexpr (isScalarValue<Mapped>() && valueKind<Mapped> != ValueKind::nullable) {
          scalar(sink, mapped);  // in this step's frame: no deeper step needs the state
        } else {
          descend(sink, [&] { visit<Mapped>(mapped); });
        }
      });
    }
    if constexpr (inOrder) {
      sink.endObject(first, keysInByteOrder);
    } else {
      sink.endObject(first);
    }
    --depth_;
  }

  // The alternative's object with its tag, handed on as a map's (a sorting sink sorts it).
  template <class Variant>
  void taggedVariant(const Variant& variant) {
    if (variant.valueless_by_exception()) {
      raiseEncodingFailure(EncoderErrc::invalidValue, "the variant holds no alternative");
    }
    constexpr std::string_view tag = variantTagKey<Variant>;
    enterLevel(depth_);
    auto&& sink = frame();
    std::visit(
        [&]<class Alternative>(const Alternative& alternative) {
          using Layout = RecordLayout<Alternative>;
          using Keys = KeysInJSON<Alternative, keyStrategyOf<Sink>()>;
          sink.beginObject(1 + Layout::codedCount);  // at most
          static_assert(std::ranges::find(Keys::keys, tag) == Keys::keys.end(),
                        "ombrix: give this variant's tag a key none of its alternatives' members "
                        "has (ombrix::json::variantTagKey): the tag is written beside them");
          static_assert(Layout::keysAreUTF8,
                        "ombrix: give this record's coding keys valid UTF-8 texts: one of them is "
                        "not");
          static_assert(Keys::keysAreDistinct,
                        "ombrix: give two members of this record keys that stay different under "
                        "the call's key strategy: they are coded under one key");
          atKey<EncodingFailure>(tag, [&] {
            sink.key(tag, true);
            sink.text(Alternative::caseName);
          });
          [&]<std::size_t... I>(std::index_sequence<I...>) {
            (objectMember<CodedMember<Alternative, Layout::declarationOrder[I]>>(sink, alternative),
             ...);
          }(std::make_index_sequence<Layout::codedCount>{});
        },
        variant);
    sink.endObject(false);
    --depth_;
  }
  // A record's member as a member of an object of run-time keys.
  template <class Member, class Frame, class Record>
  void objectMember(Frame& sink, const Record& record) {
    const auto& value = record.*Member::Descriptor::pointer;
    if constexpr (isNullable<typename Member::Value>) {
      if (!value) return;
    }
    constexpr std::string_view key = KeysInJSON<Record, keyStrategyOf<Sink>()>::keys[Member::index];
    atKey<EncodingFailure>(key, [&] {
      sink.key(key, false);
      descend(sink, [&] { visit(value); });
    });
  }

  // Any JSON, handed on as the sink's values (its objects as maps, so a sorting sink sorts
  // them); a template only so that boost::json::value is complete where it is used.
  template <class Json>
  void anyJSON(const Json& json) {
    auto&& sink = frame();
    switch (json.kind()) {
      case boost::json::kind::null: sink.null(); return;
      case boost::json::kind::bool_: sink.boolean(json.get_bool()); return;
      case boost::json::kind::int64: sink.integer(json.get_int64()); return;
      case boost::json::kind::uint64:
        if (json.get_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
          sink.integer(static_cast<std::int64_t>(json.get_uint64()));
        } else {
          sink.integer(json.get_uint64());
        }
        return;
      case boost::json::kind::double_:
        checkScalar(json.get_double());
        sink.number(json.get_double());
        return;
      case boost::json::kind::string: {
        const std::string_view text = json.get_string();
        checkScalar(text);
        sink.text(text);
        return;
      }
      case boost::json::kind::array: {
        enterLevel(depth_);
        const auto& array = json.get_array();
        sink.beginArray(array.size());
        for (std::size_t index = 0; index < array.size(); ++index) {
          atIndex<EncodingFailure>(index, [&] {
            sink.element(index);
            descend(sink, [&] { anyJSON(array[index]); });
          });
        }
        sink.endArray(array.empty());
        --depth_;
        return;
      }
      case boost::json::kind::object: {
        enterLevel(depth_);
        const auto& object = json.get_object();
        sink.beginObject(object.size());
        bool first = true;
        for (const auto& member : object) {
          const std::string_view key = member.key();
          atKey<EncodingFailure>(key, [&] {
            if constexpr (!sinkValidatesText<Sink>) checkText(key);
            sink.key(key, first);
            first = false;
            descend(sink, [&] { anyJSON(member.value()); });
          });
        }
        sink.endObject(first);
        --depth_;
        return;
      }
    }
  }

  // Each function reads sink_ once, into its frame or a local reference: a reference member
  // would be read again after every byte a sink stores (a char store may alias it).
  Sink& sink_;
  std::size_t& depth_;
};

}  // namespace ombrix::json::detail
