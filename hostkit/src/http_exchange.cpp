/*
 * Turns a finished HTTP exchange into the JSON detail text of a log entry and reads such an entry
 * back. httpExchangeDetail is the one place that fixes the layout. httpExchangeOf parses the text,
 * encodes the result again and accepts it only if both texts are equal, so writer and reader must
 * change together.
 */
#include "ombrix/hostkit/http_exchange.hpp"

#include <utility>

#include <boost/json/parser.hpp>

#include "ombrix/json/json_text.hpp"

namespace ombrix::hostkit {
namespace {

// A size of 1 means only the opening brace is there, so no comma is due. The name is not escaped
// and must be plain text.
void appendMember(std::string& out, std::string_view name) {
  out += out.size() == 1 ? "\"" : ",\"";
  out += name;
  out += "\":";
}

void appendOptionalText(std::string& out, std::string_view name,
                        const std::optional<std::string>& text) {
  appendMember(out, name);
  if (text) {
    json::appendQuotedText(out, *text, json::InvalidUTF8::keep);
  } else {
    out += "null";
  }
}

// Boost.JSON stores an integer as int64 if it fits and as uint64 above that, so both are tried. A
// value outside Number gives nothing instead of wrapping, as 3000000000 does for int; so does a
// double such as 1.0.
template <class Number>
std::optional<Number> number(const boost::json::object& object, std::string_view name) {
  const boost::json::value* value = object.if_contains(name);
  if (value == nullptr) return std::nullopt;
  if (const auto* signedValue = value->if_int64()) {
    if (!std::in_range<Number>(*signedValue)) return std::nullopt;
    return static_cast<Number>(*signedValue);
  }
  if (const auto* unsignedValue = value->if_uint64()) {
    if (!std::in_range<Number>(*unsignedValue)) return std::nullopt;
    return static_cast<Number>(*unsignedValue);
  }
  return std::nullopt;
}

// The pointer leads into object and is valid only while that lives.
const boost::json::string* text(const boost::json::object& object, std::string_view name) {
  const boost::json::value* value = object.if_contains(name);
  return value != nullptr ? value->if_string() : nullptr;
}

std::optional<HttpExchange> parseExchange(std::string_view detailText) {
  boost::json::parse_options options;
  options.allow_invalid_utf8 = true;  // a URL is logged byte for byte
  boost::system::error_code error;
  boost::json::parser parser({}, options);
  parser.write(detailText, error);
  if (error) return std::nullopt;
  const boost::json::value value = parser.release();
  const auto* object = value.if_object();
  if (object == nullptr) return std::nullopt;
  HttpExchange exchange;
  const auto* method = text(*object, "method");
  const auto* url = text(*object, "url");
  const auto micros = number<std::int64_t>(*object, "durationMicroseconds");
  const auto sent = number<std::uint64_t>(*object, "requestBytes");
  const auto received = number<std::uint64_t>(*object, "responseBytes");
  const auto attempt = number<int>(*object, "attempt");
  // These two are looked up as raw values because null is a legal content for them, while a
  // missing member refuses the whole text.
  const boost::json::value* status = object->if_contains("status");
  const boost::json::value* cause = object->if_contains("cause");
  if (method == nullptr || url == nullptr || !micros || !sent || !received || !attempt ||
      status == nullptr || cause == nullptr) {
    return std::nullopt;
  }
  exchange.method = std::string(*method);
  exchange.url = std::string(*url);
  if (!status->is_null()) {
    // A status that is neither null nor an integer in range refuses the text, so it cannot pass
    // for "no status".
    exchange.status = number<int>(*object, "status");
    if (!exchange.status) return std::nullopt;
  }
  exchange.duration = std::chrono::microseconds(*micros);
  exchange.requestBytes = *sent;
  exchange.responseBytes = *received;
  exchange.attempt = *attempt;
  if (!cause->is_null()) {
    if (!cause->is_string()) return std::nullopt;
    exchange.cause = std::string(cause->get_string());
  }
  return exchange;
}

}  // namespace

// Member names and order are part of the format: after a change here, httpExchangeOf no longer
// recognises entries with the former text.
std::string httpExchangeDetail(const HttpExchange& exchange) {
  std::string out = "{";
  appendMember(out, "method");
  json::appendQuotedText(out, exchange.method, json::InvalidUTF8::keep);
  appendMember(out, "url");
  json::appendQuotedText(out, exchange.url, json::InvalidUTF8::keep);
  appendMember(out, "status");
  out += exchange.status ? std::to_string(*exchange.status) : "null";
  appendMember(out, "durationMicroseconds");
  out += std::to_string(exchange.duration.count());
  appendMember(out, "requestBytes");
  out += std::to_string(exchange.requestBytes);
  appendMember(out, "responseBytes");
  out += std::to_string(exchange.responseBytes);
  appendMember(out, "attempt");
  out += std::to_string(exchange.attempt);
  appendOptionalText(out, "cause", exchange.cause);
  out += '}';
  return out;
}

std::optional<HttpExchange> httpExchangeOf(const DTODataSourceLoggedInfo& info) {
  if (info.title() != httpExchangeTitle) return std::nullopt;
  const auto* detail = info.detail().as<SimpleDetail>();
  if (detail == nullptr) return std::nullopt;
  auto exchange = parseExchange(detail->text);
  // Only the client's own text: anything else would not come back the same from the export.
  if (!exchange || httpExchangeDetail(*exchange) != detail->text) return std::nullopt;
  return exchange;
}

}  // namespace ombrix::hostkit
