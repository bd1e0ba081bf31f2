/*
 * Prints each log entry as one line on standard error, directly from the handler and without a
 * buffer. The handler picks the line overload for the entry's type, so a further kind of entry
 * needs its own overload. Text taken from entries goes through appendVisible, since a newline in
 * it would break the line in two.
 */
#include "ombrix/hostkit/log/console_sink.hpp"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "log/entry_subscriptions.hpp"
#include "log/log_time.hpp"
#include "ombrix/hostkit/log/error_description.hpp"

namespace ombrix::hostkit {
namespace {

// Control characters become '?': one entry, one line.
void appendVisible(std::string& out, std::string_view text) {
  for (const char c : text) {
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
}

// Without a newline, find gives npos and substr returns the whole text.
std::string_view firstLine(std::string_view text) { return text.substr(0, text.find('\n')); }

void startLine(std::string& out, Date time, std::string_view kind) {
  // The time of day of "YYYY-MM-DDTHH:MM:SS.nnnnnnnnnZ", to milliseconds.
  out += detail::logTime(time).substr(11, 12);
  out += ' ';
  out += kind;
  // Pads the kind to nine columns, so "API" gets six spaces and "WARNING" two. A kind longer than
  // nine characters would make the unsigned difference wrap around.
  out.append(9 - kind.size(), ' ');
}

std::string line(const DTODataSourceLoggedAPIResponse& entry) {
  std::string out;
  startLine(out, entry.timestamp(), "API");
  appendVisible(out, entry.title());
  out += " id=";
  appendVisible(out, entry.id());
  out += " widget=";
  appendVisible(out, entry.widgetType());
  out += " action=";
  appendVisible(out, entry.actionKey());
  out += " (" + std::to_string(entry.apiJSON().size()) + " bytes)";
  return out;
}

template <class Message>
std::string messageLine(const Message& entry, std::string_view kind) {
  std::string out;
  startLine(out, entry.timestamp(), kind);
  appendVisible(out, entry.title());
  entry.detail().visit([&](const auto& detail) {
    // Decided at compile time for each detail type: one with oldJSON shows only its two sizes, and
    // any other must have a text member.
    if constexpr (requires { detail.oldJSON; }) {
      out += ": diff (" + std::to_string(detail.oldJSON.size()) + " -> " +
             std::to_string(detail.newJSON.size()) + " bytes)";
    } else if (!detail.text.empty()) {
      out += ": ";
      appendVisible(out, firstLine(detail.text));
      // Counts newlines, so "a\nb\nc" prints "a (+2 more)".
      const auto more = std::count(detail.text.begin(), detail.text.end(), '\n');
      if (more != 0) out += " (+" + std::to_string(more) + " more)";
    }
  });
  return out;
}

std::string line(const DTODataSourceLoggedWarning& entry) { return messageLine(entry, "WARNING"); }
std::string line(const DTODataSourceLoggedInfo& entry) { return messageLine(entry, "INFO"); }

std::string line(const DTODataSourceLoggedError& entry) {
  std::string out;
  startLine(out, entry.timestamp(), "ERROR");
  if (const auto description = describeError(entry.error())) {
    appendVisible(out, description->typeName);
    out += ": ";
    appendVisible(out, description->message);
  } else {
    out += "(no error object)";
  }
  out += " (";
  appendVisible(out, entry.file());
  out += ':' + std::to_string(entry.line()) + ')';
  return out;
}

void writeToStderr(std::string text) {
  // Added before writing, so the line and its end go out together unless the system takes only
  // part, which the loop then continues.
  text += '\n';
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t result = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
    if (result <= 0) return;  // a console that cannot be written to loses the line
    written += static_cast<std::size_t>(result);
  }
}

}  // namespace

// The handler captures nothing, so the subscriptions are all the sink has to keep.
ConsoleSink::ConsoleSink(const DTODataSourceLogging& logger)
    : subscriptions_(detail::subscribeToEntries(
          logger, [](const auto& entry) { writeToStderr(line(entry)); })) {}

}  // namespace ombrix::hostkit
