#pragma once
// The text forms of single values, written into caller-provided memory (compiled in
// src/json/). Shared by the encoder and the dictionary builder so both agree byte for byte.
#include <cstddef>
#include <cstdint>
#include <span>

#include <boost/uuid/uuid.hpp>

#include "ombrix/json/number_text.hpp"

namespace ombrix::json::detail {

// Enough for the shortest form of any float, double or 64-bit integer.
inline constexpr std::size_t maxNumberLength = maxNumberTextLength;

// The shortest text that reads back as `value`, laid out as ECMAScript's Number::toString
// (JSON.stringify) does; `value` must be finite. Returns the end.
char* formatShortest(double value, char* out) noexcept;
char* formatShortest(float value, char* out) noexcept;

[[nodiscard]] constexpr std::size_t base64Length(std::size_t byteCount) noexcept {
  return (byteCount + 2) / 3 * 4;
}
// Standard alphabet with padding; writes base64Length(bytes.size()) characters.
char* formatBase64(std::span<const std::uint8_t> bytes, char* out) noexcept;

inline constexpr std::size_t uuidTextLength = 36;
// Canonical upper-case 8-4-4-4-12 form; writes uuidTextLength characters.
char* formatUUID(const boost::uuids::uuid& uuid, char* out) noexcept;

}  // namespace ombrix::json::detail
