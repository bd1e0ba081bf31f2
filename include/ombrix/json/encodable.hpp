#pragma once
// What can be written as JSON: described records (through their coding keys) and types that
// write their own JSON through the customization point
//
//   friend void encodeJSON(ombrix::json::Encoder& encoder, const T& value);
//
// found by argument-dependent lookup (encoder.hpp shows how it writes its value). An own
// encoding takes precedence over a description.
#include "ombrix/reflect/described.hpp"

namespace ombrix::json {

class Encoder;

template <class T>
concept HasOwnEncoding = requires(Encoder& encoder, const T& value) { encodeJSON(encoder, value); };

// A record type that encodes itself as JSON.
template <class T>
concept EncodableRecord = DescribedRecord<T> || HasOwnEncoding<T>;

}  // namespace ombrix::json
