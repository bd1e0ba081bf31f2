#pragma once
// The empty-field report (definition of DTODataSourceLogging::logEmptyFieldsInResponse).
#include "ombrix/logging/dto_data_source_logging.hpp"
