#pragma once
// The empty-field report (definition of DTODataSourceLogging::logEmptyFieldsInResponse).
//
// One warning for a response with absent optionals or empty collections:
//   title   "Incomplete Payload (" + rootPath + ")"
//   detail  "The following fields were missing or empty:\n\n" and the report lines of the walk
//           (logging/detail/empty_field_walk.hpp), one line feed between two lines.
// A response with neither logs nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "ombrix/logging/detail/empty_field_walk.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"
#include "ombrix/reflect/reflection_view.hpp"

namespace ombrix {

namespace detail {

inline constexpr std::string_view emptyFieldsDetailHeader =
    "The following fields were missing or empty:\n\n";

[[nodiscard]] inline std::string incompletePayloadTitle(std::string_view rootPath) {
  std::string title = "Incomplete Payload (";
  title.append(rootPath).append(")");
  return title;
}

}  // namespace detail

template <class Response>
void DTODataSourceLogging::logEmptyFieldsInResponse(const Response& response,
                                                    std::string_view rootPath,
                                                    std::string_view file, std::int64_t line,
                                                    std::string_view function) {
  static_assert(Reflectable<Response>,
                "ombrix: logEmptyFieldsInResponse needs a reflection view of the response: "
                "describe it with BOOST_DESCRIBE_STRUCT(Type, (Bases...), (members...)) "
                "(BOOST_DESCRIBE_CLASS inside a class with non-public members)");
  std::string text;
  detail::collectEmptyFields(response, rootPath, [&text](std::string_view reportLine) {
    text.append(text.empty() ? detail::emptyFieldsDetailHeader : std::string_view("\n"));
    text.append(reportLine);
  });
  if (text.empty()) return;
  logWarning(detail::incompletePayloadTitle(rootPath), WarningDetail::simple(std::move(text)),
             file, line, function);
}

}  // namespace ombrix
