#pragma once
// A storable record's values keyed by its coding keys' texts, as its JSON form holds them.
//
//   boost::json::object row = ombrix::asDictionary(profile);
//
// Raises the encoder's EncoderError when the record cannot be encoded, the parser's ParseError
// (ParseErrc::notObjectOrArray) for a record that encodes as a single value, and the
// "CodableHelper" error (code 1, "Failed to convert JSON to dictionary") for one that encodes
// as an array: the failures of encoding the record and parsing its text into a dictionary.
#include <system_error>
#include <utility>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "ombrix/json/parse.hpp"
#include "ombrix/json/to_value.hpp"
#include "ombrix/storage/codable_helper_error.hpp"
#include "ombrix/storage/database_storable.hpp"

namespace ombrix {

template <DatabaseStorable T>
[[nodiscard]] boost::json::object asDictionary(const T& record) {
  boost::json::value value = json::toValue(record);
  if (value.is_array()) {
    throw std::system_error(make_error_code(CodableHelperErrc::failedToConvertJSONToDictionary));
  }
  json::requireObjectOrArray(value);
  return std::move(value.get_object());
}

}  // namespace ombrix
