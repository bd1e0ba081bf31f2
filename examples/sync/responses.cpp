#include "sync/responses.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include <boost/json/value.hpp>

#include "ombrix/json/decode.hpp"
#include "ombrix/json/decoder_error.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/parse.hpp"

namespace Sync {

namespace {

// The types a file may name, in the order of Response's alternatives.
constexpr std::string_view typeNames[] = {"article", "product", "promotion"};

// "<file>:<line>:<column>" of a byte offset (lines and columns count from 1, columns in bytes).
std::string place(std::string_view text, std::string_view file, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line = 1 + static_cast<std::size_t>(std::ranges::count(before, '\n'));
  const std::size_t lineStart = before.rfind('\n');
  const std::size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
  return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// The parser's message is "JSON parsing failed at offset <n>: <reason>".
[[noreturn]] void raiseParseError(const ombrix::json::ParseError& error, std::string_view text,
                                  std::string_view file) {
  const std::string_view message = error.what();
  constexpr std::string_view marker = "at offset ";
  std::size_t offset = text.size();
  std::string_view reason = message;
  if (const std::size_t at = message.find(marker); at != std::string_view::npos) {
    const char* digits = message.data() + at + marker.size();
    const auto [end, ec] = std::from_chars(digits, message.data() + message.size(), offset);
    if (ec == std::errc() && message.substr(static_cast<std::size_t>(end - message.data()))
                                 .starts_with(": ")) {
      reason = message.substr(static_cast<std::size_t>(end - message.data()) + 2);
    }
  }
  throw InputError(place(text, file, offset) + ": " + std::string(reason));
}

template <std::size_t I = 0>
Response decodeAs(std::size_t type, const boost::json::value& json) {
  if constexpr (I + 1 < std::variant_size_v<Response>) {
    if (type != I) return decodeAs<I + 1>(type, json);
  }
  return ombrix::json::decode<std::variant_alternative_t<I, Response>>(json);
}

Response decodeElement(const boost::json::value& element, std::size_t position,
                       std::string_view file) {
  const std::string where = std::string(file) + ": response " + std::to_string(position);
  const boost::json::object* object = element.if_object();
  if (object == nullptr) throw InputError(where + ": not an object");
  const boost::json::value* type = object->if_contains("type");
  const auto known = type != nullptr && type->is_string()
                         ? std::ranges::find(typeNames, std::string_view(type->get_string()))
                         : std::end(typeNames);
  if (known == std::end(typeNames)) {
    throw InputError(where + ", member type: expected \"article\", \"product\" or \"promotion\"");
  }
  const std::string typed = where + " (" + std::string(*known) + ")";
  const boost::json::value* response = object->if_contains("response");
  if (response == nullptr) throw InputError(typed + ", member response: missing");
  try {
    return decodeAs(static_cast<std::size_t>(known - std::begin(typeNames)), *response);
  } catch (const ombrix::json::DecoderError& error) {
    throw InputError(typed + ", member " +
                     (error.codingPath().empty() ? std::string("(the response itself)")
                                                 : error.codingPath()) +
                     ": " + error.reason());
  }
}

}  // namespace

std::string_view typeName(const Response& response) { return typeNames[response.index()]; }

std::vector<Response> readResponses(std::string_view text, std::string_view file) {
  boost::json::value document;
  try {
    document = ombrix::json::parse(text);
  } catch (const ombrix::json::ParseError& error) {
    raiseParseError(error, text, file);
  }
  const boost::json::object* top = document.if_object();
  const boost::json::value* list = top != nullptr ? top->if_contains("responses") : nullptr;
  if (list == nullptr || !list->is_array()) {
    throw InputError(std::string(file) + ": expected an object with a \"responses\" array");
  }
  std::vector<Response> responses;
  responses.reserve(list->get_array().size());
  for (const boost::json::value& element : list->get_array()) {
    responses.push_back(decodeElement(element, responses.size() + 1, file));
  }
  return responses;
}

std::vector<Response> readResponsesFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    throw InputError(file.string() + ": cannot be read (" +
                     (std::filesystem::exists(file, ec) ? "not a file" : "no such file") + ")");
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) throw InputError(file.string() + ": cannot be read");
  return readResponses(text.view(), file.string());
}

std::string writeResponses(const std::vector<Response>& responses) {
  std::string text = "{\"responses\": [\n";
  for (std::size_t i = 0; i < responses.size(); ++i) {
    text += "{\"type\": \"" + std::string(typeName(responses[i])) + "\", \"response\": ";
    text += std::visit([](const auto& dto) { return ombrix::json::encode(dto); }, responses[i]);
    text += i + 1 < responses.size() ? "},\n" : "}\n";
  }
  return text + "]}\n";
}

}  // namespace Sync
