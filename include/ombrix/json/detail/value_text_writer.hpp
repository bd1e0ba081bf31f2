#pragma once
// The writer of a Boost.JSON value's text at the end of an encoder's buffer (compiled in
// src/json/), for json::valueText and for values written inside an encoding.
#include <cstddef>

#include <boost/json/fwd.hpp>

#include "ombrix/export.hpp"
#include "ombrix/json/detail/output_buffer.hpp"
#include "ombrix/json/encoding_options.hpp"

namespace ombrix::json::detail {

// Appends `value` as the encoder writes a value that stands `level` objects and arrays deep
// in pretty text, with `depth` objects and arrays open around it towards maxEncodingDepth.
// Fails with EncodingFailure at the coding path inside `value`.
OMBRIX_API void writeValueText(OutputBuffer& out, const boost::json::value& value,
                               EncodingOptions options, std::size_t level = 0,
                               std::size_t depth = 0);

}  // namespace ombrix::json::detail
