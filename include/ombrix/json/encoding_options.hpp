#pragma once
// How the encoder lays out its text, and how it writes coding keys and dates in it.
#include <cstdint>

namespace ombrix::json {

// How a record's coding keys appear in the JSON of one call. The keys' own texts stay what
// the record says everywhere else (column names, dictionary keys, the logged JSON); a host
// whose API spells them another way says so for its own encode and decode calls. Keys of maps
// are data and stay as they are.
enum class KeyStrategy : std::uint8_t {
  useCodingKeys,  // the keys' texts as they stand
  snakeCase,      // an underscore between an ASCII lower-case letter or digit and an upper-case
                  // letter after it, then ASCII lower case: displayName -> display_name
  camelCase,      // every underscore between two other characters taken out, the ASCII letter
                  // after it upper-cased: display_name -> displayName (leading and trailing
                  // underscores stay)
};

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
  // The members of every object in ascending byte order of their UTF-8 keys (as written).
  bool sortedKeys = false;
  KeyStrategy keys = KeyStrategy::useCodingKeys;
  DateStrategy dates = DateStrategy::secondsSinceReferenceDate;
};

}  // namespace ombrix::json
