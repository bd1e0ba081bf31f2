#pragma once
#include <string_view>

namespace ombrix::hostkit {

// The version of the host kit the program runs with.
[[nodiscard]] std::string_view hostKitVersion() noexcept;

}  // namespace ombrix::hostkit
