#pragma once
// The log report page: one static HTML file that shows a sync run at a glance.
//
// At the top, the count of each kind of entry and of dropped entries; a filter box that hides
// every entry whose text does not contain what is typed (ignoring case; "report.html#filter=x"
// opens the page filtered by x); then errors (type, message, where),
// warnings (title and each line of their detail), API responses (title, id, widget type,
// action key, time; a click unfolds the indented JSON) and infos. All CSS and script are
// inline and nothing refers to any other file or address; every text is HTML-escaped.
#include <filesystem>
#include <string>

#include "ombrix/export.hpp"
#include "ombrix/hostkit/log_snapshot.hpp"

namespace ombrix::hostkit {

[[nodiscard]] OMBRIX_HOSTKIT_API std::string renderLogReport(const LogSnapshot& snapshot);

// Reads a JSON Lines export and writes its report page. Throws LogFormatError for bad input and
// std::system_error naming the path when a file cannot be read or written.
OMBRIX_HOSTKIT_API void writeLogReportFile(const std::filesystem::path& jsonLines,
                                           const std::filesystem::path& html);

}  // namespace ombrix::hostkit
