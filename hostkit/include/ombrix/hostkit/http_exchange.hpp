#pragma once
// One HTTP exchange (one attempt of a request) as the HTTP client logs it.
//
// The client logs each exchange through the logger's own logInfo, so that every logger sees
// it: the title is httpExchangeTitle and the detail a simple text holding the exchange as one
// compact JSON object (httpExchangeDetail). The kit reads it back from such an entry
// (httpExchangeOf) to carry it as structured fields in the JSON Lines export and the report.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/export.hpp"
#include "ombrix/logging/records.hpp"

namespace ombrix::hostkit {

struct HttpExchange {
  std::string method;
  std::string url;            // with its secrets hidden (redactUrl)
  std::optional<int> status;  // absent when no response arrived
  std::chrono::microseconds duration{};
  std::uint64_t requestBytes = 0;    // body bytes sent
  std::uint64_t responseBytes = 0;   // body bytes received, after decompression
  int attempt = 1;                   // counts from 1 across the retries of one request
  std::optional<std::string> cause;  // why the exchange failed; absent when it succeeded

  friend bool operator==(const HttpExchange&, const HttpExchange&) = default;
};

inline constexpr std::string_view httpExchangeTitle = "HTTP exchange";

// {"method":S,"url":S,"status":I|null,"durationMicroseconds":I,"requestBytes":N,
//  "responseBytes":N,"attempt":I,"cause":S|null}, members in this order.
[[nodiscard]] OMBRIX_HOSTKIT_API std::string httpExchangeDetail(const HttpExchange& exchange);

// The exchange an info entry carries: its title is httpExchangeTitle and its detail exactly
// the httpExchangeDetail of an exchange. Anything else gives nothing.
[[nodiscard]] OMBRIX_HOSTKIT_API std::optional<HttpExchange> httpExchangeOf(
    const DTODataSourceLoggedInfo& info);

}  // namespace ombrix::hostkit
