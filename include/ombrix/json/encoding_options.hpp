#pragma once
// How the encoder lays out its text, and how it writes dates in it.
#include <cstdint>

namespace ombrix::json {

// How a Date is written in the JSON of one call.
enum class DateStrategy : std::uint8_t {
  secondsSinceReferenceDate,  // a number of seconds since 2001-01-01T00:00:00Z
  secondsSince1970,           // a number of seconds since 1970-01-01T00:00:00Z
  millisecondsSince1970,      // a number of milliseconds since 1970-01-01T00:00:00Z
  iso8601,  // text, in UTC: "2026-01-03T15:04:05Z", with the fraction of a second when there is
            // one ("2026-01-03T15:04:05.25Z", up to nanoseconds)
};

struct EncodingOptions {
  // One object member or array element per line, indented by two spaces per level, with
  // "key" : value; empty objects and arrays stay {} and [].
  bool prettyPrinted = false;
  // The members of every object in ascending byte order of their UTF-8 keys.
  bool sortedKeys = false;
  DateStrategy dates = DateStrategy::secondsSinceReferenceDate;
};

}  // namespace ombrix::json
