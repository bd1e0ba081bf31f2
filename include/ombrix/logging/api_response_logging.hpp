#pragma once
// Logging a decoded DTO as an API response (definition of DTODataSourceLogging::logAPIResponse).
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include <boost/uuid/uuid.hpp>

#include "ombrix/contracts/dto.hpp"
#include "ombrix/json/detail/encoding_buffers.hpp"
#include "ombrix/json/detail/value_writers.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"
#include "ombrix/reflect/type_name.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix {

namespace detail {

// The text of a response's id: the id itself when it is text, else its decimal digits or the
// encoder's upper-case UUID form, kept here.
class ResponseIdText {
 public:
  explicit ResponseIdText(std::string_view id) noexcept : text_(id) {}
  explicit ResponseIdText(const boost::uuids::uuid& id) noexcept {
    json::detail::writeUUID(buffer_, id);
    text_ = {buffer_ + 1, json::detail::uuidRoom - 2};  // without the quotes
  }
  template <std::integral Id>
  explicit ResponseIdText(Id id) noexcept {
    const auto written = std::to_chars(buffer_, buffer_ + sizeof buffer_, id);
    text_ = {buffer_, written.ptr};
  }

  [[nodiscard]] std::string_view view() const noexcept { return text_; }

 private:
  char buffer_[json::detail::uuidRoom];  // room for a quoted UUID or a 64-bit integer
  std::string_view text_;
};

}  // namespace detail

template <class T>
void DTODataSourceLogging::logAPIResponse(const T& dto, std::string_view file, std::int64_t line,
                                          std::string_view function) {
  if constexpr (detail::checkLoggableResponse<T>()) {
    // The text stays in the thread's encoding buffers for the call; the logger copies what it
    // keeps. The encoder validates every text it writes, so its output is always UTF-8.
    std::optional<json::detail::BuffersLease> lease;
    try {
      lease.emplace();
      json::detail::EncoderAccess::encodeInLayout<true, true>(lease->buffers(), dto);
    } catch (...) {
      return;  // whatever made the encoding fail, the DTO's own encoding included: log nothing
    }
    try {
      const std::string_view apiJSON = lease->buffers().output.view();
      const detail::ResponseIdText id(dto.id);
      const std::string_view title = shortTypeName<T>();
      const std::string_view widgetType = dto.widgetType;
      const std::string_view actionKey = dto.actionKey;
      const std::optional<Date> updatedAt = dto.updatedAt;
      logAPIResponse(id.view(), title, apiJSON, widgetType, actionKey, updatedAt, file, line,
                     function);
    } catch (...) {
      // Logging never reports failure, also when a DTO's member or the logger itself throws.
    }
  }
}

}  // namespace ombrix
