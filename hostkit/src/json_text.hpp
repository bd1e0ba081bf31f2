#pragma once
// Writing JSON text for log lines and redacted responses.
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

namespace ombrix::hostkit::detail {

// A JSON string: '"', '\\', '/' and control characters escaped; every other byte as it is,
// so text that is not valid UTF-8 stays byte for byte what it was.
void appendJSONString(std::string& out, std::string_view text);

// `value` indented by two spaces per level with "key" : value, the layout of the library's
// encoder; members in their order, numbers as the encoder writes them.
void appendPrettyJSON(std::string& out, const boost::json::value& value);

}  // namespace ombrix::hostkit::detail
