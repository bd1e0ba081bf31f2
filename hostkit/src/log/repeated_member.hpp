#pragma once
// Finding a member given twice in one JSON object, which a parsed document silently merges
// (the last one winning).
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::hostkit::detail {

// The name of the first member that appears twice in one object of `json`, at any depth;
// absent when there is none or when `json` is not JSON (bytes that are not UTF-8 are allowed
// in strings, as the log reader allows them).
[[nodiscard]] std::optional<std::string> firstRepeatedMember(std::string_view json);

}  // namespace ombrix::hostkit::detail
