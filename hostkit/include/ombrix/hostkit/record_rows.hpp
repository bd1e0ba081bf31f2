#pragma once
// A stored row read back as a record: each column becomes the JSON value its member was
// written from (see record_columns.hpp), and the record is decoded from those through its
// coding keys, like a backend response. Columns the record does not code (the store's
// updated_at, when the record has no such key) are ignored by the decoding.
//
//   INTEGER for a bool        true or false
//   TEXT for a list, map or record, or for a type's own encoding when it starts with '[' or '{'
//                             parsed as JSON
//   anything else             the value as SQLite holds it
#include <cstddef>
#include <string_view>
#include <type_traits>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ombrix/hostkit/sqlite_database.hpp"
#include "ombrix/hostkit/store_error.hpp"
#include "ombrix/json/decode.hpp"
#include "ombrix/json/detail/record_layout.hpp"
#include "ombrix/json/detail/value_kind.hpp"
#include "ombrix/json/encodable.hpp"

namespace ombrix::hostkit {

namespace detail {

template <class T>
struct Unwrapped {
  using type = T;
};
template <class T>
  requires(json::detail::isNullable<T> && !json::HasOwnEncoding<T>)
struct Unwrapped<T> {
  using type = typename Unwrapped<std::remove_cvref_t<decltype(*std::declval<const T&>())>>::type;
};

// Column readers for memberColumnAsJSON; a JSON text that does not parse throws StoreError
// (invalidRow) naming the column.
[[nodiscard]] boost::json::value columnAsBool(const SqliteStatement& row, int column);
[[nodiscard]] boost::json::value columnAsParsedJSON(const SqliteStatement& row, int column,
                                                    bool onlyObjectOrArray);

template <class T>
[[nodiscard]] boost::json::value memberColumnAsJSON(const SqliteStatement& row, int column) {
  using Value = typename Unwrapped<T>::type;
  using json::detail::ValueKind;
  constexpr ValueKind kind = json::detail::valueKind<Value>;
  if (row.columnType(column) == SqliteType::null) return nullptr;
  if constexpr (json::HasOwnEncoding<Value>) {
    return columnAsParsedJSON(row, column, true);
  } else if constexpr (kind == ValueKind::boolean) {
    return columnAsBool(row, column);
  } else if constexpr (kind == ValueKind::sequence || kind == ValueKind::map ||
                       kind == ValueKind::record) {
    return columnAsParsedJSON(row, column, false);
  } else {
    return row.columnValue(column);
  }
}

[[noreturn]] void raiseUndecodableRow(const std::exception& error, const boost::json::object& row);

}  // namespace detail

// The current row of `row` as the JSON object its record was written from.
template <DescribedRecord T>
[[nodiscard]] boost::json::object rowAsRecordJSON(const SqliteStatement& row) {
  using Layout = json::detail::RecordLayout<T>;
  boost::json::object object;
  const int count = row.columnCount();
  object.reserve(static_cast<std::size_t>(count));
  for (int column = 0; column < count; ++column) {
    const std::string_view name = row.columnName(column);
    bool found = false;
    boost::mp11::mp_for_each<boost::mp11::mp_iota_c<Layout::memberCount>>([&](auto index) {
      constexpr std::size_t member = decltype(index)::value;
      if (found || Layout::keys[member].empty() || Layout::keys[member] != name) return;
      using Descriptor = boost::mp11::mp_at_c<typename Layout::Members, member>;
      using Value = std::remove_cvref_t<decltype(std::declval<const T&>().*Descriptor::pointer)>;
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
