/*
 * Writes the single lines of the JSON log: header, one per entry, and dropped counts. Each line is
 * appended piece by piece straight into the caller's string, so an exception can leave part of a
 * line there and the caller must cut it off. A line opens with its first member and every later
 * one brings its own leading comma, so the opening piece has to come first. Member names and kinds
 * must match those LineReader asks for.
 */
#include "log/log_lines.hpp"

#include <boost/uuid/uuid_io.hpp>

#include "log/log_time.hpp"
#include "ombrix/hostkit/http_exchange.hpp"
#include "ombrix/hostkit/log/error_description.hpp"
#include "ombrix/hostkit/log/json_lines.hpp"
#include "ombrix/json/json_text.hpp"

namespace ombrix::hostkit::detail {
namespace {

// Appends `,"name":` so that the value follows.
void appendName(std::string& out, std::string_view name) {
  // The name goes out unescaped, so it must need no escaping, as the literals passed here do.
  out += ",\"";
  out += name;
  out += "\":";
}

void appendText(std::string& out, std::string_view name, std::string_view text) {
  appendName(out, name);
  // Invalid UTF-8 is kept, which is why the reading side sets allow_invalid_utf8.
  json::appendQuotedText(out, text, json::InvalidUTF8::keep);
}

void appendInteger(std::string& out, std::string_view name, auto number) {
  appendName(out, name);
  out += std::to_string(number);
}

void appendTime(std::string& out, std::string_view name, Date time) {
  appendName(out, name);
  out += '"';
  appendLogTime(out, time);
  out += '"';
}

void appendKind(std::string& out, std::string_view kind) {
  // Leaves the object open; the caller adds the members and the closing brace with the newline.
  out += "{\"kind\":\"";
  out += kind;
  out += '"';
}

void appendLocationAndTime(std::string& out, const auto& entry) {
  appendText(out, "file", entry.file());
  appendInteger(out, "line", entry.line());
  appendText(out, "function", entry.function());
  appendTime(out, "timestamp", entry.timestamp());
}

void appendDetail(std::string& out, const SimpleDetail& detail) {
  out += "{\"case\":\"simple\"";
  appendText(out, "text", detail.text);
  out += '}';
}

void appendDetail(std::string& out, const DiffDetail& detail) {
  out += "{\"case\":\"diff\"";
  appendText(out, "oldJSON", detail.oldJSON);
  appendText(out, "newJSON", detail.newJSON);
  out += '}';
}

template <class Message>
void appendMessageLine(std::string& out, std::string_view kind, const Message& entry) {
  appendKind(out, kind);
  appendText(out, "id", boost::uuids::to_string(entry.id()));
  appendText(out, "title", entry.title());
  appendName(out, "detail");
  // The payload's type selects the appendDetail overload, and with it the "case" that LineReader's
  // detail() tests.
  entry.detail().visit([&](const auto& detail) { appendDetail(out, detail); });
  appendLocationAndTime(out, entry);
  out += "}\n";
}

}  // namespace

void appendHeaderLine(std::string& out) {
  out += "{\"format\":\"ombrix-log\",\"version\":";
  // The same constant the reader compares with, so a changed version reaches both sides.
  out += std::to_string(logFormatVersion);
  out += "}\n";
}

void appendEntryLine(std::string& out, const DTODataSourceLoggedError& entry) {
  appendKind(out, "error");
  appendText(out, "id", boost::uuids::to_string(entry.id()));
  if (const auto description = describeError(entry.error())) {
    appendText(out, "errorType", description->typeName);
    appendText(out, "message", description->message);
  } else {
    // Both members are written even without an error, since the reader refuses a missing member
    // and a pair that is only half null.
    out += ",\"errorType\":null,\"message\":null";
  }
  appendLocationAndTime(out, entry);
  out += "}\n";
}

void appendEntryLine(std::string& out, const DTODataSourceLoggedInfo& entry) {
  // An info entry that describes an HTTP exchange is written as its separate members, without
  // title or detail text; the reader builds those again.
  const auto exchange = httpExchangeOf(entry);
  if (!exchange) {
    appendMessageLine(out, "info", entry);
    return;
  }
  appendKind(out, "exchange");
  appendText(out, "id", boost::uuids::to_string(entry.id()));
  appendText(out, "method", exchange->method);
  appendText(out, "url", exchange->url);
  appendName(out, "status");
  // Null stands for an exchange without a status, which the reader leaves unset.
  out += exchange->status ? std::to_string(*exchange->status) : "null";
  appendInteger(out, "durationMicroseconds", exchange->duration.count());
  appendInteger(out, "requestBytes", exchange->requestBytes);
  appendInteger(out, "responseBytes", exchange->responseBytes);
  appendInteger(out, "attempt", exchange->attempt);
  if (exchange->cause) {
    appendText(out, "cause", *exchange->cause);
  } else {
    out += ",\"cause\":null";
  }
  appendLocationAndTime(out, entry);
  out += "}\n";
}

void appendEntryLine(std::string& out, const DTODataSourceLoggedWarning& entry) {
  appendMessageLine(out, "warning", entry);
}

void appendEntryLine(std::string& out, const DTODataSourceLoggedAPIResponse& entry,
                     const Redaction& redaction) {
  appendKind(out, "apiResponse");
  appendText(out, "id", entry.id());
  appendText(out, "title", entry.title());
  appendName(out, "apiJSON");
  // With nothing to redact, the text is quoted directly and no redacted copy is made. Redaction
  // applies to apiJSON alone; the other members are written as they are.
  if (redaction.empty()) {
    json::appendQuotedText(out, entry.apiJSON(), json::InvalidUTF8::keep);
  } else {
    json::appendQuotedText(out, redaction.apply(entry.apiJSON()), json::InvalidUTF8::keep);
  }
  appendText(out, "widgetType", entry.widgetType());
  appendText(out, "actionKey", entry.actionKey());
  appendLocationAndTime(out, entry);
  if (entry.updatedAt()) {
    appendTime(out, "updatedAt", *entry.updatedAt());
  } else {
    // Written as null rather than left out, because optionalTime() needs the member to be there.
    out += ",\"updatedAt\":null";
  }
  out += "}\n";
}

void appendDroppedLine(std::string& out, const DroppedCounts& dropped) {
  out += "{\"kind\":\"dropped\"";
  appendInteger(out, "errors", dropped.errors);
  appendInteger(out, "infos", dropped.infos);
  appendInteger(out, "warnings", dropped.warnings);
  appendInteger(out, "apiResponses", dropped.apiResponses);
  out += "}\n";
}

}  // namespace ombrix::hostkit::detail
