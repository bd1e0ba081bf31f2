#pragma once
// Logging a decoded DTO as an API response (definition of DTODataSourceLogging::logAPIResponse).
#include "ombrix/logging/dto_data_source_logging.hpp"
