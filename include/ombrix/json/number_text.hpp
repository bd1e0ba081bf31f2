#pragma once
// Numbers as the library writes them in JSON text, for a host that writes JSON of its own and
// wants its numbers to read as the encoder's do.
#include <cstddef>

#include "ombrix/export.hpp"

namespace ombrix::json {

// Room enough for the text of any finite double.
inline constexpr std::size_t maxNumberTextLength = 32;

// The shortest text that reads back as `value`, laid out as JavaScript's JSON.stringify lays
// out numbers: fixed notation for 1e-6 <= |value| < 1e21 ("0.000001", "788000000"), exponent
// form outside ("1e-7", "1e+21"), "-0" for negative zero. `value` must be finite. Writes at most
// maxNumberTextLength characters at `out` and returns the end.
OMBRIX_API char* writeNumberText(double value, char* out) noexcept;

}  // namespace ombrix::json
