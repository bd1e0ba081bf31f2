#pragma once
// Encoding a value as JSON text.
//
//   std::string json = ombrix::json::encode(product, {.prettyPrinted = true, .sortedKeys = true});
//
// Fails with EncoderError (see encoder_error.hpp); nothing is returned on failure. The text is
// written straight into the returned string, reserved once from the size of the previous text
// of the same type on the same thread: in the steady state it is the only allocation. The
// returned string holds little more memory than its text: a hint is bounded by
// maxEncodingSizeHint, and a text much smaller than its buffer is handed back in a fitting one.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "ombrix/json/detail/encoding_buffers.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/json/encoding_options.hpp"

namespace ombrix::json {

// The most a thread reserves up front from the size of its previous text of a type; longer
// texts grow their buffer as they are written.
inline constexpr std::size_t maxEncodingSizeHint = std::size_t{1} << 20;

namespace detail {

// The length of the last text a thread encoded from a T, compact and pretty: the next one is
// usually about as long, so the output string is reserved once at a little more than that.
template <class T>
inline thread_local std::size_t lastEncodedSize[2] = {0, 0};

// json::encode's text of a T, written into its buffer by `write(out, runtime)`.
template <class T, class Write>
[[nodiscard]] std::string encodedText(bool prettyPrinted, Write&& write) {
  std::size_t& lastSize = lastEncodedSize<T>[prettyPrinted ? 1 : 0];
  OutputBuffer out(lastSize + lastSize / 8 + 32);
  BuffersLease lease;
  reportingEncoderErrors([&] { std::forward<Write>(write)(out, lease.buffers().runtime); });
  lastSize = std::min(out.size(), maxEncodingSizeHint);
  return std::move(out).takeFitting();
}

}  // namespace detail

// With the records' coding keys spelled by `Keys` for this call (a template argument, so that
// the usual call compiles and runs as if there were none):
//   std::string json = ombrix::json::encode<ombrix::json::KeyStrategy::camelCase>(order);
// Keys of maps, and the keys a type with its own encoding writes, stay as they are.
template <KeyStrategy Keys, Encodable T>
[[nodiscard]] std::string encode(const T& value, EncodingOptions options) {
  return detail::encodedText<T>(options.prettyPrinted, [&](auto& out, auto& runtime) {
    detail::EncoderAccess::encodeInto<Keys>(out, runtime, value, options);
  });
}
// Compact, in declaration order: a host file that encodes T only so compiles that layout alone.
template <KeyStrategy Keys, Encodable T>
[[nodiscard]] std::string encode(const T& value) {
  return detail::encodedText<T>(
      false, [&](auto& out, auto& runtime) __attribute__((flatten)) {
        detail::EncoderAccess::encodeInLayout<false, false, Keys>(out, runtime, value);
      });
}

template <Encodable T>
[[nodiscard]] std::string encode(const T& value, EncodingOptions options) {
  return encode<KeyStrategy::useCodingKeys>(value, options);
}
template <Encodable T>
[[nodiscard]] std::string encode(const T& value) {
  return encode<KeyStrategy::useCodingKeys>(value);
}

}  // namespace ombrix::json
