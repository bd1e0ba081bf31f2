#pragma once
// A storable record's values keyed by its coding keys' texts, as its JSON form holds them.
//
//   boost::json::object row = ombrix::asDictionary(profile);
//
// Raises, unchanged, the three failures of ombrix::json::toDictionary: the encoder's
// EncoderError, the parser's ParseError for a record that encodes as a single value, and the
// "CodableHelper" error (code 1, "Failed to convert JSON to dictionary") for one that encodes
// as an array.
#include <boost/json/object.hpp>

#include "ombrix/json/to_dictionary.hpp"
#include "ombrix/storage/database_storable.hpp"

namespace ombrix {

template <DatabaseStorable T>
[[nodiscard]] boost::json::object asDictionary(const T& record) {
  return json::toDictionary(record);
}

}  // namespace ombrix
