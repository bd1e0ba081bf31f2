#pragma once
#include <string_view>

namespace ombrix {

// The version of the library the program runs with (which may differ from the headers it was
// compiled against when the library is linked dynamically).
[[nodiscard]] std::string_view libraryVersion() noexcept;

}  // namespace ombrix
