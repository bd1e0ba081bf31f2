#pragma once
// How one json::encode or json::decode call spells coding keys and dates in its JSON. The
// keys' own texts stay what the record says everywhere else (column names, dictionary keys,
// the logged JSON), and dates stay seconds since 2001 there: a host whose API spells them
// another way says so for its own calls. Keys of maps are data and stay as they are.
#include <cstdint>

namespace ombrix::json {

enum class KeyStrategy : std::uint8_t {
  useCodingKeys,  // the keys' texts as they stand
  snakeCase,      // an underscore between an ASCII lower-case letter or digit and an upper-case
                  // letter after it, then ASCII lower case: displayName -> display_name
  camelCase,      // every underscore between two other characters taken out, the ASCII letter
                  // after it upper-cased: display_name -> displayName (leading and trailing
                  // underscores stay)
};

enum class DateStrategy : std::uint8_t {
  secondsSinceReferenceDate,  // a number of seconds since 2001-01-01T00:00:00Z
  secondsSince1970,           // a number of seconds since 1970-01-01T00:00:00Z
  millisecondsSince1970,      // a number of milliseconds since 1970-01-01T00:00:00Z
  iso8601,  // text: written in UTC, "2026-01-03T15:04:05Z", with the fraction of a second when
            // there is one ("2026-01-03T15:04:05.25Z", up to nanoseconds); read with any
            // fraction and an offset ("Z", "+02:00", "-0530")
};

}  // namespace ombrix::json
