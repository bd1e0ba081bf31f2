#pragma once
#include <string_view>

#include "ombrix/export.hpp"

namespace ombrix::hostkit {

// The version of the host kit the program runs with.
[[nodiscard]] OMBRIX_HOSTKIT_API std::string_view hostKitVersion() noexcept;

}  // namespace ombrix::hostkit
