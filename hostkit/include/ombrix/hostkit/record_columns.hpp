#pragma once
// The values a keyed record puts into the parameters of its INSERT statement, written straight
// from the record's description: one pass over its members, no dictionary in between.
//
// Each coded member goes to the parameter of its coding key in deriveSqlAndKeys<T>().keys
// (parameter i + 1 for keys[i]); a member without a parameter (updated_at) is skipped, and a
// key without a member stays NULL. The value is what asDictionary(record) holds under the
// key, as SQLite stores it:
//
//   integers, booleans        INTEGER (true is 1); an unsigned value beyond INT64_MAX is an
//                             error naming the column, never a wrapped number
//   doubles, dates            as the dictionary reads their JSON text back: a whole number
//                             that the encoder writes without fraction or exponent is an
//                             INTEGER, anything else REAL (a date is seconds since 2001-01-01)
//   text, Data, UUIDs         TEXT (Data as Base64, a UUID in upper case)
//   absent optionals          NULL
//   lists, maps, records      TEXT holding their compact JSON
//   a type's own encoding     as its JSON value would be: a scalar as above, else JSON TEXT
//
// The values go to a ColumnSink, so that the same pass binds a statement or, in tests, lists
// what would be bound (bindJSONColumn does the same for a dictionary value, the reference the
// pass is checked against). Failures are StoreError naming the column.
#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ombrix/detail/utf8.hpp"
#include "ombrix/hostkit/store_error.hpp"
#include "ombrix/json/detail/dictionary_values.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/record_layout.hpp"
#include "ombrix/json/detail/value_kind.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/to_value.hpp"
#include "ombrix/json/value_sink.hpp"
#include "ombrix/storage/insert_statement.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::hostkit {

// Receives one row's values by 1-based parameter. text() is given text that stays alive and
// unchanged until the row has been written; temporaryText() text that lives only for the call.
template <class S>
concept ColumnSink = requires(S& sink, int parameter, std::int64_t integer, double real,
                              std::string_view text) {
  sink.null(parameter);
  sink.integer(parameter, integer);
  sink.real(parameter, real);
  sink.text(parameter, text);
  sink.temporaryText(parameter, text);
};

namespace detail {

[[noreturn]] void raiseIntegerOutOfRange(std::uint64_t value, std::string_view column);
[[noreturn]] void raiseUnstorableValue(const json::EncoderError& error, std::string_view column);

template <ColumnSink Sink>
void writeUnsigned(Sink& sink, int parameter, std::uint64_t value, std::string_view column) {
  if (value > static_cast<std::uint64_t>(INT64_MAX)) raiseIntegerOutOfRange(value, column);
  sink.integer(parameter, static_cast<std::int64_t>(value));
}

}  // namespace detail

// A dictionary value as its column holds it. `lasting`: whether `value` outlives the row (its
// text is then handed on without a copy).
template <ColumnSink Sink>
void bindJSONColumn(Sink& sink, int parameter, const boost::json::value& value,
                    std::string_view column, bool lasting) {
  switch (value.kind()) {
    case boost::json::kind::null: sink.null(parameter); return;
    case boost::json::kind::bool_: sink.integer(parameter, value.get_bool() ? 1 : 0); return;
    case boost::json::kind::int64: sink.integer(parameter, value.get_int64()); return;
    case boost::json::kind::uint64:
      detail::writeUnsigned(sink, parameter, value.get_uint64(), column);
      return;
    case boost::json::kind::double_: sink.real(parameter, value.get_double()); return;
    case boost::json::kind::string:
      if (lasting) {
        sink.text(parameter, value.get_string());
      } else {
        sink.temporaryText(parameter, value.get_string());
      }
      return;
    case boost::json::kind::array:
    case boost::json::kind::object: sink.temporaryText(parameter, boost::json::serialize(value));
  }
}

namespace detail {

// A number as the dictionary holds it after reading its JSON text back. A finite double with a
// fraction is written with one, and reads back as itself; only whole numbers (and floats,
// whose shortest text reads back as another double) need the text's rule.
template <ColumnSink Sink, class Number>
void writeNumber(Sink& sink, int parameter, Number number, std::string_view column) {
  if (!std::isfinite(number)) json::detail::raiseNonFiniteNumber(number);
  if constexpr (std::same_as<Number, double>) {
    if (std::trunc(number) != number) {
      sink.real(parameter, number);
      return;
    }
  }
  boost::json::value read;
  json::detail::setNumber(read, number);
  bindJSONColumn(sink, parameter, read, column, false);
}

template <class T>
void writeMemberValue(ColumnSink auto& sink, int parameter, const T& value,
                      std::string_view column) {
  using json::detail::ValueKind;
  constexpr ValueKind kind = json::detail::valueKind<T>;
  if constexpr (json::HasOwnEncoding<T>) {
    bindJSONColumn(sink, parameter, json::toValue(value), column, false);
  } else if constexpr (kind == ValueKind::nullable) {
    if (value) {
      writeMemberValue(sink, parameter, *value, column);
    } else {
      sink.null(parameter);
    }
  } else if constexpr (kind == ValueKind::null) {
    sink.null(parameter);
  } else if constexpr (kind == ValueKind::boolean) {
    sink.integer(parameter, value ? 1 : 0);
  } else if constexpr (kind == ValueKind::integer) {
    if constexpr (std::is_signed_v<T>) {
      sink.integer(parameter, static_cast<std::int64_t>(value));
    } else {
      writeUnsigned(sink, parameter, static_cast<std::uint64_t>(value), column);
    }
  } else if constexpr (kind == ValueKind::floating) {
    writeNumber(sink, parameter, value, column);
  } else if constexpr (kind == ValueKind::date) {
    writeNumber(sink, parameter, secondsSinceReferenceDate(value), column);
  } else if constexpr (kind == ValueKind::text) {
    if (const std::size_t bad = ombrix::detail::firstInvalidUTF8(value); bad != std::string_view::npos) {
      json::rejectInvalidText(bad);
    }
    sink.text(parameter, value);
  } else if constexpr (kind == ValueKind::data || kind == ValueKind::uuid) {
    bindJSONColumn(sink, parameter, json::toValue(value), column, false);
  } else {  // lists, maps and records: their compact JSON
    sink.temporaryText(parameter, json::encode(value));
  }
}

// Where each coded member of T goes: parameterOfMember[m] is the 1-based parameter of member
// m's key, 0 for a member whose key has no placeholder.
template <KeyedDatabaseStorable T>
struct RecordParameters {
  using Layout = json::detail::RecordLayout<T>;

  static const std::array<int, Layout::memberCount>& parameterOfMember() {
    static const std::array<int, Layout::memberCount> parameters = [] {
      std::array<int, Layout::memberCount> result{};
      const auto keys = deriveSqlAndKeys<T>().keys;
      for (std::size_t m = 0; m < Layout::memberCount; ++m) {
        for (std::size_t k = 0; k < keys.size() && !Layout::keys[m].empty(); ++k) {
          if (stringValue(keys[k]) == Layout::keys[m]) result[m] = static_cast<int>(k + 1);
        }
      }
      return result;
    }();
    return parameters;
  }
};

}  // namespace detail

// Writes every value of `record` that deriveSqlAndKeys<T>() has a placeholder for.
template <KeyedDatabaseStorable T, ColumnSink Sink>
void writeRecordColumns(const T& record, Sink& sink) {
  using Layout = json::detail::RecordLayout<T>;
  const auto& parameters = detail::RecordParameters<T>::parameterOfMember();
  boost::mp11::mp_for_each<boost::mp11::mp_iota_c<Layout::memberCount>>([&](auto index) {
    constexpr std::size_t member = decltype(index)::value;
    if (parameters[member] == 0) return;
    using Descriptor = boost::mp11::mp_at_c<typename Layout::Members, member>;
    constexpr std::string_view column = Layout::keys[member];
    try {
      json::detail::reportingEncoderErrors([&] {
        detail::writeMemberValue(sink, parameters[member], record.*Descriptor::pointer, column);
      });
    } catch (const json::EncoderError& error) {
      detail::raiseUnstorableValue(error, column);
    }
  });
}

}  // namespace ombrix::hostkit
