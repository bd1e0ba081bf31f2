#pragma once
// One line of the JSON Lines log format per entry (the format is described in json_lines.hpp).
#include <string>

#include "ombrix/hostkit/log/log_snapshot.hpp"
#include "ombrix/hostkit/log/redaction.hpp"

namespace ombrix::hostkit::detail {

// Each appends one whole line, '\n' included.
void appendHeaderLine(std::string& out);
void appendEntryLine(std::string& out, const DTODataSourceLoggedError& entry);
void appendEntryLine(std::string& out, const DTODataSourceLoggedInfo& entry);
void appendEntryLine(std::string& out, const DTODataSourceLoggedWarning& entry);
void appendEntryLine(std::string& out, const DTODataSourceLoggedAPIResponse& entry,
                     const Redaction& redaction);
void appendDroppedLine(std::string& out, const DroppedCounts& dropped);

}  // namespace ombrix::hostkit::detail
