#pragma once
// The encoder that a type with its own JSON writes through, and what json::encode writes for
// each kind of value (the walk, detail/walk.hpp, decides; the text writer,
// detail/text_writer.hpp, writes):
//   integers, doubles      numbers; doubles in their shortest round-trip digits, laid out as
//                          JSON.stringify does (fixed notation for 1e-6 <= |x| < 1e21:
//                          788000000, 0.000001; exponent form outside: 1e+21, 1.5e-7); NaN
//                          and infinities fail with EncoderErrc::invalidValue
//   bool, nullptr          true / false, null
//   text                   a string, escaped (control characters, '"', '\\' and '/'), UTF-8
//                          kept as it is; invalid UTF-8 fails with EncoderErrc::invalidText
//   ombrix::Date           seconds since 2001-01-01T00:00:00Z, a number
//   ombrix::Data           Base64 text (standard alphabet, padded), escaped like other text
//   boost::uuids::uuid     canonical upper-case text
//   std::optional, std::shared_ptr, std::unique_ptr
//                          left out of an object when absent, null elsewhere (arrays, maps)
//   maps with text keys    objects
//   other ranges           arrays (sets in their iteration order)
//   described records      objects keyed by their coding keys: every described data member,
//                          whatever its access, those of described bases first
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
// keys are to be sorted (members with equal keys keep their order).
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

#include <boost/json/fwd.hpp>

#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/value_kind.hpp"
#include "ombrix/json/encodable.hpp"
#include "ombrix/json/encoding_depth.hpp"
#include "ombrix/json/encoding_options.hpp"

namespace ombrix::json {

// A value the encoder can write (checked one level deep; members are checked when written).
template <class T>
concept Encodable = HasOwnEncoding<T> || detail::valueKind<T> != detail::ValueKind::unsupported;

class ArrayEncoder;
class ObjectEncoder;

namespace detail {
struct WriterState;
template <bool Pretty, bool Sorted, KeyStrategy Keys = KeyStrategy::useCodingKeys>
class TextWriter;
}  // namespace detail

class Encoder {
 public:
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  [[nodiscard]] const EncodingOptions& options() const noexcept;

  template <Encodable T>
  void encode(const T& value);
  // A Boost.JSON value, in the encoding's layout (keys sorted when the encoding sorts them).
  void encode(const boost::json::value& value);
  void encodeNull() { encode(nullptr); }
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
  template <bool Pretty, bool Sorted, KeyStrategy Keys>
  friend class detail::TextWriter;

  Encoder(detail::WriterState& state, std::size_t& depth) noexcept : state_(state), depth_(depth) {}

  void claimValue() {
    if (!valueExpected_) fail("an encoding wrote more than one value");
    valueExpected_ = false;
  }
  // Calls visit(writer) with the text writer of the encoding's options.
  template <class Visit>
  void withWriter(Visit&& visit);

  detail::WriterState& state_;
  std::size_t& depth_;         // of the walk this own encoding is part of
  bool valueExpected_ = true;  // whether the own encoding may still write its value
};

// The elements of an array written by an own encoding.
class ArrayEncoder {
 public:
  ArrayEncoder(const ArrayEncoder&) = delete;
  ArrayEncoder& operator=(const ArrayEncoder&) = delete;

  template <Encodable T>
  void encode(const T& value);
  void encode(const boost::json::value& value);
  void encodeNull() { encode(nullptr); }

 private:
  friend class Encoder;
  explicit ArrayEncoder(Encoder& encoder) noexcept : encoder_(encoder) {}

  Encoder& encoder_;
  std::size_t count_ = 0;
};

// The members of an object written by an own encoding. An absent optional (or null pointer)
// is left out, like an absent optional member of a described record.
class ObjectEncoder {
 public:
  ObjectEncoder(const ObjectEncoder&) = delete;
  ObjectEncoder& operator=(const ObjectEncoder&) = delete;

  template <Encodable T>
  void encode(std::string_view key, const T& value);
  void encode(std::string_view key, const boost::json::value& value);
  void encodeNull(std::string_view key) { encode(key, nullptr); }

 private:
  friend class Encoder;
  explicit ObjectEncoder(Encoder& encoder) noexcept : encoder_(encoder) {}

  Encoder& encoder_;
  bool empty_ = true;
};

}  // namespace ombrix::json

// The writer behind the encoder (its member templates are defined there).
#include "ombrix/json/detail/text_writer.hpp"
