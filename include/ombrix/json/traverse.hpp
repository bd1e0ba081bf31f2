#pragma once
// The one walk over an encodable value, handing what it finds to a sink (value_sink.hpp):
//
//   MySink sink;
//   ombrix::json::traverse(sink, record);  // EncoderError when the value cannot be encoded
//
// The walk and the sinks of the library (the text writer of json::encode, the dictionary
// builder of json::toValue) see a value alike: the same members, kinds, depth limit and
// failures with the same coding paths.
#include <cstddef>

#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/walk.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/json/value_sink.hpp"

namespace ombrix::json {

template <ValueSink Sink, Encodable T>
void traverse(Sink& sink, const T& value) {
  std::size_t depth = 0;
  detail::reportingEncoderErrors([&] { detail::Walk<Sink>(sink, depth).value(value); });
}

}  // namespace ombrix::json
