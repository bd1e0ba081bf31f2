#pragma once
// A stored row read back as a record: each column becomes the JSON value its member was
// written from (see record_columns.hpp), and the record is decoded from those through its
// coding keys, like a backend response. Columns the record does not code (the store's
// updated_at, when the record has no such key) are ignored by the decoding.
//
//   INTEGER for a bool        true or false
//   TEXT for a list, map or record, or for a type's own encoding, when it starts with '[' or
//                             '{': parsed as JSON
//   anything else             the value as SQLite holds it
//
// What a member's type is written as is asked of json::traverse (a probe sink over a
// value-initialised value of the type), so that the way back follows the walk's kinds too.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/export.hpp"
#include "ombrix/hostkit/sqlite_database.hpp"
#include "ombrix/hostkit/store_error.hpp"
#include "ombrix/json/decode.hpp"
#include "ombrix/json/encodable.hpp"
#include "ombrix/json/encoder_error.hpp"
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

// Column readers for memberColumnAsJSON; a JSON text that does not parse throws StoreError
// (invalidRow) naming the column.
[[nodiscard]] OMBRIX_HOSTKIT_API boost::json::value columnAsBool(const SqliteStatement& row,
                                                                 int column);
// TEXT starting with '[' or '{' parsed as JSON, anything else as SQLite holds it.
[[nodiscard]] OMBRIX_HOSTKIT_API boost::json::value columnAsParsedJSON(const SqliteStatement& row,
                                                                       int column);

template <class T>
[[nodiscard]] boost::json::value memberColumnAsJSON(const SqliteStatement& row, int column) {
  if (row.columnType(column) == SqliteType::null) return nullptr;
  switch (columnShape<T>()) {
    case ColumnShape::boolean: return columnAsBool(row, column);
    case ColumnShape::maybeJSON: return columnAsParsedJSON(row, column);
    case ColumnShape::asStored: break;
  }
  return row.columnValue(column);
}

[[noreturn]] OMBRIX_HOSTKIT_API void raiseUndecodableRow(const std::exception& error,
                                                         const boost::json::object& row);

}  // namespace detail

// The current row of `row` as the JSON object its record was written from.
template <DescribedRecord T>
[[nodiscard]] boost::json::object rowAsRecordJSON(const SqliteStatement& row) {
  // The members a record's JSON holds: those of its described bases first, whatever access.
  using Members = boost::describe::describe_members<T, boost::describe::mod_any_access |
                                                           boost::describe::mod_inherited>;
  boost::json::object object;
  const int count = row.columnCount();
  object.reserve(static_cast<std::size_t>(count));
  for (int column = 0; column < count; ++column) {
    const std::string_view name = row.columnName(column);
    bool found = false;
    boost::mp11::mp_for_each<Members>([&](auto descriptor) {
      const std::string_view key = codingKeyOfMember<T>(descriptor.name);
      if (found || key.empty() || key != name) return;
      using Value = std::remove_cvref_t<decltype(std::declval<const T&>().*descriptor.pointer)>;
      object[name] = detail::memberColumnAsJSON<Value>(row, column);
      found = true;
    });
    if (!found) object[name] = row.columnValue(column);
  }
  return object;
}

// The current row of `row` as a T; throws StoreError (invalidRow) naming the row's id when
// the row does not decode.
template <DescribedRecord T>
[[nodiscard]] T rowAsRecord(const SqliteStatement& row) {
  const boost::json::object object = rowAsRecordJSON<T>(row);
  try {
    return json::decode<T>(boost::json::value(object));
  } catch (const std::exception& error) {
    detail::raiseUndecodableRow(error, object);
  }
}

}  // namespace ombrix::hostkit
