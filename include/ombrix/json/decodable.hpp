#pragma once
// What can be read back from JSON: described records (through their coding keys) and types
// that read themselves through the customization point
//
//   friend T decodeJSON(ombrix::json::DecodeTag<T>, const boost::json::value& json);
//
// found by argument-dependent lookup (decode.hpp reads everything else). An own decoding takes
// precedence over a description.
#include <boost/json/fwd.hpp>

#include "ombrix/reflect/described.hpp"

namespace ombrix::json {

template <class T>
struct DecodeTag {};

template <class T>
concept HasOwnDecoding = requires(const boost::json::value& json) {
  { decodeJSON(DecodeTag<T>{}, json) } -> std::same_as<T>;
};

// A record type that decodes itself from JSON.
template <class T>
concept DecodableRecord = DescribedRecord<T> || HasOwnDecoding<T>;

}  // namespace ombrix::json
