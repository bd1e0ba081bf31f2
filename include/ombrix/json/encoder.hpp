#pragma once
// The streaming JSON writer. It walks a value once and writes its text straight into one
// buffer: no document tree, no per-value allocation. Described records are written from their
// descriptions with their coding keys, their key order settled at compile time for both
// layouts (declaration order, sorted order).
//
// What it writes for each kind of value:
//   integers, doubles      numbers; doubles in their shortest round-trip form; NaN and
//                          infinities fail with EncoderErrc::invalidValue
//   bool, nullptr          true / false, null
//   text                   a string, escaped (control characters, '"', '\\' and '/'), UTF-8
//                          kept as it is; invalid UTF-8 fails with EncoderErrc::invalidText
//   ombrix::Date           seconds since 2001-01-01T00:00:00Z, a number
//   ombrix::Data           Base64 text (standard alphabet, padded)
//   boost::uuids::uuid     canonical upper-case text
//   std::optional, std::shared_ptr, std::unique_ptr
//                          left out of an object when absent, null elsewhere (arrays, maps)
//   maps with text keys    objects
//   other ranges           arrays (sets in their iteration order)
//   described records      objects keyed by their coding keys: the public data members,
//                          those of described bases first
//   types with their own encoding (see encodable.hpp) take precedence over all of these.
//
// A type writes its own JSON through this class:
//
//   friend void encodeJSON(ombrix::json::Encoder& encoder, const Point& point) {
//     encoder.encodeArray([&](ombrix::json::ArrayEncoder& array) {
//       array.encode(point.x);
//       array.encode(point.y);
//     });
//   }
//
// An own encoding writes exactly one value: encode(), encodeNull(), encodeArray() or
// encodeObject(), once. Objects written through ObjectEncoder are sorted at run time when
// keys are to be sorted.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <boost/mp11/algorithm.hpp>

#include "ombrix/values/date.hpp"
#include "ombrix/json/detail/encoding_buffers.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/record_layout.hpp"
#include "ombrix/json/detail/value_kind.hpp"
#include "ombrix/json/detail/value_writers.hpp"
#include "ombrix/json/encodable.hpp"
#include "ombrix/json/encoding_options.hpp"

namespace ombrix::json {

// Deeper nesting fails with EncoderErrc::invalidValue instead of exhausting the stack.
inline constexpr std::size_t maxEncodingDepth = 512;

// A value the encoder can write (checked one level deep; members are checked when written).
template <class T>
concept Encodable = HasOwnEncoding<T> || detail::valueKind<T>
!= detail::ValueKind::unsupported;

class ArrayEncoder;
class ObjectEncoder;

namespace detail {
struct EncoderAccess;
}  // namespace detail

class Encoder {
 public:
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  [[nodiscard]] const EncodingOptions& options() const noexcept { return options_; }

  template <Encodable T>
  void encode(const T& value) {
    claimValue();
    write(value);
  }
  void encodeNull() {
    claimValue();
    out_.append("null");
  }
  // Calls writeElements(ArrayEncoder&) to write the elements.
  template <std::invocable<ArrayEncoder&> WriteElements>
  void encodeArray(WriteElements&& writeElements);
  // Calls writeMembers(ObjectEncoder&) to write the members.
  template <std::invocable<ObjectEncoder&> WriteMembers>
  void encodeObject(WriteMembers&& writeMembers);

  // Gives up: the encoding fails with EncoderErrc::invalidValue and `reason` at the coding
  // path of the value being written.
  [[noreturn]] void fail(std::string reason) const {
    detail::raiseEncodingFailure(EncoderErrc::invalidValue, std::move(reason));
  }

 private:
  friend class ArrayEncoder;
  friend class ObjectEncoder;
  friend struct detail::EncoderAccess;

  Encoder(detail::OutputBuffer& out, detail::RuntimeMembers& runtime,
          EncodingOptions options) noexcept
      : out_(out), runtime_(runtime), options_(options) {}

  void claimValue() {
    if (!valueExpected_) fail("an encoding wrote more than one value");
    valueExpected_ = false;
  }

  template <class T>
  void write(const T& value);
  template <class T>
  void writeOwn(const T& value);
  template <class Record>
  void writeRecord(const Record& record);
  template <class Record, bool Sorted, std::size_t... I>
  void writeMembers(const Record& record, bool& empty, std::index_sequence<I...>);
  template <class Record, std::size_t Member>
  void writeMember(const Record& record, bool& empty, std::size_t& current);
  template <class Sequence>
  void writeSequence(const Sequence& sequence);
  template <class Map>
  void writeMap(const Map& map);

  void open(char bracket) {
    if (++depth_ > maxEncodingDepth) {
      fail("nesting is deeper than " + std::to_string(maxEncodingDepth) + " levels");
    }
    out_.push(bracket);
  }
  void close(char bracket, bool empty) {
    --depth_;
    const std::size_t lineBreak = options_.prettyPrinted && !empty ? lineBreakLength() : 0;
    char* cursor = writeLineBreak(out_.ensure(lineBreak + lineBreakSlack + 1), lineBreak);
    *cursor++ = bracket;
    out_.setCursor(cursor);
  }
  // A line break and the indentation, `length` bytes in all (none when 0). The spaces are
  // stored sixteen at a time, so the room ensured must exceed `length` by lineBreakSlack.
  static constexpr std::size_t lineBreakSlack = 16;
  [[gnu::always_inline]] static char* writeLineBreak(char* cursor, std::size_t length) noexcept {
    if (length == 0) return cursor;
    static constexpr char spaces[lineBreakSlack + 1] = "                ";
    *cursor = '\n';
    for (std::size_t done = 1; done < length; done += lineBreakSlack) {
      std::memcpy(cursor + done, spaces, lineBreakSlack);
    }
    return cursor + length;
  }
  [[nodiscard]] std::size_t lineBreakLength() const noexcept {
    return options_.prettyPrinted ? 2 * depth_ + 1 : 0;
  }
  // The separator and line break before an element.
  void beginElement(bool& empty) {
    const std::size_t lineBreak = lineBreakLength();
    char* cursor = out_.ensure(1 + lineBreak + lineBreakSlack);
    if (!empty) *cursor++ = ',';
    empty = false;
    out_.setCursor(writeLineBreak(cursor, lineBreak));
  }
  // The separator, line break, key and colon before a member whose key is already quoted.
  // Inlined so that copying the key is a few stores of a known size.
  [[gnu::always_inline]] void beginMember(std::string_view quotedKey, bool& empty) {
    const std::size_t lineBreak = lineBreakLength();
    char* cursor = out_.ensure(1 + lineBreak + lineBreakSlack + quotedKey.size() + 3);
    if (!empty) *cursor++ = ',';
    empty = false;
    cursor = writeLineBreak(cursor, lineBreak);
    std::memcpy(cursor, quotedKey.data(), quotedKey.size());
    cursor += quotedKey.size();
    out_.setCursor(writeColon(cursor));
  }
  // The same for a key known only at run time; when `recorded`, the member is noted for
  // sorting when its object closes.
  void beginRuntimeMember(std::string_view key, bool& empty, bool recorded) {
    if (!empty) out_.push(',');
    empty = false;
    if (recorded) {
      runtime_.members.push_back({runtime_.keys.size(), key.size(), out_.size(), 0});
      runtime_.keys.append(key);
    }
    const std::size_t lineBreak = lineBreakLength();
    out_.setCursor(writeLineBreak(out_.ensure(lineBreak + lineBreakSlack), lineBreak));
    detail::writeQuotedText(out_, key);
    out_.setCursor(writeColon(out_.ensure(3)));
  }
  void endRuntimeMember(bool recorded) {
    if (recorded) runtime_.members.back().end = out_.size();
  }
  [[gnu::always_inline]] char* writeColon(char* cursor) const noexcept {
    if (!options_.prettyPrinted) {
      *cursor = ':';
      return cursor + 1;
    }
    std::memcpy(cursor, " : ", 3);
    return cursor + 3;
  }

  detail::OutputBuffer& out_;
  detail::RuntimeMembers& runtime_;
  EncodingOptions options_;
  std::size_t depth_ = 0;
  bool valueExpected_ = true;  // whether an own encoding may still write its value
};

// The elements of an array written by an own encoding.
class ArrayEncoder {
 public:
  ArrayEncoder(const ArrayEncoder&) = delete;
  ArrayEncoder& operator=(const ArrayEncoder&) = delete;

  template <Encodable T>
  void encode(const T& value) {
    encoder_.beginElement(empty_);
    try {
      encoder_.write(value);
    } catch (detail::EncodingFailure& failure) {
      failure.path.prependIndex(count_);
      throw;
    }
    ++count_;
  }
  void encodeNull() { encode(nullptr); }

 private:
  friend class Encoder;
  explicit ArrayEncoder(Encoder& encoder) noexcept : encoder_(encoder) {}

  Encoder& encoder_;
  std::size_t count_ = 0;
  bool empty_ = true;
};

// The members of an object written by an own encoding. An absent optional (or null pointer)
// is left out, like an absent optional member of a described record.
class ObjectEncoder {
 public:
  ObjectEncoder(const ObjectEncoder&) = delete;
  ObjectEncoder& operator=(const ObjectEncoder&) = delete;

  template <Encodable T>
  void encode(std::string_view key, const T& value) {
    if constexpr (detail::isNullable<T>) {
      if (!value) return;
    }
    try {
      encoder_.beginRuntimeMember(key, empty_, sorted_);
      encoder_.write(value);
    } catch (detail::EncodingFailure& failure) {
      failure.path.prependKey(key);
      throw;
    }
    encoder_.endRuntimeMember(sorted_);
  }
  void encodeNull(std::string_view key) { encode(key, nullptr); }

 private:
  friend class Encoder;
  ObjectEncoder(Encoder& encoder, bool sorted) noexcept : encoder_(encoder), sorted_(sorted) {}

  Encoder& encoder_;
  bool sorted_;
  bool empty_ = true;
};

template <std::invocable<ArrayEncoder&> WriteElements>
void Encoder::encodeArray(WriteElements&& writeElements) {
  claimValue();
  open('[');
  ArrayEncoder array(*this);
  std::forward<WriteElements>(writeElements)(array);
  close(']', array.empty_);
}

template <std::invocable<ObjectEncoder&> WriteMembers>
void Encoder::encodeObject(WriteMembers&& writeMembers) {
  claimValue();
  open('{');
  const std::size_t firstMember = runtime_.members.size();
  const std::size_t keysStart = runtime_.keys.size();
  ObjectEncoder object(*this, options_.sortedKeys);
  std::forward<WriteMembers>(writeMembers)(object);
  if (object.sorted_) detail::sortRuntimeMembers(out_, runtime_, firstMember, keysStart);
  close('}', object.empty_);
}

template <class T>
void Encoder::write(const T& value) {
  using detail::ValueKind;
  constexpr ValueKind kind = detail::valueKind<T>;
  if constexpr (HasOwnEncoding<T>) {
    writeOwn(value);
  } else if constexpr (kind == ValueKind::null) {
    out_.append("null");
  } else if constexpr (kind == ValueKind::boolean) {
    out_.append(value ? std::string_view("true") : std::string_view("false"));
  } else if constexpr (kind == ValueKind::integer) {
    if constexpr (std::is_signed_v<T>) {
      detail::writeInteger(out_, static_cast<std::int64_t>(value));
    } else {
      detail::writeInteger(out_, static_cast<std::uint64_t>(value));
    }
  } else if constexpr (kind == ValueKind::floating) {
    detail::writeNumber(out_, value);
  } else if constexpr (kind == ValueKind::text) {
    detail::writeQuotedText(out_, value);
  } else if constexpr (kind == ValueKind::date) {
    detail::writeNumber(out_, secondsSinceReferenceDate(value));
  } else if constexpr (kind == ValueKind::data) {
    detail::writeBase64(out_, value.bytes());
  } else if constexpr (kind == ValueKind::uuid) {
    detail::writeUUID(out_, value);
  } else if constexpr (kind == ValueKind::nullable) {
    if (value) {
      write(*value);
    } else {
      out_.append("null");
    }
  } else if constexpr (kind == ValueKind::map) {
    writeMap(value);
  } else if constexpr (kind == ValueKind::sequence) {
    writeSequence(value);
  } else if constexpr (kind == ValueKind::record) {
    writeRecord(value);
  } else {
    static_assert(detail::alwaysFalse<T>,
                  "ombrix::json cannot encode this type: describe it with BOOST_DESCRIBE_STRUCT "
                  "or give it a friend encodeJSON(ombrix::json::Encoder&, const T&) (maps need "
                  "text keys; character types are not numbers)");
  }
}

template <class T>
void Encoder::writeOwn(const T& value) {
  const bool outerValueExpected = valueExpected_;
  valueExpected_ = true;
  encodeJSON(*this, value);
  if (valueExpected_) fail("the type's own encoding wrote no value");
  valueExpected_ = outerValueExpected;
}

template <class Record>
void Encoder::writeRecord(const Record& record) {
  using Layout = detail::RecordLayout<Record>;
  static_assert(Layout::keysAreDistinct, "two members of this record are coded under one key");
  static_assert(Layout::keysAreUTF8, "a coding key of this record is not valid UTF-8");
  open('{');
  bool empty = true;
  const auto members = std::make_index_sequence<Layout::codedCount>{};
  if (options_.sortedKeys) {
    writeMembers<Record, true>(record, empty, members);
  } else {
    writeMembers<Record, false>(record, empty, members);
  }
  close('}', empty);
}

template <class Record, bool Sorted, std::size_t... I>
void Encoder::writeMembers(const Record& record, bool& empty, std::index_sequence<I...>) {
  using Layout = detail::RecordLayout<Record>;
  constexpr const auto& order = Sorted ? Layout::sortedOrder : Layout::declarationOrder;
  std::size_t current = 0;  // the member being written, for the coding path of a failure
  try {
    (writeMember<Record, order[I]>(record, empty, current), ...);
  } catch (detail::EncodingFailure& failure) {
    failure.path.prependKey(Layout::keys[current]);
    throw;
  }
}

template <class Record, std::size_t Member>
void Encoder::writeMember(const Record& record, bool& empty, std::size_t& current) {
  using Layout = detail::RecordLayout<Record>;
  using Descriptor = boost::mp11::mp_at_c<typename Layout::Members, Member>;
  const auto& value = record.*Descriptor::pointer;
  using Value = std::remove_cvref_t<decltype(value)>;
  if constexpr (detail::isNullable<Value>) {
    if (!value) return;
  }
  current = Member;
  beginMember(Layout::template quotedKey<Member>.view(), empty);
  if constexpr (detail::isNullable<Value>) {
    write(*value);
  } else {
    write(value);
  }
}

template <class Sequence>
void Encoder::writeSequence(const Sequence& sequence) {
  // Elements are passed as the range's value type so that proxies (std::vector<bool>) work.
  using Element = std::ranges::range_value_t<const Sequence>;
  open('[');
  bool empty = true;
  std::size_t index = 0;
  try {
    for (const auto& element : sequence) {
      beginElement(empty);
      write<Element>(element);
      ++index;
    }
  } catch (detail::EncodingFailure& failure) {
    failure.path.prependIndex(index);
    throw;
  }
  close(']', empty);
}

template <class Map>
void Encoder::writeMap(const Map& map) {
  using Mapped = typename Map::mapped_type;
  const bool sortAtRunTime = options_.sortedKeys && !detail::ByteOrderedMap<Map>;
  open('{');
  const std::size_t firstMember = runtime_.members.size();
  const std::size_t keysStart = runtime_.keys.size();
  bool empty = true;
  std::string_view currentKey;
  try {
    for (const auto& [key, value] : map) {
      currentKey = key;
      beginRuntimeMember(key, empty, sortAtRunTime);
      write<Mapped>(value);
      endRuntimeMember(sortAtRunTime);
    }
  } catch (detail::EncodingFailure& failure) {
    failure.path.prependKey(currentKey);
    throw;
  }
  if (sortAtRunTime) detail::sortRuntimeMembers(out_, runtime_, firstMember, keysStart);
  close('}', empty);
}

namespace detail {

// The library's way in: encodes one value, appending its text to `out`.
struct EncoderAccess {
  template <class T>
  static void encodeInto(OutputBuffer& out, RuntimeMembers& runtime, const T& value,
                         EncodingOptions options) {
    Encoder encoder(out, runtime, options);
    encoder.write(value);
  }
  template <class T>
  static void encodeInto(EncodingBuffers& buffers, const T& value, EncodingOptions options) {
    encodeInto(buffers.output, buffers.runtime, value, options);
  }
};

}  // namespace detail

}  // namespace ombrix::json
