#pragma once
// Everything ombrix-core offers.

#include "ombrix/version.hpp"

#include "ombrix/contracts/any_dto.hpp"
#include "ombrix/contracts/column.hpp"
#include "ombrix/contracts/data.hpp"
#include "ombrix/contracts/date.hpp"
#include "ombrix/contracts/dto.hpp"
#include "ombrix/contracts/injection.hpp"

#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/reflect/described.hpp"
#include "ombrix/reflect/named_cases.hpp"
#include "ombrix/reflect/reflection_view.hpp"
#include "ombrix/reflect/scalar.hpp"
#include "ombrix/reflect/type_name.hpp"

#include "ombrix/streams/streams.hpp"

#include "ombrix/json/json.hpp"

#include "ombrix/logging/details.hpp"
#include "ombrix/logging/dto_data_source_logger_key.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"
#include "ombrix/logging/fallback_dto_data_source_logger.hpp"
#include "ombrix/logging/records.hpp"

#include "ombrix/storage/storage.hpp"

#include "ombrix/platform/platform.hpp"
