/*
 * Reports the OMBRIX_VERSION that this source was compiled with.
 */
#include "ombrix/hostkit/version.hpp"

std::string_view ombrix::hostkit::hostKitVersion() noexcept { return OMBRIX_VERSION; }
