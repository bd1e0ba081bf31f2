#pragma once
// The log part of the kit: the recording logger and its options, snapshots, the console and
// JSON Lines file sinks, JSON Lines export and import, redaction, the report page and the field
// tally.
#include "ombrix/hostkit/log/console_sink.hpp"
#include "ombrix/hostkit/log/error_description.hpp"
#include "ombrix/hostkit/log/field_tally.hpp"
#include "ombrix/hostkit/log/imported_error.hpp"
#include "ombrix/hostkit/log/json_lines.hpp"
#include "ombrix/hostkit/log/json_lines_file_sink.hpp"
#include "ombrix/hostkit/log/log_report.hpp"
#include "ombrix/hostkit/log/log_snapshot.hpp"
#include "ombrix/hostkit/log/recording_logger.hpp"
#include "ombrix/hostkit/log/recording_options.hpp"
#include "ombrix/hostkit/log/redaction.hpp"
