/*
 * Returns the text of the OMBRIX_VERSION macro as a string view.
 */
#include "ombrix/version.hpp"

std::string_view ombrix::libraryVersion() noexcept { return OMBRIX_VERSION; }
