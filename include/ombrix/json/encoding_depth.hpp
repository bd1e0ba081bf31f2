#pragma once
// How deep an encoded value may nest.
#include <cstddef>

namespace ombrix::json {

// Objects and arrays nested deeper fail with EncoderErrc::invalidValue ("nesting is deeper
// than 512 levels") instead of exhausting the stack; the same limit holds for json::encode,
// json::toValue and every sink of json::traverse, shared_ptr cycles included.
inline constexpr std::size_t maxEncodingDepth = 512;

}  // namespace ombrix::json
