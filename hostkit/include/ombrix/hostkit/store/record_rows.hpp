#pragma once
// A stored row read back as a record, each member straight from its column: the query selects
// recordColumns<T>() (the coding keys of T's coded members, in member order) and readRecord
// fills member i from column i.
//
//   bool, integers            an INTEGER (in the member's range)
//   float, double             an INTEGER or a REAL
//   text                      TEXT
//   Date                      an INTEGER or a REAL: seconds since 2001-01-01T00:00:00Z
//   Data                      a BLOB, its bytes
//   any JSON                  TEXT, its JSON
//   NULL                      an absent optional; a non-optional member keeps its default
//                             value (a column that a migration added after the row was written)
//   optionals                 anything but NULL is read as the value
//   anything else             through json::decode: TEXT starting with '[' or '{' (lists, maps,
//                             records, own encodings written as JSON) decoded from the text,
//                             other values (UUIDs, own scalar encodings) from their JSON value
//
// A column of another kind throws StoreError (invalidRow) naming the column (with the coding
// path inside a JSON column: "tags[0].name"). Members the coding keys leave out keep their
// default value.
//
// What a member's type is written as is asked of json::traverse (a probe sink over a
// value-initialised value of the type), so that the way back follows the walk's kinds too.
#include <array>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/export.hpp"
#include "ombrix/hostkit/store/sqlite_database.hpp"
#include "ombrix/hostkit/store/store_error.hpp"
#include "ombrix/json/decode.hpp"
#include "ombrix/json/encodable.hpp"
#include "ombrix/json/encoder_error.hpp"
#include "ombrix/json/to_value.hpp"
#include "ombrix/json/traverse.hpp"
#include "ombrix/json/value_sink.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/reflect/described.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::hostkit {

namespace detail {

// The value an optional or a pointer holds (a present one is written as that value).
template <class T>
struct Unwrapped {
  using type = T;
};
template <class T>
  requires(!json::HasOwnEncoding<T> &&
           requires(const T& value) {
             static_cast<bool>(value);
             *value;
           })
struct Unwrapped<T> {
  using type = typename Unwrapped<std::remove_cvref_t<decltype(*std::declval<const T&>())>>::type;
};

// How a member's column is read back, from what the walk hands a sink for a value of its type.
enum class ColumnShape {
  asStored,   // the value as SQLite holds it
  boolean,    // an INTEGER that is true or false
  maybeJSON,  // TEXT starting with '[' or '{' is JSON (lists, maps, records, own encodings)
};

// A json::ValueSink keeping the shape of the first value it is handed.
class ShapeProbe {
 public:
  static constexpr json::MemberOrder memberOrder = json::MemberOrder::declared;
  [[nodiscard]] ColumnShape shape() const noexcept { return shape_; }

  void null() { see(ColumnShape::asStored); }
  void boolean(bool) { see(ColumnShape::boolean); }
  void integer(std::int64_t) { see(ColumnShape::asStored); }
  void integer(std::uint64_t) { see(ColumnShape::asStored); }
  void number(double) { see(ColumnShape::asStored); }
  void number(float) { see(ColumnShape::asStored); }
  void text(std::string_view) { see(ColumnShape::asStored); }
  void date(Date) { see(ColumnShape::asStored); }
  void data(const Data&) { see(ColumnShape::asStored); }
  void uuid(const boost::uuids::uuid&) { see(ColumnShape::asStored); }
  void json(std::string_view) { see(ColumnShape::maybeJSON); }
  template <class Record>
  void beginRecord() {
    see(ColumnShape::maybeJSON);
  }
  template <class Member>
  void member(bool) {}
  template <class Record>
  void endRecord(bool) {}
  void beginArray(std::size_t) { see(ColumnShape::maybeJSON); }
  void element(std::size_t) {}
  void endArray(bool) {}
  void beginObject(std::size_t) { see(ColumnShape::maybeJSON); }
  void key(std::string_view, bool) {}
  void endObject(bool) {}

 private:
  void see(ColumnShape shape) {
    if (!seen_) shape_ = shape;
    seen_ = true;
  }
  ColumnShape shape_ = ColumnShape::asStored;
  bool seen_ = false;
};

// The shape of a T's column: what the walk makes of a value-initialised T (an optional's or a
// pointer's value in its place), found once.
template <class T>
ColumnShape columnShape() {
  static const ColumnShape shape = [] {
    using Value = typename Unwrapped<T>::type;
    ShapeProbe probe;
    if constexpr (std::is_default_constructible_v<Value>) {
      try {
        json::traverse(probe, Value{});
      } catch (const json::EncoderError&) {  // a default value that cannot be written
      }
    }
    return probe.shape();
  }();
  return shape;
}

template <class>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

// A column that holds another kind of value than its member reads.
[[noreturn]] OMBRIX_HOSTKIT_API void raiseColumnKind(const SqliteStatement& row, int column,
                                                     std::string_view expected);
// A JSON column's decoding failure (DecoderError, ParseError) as the store's, naming the column.
[[noreturn]] OMBRIX_HOSTKIT_API void raiseUndecodableColumn(const std::exception& error,
                                                            std::string_view column);

// Whether `seconds` since 2001 is a Date: Date counts nanoseconds in 64 bits, about 292 years
// either side of 1970.
[[nodiscard]] constexpr bool isDateInRange(double seconds) noexcept {
  constexpr double limit = 9.2e9;
  const double sinceUnixEpoch = seconds + static_cast<double>(referenceDateSinceUnixEpoch.count());
  return sinceUnixEpoch > -limit && sinceUnixEpoch < limit;  // false for NaN too
}

// A member of no column kind of its own, through its JSON: the text of a JSON column, or the
// column's value as JSON (a bool's INTEGER as true or false).
template <class M>
M readThroughJSON(const SqliteStatement& row, int column) {
  try {
    const SqliteType type = row.columnType(column);
    if (type == SqliteType::blob) {  // Data inside a pointer or MayBeAbsent: its bytes
      const auto bytes = row.columnBlob(column);
      return json::decode<M>(
          json::toValue(Data(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))));
    }
    switch (columnShape<M>()) {
      case ColumnShape::maybeJSON:
        if (type == SqliteType::text) {
          const std::string_view text = row.columnText(column);
          if (!text.empty() && (text.front() == '[' || text.front() == '{')) {
            return json::decode<M>(text);
          }
        }
        break;
      case ColumnShape::boolean:
        if (type == SqliteType::integer) {
          return json::decode<M>(boost::json::value(row.columnInteger(column) != 0));
        }
        break;
      case ColumnShape::asStored: break;
    }
    return json::decode<M>(row.columnValue(column));
  } catch (const std::exception& error) {
    raiseUndecodableColumn(error, row.columnName(column));
  }
}

// The value of a column that is not NULL, of storage class `type`.
template <class M>
void readPresent(const SqliteStatement& row, int column, SqliteValue value, SqliteType type,
                 M& member) {
  if constexpr (isOptional<M>) {
    readPresent(row, column, value, type, member.emplace());
  } else if constexpr (std::same_as<M, bool>) {
    if (type != SqliteType::integer) raiseColumnKind(row, column, "an INTEGER");
    member = value.integer() != 0;
  } else if constexpr (std::integral<M>) {
    if (type != SqliteType::integer) raiseColumnKind(row, column, "an INTEGER");
    const std::int64_t number = value.integer();
    if (!std::in_range<M>(number)) raiseColumnKind(row, column, "an integer in the member's range");
    member = static_cast<M>(number);
  } else if constexpr (std::floating_point<M>) {
    if (type != SqliteType::integer && type != SqliteType::real) {
      raiseColumnKind(row, column, "an INTEGER or a REAL");
    }
    member = static_cast<M>(value.real());
  } else if constexpr (std::same_as<M, std::string>) {
    if (type != SqliteType::text) raiseColumnKind(row, column, "TEXT");
    member.assign(value.text());
  } else if constexpr (std::same_as<M, Date>) {
    if (type != SqliteType::integer && type != SqliteType::real) {
      raiseColumnKind(row, column, "an INTEGER or a REAL");
    }
    const double seconds = value.real();
    if (!isDateInRange(seconds)) raiseColumnKind(row, column, "seconds within a date's range");
    member = dateFromSecondsSinceReferenceDate(seconds);
  } else if constexpr (std::same_as<M, boost::json::value>) {
    if (type != SqliteType::text) raiseColumnKind(row, column, "TEXT");
    try {
      member = json::parse(value.text());
    } catch (const std::exception& error) {
      raiseUndecodableColumn(error, row.columnName(column));
    }
  } else if constexpr (std::same_as<M, Data>) {
    if (type != SqliteType::blob) raiseColumnKind(row, column, "a BLOB");
    const auto bytes = value.blob();
    member = Data(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  } else {
    member = readThroughJSON<M>(row, column);
  }
}

template <class M>
void readColumn(const SqliteStatement& row, int column, M& member) {
  const SqliteValue value = row.value(column);
  const SqliteType type = value.type();
  if (type != SqliteType::null) {
    readPresent(row, column, value, type, member);
  } else if constexpr (isOptional<M>) {
    member.reset();
  }
  // else: a non-optional member keeps its default (a column added after the row was written)
}

template <class T>
using RecordMembers = boost::describe::describe_members<T, boost::describe::mod_any_access |
                                                               boost::describe::mod_inherited>;

}  // namespace detail

// The columns a row of T is read from: the coding keys of its coded members (those of its
// described bases first), in member order.
template <DescribedRecord T>
[[nodiscard]] const std::vector<std::string_view>& recordColumns() {
  static const std::vector<std::string_view> columns = [] {
    std::vector<std::string_view> keys;
    boost::mp11::mp_for_each<detail::RecordMembers<T>>([&](auto descriptor) {
      const std::string_view key = codingKeyOfMember<T>(descriptor.name);
      if (!key.empty()) keys.push_back(key);
    });
    return keys;
  }();
  return columns;
}

// Fills `record` from the current row of `row`, whose columns are recordColumns<T>().
template <DescribedRecord T>
void readRecord(const SqliteStatement& row, T& record) {
  using Members = detail::RecordMembers<T>;
  // Whether each member is coded, found once rather than per row (unused without members).
  [[maybe_unused]] static const auto coded = [] {
    std::array<bool, boost::mp11::mp_size<Members>::value> result{};
    std::size_t i = 0;
    boost::mp11::mp_for_each<Members>(
        [&](auto descriptor) { result[i++] = !codingKeyOfMember<T>(descriptor.name).empty(); });
    return result;
  }();
  int column = 0;
  std::size_t member = 0;
  boost::mp11::mp_for_each<Members>([&](auto descriptor) {
    if (coded[member++]) detail::readColumn(row, column++, record.*descriptor.pointer);
  });
}

}  // namespace ombrix::hostkit
