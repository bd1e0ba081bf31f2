#pragma once
// Logging a decoded DTO as an API response (definition of DTODataSourceLogging::logAPIResponse).
#include <cstdint>
#include <optional>
#include <string_view>

#include "ombrix/json/detail/encoding_buffers.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"
#include "ombrix/reflect/type_name.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix {

template <DTO T>
void DTODataSourceLogging::logAPIResponse(const T& dto, std::string_view file, std::int64_t line,
                                          std::string_view function) {
  // The text stays in the thread's encoding buffers for the call; the logger copies what it
  // keeps. The encoder validates every text it writes, so its output is always UTF-8.
  std::optional<json::detail::BuffersLease> lease;
  try {
    lease.emplace();
    json::detail::EncoderAccess::encodeInto(lease->buffers(), dto,
                                            {.prettyPrinted = true, .sortedKeys = true});
  } catch (...) {
    return;  // whatever made the encoding fail, the DTO's own encoding included: log nothing
  }
  try {
    const std::string_view apiJSON = lease->buffers().output.view();
    const std::string_view id = dto.id;
    const std::string_view title = shortTypeName<T>();
    const std::string_view widgetType = dto.widgetType;
    const std::string_view actionKey = dto.actionKey;
    const std::optional<Date> updatedAt = dto.updatedAt;
    logAPIResponse(id, title, apiJSON, widgetType, actionKey, updatedAt, file, line, function);
  } catch (...) {
    // Logging never reports failure, also when a DTO's member or the logger itself throws.
  }
}

}  // namespace ombrix
