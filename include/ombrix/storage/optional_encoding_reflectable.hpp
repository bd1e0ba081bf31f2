#pragma once
// A record that encodes itself as JSON through coding keys that list all their keys in a
// fixed order, each with its text. The library declares the contract for hosts and uses it
// nowhere.
#include "ombrix/json/encodable.hpp"
#include "ombrix/reflect/coding_keys.hpp"

namespace ombrix {

template <class T>
concept OptionalEncodingReflectable = json::EncodableRecord<T> && HasCodingKeys<T>;

}  // namespace ombrix
