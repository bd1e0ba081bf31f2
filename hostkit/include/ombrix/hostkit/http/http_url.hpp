#pragma once
// URLs as the HTTP client handles them: resolving a link against the page it came from,
// telling whether two URLs name the same server, and hiding their secrets for a log.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/export.hpp"

namespace ombrix::hostkit {

// `reference` (absolute, or relative as in an HTML link) resolved against `base`; nothing when
// either cannot be parsed or the result is not an http or https URL.
[[nodiscard]] OMBRIX_HOSTKIT_API std::optional<std::string> resolveUrl(std::string_view base,
                                                                       std::string_view reference);

// Whether both URLs parse and name the same scheme, host and port.
[[nodiscard]] OMBRIX_HOSTKIT_API bool sameOrigin(std::string_view a, std::string_view b);

// `url` for a log: the value of every query parameter whose name is one of `parameterNames`
// (compared without regard to ASCII case, after percent-decoding) becomes "[REDACTED]", and so
// does any user name and password before the host. Works on the text alone, so it never fails.
[[nodiscard]] OMBRIX_HOSTKIT_API std::string redactUrl(
    std::string_view url, const std::vector<std::string>& parameterNames);

}  // namespace ombrix::hostkit
