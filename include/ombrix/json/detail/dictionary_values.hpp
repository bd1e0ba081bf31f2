#pragma once
// Single values of the dictionary builder, exactly as Boost.JSON holds the encoder's text for
// them after a correctly rounded parse (compiled in src/json/).
#include <cstdint>
#include <span>

#include <boost/json/value.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/export.hpp"

namespace ombrix::json::detail {

// `target` becomes what reading the encoder's text for a finite number gives: without
// fraction or exponent an int64, else a uint64, else a double (1.0 is written "1" and becomes
// the int64 1; 1e21 is written "1e+21" and 1e20 in full, and both stay doubles).
OMBRIX_API void setNumber(boost::json::value& target, double value);
OMBRIX_API void setNumber(boost::json::value& target, float value);

OMBRIX_API void setBase64(boost::json::value& target, std::span<const std::uint8_t> bytes);
OMBRIX_API void setUUID(boost::json::value& target, const boost::uuids::uuid& uuid);

}  // namespace ombrix::json::detail
