#pragma once
// Everything of the host kit.
#include "ombrix/hostkit/console_sink.hpp"
#include "ombrix/hostkit/error_description.hpp"
#include "ombrix/hostkit/imported_error.hpp"
#include "ombrix/hostkit/json_lines.hpp"
#include "ombrix/hostkit/json_lines_file_sink.hpp"
#include "ombrix/hostkit/log_report.hpp"
#include "ombrix/hostkit/log_snapshot.hpp"
#include "ombrix/hostkit/recording_logger.hpp"
#include "ombrix/hostkit/recording_options.hpp"
#include "ombrix/hostkit/redaction.hpp"
#include "ombrix/hostkit/version.hpp"
