#pragma once
// The log report page: one static HTML file that shows a sync run at a glance.
//
// Read without scripts: the count of each kind of entry and of dropped entries, the responses
// per title, the tally of missing and empty fields (per record type and folded path, with the
// number of responses, the share of the type's responses and a bar to scale; see
// field_tally.hpp), a timeline of responses, warnings and errors, the network section when the
// entries listed hold exchanges the HTTP client logged (a mark per exchange on a strip of their
// time, then each one's status, time and sizes, the failed ones first, then the slowest), and a
// help text.
// With scripts: the entries below (errors, warnings, API responses with their indented JSON,
// infos), rendered on demand from compressed data in the page (the browser's own
// DecompressionStream), a hundred per section at a time; a filter box that shows only the
// entries containing what is typed (ignoring case; "report.html#filter=x" opens the page
// filtered by x, any fragment is taken); a click on a tally row shows only the warnings that
// name its field; each empty-field warning links to the response it is about (matched on its
// root, "Type[id]", against the responses' title and id), which unfolds.
// All CSS and script are inline, nothing refers to any other file or address, and every text
// is escaped or set as text.
#include <filesystem>
#include <ostream>
#include <string>

#include "ombrix/export.hpp"
#include "ombrix/hostkit/log/log_snapshot.hpp"

namespace ombrix::hostkit {

[[nodiscard]] OMBRIX_HOSTKIT_API std::string renderLogReport(const LogSnapshot& snapshot);

// Writes the page to `out` as it goes: beyond the snapshot, memory holds one block of page
// data at a time. Stream errors are the stream's: check `out` afterwards.
OMBRIX_HOSTKIT_API void writeLogReport(std::ostream& out, const LogSnapshot& snapshot);

// Writes the page of `snapshot` (a logger's bounded snapshot, say) to `html`; when the logger
// dropped entries, the page says how many it shows of how many were logged. Throws
// std::system_error naming the path when it cannot be written.
OMBRIX_HOSTKIT_API void writeLogReportFile(const LogSnapshot& snapshot,
                                           const std::filesystem::path& html);

// Reads a JSON Lines log (an export, or the file sink's whole log) one line at a time and writes
// its report page. The counts, the tally and the timeline cover every entry of the file; the
// entries listed are the newest within the recording logger's default bounds (RecordingOptions:
// entries and bytes of text), and the page says how many it shows of how many. Memory holds
// those entries, one line of the file, and counts per record type, field and response title,
// however long the file. The page is written only once the whole file has been read: bad input
// throws LogFormatError naming the line and writes nothing; a file that cannot be read or
// written throws std::system_error naming the path.
OMBRIX_HOSTKIT_API void writeLogReportFile(const std::filesystem::path& jsonLines,
                                           const std::filesystem::path& html);

}  // namespace ombrix::hostkit
