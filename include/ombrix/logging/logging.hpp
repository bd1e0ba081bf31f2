#pragma once
// Data-source logging: the interface with its records and streams, the operations built on it
// (API-response logging, the empty-field report), the fallback logger and the active logger.
#include "ombrix/logging/api_response_logging.hpp"
#include "ombrix/logging/dto_data_source_logger_key.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"
#include "ombrix/logging/empty_field_report.hpp"
#include "ombrix/logging/fallback_dto_data_source_logger.hpp"
#include "ombrix/logging/injected_values.hpp"
#include "ombrix/logging/local_dto_reader.hpp"
#include "ombrix/logging/log_details.hpp"
#include "ombrix/logging/records.hpp"
