#pragma once
// The values a keyed record puts into the parameters of its INSERT statement, bound straight
// from the record's description by one more sink of json::traverse: the walk that writes the
// record's JSON and builds its dictionary decides its members (declared order), their kinds,
// the depth limit, non-finite numbers, text validity and the coding path of a failure; the
// sink only binds what it is handed.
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
//   text, UUIDs               TEXT (a UUID in upper case)
//   Data                      BLOB, its bytes (where the dictionary holds their Base64)
//   absent optionals          NULL
//   lists, maps, records      TEXT holding their compact JSON (json::encode of the member)
//   any JSON                  TEXT holding its compact JSON, whatever its kind
//   a type's own encoding     as its JSON value would be: a scalar as above, else JSON TEXT
//
// The values go to a ColumnSink, so that the same pass binds a statement or, in tests, lists
// what would be bound (bindJSONColumn does the same for a dictionary value, the reference the
// pass is checked against). Failures are StoreError naming the column.
#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/export.hpp"
#include "ombrix/hostkit/store/store_error.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/encoder_error.hpp"
#include "ombrix/json/parse.hpp"
#include "ombrix/json/to_value.hpp"
#include "ombrix/json/traverse.hpp"
#include "ombrix/json/value_sink.hpp"
#include "ombrix/storage/insert_statement.hpp"
#include "ombrix/storage/keyed_database_storable.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::hostkit {

// Receives one row's values by 1-based parameter. text() is given text that stays alive and
// unchanged until the row has been written; temporaryText() text and blob() bytes that live
// only for the call.
// A sink that also has ownedText(parameter, std::string&&) is handed the encoded text of a
// list, map or record to keep, instead of a view of it to copy.
template <class S>
concept ColumnSink = requires(S& sink, int parameter, std::int64_t integer, double real,
                              std::string_view text, std::span<const std::uint8_t> bytes) {
  sink.null(parameter);
  sink.blob(parameter, bytes);
  sink.integer(parameter, integer);
  sink.real(parameter, real);
  sink.text(parameter, text);
  sink.temporaryText(parameter, text);
};

namespace detail {

[[noreturn]] OMBRIX_HOSTKIT_API void raiseIntegerOutOfRange(std::uint64_t value,
                                                            std::string_view column);
[[noreturn]] OMBRIX_HOSTKIT_API void raiseUnstorableValue(const json::EncoderError& error,
                                                          std::string_view column);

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
      if (value.get_uint64() > static_cast<std::uint64_t>(INT64_MAX)) {
        detail::raiseIntegerOutOfRange(value.get_uint64(), column);
      }
      sink.integer(parameter, static_cast<std::int64_t>(value.get_uint64()));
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

// A finite number as the dictionary holds it after reading its JSON text back (the one place
// the kit applies that rule; json::toValue is its reference). A double with a fraction is
// written with one and reads back as itself, so only whole doubles and floats (whose shortest
// text reads back as another double) go through the dictionary's rule.
template <ColumnSink Sink, class Number>
void bindNumber(Sink& sink, int parameter, Number number, std::string_view column) {
  if constexpr (std::same_as<Number, double>) {
    if (std::trunc(number) != number) {
      sink.real(parameter, number);
      return;
    }
  }
  bindJSONColumn(sink, parameter, json::toValue(number), column, false);
}

template <class Member>
struct CodedMemberTraits;
template <class Record, std::size_t Index>
struct CodedMemberTraits<json::CodedMember<Record, Index>> {
  using RecordType = Record;
};

// The json::ValueSink that binds the values of a Root: of its members when `Root` is a keyed
// record (the row), or of the whole value to one parameter (a lookup by id). Scalars of the
// value being bound go to its parameter as they come; a nested value (list, map, record) is
// bound when it closes, as json::encode's text of the member (the walk has already checked
// all of it, so that encoding cannot fail). Holds references to `columns` and `root`.
template <class Root, ColumnSink Columns>
class ColumnBinder {
 public:
  static constexpr json::MemberOrder memberOrder = json::MemberOrder::declared;

  // Binds the members of the record `root`, each to the parameter of its coding key.
  ColumnBinder(Columns& columns, const Root& root)
      : columns_(columns), root_(root), valueDepth_(1), encodeNested_(nullptr) {}
  // Binds the whole of `root` to `parameter`.
  ColumnBinder(Columns& columns, const Root& root, int parameter, std::string_view column)
      : columns_(columns),
        root_(root),
        valueDepth_(0),
        parameter_(parameter),
        column_(column),
        encodeNested_(&encodeRoot) {}

  // The column of the member being bound (for a failure's message).
  [[nodiscard]] std::string_view column() const noexcept { return column_; }

  void null() {
    if (binding()) columns_.null(parameter_);
  }
  void boolean(bool value) {
    if (binding()) columns_.integer(parameter_, value ? 1 : 0);
  }
  void integer(std::int64_t value) {
    if (binding()) columns_.integer(parameter_, value);
  }
  // The walk hands only values beyond INT64_MAX here.
  void integer(std::uint64_t value) {
    if (binding()) raiseIntegerOutOfRange(value, column_);
  }
  void number(double value) {
    if (binding()) bindNumber(columns_, parameter_, value, column_);
  }
  void number(float value) {
    if (binding()) bindNumber(columns_, parameter_, value, column_);
  }
  void text(std::string_view value) {
    if (!binding()) return;
    if (lastingText_ != nullptr) {
      columns_.text(parameter_, *lastingText_);
    } else {
      columns_.temporaryText(parameter_, value);
    }
  }
  void date(Date value) {
    if (binding()) bindNumber(columns_, parameter_, secondsSinceReferenceDate(value), column_);
  }
  void data(const Data& value) {
    if (binding()) columns_.blob(parameter_, value.bytes());
  }
  void uuid(const boost::uuids::uuid& value) {
    if (binding()) bindJSONColumn(columns_, parameter_, json::toValue(value), column_, false);
  }
  void json(std::string_view compactText) {
    if (!binding()) return;
    const boost::json::value value = json::parse(compactText);
    if (value.is_structured()) {
      columns_.temporaryText(parameter_, compactText);
    } else {
      bindJSONColumn(columns_, parameter_, value, column_, false);
    }
  }

  template <class Record>
  void beginRecord() {
    if (depth_ == 0 && valueDepth_ == 1) {
      bound_ = 0;
      for (int parameter = maxTracked + 1; parameter <= parameterCount(); ++parameter) {
        columns_.null(parameter);
      }
    }
    ++depth_;
  }
  template <class Member>
  void member(bool /*first*/) {
    if constexpr (std::same_as<typename CodedMemberTraits<Member>::RecordType, Root>) {
      if (depth_ != 1 || valueDepth_ != 1) return;
      parameter_ = parameterOf<Member>();
      column_ = Member::key;
      encodeNested_ = &encodeMember<Member>;
      lastingText_ = lastingTextOf(root_.*Member::Descriptor::pointer);
      if constexpr (holdsAnyJSON<typename Member::Value>) {
        // Any JSON is kept as its text, a scalar too, so that it reads back as the same kind.
        ++depth_;
        close();
        parameter_ = 0;  // what the walk hands of it next is inside the value bound
      }
    }
  }
  template <class Record>
  void endRecord(bool /*empty*/) {
    close();
    // The walk leaves absent optionals out, and a statement keeps the previous row's bindings:
    // whatever the row did not bind is NULL.
    if (depth_ == 0 && valueDepth_ == 1) {
      for (int parameter = 1; parameter <= std::min(parameterCount(), maxTracked); ++parameter) {
        if ((bound_ & bitOf(parameter)) == 0) columns_.null(parameter);
      }
    }
  }
  void beginArray(std::size_t /*size*/) { ++depth_; }
  void element(std::size_t /*index*/) {}
  void endArray(bool /*empty*/) { close(); }
  void beginObject(std::size_t /*size*/) { ++depth_; }
  void key(std::string_view /*key*/, bool /*first*/) {}
  void endObject(bool /*empty*/) { close(); }

 private:
  // Whether a value arriving now is the one being bound (not part of a nested one); if so, its
  // parameter counts as bound.
  [[nodiscard]] bool binding() noexcept {
    if (depth_ != valueDepth_ || parameter_ == 0) return false;
    if (parameter_ <= maxTracked) bound_ |= bitOf(parameter_);
    return true;
  }

  // The parameters whose binding a row tracks (the rest are set NULL when it starts).
  static constexpr int maxTracked = 64;
  static constexpr std::uint64_t bitOf(int parameter) {
    return std::uint64_t{1} << (parameter - 1);
  }

  // A member's text that lasts as long as the row, bound without a copy (a text's view lives
  // only for its call, but when the member is itself a string, its own text is the same).
  static const std::string* lastingTextOf(const std::string& text) { return &text; }
  static const std::string* lastingTextOf(const std::optional<std::string>& text) {
    return text ? &*text : nullptr;
  }
  static const std::string* lastingTextOf(const auto& /*other*/) { return nullptr; }
  template <class Value>
  static constexpr bool holdsAnyJSON = std::same_as<Value, boost::json::value> ||
                                       std::same_as<Value, std::optional<boost::json::value>>;

  void close() {
    --depth_;
    if (!binding()) return;
    std::string text = encodeNested_(root_);
    if constexpr (requires { columns_.ownedText(parameter_, std::move(text)); }) {
      columns_.ownedText(parameter_, std::move(text));
    } else {
      columns_.temporaryText(parameter_, text);
    }
  }

  static int parameterCount() {
    static const int count = static_cast<int>(deriveSqlAndKeys<Root>().keys.size());
    return count;
  }

  // The 1-based parameter of Member's coding key, 0 when the statement has none.
  template <class Member>
  static int parameterOf() {
    static const int parameter = [] {
      const auto keys = deriveSqlAndKeys<Root>().keys;
      for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!Member::key.empty() && stringValue(keys[k]) == Member::key) {
          return static_cast<int>(k + 1);
        }
      }
      return 0;
    }();
    return parameter;
  }

  template <class Member>
  static std::string encodeMember(const Root& root) {
    return json::encode(root.*Member::Descriptor::pointer);
  }
  static std::string encodeRoot(const Root& root) { return json::encode(root); }

  Columns& columns_;
  const Root& root_;
  int depth_ = 0;      // the open records, arrays and objects
  int valueDepth_;     // the depth at which the value being bound arrives
  int parameter_ = 0;  // where it goes; 0 while the walk is at a member without a parameter
  std::string_view column_;
  std::string (*encodeNested_)(const Root&);  // the text of the value being bound
  const std::string* lastingText_ = nullptr;  // the member's own text, when it is a string
  std::uint64_t bound_ = 0;                   // bit p - 1: parameter p is bound in this row
};

template <class Root, ColumnSink Columns, class... Target>
void bindThroughWalk(Columns& columns, const Root& root, Target... target) {
  ColumnBinder<Root, Columns> binder(columns, root, target...);
  try {
    json::traverse(binder, root);
  } catch (const json::EncoderError& error) {
    raiseUnstorableValue(error, binder.column());
  }
}

}  // namespace detail

// Writes every value of `record` that deriveSqlAndKeys<T>() has a placeholder for.
template <KeyedDatabaseStorable T, ColumnSink Sink>
void writeRecordColumns(const T& record, Sink& sink) {
  detail::bindThroughWalk(sink, record);
}

// Writes `value` (an id, for a lookup) to `parameter` as its column `column` would hold it.
template <json::Encodable T, ColumnSink Sink>
void writeColumnValue(const T& value, Sink& sink, int parameter, std::string_view column) {
  detail::bindThroughWalk(sink, value, parameter, column);
}

}  // namespace ombrix::hostkit
