#pragma once
// Writers of single JSON values into an OutputBuffer (compiled in src/json/).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <boost/uuid/uuid.hpp>

#include "ombrix/json/detail/output_buffer.hpp"

namespace ombrix::json::detail {

// `text` quoted and escaped; fails with EncoderErrc::invalidText unless it is valid UTF-8.
void writeQuotedText(OutputBuffer& out, std::string_view text);

// The offset of the first byte of `text` that does not start a well-formed UTF-8 sequence,
// or npos (a faster firstInvalidUTF8 for text known only at run time).
[[nodiscard]] std::size_t findInvalidUTF8(std::string_view text) noexcept;

// Shortest text that reads back as the same value (std::to_chars); fails with
// EncoderErrc::invalidValue for NaN and infinities.
void writeNumber(OutputBuffer& out, double value);
void writeNumber(OutputBuffer& out, float value);
void writeInteger(OutputBuffer& out, std::int64_t value);
void writeInteger(OutputBuffer& out, std::uint64_t value);

// Quoted Base64 (standard alphabet, padded).
void writeBase64(OutputBuffer& out, std::span<const std::uint8_t> bytes);

// Quoted canonical upper-case text: "6F9619FF-8B86-D011-B42D-00C04FC964FF".
void writeUUID(OutputBuffer& out, const boost::uuids::uuid& uuid);

// Sorts the members of the object being closed, members[first...], by their raw keys (ties
// keep their order) and rearranges their bytes to match; then drops their bookkeeping.
struct RuntimeMembers;
void sortRuntimeMembers(OutputBuffer& out, RuntimeMembers& runtime, std::size_t first,
                        std::size_t keysStart);

}  // namespace ombrix::json::detail
