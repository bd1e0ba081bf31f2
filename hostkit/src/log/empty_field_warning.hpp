#pragma once
// Reading back the warnings of logEmptyFieldsInResponse: the root they name and their lines.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/logging/records.hpp"

namespace ombrix::hostkit::detail {

// "ArticleDTO[a-7]": type "ArticleDTO", id "a-7"; a root without brackets is a type alone.
// The views point into the warning's title.
struct ReportRoot {
  std::string_view text;
  std::string_view recordType;
  std::optional<std::string_view> id;
};

// The root of an empty-field warning; nothing for any other warning.
[[nodiscard]] std::optional<ReportRoot> emptyFieldReportRoot(
    const DTODataSourceLoggedWarning& warning);

struct ReportedPaths {
  std::vector<std::string> paths;  // each once, in the order first met
  bool shortened = false;          // a line says the report stopped short at its bound
};

// The paths of an empty-field warning's lines below `root` (without the separating '.', empty
// for the root itself), list and map positions folded to "[]". Lines of another form are
// skipped.
[[nodiscard]] ReportedPaths reportedPaths(const DTODataSourceLoggedWarning& warning,
                                          std::string_view root);

}  // namespace ombrix::hostkit::detail
