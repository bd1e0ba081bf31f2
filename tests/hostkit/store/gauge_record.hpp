#pragma once
// A keyed record with the kinds of member Article lacks: a UUID, a float, a type with its own
// encoding (as a scalar and as an array), a shared pointer to a record, an optional list, an
// integer id.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <boost/json/value.hpp>
#include <boost/uuid/uuid.hpp>

#include "hostkit/store/store_records.hpp"
#include "ombrix/contracts/column.hpp"
#include "ombrix/json/decode.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/values/date.hpp"

namespace StoreTest {

// Written as its own JSON: a number, or [low, high] when the two differ.
struct Range {
  double low = 0, high = 0;
  friend bool operator==(const Range&, const Range&) = default;
  friend void encodeJSON(ombrix::json::Encoder& encoder, const Range& range) {
    if (range.low == range.high) {
      encoder.encode(range.low);
      return;
    }
    encoder.encodeArray([&](ombrix::json::ArrayEncoder& array) {
      array.encode(range.low);
      array.encode(range.high);
    });
  }
  friend Range decodeJSON(ombrix::json::DecodeTag<Range>, const boost::json::value& json) {
    if (json.is_array()) return {json.at(0).to_number<double>(), json.at(1).to_number<double>()};
    const double value = json.to_number<double>();
    return {value, value};
  }
};

struct Gauge {
  std::int64_t id = 0;
  std::optional<ombrix::Date> updatedAt;  // the store's: left out of == and of the statement
  boost::uuids::uuid device{};
  float reading = 0;
  Range scalarRange, spanRange;
  std::shared_ptr<Tag> label;
  std::optional<std::vector<std::int64_t>> samples;
  ombrix::Date takenAt;

  enum class CodingKeys {
    id,
    updatedAt,
    device,
    reading,
    scalarRange,
    spanRange,
    label,
    samples,
    takenAt
  };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, updatedAt, device, reading, scalarRange, spanRange,
                             label, samples, takenAt)
  friend constexpr std::string_view stringValue(CodingKeys key) {
    return key == CodingKeys::updatedAt ? "updated_at" : ombrix::enumeratorName(key);
  }
  friend constexpr ombrix::sync::ColumnType columnType(CodingKeys key) {
    switch (key) {
      case CodingKeys::updatedAt:
      case CodingKeys::reading:
      case CodingKeys::scalarRange:  // a TEXT column would keep its number as text
      case CodingKeys::takenAt: return ombrix::sync::ColumnType::real;
      default: return ombrix::sync::ColumnType::text;
    }
  }
  friend constexpr ombrix::sync::ColumnType idColumnType(std::type_identity<CodingKeys>) {
    return ombrix::sync::ColumnType::integer;
  }
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] std::int64_t primaryKeyValue() const { return id; }

  friend bool operator==(const Gauge& a, const Gauge& b) {
    return a.id == b.id && a.device == b.device && a.reading == b.reading &&
           a.scalarRange == b.scalarRange && a.spanRange == b.spanRange &&
           (a.label == nullptr ? b.label == nullptr : b.label != nullptr && *a.label == *b.label) &&
           a.samples == b.samples && a.takenAt == b.takenAt;
  }
};
BOOST_DESCRIBE_STRUCT(Gauge, (),
                      (id, updatedAt, device, reading, scalarRange, spanRange, label, samples,
                       takenAt))
inline std::size_t hashValue(const Gauge& gauge) { return static_cast<std::size_t>(gauge.id); }

// Gauges with and without their optional parts, readings whole and fractional.
inline std::vector<Gauge> gauges() {
  std::vector<Gauge> result;
  const float readings[] = {0.1f, 2.0f, -3.5f, 16777216.0f};
  for (std::int64_t n = 1; n <= 8; ++n) {
    Gauge gauge;
    gauge.id = n;
    gauge.device.data[0] = static_cast<std::uint8_t>(0xa0 + n);
    gauge.device.data[15] = static_cast<std::uint8_t>(n);
    gauge.reading = readings[n % 4];
    gauge.scalarRange = {1.5, 1.5};
    gauge.spanRange = {static_cast<double>(n), static_cast<double>(n) + 0.25};
    if (n % 2 == 0) gauge.label = std::make_shared<Tag>(Tag{"l" + std::to_string(n), 0.5});
    if (n % 3 != 0) gauge.samples = std::vector<std::int64_t>(static_cast<std::size_t>(n), n);
    gauge.takenAt = ombrix::dateFromSecondsSinceReferenceDate(7e8 + static_cast<double>(n % 2));
    result.push_back(gauge);
  }
  return result;
}

}  // namespace StoreTest
