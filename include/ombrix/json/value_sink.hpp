#pragma once
// What json::traverse (traverse.hpp) hands the values of an encodable value to: a sink. The
// text writer (json::encode) and the dictionary builder (json::toValue) are two sinks of the
// one walk; a host may write its own, for example one that binds a record's values straight to
// a database statement.
//
// The walk decides everything the JSON form of a value depends on: which members a record has
// (its coding keys, absent optionals left out), the kind of each value, the depth limit
// (maxEncodingDepth), non-finite numbers (rejected before they reach the sink), text validity
// (checked unless the sink says it checks text itself) and the coding path of a failure. A
// sink only stores what it is given, in the order a JSON text of the value would hold it:
//
//   struct MySink {
//     static constexpr ombrix::json::MemberOrder memberOrder = ombrix::json::MemberOrder::declared;
//     void null();
//     void boolean(bool value);
//     void integer(std::int64_t value);
//     void integer(std::uint64_t value);            // only values above INT64_MAX
//     void number(double value);                   // finite
//     void number(float value);                    // finite
//     void text(std::string_view value);           // valid UTF-8
//     void date(ombrix::Date value);
//     void data(const ombrix::Data& value);
//     void uuid(const boost::uuids::uuid& value);
//     void json(std::string_view compactText);     // a value of a type with its own encoding
//     template <class Record> void beginRecord();
//     template <class Member> void member(bool first);  // Member: a json::CodedMember
//     template <class Record> void endRecord(bool empty);
//     void beginArray(std::size_t size);           // size: elements, or unknownSize
//     void element(std::size_t index);
//     void endArray(bool empty);
//     void beginObject(std::size_t size);          // a map with text keys
//     void key(std::string_view key, bool first);  // valid UTF-8
//     void endObject(bool empty);
//   };
//
// Each member()/element()/key() is followed by exactly one value (a scalar call, json(), or a
// begin...end pair); the value traversed itself is one such value, so a record arrives as
// beginRecord, its members, endRecord (a sink that only takes flat records counts the open
// begin...end pairs to tell a member's own value from a nested one). Calls arrive on the
// calling thread, in order; every string_view and reference lives only for its call. A sink
// refuses a value with rejectValue(reason), which fails the walk with EncoderError at the
// current coding path; any other exception a sink throws passes through unchanged, and after
// any failure the sink holds a partial value. Optional members a sink may add:
//   static constexpr bool validatesText = true;  the sink checks UTF-8 itself (it calls
//                                                rejectInvalidText(offset) on bad text)
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <boost/mp11/algorithm.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/record_layout.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::json {

// The order in which a sink gets a record's members.
enum class MemberOrder {
  declared,  // as the record declares them
  sorted,    // ascending byte order of their coding keys (settled at compile time)
};

// beginArray's size of a range that cannot tell its size in advance.
inline constexpr std::size_t unknownSize = std::numeric_limits<std::size_t>::max();

// The coded member of a described record that the walk is at, known at compile time so that a
// sink can prepare what it needs once per member (the text writer: its quoted key).
template <class Record, std::size_t Index>
struct CodedMember {
  using RecordType = Record;
  using Layout = detail::RecordLayout<Record>;
  using Descriptor = boost::mp11::mp_at_c<typename Layout::Members, Index>;
  // The member's place among the record's described members (bases first, then its own, in
  // declaration order, whatever their access).
  static constexpr std::size_t index = Index;
  // Its place among the coded members in declaration order (the order of the coding keys).
  static constexpr std::size_t position = Layout::positionOf(Index);
  static constexpr std::string_view key = Layout::keys[Index];
  // The member's type, optionals included (an absent optional never reaches a sink).
  using Value = std::remove_cvref_t<decltype(std::declval<const Record&>().*Descriptor::pointer)>;
};

// Fails the walk with EncoderErrc::invalidValue and `reason` at the current coding path.
[[noreturn]] inline void rejectValue(std::string reason) {
  detail::raiseEncodingFailure(EncoderErrc::invalidValue, std::move(reason));
}
// Fails the walk with EncoderErrc::invalidText: the text's byte at `offset` is not UTF-8.
[[noreturn]] inline void rejectInvalidText(std::size_t offset) { detail::raiseInvalidText(offset); }

namespace detail {

// A stand-in record for checking a sink's member templates.
struct SinkProbe {
  int value;
};
BOOST_DESCRIBE_STRUCT(SinkProbe, (), (value))

}  // namespace detail

template <class S>
concept ValueSink = requires(S& sink, std::string_view text, std::size_t n, bool flag) {
  { S::memberOrder } -> std::convertible_to<MemberOrder>;
  sink.null();
  sink.boolean(flag);
  sink.integer(std::int64_t{});
  sink.integer(std::uint64_t{});
  sink.number(double{});
  sink.number(float{});
  sink.text(text);
  sink.date(Date{});
  sink.data(std::declval<const Data&>());
  sink.uuid(std::declval<const boost::uuids::uuid&>());
  sink.json(text);
  sink.template beginRecord<detail::SinkProbe>();
  sink.template member<CodedMember<detail::SinkProbe, 0>>(flag);
  sink.template endRecord<detail::SinkProbe>(flag);
  sink.beginArray(n);
  sink.element(n);
  sink.endArray(flag);
  sink.beginObject(n);
  sink.key(text, flag);
  sink.endObject(flag);
};

}  // namespace ombrix::json
