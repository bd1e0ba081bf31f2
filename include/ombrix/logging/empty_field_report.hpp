#pragma once
// The empty-field report (definition of DTODataSourceLogging::logEmptyFieldsInResponse).
//
// One warning for a response with absent optionals or empty collections:
//   title   "Incomplete Payload (" + rootPath + ")"
//   detail  "The following fields were missing or empty:\n\n" and the report lines of the walk
//           (logging/detail/empty_field_walk.hpp), one line feed between two lines.
// A response with neither logs nothing.
//
// Bounded cost: the report lists at most 1000 lines, and the walk looks into at most 2^22
// values (records, collections, variants; a value reached along several paths counts once per
// path). When either bound is reached, a last line says so and how many lines were left out:
//   "- (N more fields were missing or empty; this report lists the first 1000.)"
//   "- (The walk stopped after 4194304 values: N more fields were missing or empty up to
//    there, and the rest of the response was not checked.)"
//
// Never throws: a failure while walking or building the warning (std::bad_alloc included), or
// one thrown by the logger's logWarning, is discarded and nothing more is logged.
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
                "ombrix: describe the response with BOOST_DESCRIBE_STRUCT(Type, (Bases...), "
                "(members...)) (BOOST_DESCRIBE_CLASS inside a class with non-public members): "
                "logEmptyFieldsInResponse walks its reflection view");
  try {
    std::string text;
    detail::collectEmptyFields(response, rootPath, [&text](std::string_view reportLine) {
      if (text.empty()) {
        // Room for a few lines like the first, rather than growing from one line's size.
        text.reserve(detail::emptyFieldsDetailHeader.size() + 4 * (reportLine.size() + 1));
        text.append(detail::emptyFieldsDetailHeader);
      } else {
        text.append("\n");
      }
      text.append(reportLine);
    });
    if (text.empty()) return;
    logWarning(detail::incompletePayloadTitle(rootPath), WarningDetail::simple(std::move(text)),
               file, line, function);
  } catch (...) {
    // Logging never reports failure.
  }
}

}  // namespace ombrix
